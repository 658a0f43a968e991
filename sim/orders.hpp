#pragma once
// Army orders: the standing order an army carries out once a day, its check, and the daily
// routine that turns every army's order into ordinary move and order commands.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "sim/result.hpp"

#include "sim/ids.hpp"

namespace vardeck {

// Hold a line of provinces, in the order given.
struct Hold {
  std::vector<ProvinceId> provinces;
  friend bool operator==(const Hold&, const Hold&) = default;
};

// Advance on an objective.
struct Advance {
  ProvinceId target;
  friend bool operator==(const Advance&, const Advance&) = default;
};

// Gather in a province.
struct Reserve {
  ProvinceId province;
  friend bool operator==(const Reserve&, const Reserve&) = default;
};

// Variant names and fields are also written so in save files; the order is fixed.
using ArmyOrder = std::variant<Hold, Advance, Reserve>;

// The world's and the commands' headers need ArmyOrder themselves, so the rules below name
// their types by declaration only. Command is redeclared as the very same variant the
// simulation header defines; the compiler refuses the pair should they ever differ.
struct Content;
struct Division;
struct Geography;
struct WorldState;
struct SetOwner;
struct SetProduction;
struct QueueConstruction;
struct CancelConstruction;
struct SetTemplate;
struct RecruitDivision;
struct MoveDivision;
struct StopDivision;
struct DeclareWar;
struct SetAi;
struct CreateArmy;
struct DisbandArmy;
struct AssignToArmy;
struct AssignCommander;
struct SetArmyOrder;
using Command = std::variant<SetOwner, SetProduction, QueueConstruction, CancelConstruction,
                             SetTemplate, RecruitDivision, MoveDivision, StopDivision, DeclareWar,
                             SetAi, CreateArmy, DisbandArmy, AssignToArmy, AssignCommander,
                             SetArmyOrder>;

namespace orders {

// Whether a country may give an army this order: a line of land provinces, an objective on
// land, or a reserve in land the country controls. Refuses with the order's fixed text.
Result<Unit, std::string> check(const Geography& geo, const WorldState& world, CountryId country,
                                const ArmyOrder& order);

// The divisions standing in the province whose owner is at war with the country, in division
// order; divisions in training count.
std::vector<const Division*> enemies_at(const WorldState& world, ProvinceId province,
                                        CountryId country);

// Whether the attackers' battle power, reduced by the province's terrain, beats the power of
// the enemies standing there (enemies of the first attacker's owner) by the threshold
// (permille). An empty province is always favourable. The attackers must not be empty.
bool favorable(const Geography& geo, const Content& content, const WorldState& world,
               const std::vector<const Division*>& attackers, ProvinceId province,
               std::uint64_t threshold);

// Once a day: the move and order commands that carry out the standing order of every army of
// a living country, in army id order. Changes nothing itself.
std::vector<Command> daily(const Geography& geo, const Content& content, const WorldState& world);

}  // namespace orders

}  // namespace vardeck
