#include "sim/logistics.hpp"

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>
#include <utility>

#include "sim/economy.hpp"
#include "sim/forces.hpp"
#include "sim/military.hpp"
#include "sim/saturate.hpp"

namespace vardeck::logistics {
namespace {

constexpr std::uint64_t kUnreached = std::numeric_limits<std::uint64_t>::max();

// Dense per-province scratch tables shared by every country's search of one day. Each table
// is marked with the search's epoch instead of being cleared, so a country's search costs
// only the provinces it touches.
class NetworkSearch {
 public:
  NetworkSearch(const Geography& geo, const Content& content, const WorldState& world)
      : geo_(geo),
        content_(content),
        world_(world),
        region_mark_(geo.provinces.size(), 0),
        cost_mark_(geo.provinces.size(), 0),
        cost_(geo.provinces.size(), kUnreached) {}

  // Writes the supply values of the provinces the country's network reaches into `table`.
  // `held` are the states whose seat the country owns and controls, in state order.
  void supply_country(CountryId c, const std::vector<StateId>& held, std::vector<std::uint16_t>& table) {
    ++epoch_;
    const std::optional<ProvinceId> origin = find_origin(c, held);
    if (!origin) return;
    mark_region(c, *origin);

    heap_.clear();
    for (StateId s : held) {
      const ProvinceId seat = geo_.states[s.index()].seat;
      if (region_mark_[seat.index()] != epoch_) continue;  // cut off from the origin: no hub
      reach(seat, 0);
    }
    const Rules& rules = content_.rules;
    while (!heap_.empty()) {
      std::pop_heap(heap_.begin(), heap_.end(), std::greater<>());
      const auto [k, p] = heap_.back();
      heap_.pop_back();
      if (k != cost_[p]) continue;  // reached more cheaply since this entry was pushed
      table[p] = supply_value(rules, k);
      const ProvinceId from(p);
      for (ProvinceId n : geo_.provinces[p].neighbors) {
        if (!open_to(c, n)) continue;
        reach(n, k + military::step_cost(geo_, content_, world_, from, n));
      }
    }
  }

 private:
  bool open_to(CountryId c, ProvinceId p) const {
    return valid_province(geo_, world_, p) && !geo_.province(p).sea && world_.province(p).controller == c;
  }

  // The origin is the capital while the country controls it, else the held seat of the best
  // developed state.
  std::optional<ProvinceId> find_origin(CountryId c, const std::vector<StateId>& held) const {
    std::optional<ProvinceId> best;
    int best_level = -1;
    for (StateId s : held) {
      const ProvinceId seat = geo_.states[s.index()].seat;
      const int level = s.index() < world_.states.size() ? world_.states[s.index()].infrastructure : 0;
      if (level > best_level || (level == best_level && seat < *best)) {
        best = seat;
        best_level = level;
      }
    }
    const ProvinceId capital = world_.countries[c.index()].capital;
    if (open_to(c, capital)) return capital;
    return best;
  }

  // Breadth-first over the country's own land from the origin.
  void mark_region(CountryId c, ProvinceId origin) {
    queue_.clear();
    region_mark_[origin.index()] = epoch_;
    queue_.push_back(origin);
    for (std::size_t head = 0; head < queue_.size(); ++head) {
      for (ProvinceId n : geo_.provinces[queue_[head].index()].neighbors) {
        if (!open_to(c, n) || region_mark_[n.index()] == epoch_) continue;
        region_mark_[n.index()] = epoch_;
        queue_.push_back(n);
      }
    }
  }

  void reach(ProvinceId p, std::uint64_t cost) {
    const std::size_t i = p.index();
    if (cost_mark_[i] != epoch_) {
      cost_mark_[i] = epoch_;
      cost_[i] = kUnreached;
    }
    if (cost >= cost_[i]) return;
    cost_[i] = cost;
    heap_.emplace_back(cost, p.value);
    std::push_heap(heap_.begin(), heap_.end(), std::greater<>());
  }

