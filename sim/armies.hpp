#pragma once
// The rules of armies and commanders: commissioning, raising and organizing armies, who leads
// which divisions, the bonuses a commander gives and the experience he gains. The records
// themselves are in army_records.hpp.
#include <cstdint>
#include <optional>
#include <vector>

#include "sim/army_records.hpp"
#include "sim/ids.hpp"

namespace vardeck {

struct Content;
struct Geography;
struct WorldState;
struct TickReport;

namespace command {

// The army size of the rules, about how many divisions form an army; a pack's 0 counts as 1,
// so that every rule on army sizes has an army to fill.
std::uint64_t divisions_per_army(const Content& content);
// The most divisions an army holds, twice its size: no assignment may take it beyond.
std::uint64_t army_capacity(const Content& content);

// Commissions one commander for the country, drawing his name, aggression and skills from the
// world's generator, and returns his id. Once next_commander is at its top: none, and nothing
// is drawn.
std::optional<CommanderId> commission(WorldState& world, CountryId owner);

// Raises one empty army for the country, led by its first free commander if it has one, and
// returns its id; none, and nothing raised, once next_army is at its top.
std::optional<ArmyId> raise_army(WorldState& world, CountryId owner);

// Recomputes every division's command bonus from its army's commander.
void refresh_bonuses(const Content& content, WorldState& world);

// One battle hour of experience for the commanders of the armies of the fighting divisions;
// each army gains at most one hour however many of its divisions fight. Appends the
// "commander_improved" events.
void gain_experience(const Content& content, WorldState& world, const std::vector<DivisionId>& fighting,
                     TickReport& report);

// Removes the armies and commanders of countries that are no longer alive.
void prune(WorldState& world);

// The monthly commissioning: a living country gets one commander while it has fewer than one
// per army's worth of divisions plus a spare.
void monthly(const Content& content, WorldState& world);

// Groups all the country's divisions into new armies seated apart from each other, with one
// commander per army and a spare.
void organize(const Geography& geo, const Content& content, WorldState& world, CountryId country);

}  // namespace command

}  // namespace vardeck
