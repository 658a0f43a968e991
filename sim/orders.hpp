#pragma once
// Army orders: the check of the standing order an army carries out once a day, and the daily
// routine that turns every army's order into ordinary move and order commands. The orders
// themselves are records (army_records.hpp).
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "sim/army_records.hpp"
#include "sim/commands.hpp"
#include "sim/ids.hpp"
#include "sim/result.hpp"

namespace vardeck {

struct Content;
struct Division;
struct Geography;
struct WorldState;

namespace orders {

// Whether a country may give an army this order: a line of land provinces, an objective on
// land, or a reserve in land the country controls. Refuses with the order's fixed text.
Result<Unit, std::string> check(const Geography& geo, const WorldState& world, CountryId country,
                                const ArmyOrder& order);

// The divisions standing in the province whose owner is at war with the country, in division
// order; divisions in training count.
std::vector<const Division*> enemies_at(const WorldState& world, ProvinceId province, CountryId country);

// Whether the attackers' battle power, reduced by the province's terrain, beats the power of
// the enemies standing there (enemies of the first attacker's owner) by the threshold
// (permille). An empty province is always favourable. The attackers must not be empty.
bool favorable(const Geography& geo, const Content& content, const WorldState& world,
               const std::vector<const Division*>& attackers, ProvinceId province, std::uint64_t threshold);

// Once a day: the move and order commands that carry out the standing order of every army of
// a living country, in army id order. Changes nothing itself.
std::vector<Command> daily(const Geography& geo, const Content& content, const WorldState& world);

}  // namespace orders

}  // namespace vardeck
