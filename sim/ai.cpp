#include "sim/ai.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "sim/armies.hpp"
#include "sim/army_records.hpp"
#include "sim/economy.hpp"
#include "sim/military_records.hpp"
#include "sim/saturate.hpp"
#include "sim/war_records.hpp"

namespace vardeck::ai {
namespace {

// Draws below these upper-32-bit thresholds: 30 % for preferring an armoured template, 15 %
// for declaring war on a weak neighbour.
constexpr std::uint32_t kArmoredChance = 0x4CCCCCCD;
constexpr std::uint32_t kWarChance = 0x26666667;

// No war is considered before 1 April 1936, 00:00.
constexpr std::int64_t kFirstWarHour = -295872;

// A line whose resource has no income still gets factories while the stockpile lasts this
// many days of one factory's need.
constexpr std::uint64_t kReserveDays = 60;

// Factories move from one line to another only for a gap above one whole factory.
constexpr std::int64_t kExchangeGap = 1001;

constexpr std::uint32_t kDefenceMovesPerDay = 12;
constexpr std::uint32_t kAttackOrganization = 699;  // an attacker needs more than this
constexpr std::uint32_t kMaxDivisionsWanted = 60;

// Provinces both the map and the world know.
std::size_t province_count(const Geography& geo, const WorldState& world) {
  return std::min(geo.provinces.size(), world.provinces.size());
}

std::optional<CountryId> controller_of(const WorldState& world, std::size_t province) {
  return province < world.provinces.size() ? world.provinces[province].controller : std::nullopt;
}

std::uint32_t upper32(std::uint64_t draw) { return static_cast<std::uint32_t>(draw >> 32); }

// Where the division is going: the end of its path, or where it stands.
ProvinceId destination(const Division& d) {
  return d.movement && !d.movement->path.empty() ? d.movement->path.back() : d.location;
}

// Every country's frontier from one pass over the map; with `only` set, just that country's.
std::vector<Frontier> frontiers(const Geography& geo, const WorldState& world, const forces::WarTable& wars,
                                std::optional<CountryId> only) {
  std::vector<Frontier> out(world.countries.size());
  std::vector<bool> faces_enemy(world.countries.size(), false);
  const std::size_t n = province_count(geo, world);
  for (std::size_t p = 0; p < n; ++p) {
    const std::optional<CountryId> c = world.provinces[p].controller;
    if (geo.provinces[p].sea || !c || c->index() >= out.size() || (only && *c != *only)) continue;
    bool border = false;
    bool enemy = false;
    for (const ProvinceId q : geo.provinces[p].neighbors) {
      const std::optional<CountryId> other = controller_of(world, q.index());
      if (!other || *other == *c) continue;
      border = true;
      if (wars.at_war(*c, *other)) {
        enemy = true;
        break;
      }
    }
    if (!border) continue;
    out[c->index()].emplace_back(ProvinceId(static_cast<std::uint32_t>(p)), enemy ? 4u : 1u);
    if (enemy) faces_enemy[c->index()] = true;
  }
  // Facing an enemy anywhere, the quiet stretches stop asking for troops.
  for (std::size_t c = 0; c < out.size(); ++c) {
    if (!faces_enemy[c]) continue;
    for (auto& [province, weight] : out[c]) {
      if (weight == 1) weight = 0;
    }
  }
  return out;
}

// Counting sort of division positions by a key below `keys`; divisions whose key is out of
// range are left out. Keeps division order within a key.
template <class Key>
void bucket(const std::vector<Division>& divisions, std::size_t keys, Key key, std::vector<std::uint32_t>& start,
            std::vector<std::uint32_t>& items) {
  start.assign(keys + 1, 0);
  for (const Division& d : divisions) {
    const std::size_t k = key(d);
    if (k < keys) ++start[k + 1];
  }
  for (std::size_t k = 0; k < keys; ++k) start[k + 1] += start[k];
  items.assign(start[keys], 0);
  std::vector<std::uint32_t> next(start.begin(), start.end() - 1);
  for (std::size_t i = 0; i < divisions.size(); ++i) {
    const std::size_t k = key(divisions[i]);
    if (k < keys) items[next[k]++] = static_cast<std::uint32_t>(i);
  }
}

// Economic inputs of one country, from the states it holds.
struct Holdings {
  std::vector<StateId> held;
  economy::Industry industry;
  std::vector<std::uint64_t> income;  // per resource
};

Holdings holdings(const Geography& geo, const Content& content, const WorldState& world, CountryId country) {
  Holdings h;
  h.held = economy::held_states(geo, world, country);
  h.industry = economy::industry(content, world, h.held);
  h.income.assign(content.resources.size(), 0);
  for (const StateId s : h.held) {
    if (s.index() >= world.states.size()) continue;
    const std::vector<std::uint64_t> income = economy::state_income(world.states[s.index()]);
    for (std::size_t r = 0; r < std::min(income.size(), h.income.size()); ++r) {
      h.income[r] = add_sat(h.income[r], income[r]);
    }
  }
  return h;
}

// The k largest of the values key(e) - 1000 j (j = 0, 1, ...) over the members, ties to the
// lower member: the same factories that k rounds of "one more to the largest key" hand out,
// found without k rounds, so that a world with billions of factories cannot stall the day.
// Returns how many each member gets.
std::vector<std::uint64_t> largest_keys(const std::vector<std::int64_t>& keys, std::uint64_t k) {
  std::vector<std::uint64_t> given(keys.size(), 0);
  if (keys.empty() || k == 0) return given;
  using Wide = __int128;
  // Values at or above t, summed over the members.
  const auto count_from = [&](Wide t) {
    Wide count = 0;
    for (const std::int64_t key : keys) {
      if (key >= t) count += (key - t) / 1000 + 1;
    }
    return count;
  };
  const Wide top = *std::max_element(keys.begin(), keys.end());
  // The k-th largest value lies between top - 1000 k (the top member alone has k + 1 values
  // from there on) and top.
  Wide lo = top - Wide(1000) * k;
  Wide hi = top;
  while (lo < hi) {
    const Wide mid = lo + (hi - lo + 1) / 2;
    if (count_from(mid) >= Wide(k)) {
      lo = mid;
    } else {
      hi = mid - 1;
    }
  }
  const Wide t = lo;  // the k-th largest value
  Wide left = k;
  for (std::size_t e = 0; e < keys.size(); ++e) {
    if (keys[e] > t) {
      const Wide above = (keys[e] - t - 1) / 1000 + 1;  // values strictly above t
      given[e] = static_cast<std::uint64_t>(above);
      left -= above;
    }
  }
  // The rest go to the members that have t itself among their values, lowest first.
  for (std::size_t e = 0; e < keys.size() && left > 0; ++e) {
    if (keys[e] >= t && (keys[e] - t) % 1000 == 0) {
      ++given[e];
      --left;
    }
  }
  return given;
}

void plan_production(const Content& content, CountryId id, const Country& country, const Holdings& h,
                     std::vector<Command>& out) {
  const Economy& economy = country.economy;
  const std::size_t lines = std::min(economy.lines.size(), content.equipment.size());
  if (lines == 0) return;
  const auto stock = [&](std::size_t r) { return r < economy.stockpile.size() ? economy.stockpile[r] : 0; };

  // Lines the AI wants: a weight of its own, and every resource either coming in or stocked
  // for the reserve days.
  std::vector<std::size_t> wanted;
  for (std::size_t e = 0; e < lines; ++e) {
    const EquipmentDef& def = content.equipment[e];
    if (def.ai_weight == 0) continue;
    bool supplied = true;
    for (std::size_t r = 0; r < def.resources.size(); ++r) {
      const std::uint64_t need = def.resources[r];
      const std::uint64_t income = r < h.income.size() ? h.income[r] : 0;
      // Exact: a stock at the top of 64 bits does not cover reserve days of a need beyond it.
      if (need > 0 && income == 0 && stock(r) < kReserveDays * static_cast<unsigned __int128>(need)) {
        supplied = false;
      }
    }
    if (supplied) wanted.push_back(e);
  }
  if (wanted.empty()) wanted.push_back(0);
  std::uint64_t weights = 0;
  for (const std::size_t e : wanted) weights += content.equipment[e].ai_weight;
  if (weights == 0) weights = 1;

  const std::uint64_t mil = h.industry.military;
  std::vector<std::uint64_t> plan(lines);
  std::uint64_t assigned = 0;
  for (std::size_t e = 0; e < lines; ++e) {
    plan[e] = economy.lines[e].factories;
    assigned += plan[e];
  }
  // The share each line should have, in milli-factories; 128 bits for the product so that
  // no weight in the content can wrap it.
  std::vector<std::int64_t> want(lines, 0);
  for (const std::size_t e : wanted) {
    const unsigned __int128 share =
        static_cast<unsigned __int128>(mil) * content.equipment[e].ai_weight * 1000 / weights;
    want[e] = static_cast<std::int64_t>(share);
  }
  const auto key = [&](std::size_t e) { return want[e] - static_cast<std::int64_t>(plan[e]) * 1000; };

  // Free factories go, one by one, to the wanted line furthest below its share.
  if (mil > assigned) {
    std::vector<std::int64_t> keys;
    for (const std::size_t e : wanted) keys.push_back(key(e));
    const std::vector<std::uint64_t> given = largest_keys(keys, mil - assigned);
    for (std::size_t i = 0; i < wanted.size(); ++i) plan[wanted[i]] += given[i];
  }

  // Then one factory moves from the line furthest above its share to the wanted line
  // furthest below it, when the gap is worth more than a factory.
  std::optional<std::size_t> over;
  for (std::size_t e = 0; e < lines; ++e) {
    if (plan[e] > 0 && (!over || key(e) < key(*over))) over = e;
  }
  if (over) {
    std::size_t under = wanted.front();
    for (const std::size_t e : wanted) {
      if (key(e) > key(under)) under = e;
    }
    if (under != *over && key(under) - key(*over) >= kExchangeGap) {
      --plan[*over];
      ++plan[under];
    }
  }

  // Decreases first, so that the factories they free are there for the increases.
  for (const bool down : {true, false}) {
    for (std::size_t e = 0; e < lines; ++e) {
      const std::uint64_t now = economy.lines[e].factories;
      if (plan[e] == now || (plan[e] < now) != down) continue;
      out.push_back(SetProduction{id, EquipmentId(static_cast<std::uint16_t>(e)), to_u32_sat(plan[e])});
    }
  }
}

std::optional<ConstructionId> first_construction(const Content& content, ConstructionEffect effect) {
  const std::size_t n =
      std::min<std::size_t>(content.constructions.size(), std::numeric_limits<std::uint16_t>::max() + 1u);
  for (std::size_t i = 0; i < n; ++i) {
    if (content.constructions[i].effect == effect) {
      return ConstructionId(static_cast<std::uint16_t>(i));
    }
  }
  return std::nullopt;
}

void plan_construction(const Geography& geo, const Content& content, const WorldState& world, const Survey& survey,
                       CountryId id, const Country& country, const Holdings& h, std::vector<Command>& out) {
  if (country.economy.construction.size() > 1) return;
  const std::uint64_t civ = h.industry.civilian;
  const std::uint64_t mil = h.industry.military;
  const bool military = survey.at_war(id) || civ >= 2 * mil + 10;
  const auto accepts = [&](StateId s, ConstructionId kind) {
    return !economy::check_construction(geo, content, world, id, s, kind);
  };

  const std::optional<ConstructionId> factory = first_construction(
      content, military ? ConstructionEffect::military_factory : ConstructionEffect::civilian_factory);
  if (!factory) return;
  // The state with the most room for factories.
  std::optional<StateId> best;
  std::int64_t best_room = 0;
  for (const StateId s : h.held) {
    if (!accepts(s, *factory)) continue;
    const StateData& data = world.states[s.index()];
    const std::int64_t room = static_cast<std::int64_t>(geo.state(s).provinces.size()) + data.infrastructure + 2 -
                              data.civilian_factories - static_cast<std::int64_t>(data.military_factories);
    if (!best || room > best_room) {
      best = s;
      best_room = room;
    }
  }
  if (best) {
    out.push_back(QueueConstruction{id, *best, *factory});
    return;
  }

  // No room for a factory anywhere: roads, where the deposits are richest.
  const std::optional<ConstructionId> roads = first_construction(content, ConstructionEffect::infrastructure);
  if (!roads) return;
  unsigned __int128 best_deposits = 0;
  for (const StateId s : h.held) {
    if (!accepts(s, *roads)) continue;
    // Summed exactly, so that two states past the top of 64 bits still rank as they are.
    unsigned __int128 deposits = 0;
    for (const std::uint64_t d : world.states[s.index()].deposits) deposits += d;
    if (!best || deposits > best_deposits) {
      best = s;
      best_deposits = deposits;
    }
  }
  if (best) out.push_back(QueueConstruction{id, *best, *roads});
}

bool affordable(const Country& country, const Template& t) {
  // The margins are exact, not saturated, so that a stock at the top of 64 bits never passes
  // for twice (or one and a half times) a larger need.
  using Wide = unsigned __int128;
  if (country.military.manpower < 2 * Wide{t.stats.manpower}) return false;
  const std::vector<std::uint64_t>& stock = country.economy.equipment;
  const std::vector<std::uint64_t>& need = t.stats.equipment;
  for (std::size_t k = 0; k < std::min(stock.size(), need.size()); ++k) {
    if (stock[k] < Wide{need[k]} + need[k] / 2) return false;
  }
  return true;
}

void plan_recruitment(const Geography& geo, const WorldState& world, const Survey& survey, CountryId id,
                      const Country& country, const Holdings& h, const Frontier& frontier, Rng& rng,
                      std::vector<Command>& out) {
  const std::uint64_t f = frontier.size();
  std::uint64_t cap = std::max<std::uint64_t>(2 * f / 3, 3);
  if (survey.at_war(id)) cap += f / 2;
  cap = std::min<std::uint64_t>(cap, kMaxDivisionsWanted);
  if (survey.divisions_of(id).size() >= cap) return;

  // The draw is made whether or not anything can be raised, so the generator's course does
  // not depend on the stores.
  const std::uint32_t r = upper32(rng.next_u64());
  const std::vector<Template>& templates = country.military.templates;
  const auto first_of = [&](TemplateRole role) -> std::optional<std::uint32_t> {
    for (std::size_t i = 0; i < templates.size(); ++i) {
      if (templates[i].role == role) return static_cast<std::uint32_t>(i);
    }
    return std::nullopt;
  };
  const std::optional<std::uint32_t> armored = first_of(TemplateRole::armored);
  const std::optional<std::uint32_t> line = first_of(TemplateRole::line);
  std::optional<std::uint32_t> chosen;
  if (armored && affordable(country, templates[*armored]) && r < kArmoredChance) {
    chosen = armored;
  } else if (line && affordable(country, templates[*line])) {
    chosen = line;
  }
  if (!chosen) return;

  std::optional<ProvinceId> where;
  const ProvinceId capital = country.capital;
  if (world.has_province(capital) && world.province(capital).owner == id && world.province(capital).controller == id) {
    where = capital;
  } else if (!h.held.empty()) {
    where = geo.state(h.held.front()).seat;
  }
  if (where) out.push_back(RecruitDivision{id, *chosen, *where});
}

// ---- the defence step

// A frontier province's part of the country's ready divisions, and how many of them stay or
// are already there.
struct Share {
  ProvinceId province;
  std::uint32_t weight = 0;
  std::uint64_t quota = 0;
  std::uint64_t remainder = 0;
  std::uint64_t staying = 0;  // free idle divisions standing there that stay
  std::uint64_t have = 0;     // divisions standing or walking there
};

struct Allocation {
  std::vector<Share> shares;  // in allocation order
  // Frontier provinces are few; finding a province's share by a search in a sorted copy keeps
  // the passes over the divisions linear.
  std::vector<std::pair<ProvinceId, std::uint32_t>> where;