  const Geography& geo_;
  const Content& content_;
  const WorldState& world_;
  std::uint32_t epoch_ = 0;
  std::vector<std::uint32_t> region_mark_;
  std::vector<std::uint32_t> cost_mark_;
  std::vector<std::uint64_t> cost_;
  // Ordered by (cost, province): equal costs settle the lower province first.
  std::vector<std::pair<std::uint64_t, std::uint32_t>> heap_;
  std::vector<ProvinceId> queue_;
};

// A division the daily step can work on: trained, with an owner and a location the world's
// tables hold. Anything else can only come from a world made elsewhere (Simulation::from_parts)
// and is left as it is.
bool in_scope(const Geography& geo, const WorldState& world, const Division& d) {
  return d.training == 0 && world.has_country(d.owner) && valid_province(geo, world, d.location);
}

std::uint64_t demand_key(StateId state, CountryId owner) {
  return (static_cast<std::uint64_t>(state.value) << 16) | owner.value;
}

// What the trained divisions ask for today: supply per (state, owner), one entry per pair
// sorted by key, and fuel per country. Both are divided into, so they are summed exactly, in
// 128 bits: a sum of 64-bit needs over every division a world can hold stays far below 2^128.
struct Needs {
  using Wide = unsigned __int128;
  std::vector<std::pair<std::uint64_t, Wide>> demand;
  std::vector<Wide> fuel;

  Wide demand_of(StateId s, CountryId owner) const {
    const std::uint64_t key = demand_key(s, owner);
    const auto it = std::lower_bound(demand.begin(), demand.end(), std::make_pair(key, Wide{0}));
    return it != demand.end() && it->first == key ? it->second : 0;
  }
};

Needs gather_needs(const Geography& geo, const WorldState& world) {
  Needs needs;
  needs.fuel.assign(world.countries.size(), 0);
  std::vector<std::pair<std::uint64_t, Needs::Wide>>& demand = needs.demand;
  for (const Division& d : world.divisions) {
    if (!in_scope(geo, world, d)) continue;
    const std::optional<StateId> s = geo.provinces[d.location.index()].state;
    if (s) demand.emplace_back(demand_key(*s, d.owner), d.template_.stats.supply);
    needs.fuel[d.owner.index()] += d.template_.stats.fuel;
  }
  std::sort(demand.begin(), demand.end());
  std::size_t merged = 0;
  for (std::size_t i = 0; i < demand.size(); ++i) {
    if (merged > 0 && demand[merged - 1].first == demand[i].first) {
      demand[merged - 1].second += demand[i].second;
    } else {
      demand[merged++] = demand[i];
    }
  }
  demand.resize(merged);
  return needs;
}

// Each country burns what its motorized units need, or as much of it as it has; returns the
// share each country could burn (permille). The burn never exceeds the stock: share × need ≤
// stock × 1000.
std::vector<std::uint64_t> burn_fuel(const Content& content, const std::vector<Needs::Wide>& fuel_need,
                                     WorldState& world) {
  using Wide = Needs::Wide;
  std::vector<std::uint64_t> fuel_ratio(world.countries.size(), 1000);
  if (!content.fuel) return fuel_ratio;
  const std::size_t fuel = content.fuel->index();
  for (std::size_t c = 0; c < world.countries.size(); ++c) {
    const Wide need = fuel_need[c];
    if (need == 0) continue;
    std::vector<std::uint64_t>& stockpile = world.countries[c].economy.stockpile;
    const std::uint64_t stock = fuel < stockpile.size() ? stockpile[fuel] : 0;
    fuel_ratio[c] = static_cast<std::uint64_t>(std::min<Wide>(Wide{stock} * 1000 / need, 1000));
    if (fuel < stockpile.size()) stockpile[fuel] -= static_cast<std::uint64_t>(fuel_ratio[c] * need / 1000);
  }
  return fuel_ratio;
}

std::uint32_t division_supply(const Geography& geo, const Rules& rules, const WorldState& world, const Needs& needs,
                              const std::vector<std::uint64_t>& fuel_ratio, const Division& d) {
  const std::size_t loc = d.location.index();
  std::uint64_t base = world.provinces[loc].controller == d.owner ? world.supply[loc] : 0;
  const std::optional<StateId> s = geo.provinces[loc].state;
  if (s && s->index() < world.states.size()) {
    const Needs::Wide need = needs.demand_of(*s, d.owner);
    if (need > 0) {
      // Every division of one country in a state shares its capacity equally. The capacity
      // (64 bits times 1000 times 8 bits) is taken whole, so that its share of the need is
      // the exact one.
      const Needs::Wide capacity =
          Needs::Wide{rules.supply_per_infrastructure} * 1000 * world.states[s->index()].infrastructure;
      const std::uint64_t share = static_cast<std::uint64_t>(std::min<Needs::Wide>(capacity / need, 1000));
      base = share * base / 1000;
    }
  }
  if (d.template_.stats.fuel > 0) base = std::min(base, fuel_ratio[d.owner.index()]);
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(base * d.bonus.logistics / 1000, 1000));
}

// Per owner: how many divisions were newly cut off today and where the first of them stands.
struct CutOff {
  std::vector<std::uint32_t> newly;
  std::vector<ProvinceId> first;
};

// Cut off while standing in its own province that no supply reaches; the day it first
// happens is counted for the owner's pocket.
void mark_cut_off(const WorldState& world, Division& d, CutOff& cut) {
  const std::size_t loc = d.location.index();
  if (world.provinces[loc].controller != d.owner || world.supply[loc] != 0) {
    d.cut_off = false;
    return;
  }
  if (!d.cut_off && cut.newly[d.owner.index()]++ == 0) cut.first[d.owner.index()] = d.location;
  d.cut_off = true;
}

void wear_down(const Rules& rules, Division& d) {
  if (d.supply >= rules.attrition_below) return;
  const std::uint32_t loss = std::max<std::uint32_t>((rules.attrition_below - d.supply) / 30, 1);
  d.strength -= std::min(d.strength, loss);
}

CutOff supply_divisions(const Geography& geo, const Rules& rules, const Needs& needs,
                        const std::vector<std::uint64_t>& fuel_ratio, WorldState& world) {
  CutOff cut{std::vector<std::uint32_t>(world.countries.size(), 0), std::vector<ProvinceId>(world.countries.size())};
  for (Division& d : world.divisions) {
    if (!in_scope(geo, world, d)) continue;
    d.supply = division_supply(geo, rules, world, needs, fuel_ratio, d);
    mark_cut_off(world, d, cut);
    wear_down(rules, d);
  }
  return cut;
}

// A lone division losing supply is a straggler; two or more of one country make a pocket.
void report_pockets(const CutOff& cut, TickReport& report) {
  for (std::size_t c = 0; c < cut.newly.size(); ++c) {
    if (cut.newly[c] < 2) continue;
    report.events.emplace_back(Encircled{CountryId(static_cast<std::uint16_t>(c)), cut.newly[c], cut.first[c]});
  }
}

}  // namespace

