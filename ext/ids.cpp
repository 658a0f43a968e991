/*
 * Bounds-checked reads of the simulation's tables. Each lookup compares the id's index with the
 * table's size, then returns a reference to the entry or hands the details to missing, which fails
 * the call. The references point into sim, so they must not outlive it.
 */
#include "ext/ids.hpp"

#include <cstddef>
#include <string>

#include "ext/call.hpp"

namespace vardeck::ext {

namespace {

// Never returns, which is why the lookups can index the table straight after their check.
[[noreturn]] void missing(const char* what, std::uint64_t id, const char* owner, std::size_t count,
                          const char* plural) {
  fail(std::string(what) + " " + std::to_string(id) + " does not exist: the " + owner + " has " +
       std::to_string(count) + " " + plural);
}

}  // namespace

const ProvinceGeo& province_geo(const Simulation& sim, ProvinceId id) {
  if (id.index() >= sim.geo.provinces.size()) {
    missing("province", id.value, "map", sim.geo.provinces.size(), "provinces");
  }
  return sim.geo.provinces[id.index()];
}

// Checks the world's table, not the map's: if their sizes differ, an id can pass here and fail in
// province_geo.
const ProvinceState& province_state(const Simulation& sim, ProvinceId id) {
  if (id.index() >= sim.world.provinces.size()) {
    missing("province", id.value, "world", sim.world.provinces.size(), "provinces");
  }
  return sim.world.provinces[id.index()];
}

const StateGeo& state_geo(const Simulation& sim, StateId id) {
  if (id.index() >= sim.geo.states.size()) {
    missing("state", id.value, "map", sim.geo.states.size(), "states");
  }
  return sim.geo.states[id.index()];
}

const StateData& state_data(const Simulation& sim, StateId id) {
  if (id.index() >= sim.world.states.size()) {
    missing("state", id.value, "world", sim.world.states.size(), "states");
  }
  return sim.world.states[id.index()];
}

const Country& country(const Simulation& sim, CountryId id) {
  if (id.index() >= sim.world.countries.size()) {
    missing("country", id.value, "game", sim.world.countries.size(), "countries");
  }
  return sim.world.countries[id.index()];
}

}  // namespace vardeck::ext
