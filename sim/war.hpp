#pragma once
// The rules of wars and battles: battle power, the battles of an hour and their resolution,
// recovery, reinforcement and capitulation. The records are in war_records.hpp; who is at war
// with whom is looked up in the forces' table (forces.hpp).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sim/forces.hpp"
#include "sim/ids.hpp"
#include "sim/war_records.hpp"

namespace vardeck {

struct Content;
struct TickReport;

namespace war {

// A division's battle measures: organization, strength, supply and command bonus applied to
// its template's attack, and to its defence with a third of its attack counting toward it.
std::uint64_t attack_power(const Division& division);
std::uint64_t defense_power(const Division& division);

// The part of an attack's power that gets past the defended province's terrain (its defence in
// permille), rounded down. A defence of 1000 or more, which content may set, blocks the attack
// completely instead of turning the factor negative. Shared by the battles and by every planner
// that weighs the odds of an attack, so they all agree on what terrain does. The power is a sum
// of division powers, kept whole in 128 bits; any sum below 2^118 is reduced exactly.
unsigned __int128 terrain_reduced(unsigned __int128 power, std::uint64_t terrain_defense);

// The battles of this hour, found on the positions at its start: every ready, moving division
// whose next province holds ready enemies attacks it. Reads only.
std::vector<Battle> find_battles(const WorldState& world);

// One hour of every battle: damage to the engaged divisions of both sides, broken attacks,
// beaten defenders retreating or destroyed. Appends the "battle_won" events in battle order,
// then removes the divisions at strength 0 with their "division_destroyed" events.
void resolve_battles(const Geography& geo, const Content& content, WorldState& world,
                     const std::vector<Battle>& battles, TickReport& report);

// For each division of the list, by position, whether its id is among the battles' attackers
// or defenders.
std::vector<bool> in_battle(const std::vector<Division>& divisions, const std::vector<Battle>& battles);

// Hourly organization recovery of every ready division that fought in none of the battles.
void recover(WorldState& world, const std::vector<Battle>& battles);

// Daily reinforcement of divisions below full strength that did not fight in the last hour's
// battles, paid from their owners' manpower and equipment.
void reinforce(WorldState& world);

// Daily capitulation of countries at war that have lost too much of their population, or that
// are no longer alive. Appends one "capitulated" event per capitulation and returns their
// number.
std::size_t check_capitulations(WorldState& world, TickReport& report);

}  // namespace war

// For each battle in order, its attackers then its defenders.
std::vector<DivisionId> divisions_in_battle(const std::vector<Battle>& battles);

}  // namespace vardeck
