#include "sim/orders.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "sim/content.hpp"
#include "sim/forces.hpp"
#include "sim/geo.hpp"
#include "sim/military.hpp"
#include "sim/report.hpp"
#include "sim/war.hpp"
#include "sim/world.hpp"

namespace vardeck::orders {
namespace {

bool land(const Geography& geo, const WorldState& world, ProvinceId p) {
  return valid_province(geo, world, p) && !geo.province(p).sea;
}

std::optional<CountryId> controller_of(const Geography& geo, const WorldState& world, ProvinceId p) {
  if (!valid_province(geo, world, p)) return std::nullopt;
  return world.province(p).controller;
}

// How readily an army attacks: the odds it needs (permille) and what its divisions must have
// left to attack (organization) or to advance at all (organization and supply).
struct Band {
  std::uint64_t threshold = 1500;
  std::uint32_t min_organization = 700;
  std::uint32_t min_supply = 400;
};

Band band_of(const WorldState& world, const Army& army) {
  if (army.commander) {
    if (const Commander* commander = world.commander(*army.commander)) {
      if (commander->aggression >= 66) return {1200, 500, 200};
      if (commander->aggression <= 34) return {2000, 850, 600};
    }
  }
  return {};
}

bool odds_hold(const Geography& geo, const Content& content, const std::vector<const Division*>& attackers,
               const std::vector<const Division*>& defenders, ProvinceId province, std::uint64_t threshold) {
  if (defenders.empty()) return true;
  // Powers can stand at the top of 64 bits: they are summed and the odds compared exactly, in
  // 128 bits, so two sides past the top still weigh what they are. A × 1000 ≥ D × threshold
  // holds exactly when A × 1000 / D, rounded down, reaches the threshold, and the quotient
  // cannot wrap whatever the threshold.
  unsigned __int128 attack = 0;
  for (const Division* d : attackers) attack += war::attack_power(*d);
  unsigned __int128 defense = 0;
  for (const Division* d : defenders) defense += war::defense_power(*d);
  const std::uint64_t terrain = content.terrain_def(geo.province(province).terrain).defense;
  return defense == 0 || war::terrain_reduced(attack, terrain) * 1000 / defense >= threshold;
}

// A province of a hold order's line that the country controls: its threat score and the
// divisions it gets.
struct LineProvince {
  ProvinceId province;
  std::uint32_t score = 1;
  std::uint32_t quota = 0;
  std::uint32_t remainder = 0;
  std::uint32_t staying = 0;
};

// A line province short of divisions, and by how many.
struct Deficit {
  ProvinceId province;
  std::uint32_t need = 0;
};

// What one day's routine looks up over and over, built once: who is at war with whom, the
// divisions standing in each province, which divisions fought in the last hour, the divisions
// of each army, and per country the bodies of land its divisions can move through.
class Planner {
 public:
  Planner(const Geography& geo, const Content& content, const WorldState& world)
      : geo_(geo), content_(content), world_(world), wars_(world) {
    const std::size_t n = world.provinces.size();
    at_.assign(n, {});
    fighting_ = war::in_battle(world.divisions, world.battles);
    for (std::size_t i = 0; i < world.divisions.size(); ++i) {
      const Division& d = world.divisions[i];
      if (d.location.index() < n) at_[d.location.index()].push_back(static_cast<std::uint32_t>(i));
      if (d.army) by_army_.emplace_back(d.army->value, static_cast<std::uint32_t>(i));
    }
    std::sort(by_army_.begin(), by_army_.end());
    regions_.resize(world.countries.size());
  }

  void run(std::vector<Command>& out) {
    std::vector<const Army*> armies;
    for (const Army& army : world_.armies) {
      if (army.order) armies.push_back(&army);
    }
    std::stable_sort(armies.begin(), armies.end(), [](const Army* a, const Army* b) { return a->id < b->id; });
    for (const Army* army : armies) {
      if (!world_.has_country(army->owner) || !world_.country(army->owner).alive) continue;
      const Band band = band_of(world_, *army);
      std::vector<const Division*> ready;
      std::vector<const Division*> idle;
      const auto first =
          std::lower_bound(by_army_.begin(), by_army_.end(), std::make_pair(army->id.value, std::uint32_t{0}));
      for (auto it = first; it != by_army_.end() && it->first == army->id.value; ++it) {
        const Division& d = world_.divisions[it->second];
        if (d.training != 0) continue;
        ready.push_back(&d);
        if (!d.movement && !fighting_[it->second]) idle.push_back(&d);
      }
      const CountryId owner = army->owner;
      std::visit(
          [&](const auto& order) {
            using T = std::decay_t<decltype(order)>;
            if constexpr (std::is_same_v<T, Hold>) {
              hold(owner, order, band, ready, idle, out);
            } else if constexpr (std::is_same_v<T, Advance>) {
              advance(*army, order, band, idle, out);
            } else {
              reserve(owner, order, idle, out);
            }
          },
          *army->order);
    }
  }

