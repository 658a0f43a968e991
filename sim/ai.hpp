#pragma once
// The country AI: once a game day plans for every living computer-run country (its economy on
// one day in seven, its armies, defence, attacks and wars every day) and returns its decisions
// as the same commands a player sends.
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "sim/commands.hpp"
#include "sim/content.hpp"
#include "sim/date.hpp"
#include "sim/forces.hpp"
#include "sim/geo.hpp"
#include "sim/ids.hpp"
#include "sim/rng.hpp"
#include "sim/war.hpp"
#include "sim/world.hpp"

namespace vardeck::ai {

// The land a country controls next to someone else's, as (province, weight) pairs in province
// order: weight 4 faces an enemy, 1 a country at peace, and 0 a country at peace while another
// stretch of the frontier faces an enemy.
using Frontier = std::vector<std::pair<ProvinceId, std::uint32_t>>;

Frontier frontier(const Geography& geo, const WorldState& world, CountryId country);

// Whether the day (the date's whole days since 1970, toward zero) is the country's economic
// day: one in seven, staggered by the country's index.
bool economic_day(GameDate date, CountryId country);

// What the steps of one day's plan look up again and again, built once per call from the
// world as it is: the wars, the divisions in battle, the divisions of each country and in each
// province, the armies and their sizes, and each country's military strength.
class Survey {
 public:
  Survey(const Geography& geo, const WorldState& world);

  const forces::WarTable& wars() const { return wars_; }
  // The country is on either side of some war.
  bool at_war(CountryId country) const;
  // Positions in the world's division list, in division order.
  std::span<const std::uint32_t> divisions_of(CountryId country) const;
  std::span<const std::uint32_t> divisions_in(ProvinceId province) const;
  // The division takes part in a battle of the current hour.
  bool in_battle(DivisionId division) const;
  // In no army, in an army that no longer exists, or in one without a standing order: the AI
  // may move it. Divisions of armies with orders are left to those orders.
  bool free(const Division& division) const;
  // Divisions of any owner in the army.
  std::uint32_t army_size(ArmyId army) const;
  // The sum of attack and defence power over the country's ready divisions, exact: 128 bits
  // hold it for any number of divisions a world can have, so strengths compare as they are.
  unsigned __int128 strength(CountryId country) const;

 private:
  forces::WarTable wars_;
  std::vector<bool> at_war_;                // per country
  std::vector<std::uint32_t> owner_start_;  // per country + 1, into by_owner_
  std::vector<std::uint32_t> by_owner_;
  std::vector<std::uint32_t> location_start_;  // per province + 1, into by_location_
  std::vector<std::uint32_t> by_location_;
  std::vector<DivisionId> in_battle_;                           // sorted
  std::vector<std::pair<std::uint32_t, bool>> armies_;          // (id, has an order), by id
  std::vector<std::pair<std::uint32_t, std::uint32_t>> sizes_;  // (army id, divisions), by id
  std::vector<unsigned __int128> strength_;                     // per country
};

// The economic step: production lines, then construction, then recruitment. Draws once from
// the generator when the country is below its division cap.
void plan_economy(const Geography& geo, const Content& content, const WorldState& world, const Survey& survey,
                  CountryId country, const Frontier& frontier, Rng& rng, std::vector<Command>& out);

// Puts the country's ready divisions that are in no army into the smallest army with room for
// all of them, or asks for a new army when the country has no empty one.
void assign_to_armies(const Content& content, const WorldState& world, const Survey& survey, CountryId country,
                      std::vector<Command>& out);

// Spreads the country's ready divisions over its frontier by weight, sending free idle ones to
// the provinces short of their share; at most 12 moves a day.
void plan_defense(const Geography& geo, const WorldState& world, const Survey& survey, CountryId country,
                  const Frontier& frontier, std::vector<Command>& out);

// At war: sends fresh divisions from the frontier into neighbouring enemy provinces, all at
// once into a defended one when the odds allow, one by one into empty ones.
void plan_attacks(const Geography& geo, const Content& content, const WorldState& world, const Survey& survey,
                  CountryId country, const Frontier& frontier, std::vector<Command>& out);

// On the first of a month, at peace: may declare war on the weakest neighbour that is less
// than half as strong. Moves the generator exactly once whenever it gets that far.
void consider_war(const Geography& geo, const WorldState& world, const Survey& survey, CountryId country,
                  const Frontier& frontier, Rng& rng, std::vector<Command>& out);

// The day's plan of every living computer-run country, in country order, in the order the
// commands are to be applied. Reads the world as it is when called and draws only from the
// given generator (the world's own, held apart so that the world stays read-only).
std::vector<Command> daily(const Geography& geo, const Content& content, const WorldState& world, Rng& rng);

}  // namespace vardeck::ai
