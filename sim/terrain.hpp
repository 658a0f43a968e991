#pragma once
// The terrain class of a map province. Shared by content (one terrain table entry per value,
// in this order) and by the map model.
#include <array>
#include <cstdint>
#include <string_view>

namespace vardeck {

enum class Terrain : std::uint8_t { Ocean, Plains, Forest, Hills, Mountains, Desert, Marsh, Tundra };

inline constexpr std::size_t kTerrainCount = 8;

inline constexpr std::array<Terrain, kTerrainCount> kAllTerrain = {Terrain::Ocean, Terrain::Plains,    Terrain::Forest,
                                                                   Terrain::Hills, Terrain::Mountains, Terrain::Desert,
                                                                   Terrain::Marsh, Terrain::Tundra};

// The value's name as written in text forms (for example the content fingerprint).
constexpr std::string_view terrain_name(Terrain t) {
  constexpr std::array<std::string_view, kTerrainCount> names = {"Ocean",     "Plains", "Forest", "Hills",
                                                                 "Mountains", "Desert", "Marsh",  "Tundra"};
  return names[static_cast<std::size_t>(t)];
}

constexpr std::size_t terrain_index(Terrain t) { return static_cast<std::size_t>(t); }

}  // namespace vardeck
