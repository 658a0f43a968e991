#include "sim/economy.hpp"

#include <algorithm>
#include <cassert>
#include <limits>

#include "sim/geo.hpp"
#include "sim/report.hpp"
#include "sim/saturate.hpp"
#include "sim/world.hpp"

namespace vardeck {
namespace {

constexpr std::uint32_t kNoCountry = std::numeric_limits<std::uint32_t>::max();

ProductionLine idle_line(std::uint32_t efficiency_start) {
  ProductionLine line;
  line.efficiency = efficiency_start;
  line.supply = 1000;
  return line;
}

// A world made elsewhere (Simulation::from_parts) may carry lists of another length than the
// content asks for; the daily step works on exactly one entry per resource and per equipment,
// so a short list is padded (idle, empty) and a long one cut, instead of being read past its
// end.
void fit_to_content(Economy& e, const Content& content) {
  const std::size_t resources = content.resources.size();
  const std::size_t kinds = content.equipment.size();
  e.stockpile.resize(resources, 0);
  e.income.resize(resources, 0);
  e.demand.resize(resources, 0);
  e.short_.resize(resources, false);
  e.equipment.resize(kinds, 0);
  e.lines.resize(kinds, idle_line(content.rules.efficiency_start));
}

std::uint64_t deposit_yield(std::uint64_t deposit, std::uint8_t infrastructure) {
  return mul_div_sat(deposit, 100 * static_cast<std::uint64_t>(infrastructure) + 500, 1000);
}

bool is_factory(ConstructionEffect effect) {
  return effect == ConstructionEffect::civilian_factory || effect == ConstructionEffect::military_factory;
}

void complete(const Content& content, StateData& state, ConstructionEffect effect) {
  switch (effect) {
    case ConstructionEffect::civilian_factory: ++state.civilian_factories; break;
    case ConstructionEffect::military_factory: ++state.military_factories; break;
    case ConstructionEffect::infrastructure:
      if (state.infrastructure < content.rules.max_infrastructure) ++state.infrastructure;
      break;
  }
}

}  // namespace

Economy Economy::create(const Content& content) {
  Economy e;
  fit_to_content(e, content);
  return e;
}

std::uint32_t Economy::assigned_factories() const {
  std::uint32_t sum = 0;
  for (const ProductionLine& line : lines) sum += line.factories;
  return sum;
}

void Economy::set_line_factories(EquipmentId equipment, std::uint32_t factories, std::uint32_t efficiency_start) {
  assert(equipment.index() < lines.size());
  if (equipment.index() >= lines.size()) return;
  ProductionLine& line = lines[equipment.index()];
  if (factories == 0) {
    line.factories = 0;
    line.efficiency = efficiency_start;
  } else if (factories > line.factories) {
    const std::uint64_t old = line.factories;
    const std::uint64_t added = factories - old;
    line.efficiency = static_cast<std::uint32_t>(
        (static_cast<std::uint64_t>(line.efficiency) * old + added * efficiency_start) / factories);
    line.factories = factories;
  } else {
    line.factories = factories;
  }
}

namespace economy {

std::optional<CountryId> holder(const Geography& geo, const WorldState& world, StateId state) {
  if (!geo.has_state(state)) return std::nullopt;
  const ProvinceId seat = geo.state(state).seat;
  if (!valid_province(geo, world, seat) || geo.province(seat).sea) return std::nullopt;
  const ProvinceState& p = world.province(seat);
  if (!p.owner || p.owner != p.controller || !world.has_country(*p.owner)) return std::nullopt;
  return p.owner;
}

std::vector<StateId> held_states(const Geography& geo, const WorldState& world, CountryId country) {
  std::vector<StateId> out;
  for (std::size_t s = 0; s < geo.states.size(); ++s) {
    const StateId id(static_cast<std::uint32_t>(s));
    if (holder(geo, world, id) == country) out.push_back(id);
  }
  return out;
}

std::vector<std::vector<StateId>> held_states_by_country(const Geography& geo, const WorldState& world) {
  std::vector<std::vector<StateId>> out(world.countries.size());
  for (std::size_t s = 0; s < geo.states.size(); ++s) {
    const StateId id(static_cast<std::uint32_t>(s));
    if (const std::optional<CountryId> c = holder(geo, world, id)) out[c->index()].push_back(id);
  }
  return out;
}

std::vector<StateId> owned_states(const Geography& geo, const WorldState& world, CountryId country) {
  std::vector<StateId> out;
  for (std::size_t s = 0; s < geo.states.size(); ++s) {
    const ProvinceId seat = geo.states[s].seat;
    if (valid_province(geo, world, seat) && world.province(seat).owner == country) {
      out.push_back(StateId(static_cast<std::uint32_t>(s)));
    }
  }
  return out;
}

Industry industry(const Content& content, const WorldState& world, const std::vector<StateId>& states) {
  Industry out;
  for (StateId s : states) {
    if (s.index() >= world.states.size()) continue;
    out.civilian += world.states[s.index()].civilian_factories;
    out.military += world.states[s.index()].military_factories;
  }
  // Rounded up, so any civilian industry at all carries some consumer goods. Worked wide so
  // that no share in a pack can wrap the product; a result beyond 32 bits saturates.
  const unsigned __int128 product =
      static_cast<unsigned __int128>(out.civilian) * content.rules.consumer_goods_permille;
  const unsigned __int128 goods = (product + 999) / 1000;
  out.consumer_goods = to_u32_sat(goods);
  return out;
}

std::uint32_t free_factories(const Industry& industry) {
  // A pack may set the consumer goods share above 1000 permille; the civilian industry is
  // then all taken, not a wrapped-around huge number of free factories.
  return industry.civilian > industry.consumer_goods ? industry.civilian - industry.consumer_goods : 0;
}

std::vector<std::uint64_t> state_income(const StateData& state) {
  std::vector<std::uint64_t> out;
  out.reserve(state.deposits.size());
  for (std::uint64_t d : state.deposits) out.push_back(deposit_yield(d, state.infrastructure));
  return out;
}

std::vector<std::uint64_t> line_demand(const Content& content, const Economy& economy) {
  const std::size_t resources = content.resources.size();
  std::vector<std::uint64_t> out(resources, 0);
  const std::size_t kinds = std::min(content.equipment.size(), economy.lines.size());
  for (std::size_t e = 0; e < kinds; ++e) {
    const EquipmentDef& def = content.equipment[e];
    const std::uint64_t factories = economy.lines[e].factories;
    const std::size_t covered = std::min(def.resources.size(), resources);
    for (std::size_t r = 0; r < covered; ++r) out[r] = add_sat(out[r], mul_sat(def.resources[r], factories));
  }
  return out;
}

std::optional<std::string> check_construction(const Geography& geo, const Content& content, const WorldState& world,
                                              CountryId country, StateId state, ConstructionId kind) {
  if (!geo.has_state(state) || state.index() >= world.states.size()) return "no such state";
  if (kind.index() >= content.constructions.size()) return "no such construction";
  const ProvinceId seat = geo.states[state.index()].seat;
  const ProvinceState* seat_state = valid_province(geo, world, seat) ? &world.province(seat) : nullptr;
  if (!seat_state || seat_state->owner != country) return "state is not owned by this country";
  if (seat_state->controller != country) return "state is occupied";

  const ConstructionEffect effect = content.construction_def(kind).effect;
  // Queued projects count by what they yield, not by their kind, so two constructions with
  // the same effect share one limit.
  std::uint64_t queued = 0;
  if (world.has_country(country)) {
    for (const ConstructionProject& p : world.countries[country.index()].economy.construction) {
      if (p.state != state || p.kind.index() >= content.constructions.size()) continue;
      const ConstructionEffect queued_effect = content.construction_def(p.kind).effect;
      if (effect == ConstructionEffect::infrastructure ? queued_effect == effect : is_factory(queued_effect)) {
        ++queued;
      }
    }
  }

  const StateData& data = world.states[state.index()];
  if (effect == ConstructionEffect::infrastructure) {
    if (data.infrastructure + queued >= content.rules.max_infrastructure) {
      return "infrastructure already at maximum";
    }
  } else {
    const std::uint64_t slots = geo.states[state.index()].provinces.size() + data.infrastructure + 2;
    const std::uint64_t used = static_cast<std::uint64_t>(data.civilian_factories) + data.military_factories + queued;
    if (used >= slots) return "no free factory slots";
  }
  return std::nullopt;
}

namespace {

// Only states of both the map and the world yield or build; the queue check asks, per
// state, the country that holds it.
struct Holdings {
  std::vector<std::vector<StateId>> held;  // per country, in state order
  std::vector<std::uint32_t> holder_at;    // per state, kNoCountry when nobody holds it
};

Holdings holdings(const Geography& geo, const WorldState& world) {
  const std::size_t states = std::min(geo.states.size(), world.states.size());
  Holdings out{held_states_by_country(geo, world), std::vector<std::uint32_t>(states, kNoCountry)};
  for (std::size_t c = 0; c < out.held.size(); ++c) {
    std::erase_if(out.held[c], [&](StateId s) { return s.index() >= states; });
    for (const StateId s : out.held[c]) out.holder_at[s.index()] = static_cast<std::uint32_t>(c);
  }
  return out;
}

void collect_income(const Content& content, const std::vector<StateData>& states, const std::vector<StateId>& held,
                    Economy& e) {
  const std::size_t resources = content.resources.size();
  std::fill(e.income.begin(), e.income.end(), 0);
  for (StateId s : held) {
    const StateData& data = states[s.index()];
    const std::size_t covered = std::min(data.deposits.size(), resources);
    for (std::size_t r = 0; r < covered; ++r) {
      e.income[r] = add_sat(e.income[r], deposit_yield(data.deposits[r], data.infrastructure));
    }
  }
  for (std::size_t r = 0; r < resources; ++r) e.stockpile[r] = add_sat(e.stockpile[r], e.income[r]);
}

// A project whose kind names no construction can never finish; it goes with those whose
// state is lost.
void drop_lost_projects(const Content& content, const std::vector<std::uint32_t>& holder_at, std::size_t country,
                        Economy& e) {
  std::erase_if(e.construction, [&](const ConstructionProject& p) {
    return p.state.index() >= holder_at.size() || holder_at[p.state.index()] != country ||
           p.kind.index() >= content.constructions.size();
  });
}

void advance_projects(const Rules& rules, std::uint64_t free, Economy& e) {
  for (ConstructionProject& p : e.construction) {
    const std::uint64_t f = std::min(free, rules.max_factories_per_project);
    p.progress = add_sat(p.progress, mul_sat(f, rules.construction_output));
    free -= f;
  }
}

void finish_projects(const Content& content, CountryId country, Economy& e, std::vector<StateData>& states,
                     TickReport& report) {
  std::vector<ConstructionProject> waiting;
  waiting.reserve(e.construction.size());
  for (const ConstructionProject& p : e.construction) {
    const ConstructionDef& def = content.construction_def(p.kind);
    if (p.progress < def.cost) {
      waiting.push_back(p);
      continue;
    }
    complete(content, states[p.state.index()], def.effect);
    report.completed.push_back(Completed{p.state, country, p.kind});
  }
  e.construction = std::move(waiting);
}

// Lines cannot keep factories the country no longer holds; the last lines give theirs up
// first.
void release_excess_factories(std::uint64_t military, Economy& e) {
  std::uint64_t assigned = 0;
  for (const ProductionLine& line : e.lines) assigned += line.factories;
  if (assigned <= military) return;
  std::uint64_t excess = assigned - military;
  for (auto line = e.lines.rbegin(); line != e.lines.rend() && excess > 0; ++line) {
    const std::uint64_t take = std::min<std::uint64_t>(line->factories, excess);
    line->factories -= static_cast<std::uint32_t>(take);
    excess -= take;
  }
}

// Adds the line's needs to the demand, then takes from the stockpile the share of them that
// the scarcest resource allows; returns that share (permille). A need (a 64-bit amount times
// a 32-bit factory count) is kept whole, so the share of a need beyond 64 bits is still the
// exact one; only the stored demand saturates. What is taken never exceeds the stock:
// share × need ≤ stock × 1000.
std::uint64_t draw_resources(const EquipmentDef& def, std::uint64_t factories, std::size_t resources, Economy& e) {
  using Wide = unsigned __int128;
  const std::size_t covered = std::min(def.resources.size(), resources);
  std::uint64_t ratio = 1000;
  for (std::size_t r = 0; r < covered; ++r) {
    const Wide need = Wide{def.resources[r]} * factories;
    e.demand[r] = add_sat(e.demand[r], to_u64_sat(need));
    if (need > 0) ratio = std::min(ratio, to_u64_sat(Wide{e.stockpile[r]} * 1000 / need));
  }
  for (std::size_t r = 0; r < covered; ++r) {
    const Wide need = Wide{def.resources[r]} * factories;
    e.stockpile[r] -= static_cast<std::uint64_t>(need * ratio / 1000);
  }
  return ratio;
}

// The units the line finishes today; what is left over carries to tomorrow. Worked whole in
// 128 bits, which a 64-bit output times a 32-bit factory count and a 32-bit efficiency cannot
// pass, each quotient rounded down in turn; only the count of units saturates.
std::uint64_t finish_units(const Rules& rules, const EquipmentDef& def, std::uint64_t ratio, ProductionLine& line) {
  using Wide = unsigned __int128;
  const Wide daily = Wide{rules.factory_output} * line.factories * line.efficiency / 1000;
  const Wide progress = line.progress + daily * ratio / 1000;
  const std::uint64_t cost = std::max<std::uint64_t>(def.cost, 1);
  const std::uint64_t units = to_u64_sat(progress / cost);
  line.last_output = units;
  line.progress = static_cast<std::uint64_t>(progress % cost);
  return units;
}

// A line never works above the cap, even one that started there from content whose starting
// efficiency exceeds it.
void raise_efficiency(std::uint32_t cap, ProductionLine& line) {
  const std::uint32_t gap = line.efficiency < cap ? cap - line.efficiency : 0;
  line.efficiency = gap == 0 ? cap : line.efficiency + std::max<std::uint32_t>(gap / 50, 1);
}

// Lines in equipment order, so earlier lines are served first from a scarce stockpile.
void produce(const Content& content, Economy& e) {
  std::fill(e.demand.begin(), e.demand.end(), 0);
  for (std::size_t k = 0; k < content.equipment.size(); ++k) {
    ProductionLine& line = e.lines[k];
    const EquipmentDef& def = content.equipment[k];
    line.last_output = 0;
    if (line.factories == 0) {
      line.supply = 1000;
      continue;
    }
    const std::uint64_t ratio = draw_resources(def, line.factories, content.resources.size(), e);
    line.supply = static_cast<std::uint32_t>(ratio);
    e.equipment[k] = add_sat(e.equipment[k], finish_units(content.rules, def, ratio, line));
    if (ratio > 0) raise_efficiency(content.rules.efficiency_cap, line);
  }
}

// Reported once when the store runs dry while income cannot cover the need; the flag only
// clears with a week's demand back in store, so a stock that hovers near empty does not
// report every day. The week's demand is taken exactly, so a store at the top of 64 bits does
// not clear the flag for a demand above a seventh of it.
void note_shortages(CountryId country, Economy& e, std::size_t resources, TickReport& report) {
  for (std::size_t r = 0; r < resources; ++r) {
    if (!e.short_[r]) {
      if (e.stockpile[r] == 0 && e.income[r] < e.demand[r]) {
        e.short_[r] = true;
        report.events.emplace_back(Shortage{country, ResourceId(static_cast<std::uint16_t>(r))});
      }
    } else if (e.stockpile[r] >= 7 * static_cast<unsigned __int128>(e.demand[r])) {
      e.short_[r] = false;
    }
  }
}

}  // namespace

void daily(const Geography& geo, const Content& content, WorldState& world, TickReport& report) {
  const Holdings holds = holdings(geo, world);
  for (std::size_t i = 0; i < world.countries.size(); ++i) {
    const CountryId id(static_cast<std::uint16_t>(i));
    Economy& e = world.countries[i].economy;
    fit_to_content(e, content);
    // Counted once, before today's completions: the factories free to build with and the
    // military factories the lines may keep.
    const Industry ind = industry(content, world, holds.held[i]);
    collect_income(content, world.states, holds.held[i], e);
    drop_lost_projects(content, holds.holder_at, i, e);
    advance_projects(content.rules, free_factories(ind), e);
    finish_projects(content, id, e, world.states, report);
    release_excess_factories(ind.military, e);
    produce(content, e);
    note_shortages(id, e, content.resources.size(), report);
  }
}

void grow_population(WorldState& world) {
  // 3 per 100,000 rounded down, split so that no population a save can hold wraps the product;
  // the sum saturates.
  for (ProvinceState& p : world.provinces) {
    const std::uint64_t growth = p.population / 100000 * 3 + p.population % 100000 * 3 / 100000;
    p.population = add_sat(p.population, growth);
  }
}

}  // namespace economy
}  // namespace vardeck