std::uint16_t supply_value(const Rules& rules, std::uint64_t cost) {
  if (cost <= rules.supply_range) return 1000;
  const std::uint64_t falloff = std::max<std::uint64_t>(rules.supply_falloff, 1);
  const std::uint64_t q = mul_div_sat(cost - rules.supply_range, 1000, falloff);
  return q <= 1000 ? static_cast<std::uint16_t>(1000 - q) : 0;
}

std::vector<std::uint16_t> province_supply(const Geography& geo, const Content& content, const WorldState& world) {
  std::vector<std::uint16_t> table(geo.provinces.size(), 0);
  if (world.provinces.size() < geo.provinces.size()) return table;
  // Every country's held states from one pass over the states, so the daily cost does not
  // grow with countries times states.
  const std::vector<std::vector<StateId>> held = economy::held_states_by_country(geo, world);
  NetworkSearch search(geo, content, world);
  for (std::size_t c = 0; c < world.countries.size(); ++c) {
    const Country& country = world.countries[c];
    if (!country.alive) continue;
    search.supply_country(CountryId(static_cast<std::uint16_t>(c)), held[c], table);
  }
  return table;
}

void daily(const Geography& geo, const Content& content, WorldState& world, TickReport& report) {
  world.supply = province_supply(geo, content, world);
  const Needs needs = gather_needs(geo, world);
  const std::vector<std::uint64_t> fuel_ratio = burn_fuel(content, needs.fuel, world);
  const CutOff cut = supply_divisions(geo, content.rules, needs, fuel_ratio, world);
  report_pockets(cut, report);
  forces::remove_destroyed(world, report);
}

}  // namespace vardeck::logistics
