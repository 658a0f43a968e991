#include "sim/military.hpp"

#include <algorithm>
#include <limits>
#include <queue>
#include <tuple>
#include <utility>

#include "sim/armies.hpp"
#include "sim/forces.hpp"
#include "sim/geo.hpp"
#include "sim/report.hpp"
#include "sim/saturate.hpp"
#include "sim/war.hpp"
#include "sim/world.hpp"

namespace vardeck {

Template Template::create(const Content& content, std::string name, TemplateRole role,
                          std::vector<std::uint8_t> battalions) {
  const std::size_t kinds = content.equipment.size();
  TemplateStats s;
  s.equipment.assign(kinds, 0);
  std::optional<std::uint64_t> slowest;
  std::uint64_t total = 0;
  std::uint64_t armored = 0;

  const std::size_t types = std::min(battalions.size(), content.battalions.size());
  for (std::size_t t = 0; t < types; ++t) {
    const std::uint64_t c = battalions[t];
    // An absent type must not count toward the slowest speed.
    if (c == 0) continue;
    const BattalionDef& b = content.battalions[t];
    s.manpower = add_sat(s.manpower, mul_sat(c, b.manpower));
    const std::size_t covered = std::min(b.equipment.size(), kinds);
    for (std::size_t e = 0; e < covered; ++e) s.equipment[e] = add_sat(s.equipment[e], mul_sat(c, b.equipment[e]));
    slowest = slowest ? std::min(*slowest, b.speed) : b.speed;
    s.attack = add_sat(s.attack, mul_sat(c, b.attack));
    s.defense = add_sat(s.defense, mul_sat(c, b.defense));
    s.width = to_u32_sat(add_sat(s.width, mul_sat(c, b.width)));
    s.supply = add_sat(s.supply, mul_sat(c, b.supply));
    s.fuel = add_sat(s.fuel, mul_sat(c, b.fuel));
    total += c;
    if (b.armored) armored += c;
  }
  s.speed = slowest.value_or(0);
  s.armor_permille = armored * 1000 / std::max<std::uint64_t>(total, 1);

  Template out;
  out.name = std::move(name);
  out.role = role;
  out.battalions = std::move(battalions);
  out.stats = std::move(s);
  return out;
}

std::vector<Template> Template::defaults(const Content& content) {
  std::vector<Template> out;
  out.reserve(content.templates.size());
  for (const TemplateDef& def : content.templates) {
    out.push_back(create(content, def.name, def.role, def.battalions));
  }
  return out;
}

namespace military {
namespace {

// What the hour's movement did: the "capital_fallen" events, which the hour reports after the
// battles' events, and whether the control of a province changed.
struct Moves {
  std::vector<Event> events;
  bool borders_changed = false;
};

// The movement of one hour, on the battles found at its start: training counts down, and every
// ready division on the move advances, entering at most one province and taking control of it.
// A division that attacks presses against that border instead of entering while the battle
// lasts.
Moves move_divisions(const Geography& geo, const Content& content, WorldState& world,
                     const std::vector<Battle>& battles) {
  const forces::WarTable wars(world);
  const forces::DivisionIndex index(world.divisions);
  // The province each division attacks this hour, if any.
  constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
  std::vector<std::uint32_t> attacking(world.divisions.size(), kNone);
  for (const Battle& b : battles) {
    for (const DivisionId id : b.attackers) {
      if (const auto i = index.find(id)) attacking[*i] = b.province.value;
    }
  }

  Moves out;
  for (std::size_t i = 0; i < world.divisions.size(); ++i) {
    Division& d = world.divisions[i];
    if (d.training > 0) {
      // Finishing training and moving happen in different hours.
      --d.training;
      continue;
    }
    if (!d.movement) continue;
    Movement& m = *d.movement;
    if (m.path.empty() || !valid_province(geo, world, d.location)) {
      d.movement.reset();
      continue;
    }
    const ProvinceId next = m.path.front();
    if (!forces::passable(geo, world, wars, d.owner, next)) {
      d.movement.reset();
      continue;
    }
    const std::uint64_t cost = step_cost(geo, content, world, d.location, next);
    const std::uint64_t speed = effective_speed(d);
    if (attacking[i] == next.value) {
      m.progress = std::min(m.progress + speed, cost);
      continue;
    }
    m.progress += speed;
    if (m.progress < cost) continue;
    // The rest is carried into the next step, but at most one province is entered an hour.
    m.progress -= cost;
    m.path.erase(m.path.begin());
    d.location = next;
    if (m.path.empty()) d.movement.reset();

    ProvinceState& entered = world.province(next);
    if (entered.controller == d.owner) continue;
    const std::optional<CountryId> old = entered.controller;
    entered.controller = d.owner;
    out.borders_changed = true;
    if (entered.owner && *entered.owner != d.owner && old == entered.owner && world.has_country(*entered.owner) &&
        world.country(*entered.owner).capital == next) {
      out.events.emplace_back(CapitalFallen{*entered.owner, d.owner});
    }
  }
  return out;
}

}  // namespace

std::uint64_t step_cost(const Geography& geo, const Content& content, const WorldState& world, ProvinceId from,
                        ProvinceId to) {
  // A step that leaves the map cannot be taken at any price.
  if (!geo.has_province(from) || !geo.has_province(to)) return std::numeric_limits<std::uint64_t>::max();
  const ProvinceGeo& dest = geo.province(to);
  const std::uint64_t movement = content.terrain_def(dest.terrain).movement;
  std::uint64_t factor = 12;
  if (dest.state && dest.state->index() < world.states.size()) {
    const std::uint64_t infrastructure = world.states[dest.state->index()].infrastructure;
    // Content may allow more than 12 levels; the factor never drops below 1, so a step
    // never becomes free (or wraps around).
    factor = infrastructure >= 13 ? 1 : 13 - infrastructure;
  }
  return geo.distance(from, to) * movement / 10 * factor / 10;
}

std::optional<std::vector<ProvinceId>> find_path(const Geography& geo, const Content& content, const WorldState& world,
                                                 CountryId country, ProvinceId from, ProvinceId to) {
  if (from == to || !valid_province(geo, world, from)) return std::nullopt;
  const forces::WarTable wars(world);
  if (!forces::passable(geo, world, wars, country, to)) return std::nullopt;

  constexpr std::uint64_t kUnset = std::numeric_limits<std::uint64_t>::max();
  const std::size_t n = geo.provinces.size();
  std::vector<std::uint64_t> best(n, kUnset);
  std::vector<std::uint32_t> predecessor(n, std::numeric_limits<std::uint32_t>::max());
  const auto heuristic = [&](ProvinceId p) { return geo.distance(p, to) * 8 / 10; };

  // (estimate, province, cost): smallest estimate first, then the lower province id. For one
  // province an estimate fixes the cost, so the third member never decides the order.
  using Entry = std::tuple<std::uint64_t, std::uint32_t, std::uint64_t>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
  best[from.index()] = 0;
  open.emplace(heuristic(from), from.value, 0);

  while (!open.empty()) {
    const auto [estimate, pv, cost_here] = open.top();
    open.pop();
    const ProvinceId p(pv);
    if (p == to) break;
    // A stale entry would relax its neighbours with the same, better cost as its newer entry
    // did already, so skipping it changes nothing.
    if (cost_here > best[p.index()]) continue;
    for (const ProvinceId q : geo.province(p).neighbors) {
      if (!forces::passable(geo, world, wars, country, q)) continue;
      const std::uint64_t cost = best[p.index()] + step_cost(geo, content, world, p, q);
      if (cost < best[q.index()]) {
        best[q.index()] = cost;
        predecessor[q.index()] = p.value;
        open.emplace(cost + heuristic(q), q.value, cost);
      }
    }
  }
  if (best[to.index()] == kUnset) return std::nullopt;

  std::vector<ProvinceId> path;
  for (ProvinceId p = to; p != from; p = ProvinceId(predecessor[p.index()])) path.push_back(p);
  std::reverse(path.begin(), path.end());
  return path;
}

std::uint64_t effective_speed(const Division& division) {
  const TemplateStats& stats = division.template_.stats;
  if (stats.fuel == 0) return stats.speed;
  return mul_div_sat(stats.speed, std::max<std::uint64_t>(division.supply, 250), 1000);
}

std::optional<std::uint64_t> eta_hours(const Geography& geo, const Content& content, const WorldState& world,
                                       const Division& division) {
  if (!division.movement || division.movement->path.empty()) return std::nullopt;
  const Movement& m = *division.movement;
  for (const ProvinceId p : m.path) {
    if (!valid_province(geo, world, p)) return std::nullopt;
  }
  if (!valid_province(geo, world, division.location)) return std::nullopt;
  const std::uint64_t speed = std::max<std::uint64_t>(effective_speed(division), 1);
  const std::uint64_t first = step_cost(geo, content, world, division.location, m.path.front());
  std::uint64_t remaining = first > m.progress ? first - m.progress : 0;
  for (std::size_t i = 1; i < m.path.size(); ++i) {
    remaining += step_cost(geo, content, world, m.path[i - 1], m.path[i]);
  }
  return remaining / speed + (remaining % speed != 0 ? 1 : 0);
}

void hourly(const Geography& geo, const Content& content, WorldState& world, TickReport& report) {
  command::refresh_bonuses(content, world);
  std::vector<Battle> battles = war::find_battles(world);
  Moves moves = move_divisions(geo, content, world, battles);
  command::gain_experience(content, world, divisions_in_battle(battles), report);
  war::resolve_battles(geo, content, world, battles, report);
  report.events.insert(report.events.end(), std::make_move_iterator(moves.events.begin()),
                       std::make_move_iterator(moves.events.end()));
  war::recover(world, battles);
  world.battles = std::move(battles);
  report.borders_changed = report.borders_changed || moves.borders_changed;
}

bool covers_equipment(const std::vector<std::uint64_t>& stock, const TemplateStats& stats) {
  for (std::size_t i = 0; i < stats.equipment.size(); ++i) {
    const std::uint64_t have = i < stock.size() ? stock[i] : 0;
    if (stats.equipment[i] > have) return false;
  }
  return true;
}

void grow_manpower(WorldState& world) {
  // Manpower follows the land a country owns, occupied or not, summed before the division so
  // that many small provinces still add up. The sum is exact, in 128 bits (at most 2^32
  // provinces of 2^64 people each), so that populations past the top of 64 bits still give
  // their whole share; only the new manpower saturates.
  std::vector<unsigned __int128> people(world.countries.size(), 0);
  for (const ProvinceState& p : world.provinces) {
    if (p.owner && p.owner->index() < people.size()) people[p.owner->index()] += p.population;
  }
  for (std::size_t i = 0; i < world.countries.size(); ++i) {
    world.countries[i].military.manpower = to_u64_sat(world.countries[i].military.manpower + people[i] / 36500);
  }
}

}  // namespace military

}  // namespace vardeck
