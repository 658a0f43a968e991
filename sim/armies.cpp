/*
 * Links divisions, armies and commanders by id: a division names its army, an army its commander,
 * and a commander his army. Organizing commissions leaders, raises armies that each bind the first
 * free one, then spreads a country's divisions over them. Fighting earns experience and at times a
 * skill level, which reaches the divisions only when the bonuses are recomputed along that chain.
 * Names, traits and improvements draw on the world's one generator, so the order of loops and
 * draws here shapes the outcome.
 */
#include "sim/armies.hpp"

#include <algorithm>
#include <limits>
#include <utility>

#include "sim/content.hpp"
#include "sim/forces.hpp"
#include "sim/geo.hpp"
#include "sim/names.hpp"
#include "sim/report.hpp"
#include "sim/world.hpp"

namespace vardeck {
namespace command {
namespace {

// Keeps a rule value of 0 from becoming a divisor in organize or gain_experience.
std::uint32_t at_least_one(std::uint32_t v) { return std::max<std::uint32_t>(v, 1); }

}  // namespace

std::uint64_t divisions_per_army(const Content& content) { return at_least_one(content.rules.divisions_per_army); }

std::uint64_t army_capacity(const Content& content) { return 2 * divisions_per_army(content); }

std::optional<CommanderId> commission(WorldState& world, CountryId owner) {
  const std::optional<std::uint32_t> taken = take_id(world.next_commander);
  if (!taken) return std::nullopt;
  const CommanderId id(*taken);

  // A generator of his own: the two words of one name always differ, names of different
  // commanders may repeat.
  NameGen names;
  std::string name = names.place(world.rng);
  name += ' ';
  name += names.place(world.rng);

  Commander c;
  c.id = id;
  c.owner = owner;
  c.name = std::move(name);
  c.aggression = static_cast<std::uint8_t>(world.rng.below(kMaxAggression + 1));
  c.skills = {kMinSkill, kMinSkill, kMinSkill, kMinSkill};
  // Four points land on skills picked by the top two bits of a draw, 0 to 3. Picks of 0, 0, 2 and
  // 3 give skills 3, 1, 2, 2; all four on one skill give 5, exactly the top.
  for (int i = 0; i < 4; ++i) {
    std::uint8_t& skill = c.skills[world.rng.next_u64() >> 62];
    skill = std::min<std::uint8_t>(static_cast<std::uint8_t>(skill + 1), kMaxSkill);
  }
  world.commanders.push_back(std::move(c));
  return id;
}

std::optional<ArmyId> raise_army(WorldState& world, CountryId owner) {
  const std::optional<std::uint32_t> taken = take_id(world.next_army);
  if (!taken) return std::nullopt;
  const ArmyId id(*taken);

  // Gaps left by disbanded armies are not filled.
  std::uint32_t highest = 0;
  for (const Army& a : world.armies) {
    if (a.owner == owner) highest = std::max(highest, a.number);
  }

  Army army;
  army.id = id;
  army.owner = owner;
  // One past the highest number in use: with armies 1 and 3 the next is 4, and a country without
  // armies starts at 1.
  army.number = highest + 1;
  for (Commander& c : world.commanders) {
    if (c.owner == owner && !c.army) {
      // Both directions of the link are set together; this one also marks the commander as taken
      // for the next call.
      c.army = id;
      army.commander = c.id;
      break;
    }
  }
  world.armies.push_back(std::move(army));
  return id;
}

void refresh_bonuses(const Content& content, WorldState& world) {
  const Rules& rules = content.rules;
  const forces::IdIndex<Army> armies(world.armies);
  const forces::IdIndex<Commander> commanders(world.commanders);
  // Levels above the first: skill 1 gives 0, skill 5 gives 4. The test for 0 stops the unsigned
  // subtraction from wrapping to a huge value.
  const auto level = [](std::uint8_t skill) -> std::uint32_t { return skill == 0 ? 0 : skill - 1u; };
  for (Division& d : world.divisions) {
    // Reset first, so a division whose army or commander is not found ends at the neutral 1000.
    d.bonus = CommandBonus{};
    if (!d.army) continue;
    const auto a = armies.find(*d.army);
    if (!a || !world.armies[*a].commander) continue;
    const auto c = commanders.find(*world.armies[*a].commander);
    if (!c) continue;
    const auto& skills = world.commanders[*c].skills;
    // With 50 per level, an attack skill of 3 gives 1000 + 50 * 2 = 1100.
    d.bonus.attack = 1000 + rules.commander_attack_per_level * level(skills[0]);
    d.bonus.defense = 1000 + rules.commander_defense_per_level * level(skills[1]);
    d.bonus.logistics = 1000 + rules.commander_logistics_per_level * level(skills[2]);
    d.bonus.planning = 1000 + rules.commander_planning_per_level * level(skills[3]);
  }
}

void gain_experience(const Content& content, WorldState& world, const std::vector<DivisionId>& fighting,
                     TickReport& report) {
  const forces::DivisionIndex divisions(world.divisions);
  std::vector<ArmyId> concerned;
  for (const DivisionId id : fighting) {
    const auto i = divisions.find(id);
    if (i && world.divisions[*i].army) concerned.push_back(*world.divisions[*i].army);
  }
  // An army gains one hour however many of its divisions fight, in however many battles.
  std::sort(concerned.begin(), concerned.end());
  concerned.erase(std::unique(concerned.begin(), concerned.end()), concerned.end());

  const std::uint32_t per_level = at_least_one(content.rules.commander_experience_per_level);
  const forces::IdIndex<Army> armies(world.armies);
  const forces::IdIndex<Commander> commanders(world.commanders);
  // Runs in army id order after the sort, so draws and events do not depend on the order of the
  // fighting list.
  for (const ArmyId army_id : concerned) {
    const auto a = armies.find(army_id);
    if (!a || !world.armies[*a].commander) continue;
    const auto c = commanders.find(*world.armies[*a].commander);
    if (!c) continue;
    Commander& commander = world.commanders[*c];
    ++commander.experience;
    if (commander.experience % per_level != 0) continue;
    std::vector<std::uint8_t> candidates;
    // Skills at the top are left out, so the increment below cannot pass kMaxSkill; with none
    // left, nothing is drawn.
    for (std::uint8_t k = 0; k < 4; ++k) {
      if (commander.skills[k] < kMaxSkill) candidates.push_back(k);
    }
    if (candidates.empty()) continue;
    const std::uint8_t chosen = candidates[world.rng.below(static_cast<std::uint32_t>(candidates.size()))];
    ++commander.skills[chosen];
    report.events.emplace_back(CommanderImproved{commander.owner, commander.name, chosen});
  }
}

void prune(WorldState& world) {
  std::vector<bool> alive(world.countries.size());
  for (std::size_t i = 0; i < world.countries.size(); ++i) alive[i] = world.countries[i].alive;
  // An owner index past the country list counts as dead, which also keeps the lookup within
  // bounds.
  const auto dead = [&](CountryId owner) { return owner.index() >= alive.size() || !alive[owner.index()]; };
  std::erase_if(world.armies, [&](const Army& a) { return dead(a.owner); });
  std::erase_if(world.commanders, [&](const Commander& c) { return dead(c.owner); });
}

void monthly(const Content& content, WorldState& world) {
  const std::uint64_t per = divisions_per_army(content);
  const std::size_t n = world.countries.size();
  std::vector<std::uint64_t> divisions(n, 0);
  std::vector<std::uint64_t> commanders(n, 0);
  for (const Division& d : world.divisions) {
    if (d.owner.index() < n) ++divisions[d.owner.index()];
  }
  for (const Commander& c : world.commanders) {
    if (c.owner.index() < n) ++commanders[c.owner.index()];
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (!world.countries[i].alive) continue;
    // One commander per army's worth of divisions, plus a spare.
    if (commanders[i] * per < divisions[i] + per) {
      // With an army size of 10 and 25 divisions, 3 commanders lead here since 30 < 35, and 4 do
      // not. A living country without divisions still gets its first.
      commission(world, CountryId(static_cast<std::uint16_t>(i)));
    }
  }
}

void organize(const Geography& geo, const Content& content, WorldState& world, CountryId country) {
  const std::uint64_t per = divisions_per_army(content);
  const std::uint64_t capacity = army_capacity(content);
  std::vector<std::size_t> members;
  for (std::size_t i = 0; i < world.divisions.size(); ++i) {
    if (world.divisions[i].owner == country) members.push_back(i);
  }
  if (members.empty()) return;

  // Rounded up: 25 divisions at 10 per army give (25 + 9) / 10 = 3.
  const std::size_t armies_wanted = (members.size() + per - 1) / per;
  // Must come before the armies are raised, because raise_army only picks among commanders who
  // already exist.
  for (std::size_t i = 0; i < armies_wanted + 1; ++i) commission(world, country);

  std::vector<ProvinceId> places;
  for (const std::size_t i : members) {
    const ProvinceId p = world.divisions[i].location;
    if (geo.has_province(p)) places.push_back(p);
  }
  // Sorting puts the lowest province at index 0, where the picking starts.
  std::sort(places.begin(), places.end());
  places.erase(std::unique(places.begin(), places.end()), places.end());
  if (places.empty()) return;

  // Seats by farthest-point picking from the lowest place, so the armies start spread over the
  // country; ties go to the lower province id.
  const std::vector<ProvinceId> seats = geo::farthest_picks(
      places, 0, armies_wanted, [&](ProvinceId a, ProvinceId b) { return geo.nearness(a, b); },
      [](std::int64_t d) { return d; });

  std::vector<ArmyId> armies;
  armies.reserve(seats.size());
  for (std::size_t s = 0; s < seats.size(); ++s) {
    const std::optional<ArmyId> raised = raise_army(world, country);
    // Stopping at the first failure keeps armies[s] paired with seats[s].
    if (!raised) break;
    armies.push_back(*raised);
  }
  // With no army ids left the divisions stay without an army.
  if (armies.empty()) return;

  std::vector<std::size_t> counts(armies.size(), 0);
  for (const std::size_t i : members) {
    Division& d = world.divisions[i];
    std::optional<std::size_t> chosen;
    std::int64_t chosen_nearness = 0;
    for (std::size_t s = 0; s < armies.size(); ++s) {
      // When all the wanted armies were raised, their joint capacity is at least twice the
      // divisions, so one with room is always found.
      if (counts[s] >= capacity) continue;
      const std::int64_t near =
          geo.has_province(d.location) ? geo.nearness(d.location, seats[s]) : std::numeric_limits<std::int64_t>::max();
      // The strict comparison keeps the earlier army on a tie. A division in no known province is
      // equally far from every seat and so joins the first army with room.
      if (!chosen || near < chosen_nearness) {
        chosen = s;
        chosen_nearness = near;
      }
    }
    // When every army is full the rest still joins one: the first.
    const std::size_t s = chosen.value_or(0);
    ++counts[s];
    d.army = armies[s];
  }
}

}  // namespace command
}  // namespace vardeck
