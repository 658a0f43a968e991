#pragma once
// The rules of economies: the states a country holds, their industry and income, the check of
// a construction and the day of every country's economy. The records are in
// economy_records.hpp.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/content.hpp"
#include "sim/economy_records.hpp"
#include "sim/ids.hpp"

namespace vardeck {

struct Geography;
struct WorldState;
struct TickReport;

namespace economy {

struct Industry {
  std::uint32_t civilian = 0;
  std::uint32_t military = 0;
  std::uint32_t consumer_goods = 0;  // civilian factories taken by consumer goods
  friend bool operator==(const Industry&, const Industry&) = default;
};

// The country that holds the state: the owner of its seat, a land province of the map and the
// world, when the same country also controls it. None for a state outside the map.
std::optional<CountryId> holder(const Geography& geo, const WorldState& world, StateId state);
// States whose seat the country owns and controls, in state order.
std::vector<StateId> held_states(const Geography& geo, const WorldState& world, CountryId country);
// For every country, by index, the states it holds, in state order: one pass over the states,
// for the daily rules that need the holdings of all countries.
std::vector<std::vector<StateId>> held_states_by_country(const Geography& geo, const WorldState& world);
// States whose seat the country owns, occupied or not, in state order.
std::vector<StateId> owned_states(const Geography& geo, const WorldState& world, CountryId country);
// Factory sums over the states; consumer goods are the civilian sum times the rule's share,
// rounded up. States outside the world's table are ignored.
Industry industry(const Content& content, const WorldState& world, const std::vector<StateId>& states);
// Civilian factories left for construction once consumer goods are served; never below 0.
std::uint32_t free_factories(const Industry& industry);
// A state's daily extraction per deposit: infrastructure 0 yields half, the maximum of 5 all.
std::vector<std::uint64_t> state_income(const StateData& state);
// Per resource, what the economy's production lines ask for in one day.
std::vector<std::uint64_t> line_demand(const Content& content, const Economy& economy);
// None when the country may queue the construction in the state, else the refusal text.
std::optional<std::string> check_construction(const Geography& geo, const Content& content, const WorldState& world,
                                              CountryId country, StateId state, ConstructionId kind);
// One game day of every country's economy: income, construction, factory assignment,
// production and shortages. Finished constructions go to the report's completed list and
// shortages to its events.
void daily(const Geography& geo, const Content& content, WorldState& world, TickReport& report);
// One game day of population growth: every province grows by 3 per 100,000, rounded down.
void grow_population(WorldState& world);

}  // namespace economy

}  // namespace vardeck