  // The enemies of the country standing in the province, in division order.
  std::vector<const Division*> enemies_in(ProvinceId province, CountryId country) const {
    std::vector<const Division*> found;
    if (province.index() >= at_.size()) return found;
    for (const std::uint32_t i : at_[province.index()]) {
      const Division& d = world_.divisions[i];
      if (wars_.at_war(d.owner, country)) found.push_back(&d);
    }
    return found;
  }

 private:
  bool enemy(std::optional<CountryId> controller, CountryId country) const {
    return controller && wars_.at_war(*controller, country);
  }

  bool favorable_here(const std::vector<const Division*>& attackers, ProvinceId province,
                      std::uint64_t threshold) const {
    return odds_hold(geo_, content_, attackers, enemies_in(province, attackers.front()->owner), province, threshold);
  }

  // The bodies of land a division of the country can move through (the passable provinces
  // joined by neighbourhood), numbered; -1 for closed provinces. Neighbourhood on the map is
  // symmetric, so a province reaches exactly the others of its body.
  const std::vector<std::int32_t>& regions(CountryId country) {
    std::optional<std::vector<std::int32_t>>& slot = regions_[country.index()];
    if (slot) return *slot;
    const std::size_t n = std::min(geo_.provinces.size(), world_.provinces.size());
    std::vector<std::int32_t> label(n, -1);
    std::vector<std::uint32_t> open(n, 0);
    for (std::size_t p = 0; p < n; ++p) {
      open[p] = forces::passable(geo_, world_, wars_, country, ProvinceId(static_cast<std::uint32_t>(p)));
    }
    std::int32_t next = 0;
    std::vector<std::uint32_t> stack;
    for (std::size_t start = 0; start < n; ++start) {
      if (!open[start] || label[start] >= 0) continue;
      label[start] = next;
      stack.assign(1, static_cast<std::uint32_t>(start));
      while (!stack.empty()) {
        const std::uint32_t p = stack.back();
        stack.pop_back();
        for (const ProvinceId q : geo_.provinces[p].neighbors) {
          if (q.index() >= n || !open[q.index()] || label[q.index()] >= 0) continue;
          label[q.index()] = next;
          stack.push_back(q.value);
        }
      }
      ++next;
    }
    slot = std::move(label);
    return *slot;
  }

  // Whether the path search would find a route from `from` to `to` for the country: the
  // target is open and some open neighbour of the start lies in the target's body. Answers
  // without searching a path.
  bool has_route(CountryId country, ProvinceId from, ProvinceId to) {
    if (from == to) return false;
    const std::vector<std::int32_t>& label = regions(country);
    if (from.index() >= label.size() || to.index() >= label.size()) return false;
    const std::int32_t body = label[to.index()];
    if (body < 0) return false;
    for (const ProvinceId q : geo_.provinces[from.index()].neighbors) {
      if (q.index() < label.size() && label[q.index()] == body) return true;
    }
    return false;
  }

  // The path search's route, searched once per day for each start and goal of a country:
  // divisions standing together, and armies advancing on the same objective, share it. The
  // world does not change while the day's orders are planned, so neither does the route.
  const std::optional<std::vector<ProvinceId>>& route(CountryId country, ProvinceId from, ProvinceId to) {
    auto [it, fresh] = routes_.try_emplace(std::make_tuple(country.value, from.value, to.value));
    if (fresh) it->second = military::find_path(geo_, content_, world_, country, from, to);
    return it->second;
  }

  void hold(CountryId c, const Hold& order, const Band& band, const std::vector<const Division*>& ready,
            const std::vector<const Division*>& idle, std::vector<Command>& out) {
    std::vector<LineProvince> line = held_line(c, order);
    const std::vector<const Division*> pool = retake_lost(c, order, band, idle, out);
    if (!share_out(line, static_cast<std::uint32_t>(ready.size()))) return;
    std::vector<const Division*> free = keep_in_place(line, pool);
    fill_deficits(c, deficits(line, ready), free, out);
  }

  // The line is what the country still controls, each province weighted by the threat it
  // faces: enemy divisions next door, else an enemy border, else quiet.
  std::vector<LineProvince> held_line(CountryId c, const Hold& order) const {
    std::vector<LineProvince> line;
    for (const ProvinceId p : order.provinces) {
      if (controller_of(geo_, world_, p) != c) continue;
      const std::vector<ProvinceId>& near = geo_.province(p).neighbors;
      std::uint32_t score = 1;
      if (std::any_of(near.begin(), near.end(), [&](ProvinceId q) { return !enemies_in(q, c).empty(); })) {
        score = 4;
      } else if (std::any_of(near.begin(), near.end(),
                             [&](ProvinceId q) { return enemy(controller_of(geo_, world_, q), c); })) {
        score = 2;
      }
      line.push_back({p, score});
    }
    return line;
  }

