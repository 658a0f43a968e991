#pragma once
// The generated map: a raster of provinces with their neighbours, centres, terrain and
// states. Made once from MapGenParams, never changed afterwards and never saved.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "sim/ids.hpp"
#include "sim/terrain.hpp"

namespace vardeck {

// The parameters a map is generated from. Field order is the key order of save files.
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

// A point in map pixels.
struct PointF {
  float x = 0.0f;
  float y = 0.0f;
  friend bool operator==(const PointF&, const PointF&) = default;
};

// Inclusive pixel bounds of a province.
struct PixelBounds {
  std::uint32_t min_x = 0;
  std::uint32_t min_y = 0;
  std::uint32_t max_x = 0;
  std::uint32_t max_y = 0;
  friend bool operator==(const PixelBounds&, const PixelBounds&) = default;
};

struct ProvinceGeo {
  std::string name;
  std::vector<ProvinceId> neighbors;  // ascending, no repeats, never itself
  std::optional<StateId> state;       // none for sea, set for every land province
  PointF center;                      // mean of the province's pixel coordinates
  PixelBounds bounds;
  ProvinceId id;  // equal to the record's index
  std::uint32_t area = 0;
  bool sea = false;
  bool coastal = false;  // land with at least one sea neighbour
  Terrain terrain = Terrain::Ocean;
  std::optional<std::uint32_t> landmass;  // set for land provinces, none for sea

  friend bool operator==(const ProvinceGeo&, const ProvinceGeo&) = default;
};

struct StateGeo {
  std::string name;
  std::vector<ProvinceId> provinces;  // ascending, land only, never empty
  StateId id;                         // equal to the record's index
  std::vector<StateId> neighbors;     // states bordering over land, ascending
  PointF center;                      // area-weighted mean of the members' centres
  std::uint32_t landmass = 0;         // the seat's landmass
  ProvinceId seat;                    // a country owns the state when it owns the seat

  friend bool operator==(const StateGeo&, const StateGeo&) = default;
};

struct Geography {
  std::vector<ProvinceId> pixels;       // row-major: (x, y) at y * width + x
  std::vector<std::uint8_t> elevation;  // row-major; land 128 to 255, sea 0 to 127
  std::vector<ProvinceGeo> provinces;   // index = ProvinceId
  std::vector<StateGeo> states;         // index = StateId
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  MapGenParams params;
  std::uint32_t landmasses = 0;

  // Index lookups: the id must be valid (check ids from outside with has_province/has_state).
  const ProvinceGeo& province(ProvinceId id) const;
  const StateGeo& state(StateId id) const;
  bool has_province(ProvinceId id) const { return id.index() < provinces.size(); }
  bool has_state(StateId id) const { return id.index() < states.size(); }

  // The province of pixel (x, y); the caller keeps x < width and y < height.
  ProvinceId province_at(std::uint32_t x, std::uint32_t y) const;

  // Straight-line distance between the two province centres in milli-pixels, rounded down.
  std::uint64_t distance(ProvinceId a, ProvinceId b) const;
  // The squared distance in milli-pixels (the value under distance's square root): the
  // nearness measure used to rank provinces by closeness without a square root.
  std::int64_t nearness(ProvinceId a, ProvinceId b) const;

  // Every province that is not sea, in index order.
  std::vector<ProvinceId> land_provinces() const;

  friend bool operator==(const Geography&, const Geography&) = default;
};

namespace geo {

// A coordinate in milli-pixels: v * 1000 in f32, rounded to the nearest integer with halves
// away from zero (saturating; NaN gives 0).
std::int64_t to_milli(float v);
// Squared distance of two points in milli-pixels, as the map's nearness measure computes it.
std::int64_t nearness(PointF a, PointF b);
// Squared distance of two points in f32, dx * dx + dy * dy with each product rounded on its
// own: the measure of world generation, which must come out bit for bit the same everywhere.
float squared_distance(PointF a, PointF b);
// The exact integer square root, rounded down.
std::uint64_t isqrt(std::uint64_t n);

// Farthest-point picking: the item at position `first` is picked first, and each further pick
// is the item not picked yet whose smallest distance to the picks so far is largest, compared
// by key(distance); ties go to the lower position. Stops at min(count, items) picks, but makes
// the first pick even for a count of 0. Returns the picks in pick order; an empty list gives
// none. Places spread this way lie far apart: seats of states, capitals, seats of armies.
template <class T, class Distance, class Key>
std::vector<T> farthest_picks(const std::vector<T>& items, std::size_t first, std::size_t count, Distance&& distance,
                              Key&& key) {
  std::vector<T> picks;
  const std::size_t n = items.size();
  if (first >= n) return picks;
  const std::size_t wanted = std::max<std::size_t>(std::min(count, n), 1);
  picks.reserve(wanted);
  picks.push_back(items[first]);
  using D = std::decay_t<decltype(distance(items[first], items[first]))>;
  std::vector<D> best(n);
  std::vector<bool> picked(n, false);
  picked[first] = true;
  for (std::size_t i = 0; i < n; ++i) best[i] = distance(items[i], items[first]);
  while (picks.size() < wanted) {
    std::optional<std::size_t> far;
    for (std::size_t i = 0; i < n; ++i) {
      if (!picked[i] && (!far || key(best[i]) > key(best[*far]))) far = i;
    }
    picked[*far] = true;
    picks.push_back(items[*far]);
    for (std::size_t j = 0; j < n; ++j) {
      const D d = distance(items[j], items[*far]);
      if (d < best[j]) best[j] = d;
    }
  }
  return picks;
}

}  // namespace geo

}  // namespace vardeck