  Share* at(ProvinceId p) {
    const auto it = std::lower_bound(where.begin(), where.end(), std::make_pair(p, std::uint32_t{0}));
    return it != where.end() && it->first == p ? &shares[it->second] : nullptr;
  }
};

struct Need {
  ProvinceId province;
  std::uint64_t need = 0;
  std::uint32_t weight = 0;
};

std::vector<const Division*> ready_divisions(const WorldState& world, const Survey& survey, CountryId country) {
  std::vector<const Division*> ready;
  for (const std::uint32_t i : survey.divisions_of(country)) {
    if (world.divisions[i].training == 0) ready.push_back(&world.divisions[i]);
  }
  return ready;
}

// Every ready division, busy or not, is shared out by weight; what rounding leaves over goes
// to the largest remainders.
Allocation allocate(const Frontier& frontier, std::uint64_t total, std::uint64_t divisions) {
  Allocation a;
  std::vector<Share>& shares = a.shares;
  shares.reserve(frontier.size());
  std::uint64_t given = 0;
  for (const auto& [p, w] : frontier) {
    shares.push_back({p, w, divisions * w / total, divisions * w % total});
    given += shares.back().quota;
  }
  std::stable_sort(shares.begin(), shares.end(), [](const Share& x, const Share& y) {
    if (x.remainder != y.remainder) return x.remainder > y.remainder;
    return x.province < y.province;
  });
  for (std::size_t i = 0; i < shares.size() && given < divisions; ++i, ++given) ++shares[i].quota;

  a.where.reserve(shares.size());
  for (std::size_t i = 0; i < shares.size(); ++i)
    a.where.emplace_back(shares[i].province, static_cast<std::uint32_t>(i));
  std::sort(a.where.begin(), a.where.end());
  return a;
}

// Free idle divisions already on the frontier stay up to its share; the rest are spare.
std::vector<const Division*> garrison(const Survey& survey, const std::vector<const Division*>& ready,
                                      Allocation& allocation) {
  std::vector<const Division*> spare;
  for (const Division* div : ready) {
    if (div->movement || survey.in_battle(div->id) || !survey.free(*div)) continue;
    Share* s = allocation.at(div->location);
    if (s && s->staying < s->quota) {
      ++s->staying;
    } else {
      spare.push_back(div);
    }
  }
  return spare;
}

// What each frontier province still lacks, the heaviest weight first, then the largest need.
// A division on its way somewhere already counts for where it is going.
std::vector<Need> need_list(const std::vector<const Division*>& ready, Allocation& allocation) {
  for (const Division* div : ready) {
    if (Share* s = allocation.at(destination(*div))) ++s->have;
  }
  std::vector<Need> needs;
  for (const Share& s : allocation.shares) {
    if (s.quota > s.have) needs.push_back({s.province, s.quota - s.have, s.weight});
  }
  std::stable_sort(needs.begin(), needs.end(), [](const Need& a, const Need& b) {
    if (a.weight != b.weight) return a.weight > b.weight;
    if (a.need != b.need) return a.need > b.need;
    return a.province < b.province;
  });
  return needs;
}

// Each need in turn takes the nearest spare divisions on its own body of land, up to the
// day's limit of moves.
void move_spares(const Geography& geo, CountryId country, const std::vector<Need>& needs,
                 std::vector<const Division*> spare, std::vector<Command>& out) {
  const std::size_t n = geo.provinces.size();
  std::uint32_t moves = 0;
  for (const Need& need : needs) {
    const std::optional<std::uint32_t> landmass = geo.province(need.province).landmass;
    for (std::uint64_t k = 0; k < need.need; ++k) {
      if (moves == kDefenceMovesPerDay || spare.empty()) return;
      std::optional<std::size_t> best;
      std::int64_t best_near = 0;
      for (std::size_t i = 0; i < spare.size(); ++i) {
        const Division* div = spare[i];
        if (div->location.index() >= n || geo.province(div->location).landmass != landmass) continue;
        const std::int64_t near = geo.nearness(div->location, need.province);
        if (!best || near < best_near || (near == best_near && div->id < spare[*best]->id)) {
          best = i;
          best_near = near;
        }
      }
      if (!best) break;
      out.push_back(MoveDivision{country, spare[*best]->id, need.province});
      spare.erase(spare.begin() + static_cast<std::ptrdiff_t>(*best));
      ++moves;
    }
  }
}

}  // namespace

Frontier frontier(const Geography& geo, const WorldState& world, CountryId country) {
  if (!world.has_country(country)) return {};
  const forces::WarTable wars(world);
  return std::move(frontiers(geo, world, wars, country)[country.index()]);
}

bool economic_day(GameDate date, CountryId country) {
  const std::int64_t days = date.hours / 24;
  std::int64_t turn = (days + country.value) % 7;
  if (turn < 0) turn += 7;
  return turn == 0;
}

Survey::Survey(const Geography& geo, const WorldState& world) : wars_(world) {
  const std::size_t countries = world.countries.size();
  at_war_.assign(countries, false);
  for (const War& w : world.wars) {
    if (w.attacker.index() < countries) at_war_[w.attacker.index()] = true;
    if (w.defender.index() < countries) at_war_[w.defender.index()] = true;
  }

  bucket(
      world.divisions, countries, [](const Division& d) { return d.owner.index(); }, owner_start_, by_owner_);
  bucket(
      world.divisions, province_count(geo, world), [](const Division& d) { return d.location.index(); },
      location_start_, by_location_);

  in_battle_ = divisions_in_battle(world.battles);
  std::sort(in_battle_.begin(), in_battle_.end());

  // The first army of an id decides, as an id lookup scanning the list would find it.
  for (const Army& a : world.armies) armies_.emplace_back(a.id.value, a.order.has_value());
  std::stable_sort(armies_.begin(), armies_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

  std::vector<std::uint32_t> members;
  for (const Division& d : world.divisions) {
    if (d.army) members.push_back(d.army->value);
  }
  std::sort(members.begin(), members.end());
  for (const std::uint32_t id : members) {
    if (sizes_.empty() || sizes_.back().first != id) sizes_.emplace_back(id, 0);
    ++sizes_.back().second;
  }

  strength_.assign(countries, 0);
  for (const Division& d : world.divisions) {
    if (d.training != 0 || d.owner.index() >= countries) continue;
    strength_[d.owner.index()] += static_cast<unsigned __int128>(war::attack_power(d)) + war::defense_power(d);
  }
}

bool Survey::at_war(CountryId country) const { return country.index() < at_war_.size() && at_war_[country.index()]; }

std::span<const std::uint32_t> Survey::divisions_of(CountryId country) const {
  if (country.index() + 1 >= owner_start_.size()) return {};
  return std::span<const std::uint32_t>(by_owner_).subspan(
      owner_start_[country.index()], owner_start_[country.index() + 1] - owner_start_[country.index()]);
}

std::span<const std::uint32_t> Survey::divisions_in(ProvinceId province) const {
  if (province.index() + 1 >= location_start_.size()) return {};
  return std::span<const std::uint32_t>(by_location_)
      .subspan(location_start_[province.index()],
               location_start_[province.index() + 1] - location_start_[province.index()]);
}

bool Survey::in_battle(DivisionId division) const {
  return std::binary_search(in_battle_.begin(), in_battle_.end(), division);
}

bool Survey::free(const Division& division) const {
  if (!division.army) return true;
  const auto it = std::lower_bound(armies_.begin(), armies_.end(), division.army->value,
                                   [](const auto& a, std::uint32_t id) { return a.first < id; });
  return it == armies_.end() || it->first != division.army->value || !it->second;
}

std::uint32_t Survey::army_size(ArmyId army) const {
  const auto it = std::lower_bound(sizes_.begin(), sizes_.end(), army.value,
                                   [](const auto& a, std::uint32_t id) { return a.first < id; });
  return it == sizes_.end() || it->first != army.value ? 0 : it->second;
}

unsigned __int128 Survey::strength(CountryId country) const {
  return country.index() < strength_.size() ? strength_[country.index()] : 0;
}

void plan_economy(const Geography& geo, const Content& content, const WorldState& world, const Survey& survey,
                  CountryId country, const Frontier& frontier, Rng& rng, std::vector<Command>& out) {
  if (!world.has_country(country)) return;
  const Country& c = world.country(country);
  const Holdings h = holdings(geo, content, world, country);
  plan_production(content, country, c, h, out);
  plan_construction(geo, content, world, survey, country, c, h, out);
  plan_recruitment(geo, world, survey, country, c, h, frontier, rng, out);
}

void assign_to_armies(const Content& content, const WorldState& world, const Survey& survey, CountryId country,
                      std::vector<Command>& out) {
  std::vector<DivisionId> unassigned;
  for (const std::uint32_t i : survey.divisions_of(country)) {
    const Division& d = world.divisions[i];
    if (d.training == 0 && !d.army) unassigned.push_back(d.id);
  }
  if (unassigned.empty()) return;
  const std::uint64_t limit = command::army_capacity(content);
  std::optional<ArmyId> best;
  std::uint32_t best_size = 0;
  bool has_empty = false;
  for (const Army& army : world.armies) {
    if (army.owner != country) continue;
    const std::uint32_t size = survey.army_size(army.id);
    has_empty = has_empty || size == 0;
    if (size + unassigned.size() > limit) continue;
    if (!best || size < best_size || (size == best_size && army.id < *best)) {
      best = army.id;
      best_size = size;
    }
  }
  if (best) {
    out.push_back(AssignToArmy{country, *best, std::move(unassigned)});
  } else if (!has_empty) {
    // The divisions join it on a later day, once it exists. An empty army that cannot take
    // them all means more are waiting than any army holds: another one would not help, and
    // one a day would pile up empty armies without end.
    out.push_back(CreateArmy{country});
  }
}

void plan_defense(const Geography& geo, const WorldState& world, const Survey& survey, CountryId country,
                  const Frontier& frontier, std::vector<Command>& out) {
  std::uint64_t total = 0;
  for (const auto& [p, w] : frontier) total += w;
  if (total == 0) return;
  const std::vector<const Division*> ready = ready_divisions(world, survey, country);
  Allocation allocation = allocate(frontier, total, ready.size());
  std::vector<const Division*> spare = garrison(survey, ready, allocation);
  const std::vector<Need> needs = need_list(ready, allocation);
  move_spares(geo, country, needs, std::move(spare), out);
}

void plan_attacks(const Geography& geo, const Content& content, const WorldState& world, const Survey& survey,
                  CountryId country, const Frontier& frontier, std::vector<Command>& out) {
  if (!survey.at_war(country) || frontier.empty()) return;
  const forces::WarTable& wars = survey.wars();
  const auto enemies_in = [&](ProvinceId p) {
    std::vector<const Division*> found;
    for (const std::uint32_t i : survey.divisions_in(p)) {
      if (wars.at_war(world.divisions[i].owner, country)) found.push_back(&world.divisions[i]);
    }
    return found;
  };

  std::vector<const Division*> candidates;
  for (const auto& [p, weight] : frontier) {
    candidates.clear();
    for (const std::uint32_t i : survey.divisions_in(p)) {
      const Division& d = world.divisions[i];
      if (d.owner == country && d.training == 0 && !d.movement && !survey.in_battle(d.id) && survey.free(d) &&
          d.organization > kAttackOrganization) {
        candidates.push_back(&d);
      }
    }
    if (candidates.empty()) continue;
    std::stable_sort(candidates.begin(), candidates.end(), [](const Division* a, const Division* b) {
      if (a->organization != b->organization) return a->organization > b->organization;
      return a->id < b->id;
    });

    const std::vector<ProvinceId>& near = geo.province(p).neighbors;
    // Asked only when a last candidate weighs whether it may leave.
    std::optional<bool> threatened;
    for (const ProvinceId n : near) {
      if (candidates.empty()) break;
      const std::optional<CountryId> holder = controller_of(world, n.index());
      if (!holder || *holder == country || !wars.at_war(*holder, country) || geo.province(n).sea) {
        continue;
      }
      const std::vector<const Division*> enemies = enemies_in(n);
      if (!enemies.empty()) {
        // Summed and weighed exactly, in 128 bits: sides past the top of 64 bits compare as
        // they are.
        unsigned __int128 attack = 0;
        for (const Division* d : candidates) attack += war::attack_power(*d);
        unsigned __int128 defence = 0;
        for (const Division* d : enemies) defence += war::defense_power(*d);
        const std::uint64_t terrain = content.terrain_def(geo.province(n).terrain).defense;
        if (war::terrain_reduced(attack, terrain) * 2 >= defence * 3) {
          // A defended province is stormed by everyone at once or not at all.
          for (const Division* d : candidates) out.push_back(MoveDivision{country, d->id, n});
          candidates.clear();
        }
        continue;
      }
      // Empty enemy land takes one division; the last one stays while an enemy division
      // stands next door (n itself is empty, so any such neighbour is another one).
      if (candidates.size() < 2) {
        if (!threatened) {
          threatened = std::any_of(near.begin(), near.end(), [&](ProvinceId m) { return !enemies_in(m).empty(); });
        }
        if (*threatened) continue;
      }
      out.push_back(MoveDivision{country, candidates.front()->id, n});
      candidates.erase(candidates.begin());
    }
  }
}

void consider_war(const Geography& geo, const WorldState& world, const Survey& survey, CountryId country,
                  const Frontier& frontier, Rng& rng, std::vector<Command>& out) {
  if (world.date.hour() != 0 || world.date.ymd().day != 1 || survey.at_war(country) ||
      world.date.hours < kFirstWarHour) {
    return;
  }
  // Only frontier provinces touch land another country controls, so they give every
  // neighbour, in the order a scan of the whole map would.
  std::vector<CountryId> neighbours;
  for (const auto& [p, weight] : frontier) {
    for (const ProvinceId q : geo.province(p).neighbors) {
      const std::optional<CountryId> c = controller_of(world, q.index());
      if (!c || *c == country || !world.has_country(*c) || !world.country(*c).alive) continue;
      if (std::find(neighbours.begin(), neighbours.end(), *c) == neighbours.end()) {
        neighbours.push_back(*c);
      }
    }
  }
  // The weakest neighbour less than half as strong. Strengths are exact sums of two 64-bit
  // powers per division, below 2^97 for any number of divisions the survey's 32-bit indices
  // reach, so the scaled comparison cannot wrap.
  const unsigned __int128 own = survey.strength(country);
  std::optional<CountryId> target;
  for (const CountryId c : neighbours) {
    const unsigned __int128 s = survey.strength(c);
    if (100 * s >= 50 * own) continue;
    if (!target || s < survey.strength(*target) || (s == survey.strength(*target) && c < *target)) {
      target = c;
    }
  }
  // One step of the generator either way, so the game's course does not hang on the answer.
  const std::uint32_t r = upper32(rng.next_u64());
  if (target && r < kWarChance) out.push_back(DeclareWar{country, *target});
}

std::vector<Command> daily(const Geography& geo, const Content& content, const WorldState& world, Rng& rng) {
  std::vector<Command> out;
  const Survey survey(geo, world);
  const std::vector<Frontier> all = frontiers(geo, world, survey.wars(), std::nullopt);
  for (std::size_t i = 0; i < world.countries.size(); ++i) {
    const Country& c = world.countries[i];
    if (!c.alive || !c.ai) continue;
    const CountryId id(static_cast<std::uint16_t>(i));
    const Frontier& f = all[i];
    if (economic_day(world.date, id)) plan_economy(geo, content, world, survey, id, f, rng, out);
    assign_to_armies(content, world, survey, id, out);
    plan_defense(geo, world, survey, id, f, out);
    plan_attacks(geo, content, world, survey, id, f, out);
    consider_war(geo, world, survey, id, f, rng, out);
  }
  return out;
}

}  // namespace vardeck::ai