  // Lost line provinces are retaken by the idle divisions next to them that still have the
  // organization to attack, when the odds allow. Returns the idle divisions left.
  std::vector<const Division*> retake_lost(CountryId c, const Hold& order, const Band& band,
                                           const std::vector<const Division*>& idle, std::vector<Command>& out) const {
    std::vector<const Division*> pool = idle;
    for (const ProvinceId p : order.provinces) {
      if (!enemy(controller_of(geo_, world_, p), c)) continue;
      const std::vector<ProvinceId>& near = geo_.province(p).neighbors;
      std::vector<const Division*> attackers;
      for (const Division* d : pool) {
        if (d->organization >= band.min_organization && std::binary_search(near.begin(), near.end(), d->location)) {
          attackers.push_back(d);
        }
      }
      if (attackers.empty() || !favorable_here(attackers, p, band.threshold)) continue;
      for (const Division* d : attackers) out.push_back(MoveDivision{c, d->id, p});
      std::erase_if(
          pool, [&](const Division* d) { return std::find(attackers.begin(), attackers.end(), d) != attackers.end(); });
    }
    return pool;
  }

  // Every ready division, busy or not, is shared out over the line by threat; the divisions
  // left over by rounding go to the largest remainders. False when the country holds none of
  // the line, so there is nothing to share out.
  static bool share_out(std::vector<LineProvince>& line, std::uint32_t n) {
    std::uint32_t total = 0;
    for (const LineProvince& l : line) total += l.score;
    if (total == 0) return false;
    std::uint32_t given = 0;
    for (LineProvince& l : line) {
      l.quota = n * l.score / total;
      l.remainder = n * l.score % total;
      given += l.quota;
    }
    std::vector<std::size_t> by_remainder(line.size());
    for (std::size_t i = 0; i < line.size(); ++i) by_remainder[i] = i;
    std::stable_sort(by_remainder.begin(), by_remainder.end(), [&](std::size_t a, std::size_t b) {
      if (line[a].remainder != line[b].remainder) return line[a].remainder > line[b].remainder;
      return line[a].province < line[b].province;
    });
    for (std::size_t i = 0; i < by_remainder.size() && given < n; ++i, ++given) {
      ++line[by_remainder[i]].quota;
    }
    return true;
  }

  // Divisions already standing in a line province stay there up to its quota; returns the
  // others, free to be sent.
  static std::vector<const Division*> keep_in_place(std::vector<LineProvince>& line,
                                                    const std::vector<const Division*>& pool) {
    std::vector<const Division*> free;
    for (const Division* d : pool) {
      bool stays = false;
      for (LineProvince& l : line) {
        if (l.province == d->location && l.staying < l.quota) {
          ++l.staying;
          stays = true;
          break;
        }
      }
      if (!stays) free.push_back(d);
    }
    return free;
  }

  // A division on its way to a line province already counts for it. The largest need comes
  // first.
  static std::vector<Deficit> deficits(const std::vector<LineProvince>& line,
                                       const std::vector<const Division*>& ready) {
    std::vector<Deficit> found;
    for (const LineProvince& l : line) {
      std::uint32_t have = 0;
      for (const Division* d : ready) {
        const ProvinceId destination =
            d->movement && !d->movement->path.empty() ? d->movement->path.back() : d->location;
        if (destination == l.province) ++have;
      }
      if (l.quota > have) found.push_back({l.province, l.quota - have});
    }
    std::stable_sort(found.begin(), found.end(), [](const Deficit& a, const Deficit& b) {
      if (a.need != b.need) return a.need > b.need;
      return a.province < b.province;
    });
    return found;
  }

  // Each deficit gets the nearest free divisions that can get there.
  void fill_deficits(CountryId c, const std::vector<Deficit>& deficits, std::vector<const Division*>& free,
                     std::vector<Command>& out) {
    for (const Deficit& deficit : deficits) {
      for (std::uint32_t k = 0; k < deficit.need && !free.empty(); ++k) {
        std::optional<std::size_t> best;
        std::int64_t best_near = 0;
        for (std::size_t i = 0; i < free.size(); ++i) {
          const Division* d = free[i];
          if (!has_route(c, d->location, deficit.province)) continue;
          const std::int64_t near = geo_.nearness(d->location, deficit.province);
          if (!best || near < best_near || (near == best_near && d->id < free[*best]->id)) {
            best = i;
            best_near = near;
          }
        }
        if (!best) break;
        out.push_back(MoveDivision{c, free[*best]->id, deficit.province});
        free.erase(free.begin() + static_cast<std::ptrdiff_t>(*best));
      }
    }
  }

