#pragma once
// Economies: resource stockpiles, production lines, construction and the states' industry.
// Resources in whole units, production and construction in milli-points, ratios in permille.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/content.hpp"
#include "sim/ids.hpp"

namespace vardeck {

struct ProductionLine {
  std::uint32_t factories = 0;   // military factories assigned
  std::uint32_t efficiency = 0;  // permille
  std::uint64_t progress = 0;    // milli-points toward the next unit
  std::uint32_t supply = 1000;   // permille of the last day's resource need that was met
  std::uint64_t last_output = 0; // units finished on the last day
  friend bool operator==(const ProductionLine&, const ProductionLine&) = default;
};

struct ConstructionProject {
  ConstructionId kind;
  StateId state;
  std::uint64_t progress = 0;  // milli-points toward the construction's cost
  friend bool operator==(const ConstructionProject&, const ConstructionProject&) = default;
};

struct Economy {
  std::vector<std::uint64_t> stockpile;  // per ResourceId
  std::vector<std::uint64_t> income;     // per ResourceId, last day
  std::vector<std::uint64_t> demand;     // per ResourceId, last day
  std::vector<std::uint64_t> equipment;  // per EquipmentId, units in store
  std::vector<ProductionLine> lines;     // per EquipmentId
  std::vector<ConstructionProject> construction;  // worked in order
  std::vector<bool> short_;  // per ResourceId; saved and shown as "short"

  // Every list sized for the content and zeroed, one idle line per equipment at the
  // starting efficiency, an empty queue.
  static Economy create(const Content& content);
  // Military factories assigned over all lines (32-bit sum).
  std::uint32_t assigned_factories() const;
  // Sets one line's factories; the equipment index must name a line. New factories join at
  // the starting efficiency, so more factories pull the line's efficiency toward it; an
  // emptied line starts over at the starting efficiency.
  void set_line_factories(EquipmentId equipment, std::uint32_t factories,
                          std::uint32_t efficiency_start);

  friend bool operator==(const Economy&, const Economy&) = default;
};

// One per state of the map, same index.
struct StateData {
  std::uint8_t infrastructure = 0;
  std::uint32_t civilian_factories = 0;
  std::uint32_t military_factories = 0;
  std::vector<std::uint64_t> deposits;  // per ResourceId, base daily extraction
  friend bool operator==(const StateData&, const StateData&) = default;
};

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

// States whose seat the country owns and controls, in state order.
std::vector<StateId> held_states(const Geography& geo, const WorldState& world, CountryId country);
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
std::optional<std::string> check_construction(const Geography& geo, const Content& content,
                                              const WorldState& world, CountryId country,
                                              StateId state, ConstructionId kind);
// One game day of every country's economy: income, construction, factory assignment,
// production and shortages. Finished constructions go to the report's completed list and
// shortages to its events.
void daily(const Geography& geo, const Content& content, WorldState& world, TickReport& report);

}  // namespace economy

}  // namespace vardeck
