#pragma once
// World generation: from MapGenParams to the Geography (noise rasters, land and sea,
// provinces, terrain, states). The Geography itself is declared in geo.hpp, which includes
// this header; include geo.hpp to use a generated map.
#include <cstdint>

namespace vardeck {

struct Geography;

// The parameters a map is generated from. Field order is the save file's key order.
struct MapGenParams {
  std::uint64_t seed = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  float land_ratio = 0.0f;  // share of land, used clamped to 0.05 ... 0.95
  std::uint32_t land_provinces = 0;
  std::uint32_t sea_provinces = 0;
  std::uint32_t countries = 0;  // read by the start scenario only

  // The parameters of a new game started by the engine.
  static constexpr MapGenParams defaults() {
    MapGenParams p;
    p.seed = 1936;
    p.width = 1600;
    p.height = 800;
    p.land_ratio = 0.42f;
    p.land_provinces = 1100;
    p.sea_provinces = 140;
    p.countries = 22;
    return p;
  }

  friend bool operator==(const MapGenParams&, const MapGenParams&) = default;
};

}  // namespace vardeck
