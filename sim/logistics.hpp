#pragma once
// Supply: once a day, how well supply reaches every province from a country's hubs and every
// division from its province and state, the fuel burned by motorized units, attrition of
// badly supplied divisions and the pockets of divisions that have lost all supply.
#include <cstdint>
#include <vector>

#include "sim/content.hpp"
#include "sim/geo.hpp"
#include "sim/report.hpp"
#include "sim/world.hpp"

namespace vardeck::logistics {

// The supply value of a route of cost k: full up to the range, fading linearly to nothing
// over the falloff.
std::uint16_t supply_value(const Rules& rules, std::uint64_t cost);

// The province supply table the day would build from the world as it is (permille per
// province; 0 at sea and wherever no living country's network reaches). Reads only.
std::vector<std::uint16_t> province_supply(const Geography& geo, const Content& content, const WorldState& world);

// One game day of supply: rebuilds the province table, supplies every trained division,
// burns fuel, applies attrition, flags cut-off divisions and removes those worn down to
// nothing. Appends the "encircled" events (by country) and then the "division_destroyed"
// events (by division order) to the report.
void daily(const Geography& geo, const Content& content, WorldState& world, TickReport& report);

}  // namespace vardeck::logistics
