#pragma once
// The military rules: route costs and routes, speed, and the military hour, which calls the
// army and war rules in order. The divisions and their templates are records
// (military_records.hpp); what the rules share about the forces is in forces.hpp.
#include <cstdint>
#include <optional>
#include <vector>

#include "sim/content.hpp"
#include "sim/forces.hpp"
#include "sim/ids.hpp"
#include "sim/military_records.hpp"

namespace vardeck {

struct TickReport;

namespace military {

// Route cost of one step from `from` into its neighbour `to`, in terrain- and
// infrastructure-weighted milli-pixels. Only the destination's terrain and infrastructure
// count. Also the cost of one step of a supply route. A province outside the map makes the
// step cost the largest value.
std::uint64_t step_cost(const Geography& geo, const Content& content, const WorldState& world, ProvinceId from,
                        ProvinceId to);

// The cheapest route for a division of `country` standing in `from`: the provinces to enter,
// the next first, ending with `to`; none when there is no route (also when from == to).
std::optional<std::vector<ProvinceId>> find_path(const Geography& geo, const Content& content, const WorldState& world,
                                                 CountryId country, ProvinceId from, ProvinceId to);

// Milli-pixels an hour: a division that burns fuel is slowed by poor supply, down to a quarter.
std::uint64_t effective_speed(const Division& division);

// Whole hours until the division reaches the end of its path; none when it is not moving.
std::optional<std::uint64_t> eta_hours(const Geography& geo, const Content& content, const WorldState& world,
                                       const Division& division);

// One game hour of the military rules: command bonuses, battles found, training, movement with
// capture, commander experience, battles resolved, recovery. Appends the hour's events to the
// report and sets its borders_changed flag when the control of a province changed.
void hourly(const Geography& geo, const Content& content, WorldState& world, TickReport& report);

// Whether the equipment stock covers a template's need, position by position: a need past the
// end of the stock counts against an empty store. The check of recruiting, also shown by the
// recruitment panel.
bool covers_equipment(const std::vector<std::uint64_t>& stock, const TemplateStats& stats);

// One game day of manpower growth: every country gains 1 per 36,500 inhabitants of the
// provinces it owns, occupied ones included.
void grow_manpower(WorldState& world);

}  // namespace military

}  // namespace vardeck