  void advance(const Army& army, const Advance& order, const Band& band, const std::vector<const Division*>& idle,
               std::vector<Command>& out) {
    const CountryId c = army.owner;
    const ProvinceId target = order.target;
    // Objective taken: the army now holds it and the own land around it.
    if (controller_of(geo_, world_, target) == c) {
      Hold line;
      line.provinces.push_back(target);
      for (const ProvinceId q : geo_.province(target).neighbors) {
        if (controller_of(geo_, world_, q) == c) line.provinces.push_back(q);
      }
      out.push_back(SetArmyOrder{c, army.id, ArmyOrder(std::move(line))});
      return;
    }

    struct Group {
      ProvinceId province;
      std::vector<const Division*> divisions;
    };
    std::vector<Group> groups;
    for (const Division* d : idle) {
      if (d->organization < band.min_organization || d->supply < band.min_supply) continue;
      if (!has_route(c, d->location, target)) continue;
      const std::optional<std::vector<ProvinceId>>& found = route(c, d->location, target);
      if (!found) continue;
      const std::vector<ProvinceId>& route = *found;
      const auto front =
          std::find_if(route.begin(), route.end(), [&](ProvinceId p) { return controller_of(geo_, world_, p) != c; });
      if (front == route.end()) {
        out.push_back(MoveDivision{c, d->id, target});
      } else if (front == route.begin()) {
        auto g = std::find_if(groups.begin(), groups.end(), [&](const Group& x) { return x.province == *front; });
        if (g == groups.end()) {
          groups.push_back({*front, {}});
          g = groups.end() - 1;
        }
        g->divisions.push_back(d);
      } else {
        out.push_back(MoveDivision{c, d->id, *(front - 1)});
      }
    }
    for (const Group& g : groups) {
      if (!favorable_here(g.divisions, g.province, band.threshold)) continue;
      for (const Division* d : g.divisions) out.push_back(MoveDivision{c, d->id, g.province});
    }
  }

  void reserve(CountryId c, const Reserve& order, const std::vector<const Division*>& idle, std::vector<Command>& out) {
    // No route is tested: an unreachable reserve shows up as the move's refusal.
    for (const Division* d : idle) {
      if (d->location != order.province) out.push_back(MoveDivision{c, d->id, order.province});
    }
  }

  const Geography& geo_;
  const Content& content_;
  const WorldState& world_;
  forces::WarTable wars_;
  std::vector<std::vector<std::uint32_t>> at_;                     // division positions per province
  std::vector<bool> fighting_;                                     // per division position
  std::vector<std::pair<std::uint32_t, std::uint32_t>> by_army_;   // (army id, position), sorted
  std::vector<std::optional<std::vector<std::int32_t>>> regions_;  // per country, on demand
  std::map<std::tuple<std::uint16_t, std::uint32_t, std::uint32_t>,
           std::optional<std::vector<ProvinceId>>>
      routes_;  // (country, from, to)
};

}  // namespace

Result<Unit, std::string> check(const Geography& geo, const WorldState& world, CountryId country,
                                const ArmyOrder& order) {
  return std::visit(
      [&](const auto& o) -> Result<Unit, std::string> {
        using T = std::decay_t<decltype(o)>;
        if constexpr (std::is_same_v<T, Hold>) {
          const bool ok = !o.provinces.empty() && std::all_of(o.provinces.begin(), o.provinces.end(),
                                                              [&](ProvinceId p) { return land(geo, world, p); });
          if (!ok) return err(std::string("a line needs land provinces"));
        } else if constexpr (std::is_same_v<T, Advance>) {
          if (!land(geo, world, o.target)) return err(std::string("the objective must be on land"));
        } else {
          if (!land(geo, world, o.province) || world.province(o.province).controller != country) {
            return err(std::string("reserves gather in land you hold"));
          }
        }
        return Unit{};
      },
      order);
}

std::vector<const Division*> enemies_at(const WorldState& world, ProvinceId province, CountryId country) {
  std::vector<const Division*> found;
  for (const Division& d : world.divisions) {
    if (d.location == province && world.at_war(d.owner, country)) found.push_back(&d);
  }
  return found;
}

bool favorable(const Geography& geo, const Content& content, const WorldState& world,
               const std::vector<const Division*>& attackers, ProvinceId province, std::uint64_t threshold) {
  if (attackers.empty() || !geo.has_province(province)) return false;
  return odds_hold(geo, content, attackers, enemies_at(world, province, attackers.front()->owner), province, threshold);
}

std::vector<Command> daily(const Geography& geo, const Content& content, const WorldState& world) {
  std::vector<Command> out;
  Planner(geo, content, world).run(out);
  return out;
}

}  // namespace vardeck::orders
