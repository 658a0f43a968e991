#pragma once
// Economies: resource stockpiles, production lines, construction and the states' industry.
// Resources in whole units, production and construction in milli-points, ratios in permille.
// The member functions are defined with the economy's rules (economy.cpp).
#include <cstdint>
#include <vector>

#include "sim/content.hpp"
#include "sim/ids.hpp"

namespace vardeck {

struct ProductionLine {
  std::uint32_t factories = 0;    // military factories assigned
  std::uint32_t efficiency = 0;   // permille
  std::uint64_t progress = 0;     // milli-points toward the next unit
  std::uint32_t supply = 1000;    // permille of the last day's resource need that was met
  std::uint64_t last_output = 0;  // units finished on the last day
  friend bool operator==(const ProductionLine&, const ProductionLine&) = default;
};

struct ConstructionProject {
  ConstructionId kind;
  StateId state;
  std::uint64_t progress = 0;  // milli-points toward the construction's cost
  friend bool operator==(const ConstructionProject&, const ConstructionProject&) = default;
};

struct Economy {
  std::vector<std::uint64_t> stockpile;           // per ResourceId
  std::vector<std::uint64_t> income;              // per ResourceId, last day
  std::vector<std::uint64_t> demand;              // per ResourceId, last day
  std::vector<std::uint64_t> equipment;           // per EquipmentId, units in store
  std::vector<ProductionLine> lines;              // per EquipmentId
  std::vector<ConstructionProject> construction;  // worked in order
  std::vector<bool> short_;                       // per ResourceId; saved and shown as "short"

  // Every list sized for the content and zeroed, one idle line per equipment at the
  // starting efficiency, an empty queue.
  static Economy create(const Content& content);
  // Military factories assigned over all lines (32-bit sum).
  std::uint32_t assigned_factories() const;
  // Sets one line's factories; the equipment index must name a line. New factories join at
  // the starting efficiency, so more factories pull the line's efficiency toward it; an
  // emptied line starts over at the starting efficiency.
  void set_line_factories(EquipmentId equipment, std::uint32_t factories, std::uint32_t efficiency_start);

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

}  // namespace vardeck
