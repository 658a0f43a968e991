#pragma once
// The game state: everything that changes during a game. Save files hold it whole, with
// field order as their key order.
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "sim/army_records.hpp"
#include "sim/date.hpp"
#include "sim/economy_records.hpp"
#include "sim/geo.hpp"
#include "sim/ids.hpp"
#include "sim/military_records.hpp"
#include "sim/rng.hpp"
#include "sim/war_records.hpp"

namespace vardeck {

// Sea provinces never have an owner or a controller.
struct ProvinceState {
  std::optional<CountryId> owner;
  std::optional<CountryId> controller;  // differs from the owner while occupied
  std::uint64_t population = 0;
  friend bool operator==(const ProvinceState&, const ProvinceState&) = default;
};

struct Country {
  CountryId id;  // equal to its index
  std::string tag;
  std::string name;
  std::array<std::uint8_t, 3> color{};  // red, green, blue
  ProvinceId capital;
  bool alive = true;  // owns at least one province
  bool ai = true;     // left to the country AI, not the player
  Economy economy;
  Military military;
  friend bool operator==(const Country&, const Country&) = default;
};

struct WorldState {
  GameDate date;
  std::vector<ProvinceState> provinces;  // one per province of the map
  std::vector<StateData> states;         // one per state of the map
  std::vector<Country> countries;        // never removed; index = CountryId
  std::vector<Division> divisions;       // in raising order
  std::uint32_t next_division = 0;
  std::vector<War> wars;              // in declaration order
  std::vector<Battle> battles;        // of the current hour
  std::vector<std::uint16_t> supply;  // permille per province
  std::vector<Commander> commanders;
  std::vector<Army> armies;
  std::uint32_t next_commander = 0;
  std::uint32_t next_army = 0;
  Rng rng;

  // Index lookups: the id must be valid (check ids from outside with has_province/has_country).
  const ProvinceState& province(ProvinceId id) const;
  ProvinceState& province(ProvinceId id);
  const Country& country(CountryId id) const;
  Country& country(CountryId id);
  bool has_province(ProvinceId id) const { return id.index() < provinces.size(); }
  bool has_country(CountryId id) const { return id.index() < countries.size(); }

  // Id lookups: scan from the front; nullptr when no object has the id.
  const Division* division(DivisionId id) const;
  Division* division_mut(DivisionId id);
  const Army* army(ArmyId id) const;
  Army* army_mut(ArmyId id);
  const Commander* commander(CommanderId id) const;
  Commander* commander_mut(CommanderId id);

  // Some war names a and b on opposite sides.
  bool at_war(CountryId a, CountryId b) const;
  // The provinces the country owns, in index order.
  std::vector<ProvinceId> owned_by(CountryId country) const;
  // For each war naming the country, in list order, the other side.
  std::vector<CountryId> enemies_of(CountryId country) const;

  // Raises a division from the country's template at the given position and returns its id;
  // none, and nothing raised, once next_division is at its top. Takes no manpower or
  // equipment: the callers do. The country, the template position and the province must be
  // valid.
  std::optional<DivisionId> spawn_division(CountryId country, std::uint32_t template_index, ProvinceId province,
                                           std::uint32_t training);

  friend bool operator==(const WorldState&, const WorldState&) = default;
};

// An id counter stops at its top instead of wrapping round to ids already given: the top
// itself is never issued, so every id stays below its counter and none is issued twice.
inline constexpr std::uint32_t kIdCounterTop = std::numeric_limits<std::uint32_t>::max();

// Whether the counter can still issue an id: a command that would take one is refused up
// front when it cannot.
inline bool has_id_left(std::uint32_t counter) { return counter != kIdCounterTop; }

// The counter's value as a new id, the counter then one higher; none once it is at its top.
inline std::optional<std::uint32_t> take_id(std::uint32_t& counter) {
  if (!has_id_left(counter)) return std::nullopt;
  return counter++;
}

// Whether the id names a province of both the map and the world: the check a rule makes before
// it reads a province it did not enumerate itself.
inline bool valid_province(const Geography& geo, const WorldState& world, ProvinceId province) {
  return geo.has_province(province) && world.has_province(province);
}

}  // namespace vardeck
