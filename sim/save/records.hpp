#pragma once
// The field lists of every saved record: keys in declaration order, which is the order the
// writer puts them in, and which fields may be left out. The save writer and the save reader
// both walk these lists (sim/save/codec.hpp).
#include <tuple>

#include "sim/date.hpp"
#include "sim/fields.hpp"
#include "sim/geo.hpp"
#include "sim/rng.hpp"
#include "sim/save/content.hpp"
#include "sim/war.hpp"

namespace vardeck {

template <>
struct Fields<SavedContent> {
  static constexpr std::string_view name = "SavedContent";
  static constexpr auto list = std::tuple{
      field("packs", &SavedContent::packs),
      field("fingerprint", &SavedContent::fingerprint),
  };
};

template <>
struct Fields<MapGenParams> {
  static constexpr std::string_view name = "MapGenParams";
  static constexpr auto list = std::tuple{
      field("seed", &MapGenParams::seed),
      field("width", &MapGenParams::width),
      field("height", &MapGenParams::height),
      field("land_ratio", &MapGenParams::land_ratio),
      field("land_provinces", &MapGenParams::land_provinces),
      field("sea_provinces", &MapGenParams::sea_provinces),
      field("countries", &MapGenParams::countries),
  };
};

template <>
struct Fields<Rng> {
  static constexpr std::string_view name = "Rng";
  static constexpr auto list = std::tuple{field("state", &Rng::state)};
};

template <>
struct Fields<GameDate> {
  static constexpr std::string_view name = "GameDate";
  static constexpr auto list = std::tuple{field("hours", &GameDate::hours)};
};

template <>
struct Fields<War> {
  static constexpr std::string_view name = "War";
  static constexpr auto list = std::tuple{
      field("attacker", &War::attacker),
      field("defender", &War::defender),
      field("since", &War::since),
  };
};

template <>
struct Fields<Battle> {
  static constexpr std::string_view name = "Battle";
  static constexpr auto list = std::tuple{
      field("province", &Battle::province),
      field("attackers", &Battle::attackers),
      field("defenders", &Battle::defenders),
  };
};

}  // namespace vardeck
