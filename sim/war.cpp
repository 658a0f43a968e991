#include "sim/war.hpp"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

#include "sim/content.hpp"
#include "sim/geo.hpp"
#include "sim/report.hpp"
#include "sim/saturate.hpp"
#include "sim/world.hpp"

namespace vardeck {
namespace war {
namespace {

// Below this organization a division gives up: an attacker breaks off, a defender is beaten.
constexpr std::uint32_t kBreakingPoint = 100;

// The battle damage factor, 28 / 100000 of the opposing power.
constexpr std::uint64_t kDamageNumerator = 28;
constexpr std::uint64_t kDamageDenominator = 100000;

// Organization and strength lost from one share of damage, in the rounding order of the rules.
void take_damage(Division& d, std::uint64_t base) {
  // Armour takes off 0.4 of its permille; a share above 2500 would turn the factor negative,
  // which content outside the intended bounds cannot be allowed to wrap into a huge hit.
  // A share may stand at the top of 64 bits, so the hit is taken in 128.
  const std::uint64_t shielded = mul_sat(d.template_.stats.armor_permille, 4) / 10;
  const std::uint64_t factor = shielded >= 1000 ? 0 : 1000 - shielded;
  const unsigned __int128 h = static_cast<unsigned __int128>(factor) * base;
  const unsigned __int128 org_loss = h / 1000;
  const unsigned __int128 str_loss = h / 5000;
  d.organization = org_loss >= d.organization ? 0 : d.organization - static_cast<std::uint32_t>(org_loss);
  d.strength = str_loss >= d.strength ? 0 : d.strength - static_cast<std::uint32_t>(str_loss);
}

// The first divisions of a side whose template widths fit the frontage; the first one is
// always engaged, and the first one that does not fit ends the line.
std::size_t engaged_count(const std::vector<Division*>& side, std::uint32_t frontage) {
  if (side.empty()) return 0;
  std::uint64_t used = side.front()->template_.stats.width;
  std::size_t count = 1;
  while (count < side.size()) {
    const std::uint64_t next = used + side[count]->template_.stats.width;
    if (next > frontage) break;
    used = next;
    ++count;
  }
  return count;
}

// What the battles of an hour look up: who is at war with whom, divisions by id, and every
// division by location, kept up to date as beaten defenders retreat, so that a retreat can
// see who stands in a neighbouring province without scanning all divisions.
struct Battlefield {
  explicit Battlefield(const WorldState& world) : wars(world), index(world.divisions), at(world.provinces.size()) {
    for (std::size_t i = 0; i < world.divisions.size(); ++i) {
      if (world.divisions[i].location.index() < at.size()) {
        at[world.divisions[i].location.index()].push_back(static_cast<std::uint32_t>(i));
      }
    }
  }

  const forces::WarTable wars;
  const forces::DivisionIndex index;
  std::vector<std::vector<std::uint32_t>> at;
};

// The divisions a side names, in its order; ids that name no division are dropped.
std::vector<Division*> resolve(WorldState& world, const Battlefield& field, const std::vector<DivisionId>& ids) {
  std::vector<Division*> out;
  out.reserve(ids.size());
  for (const DivisionId id : ids) {
    if (const auto i = field.index.find(id)) out.push_back(&world.divisions[*i]);
  }
  return out;
}

// Both sides strike at once: the powers are taken before any damage is dealt. A side's power
// is summed exactly, in 128 bits, and its damage worked out whole before it is shared out, so
// a side past the top of 64 bits does not deal less than it should; each share saturates.
void exchange_blows(const std::vector<Division*>& attackers, std::size_t ea, const std::vector<Division*>& defenders,
                    std::size_t ed, const TerrainDef& terrain) {
  using Wide = unsigned __int128;
  Wide att = 0;
  for (std::size_t i = 0; i < ea; ++i) att += attack_power(*attackers[i]);
  Wide def = 0;
  for (std::size_t i = 0; i < ed; ++i) def += defense_power(*defenders[i]);

  const std::uint64_t to_defender =
      to_u64_sat(terrain_reduced(att, terrain.defense) * kDamageNumerator / kDamageDenominator / ed);
  for (std::size_t i = 0; i < ed; ++i) take_damage(*defenders[i], to_defender);
  const std::uint64_t to_attacker = to_u64_sat(def * kDamageNumerator / kDamageDenominator / ea);
  for (std::size_t i = 0; i < ea; ++i) take_damage(*attackers[i], to_attacker);
}

void break_off_attacks(const std::vector<Division*>& attackers, std::size_t ea) {
  for (std::size_t i = 0; i < ea; ++i) {
    if (attackers[i]->organization < kBreakingPoint) attackers[i]->movement.reset();
  }
}

bool beaten(const std::vector<Division*>& defenders) {
  return std::all_of(defenders.begin(), defenders.end(),
                     [](const Division* d) { return d->organization < kBreakingPoint; });
}

// Each beaten defender falls back to the first neighbour of the battle that is its owner's
// land and holds no enemy of it, or is destroyed where none is. Returns how many are
// destroyed.
std::uint32_t retreat_or_destroy(const Geography& geo, WorldState& world, Battlefield& field, ProvinceId province,
                                 const std::vector<Division*>& defenders) {
  std::vector<Division>& divisions = world.divisions;
  std::uint32_t destroyed = 0;
  for (Division* d : defenders) {
    std::optional<ProvinceId> refuge;
    for (const ProvinceId n : geo.province(province).neighbors) {
      if (!valid_province(geo, world, n) || geo.province(n).sea) continue;
      if (world.province(n).controller != d->owner) continue;
      const std::vector<std::uint32_t>& there = field.at[n.index()];
      const bool hostile = std::any_of(
          there.begin(), there.end(), [&](std::uint32_t j) { return field.wars.at_war(divisions[j].owner, d->owner); });
      if (hostile) continue;
      refuge = n;
      break;
    }
    if (!refuge) {
      d->strength = 0;
      ++destroyed;
      continue;
    }
    const auto self = static_cast<std::uint32_t>(d - divisions.data());
    if (d->location.index() < field.at.size()) std::erase(field.at[d->location.index()], self);
    field.at[refuge->index()].push_back(self);
    d->location = *refuge;
    d->movement.reset();
  }
  return destroyed;
}

void fight_one_hour(const Geography& geo, const Content& content, WorldState& world, Battlefield& field,
                    const Battle& battle, TickReport& report) {
  if (!valid_province(geo, world, battle.province)) return;
  const std::vector<Division*> attackers = resolve(world, field, battle.attackers);
  const std::vector<Division*> defenders = resolve(world, field, battle.defenders);
  if (attackers.empty() || defenders.empty()) return;

  const TerrainDef& terrain = content.terrain_def(geo.province(battle.province).terrain);
  const std::size_t ea = engaged_count(attackers, terrain.width);
  const std::size_t ed = engaged_count(defenders, terrain.width);
  exchange_blows(attackers, ea, defenders, ed, terrain);
  break_off_attacks(attackers, ea);
  if (!beaten(defenders)) return;

  const CountryId winner = attackers.front()->owner;
  const CountryId loser = defenders.front()->owner;
  const std::uint32_t destroyed = retreat_or_destroy(geo, world, field, battle.province, defenders);
  report.events.emplace_back(
      BattleWon{winner, loser, battle.province, static_cast<std::uint32_t>(defenders.size()), destroyed});
}

}  // namespace

// The powers are worked out in 128 bits: a template's statistics can reach the top of 64 bits
// (they saturate), and strength, organization and supply are at most 1000 each, the bonus a
// 32-bit permille, so no product passes 2^126. A power beyond 64 bits saturates.
std::uint64_t attack_power(const Division& d) {
  using Wide = unsigned __int128;
  const Wide organization = d.organization;
  const Wide supply = d.supply;
  Wide a = Wide{d.template_.stats.attack} * d.strength * (organization / 2 + 500) / 1000;
  a = a * (supply / 2 + 500) / 1000;
  a = a * d.bonus.attack / 1000;
  return a > std::numeric_limits<std::uint64_t>::max() ? std::numeric_limits<std::uint64_t>::max()
                                                       : static_cast<std::uint64_t>(a);
}

std::uint64_t defense_power(const Division& d) {
  using Wide = unsigned __int128;
  const Wide organization = d.organization;
  const Wide supply = d.supply;
  const Wide s = (organization / 2 + 500) * d.strength;
  const Wide p = s * d.template_.stats.defense / 1000 * (supply / 2 + 500) / 1000 * d.bonus.defense / 1000;
  const Wide q = s * d.template_.stats.attack / 1000 * (supply / 2 + 500) / 1000 * d.bonus.defense / 3000;
  const Wide sum = p + q;
  return sum > std::numeric_limits<std::uint64_t>::max() ? std::numeric_limits<std::uint64_t>::max()
                                                         : static_cast<std::uint64_t>(sum);
}

unsigned __int128 terrain_reduced(unsigned __int128 power, std::uint64_t terrain_defense) {
  const unsigned __int128 open = terrain_defense >= 1000 ? 0 : 1000 - terrain_defense;
  return power * open / 1000;
}

std::vector<Battle> find_battles(const WorldState& world) {
  const forces::WarTable wars(world);
  const std::size_t provinces = world.provinces.size();
  // Ready divisions by location, in division order: the possible defenders.
  std::vector<std::vector<std::uint32_t>> ready_at(provinces);
  for (std::size_t i = 0; i < world.divisions.size(); ++i) {
    const Division& d = world.divisions[i];
    if (d.training == 0 && d.location.index() < provinces) {
      ready_at[d.location.index()].push_back(static_cast<std::uint32_t>(i));
    }
  }

  constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
  std::vector<std::uint32_t> battle_at(provinces, kNone);
  std::vector<Battle> battles;
  for (const Division& d : world.divisions) {
    if (d.training != 0 || !d.movement || d.movement->path.empty()) continue;
    const ProvinceId target = d.movement->path.front();
    if (target.index() >= provinces) continue;
    const std::vector<std::uint32_t>& there = ready_at[target.index()];
    const auto is_enemy = [&](std::uint32_t j) { return wars.at_war(world.divisions[j].owner, d.owner); };
    std::uint32_t& slot = battle_at[target.index()];
    if (slot != kNone) {
      // Battles are matched by province alone: a later attacker joins, and its own enemies
      // are not merged into the defenders.
      if (std::any_of(there.begin(), there.end(), is_enemy)) battles[slot].attackers.push_back(d.id);
      continue;
    }
    std::vector<DivisionId> defenders;
    for (const std::uint32_t j : there) {
      if (is_enemy(j)) defenders.push_back(world.divisions[j].id);
    }
    if (defenders.empty()) continue;
    slot = static_cast<std::uint32_t>(battles.size());
    battles.push_back(Battle{target, {d.id}, std::move(defenders)});
  }
  return battles;
}

void resolve_battles(const Geography& geo, const Content& content, WorldState& world,
                     const std::vector<Battle>& battles, TickReport& report) {
  Battlefield field(world);
  for (const Battle& battle : battles) fight_one_hour(geo, content, world, field, battle, report);
  forces::remove_destroyed(world, report);
}

std::vector<bool> in_battle(const std::vector<Division>& divisions, const std::vector<Battle>& battles) {
  std::vector<DivisionId> ids = divisions_in_battle(battles);
  std::sort(ids.begin(), ids.end());
  std::vector<bool> out(divisions.size(), false);
  for (std::size_t i = 0; i < divisions.size(); ++i) {
    out[i] = std::binary_search(ids.begin(), ids.end(), divisions[i].id);
  }
  return out;
}

void recover(WorldState& world, const std::vector<Battle>& battles) {
  const std::vector<bool> fighting = in_battle(world.divisions, battles);
  for (std::size_t i = 0; i < world.divisions.size(); ++i) {
    Division& d = world.divisions[i];
    if (d.training != 0 || fighting[i]) continue;
    // A standing division rests four times as fast as a marching one.
    const std::uint32_t m = d.movement ? 1 : 4;
    const std::uint32_t base = std::min<std::uint32_t>(d.supply, 1000) * m / 1000;
    std::uint32_t gain = static_cast<std::uint32_t>(static_cast<std::uint64_t>(base) * d.bonus.planning / 1000);
    if (gain == 0 && d.supply >= 500) gain = 1;
    d.organization = static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{d.organization} + gain, 1000));
  }
}

void reinforce(WorldState& world) {
  const std::vector<bool> fighting = in_battle(world.divisions, world.battles);
  for (std::size_t i = 0; i < world.divisions.size(); ++i) {
    Division& d = world.divisions[i];
    if (d.strength >= 1000 || fighting[i]) continue;
    if (!world.has_country(d.owner)) continue;
    Country& owner = world.country(d.owner);
    const TemplateStats& stats = d.template_.stats;

    // At most 50 strength a day, scaled by supply, and no more than the stocks can pay for.
    const std::uint64_t step = std::min<std::uint64_t>(1000 - d.strength, 50);
    std::uint64_t r = std::uint64_t{d.supply} * step / 1000;
    const std::uint64_t m = stats.manpower;
    // Manpower and stocks can stand at the top of 64 bits: the quotients are taken exactly.
    if (m > 0) r = std::min(r, mul_div_sat(owner.military.manpower, 1000, m));
    std::vector<std::uint64_t>& stock = owner.economy.equipment;
    const std::size_t kinds = std::min(stock.size(), stats.equipment.size());
    for (std::size_t i = 0; i < kinds; ++i) {
      const std::uint64_t need = stats.equipment[i];
      if (need > 0) r = std::min(r, mul_div_sat(stock[i], 1000, need));
    }
    if (r == 0) continue;
    owner.military.manpower -= mul_div_sat(r, m, 1000);
    for (std::size_t i = 0; i < kinds; ++i) {
      const std::uint64_t need = stats.equipment[i];
      if (need > 0) stock[i] -= mul_div_sat(need, r, 1000);
    }
    d.strength += static_cast<std::uint32_t>(r);
  }
}

std::size_t check_capitulations(WorldState& world, TickReport& report) {
  std::size_t count = 0;
  for (std::size_t ci = 0; ci < world.countries.size(); ++ci) {
    const CountryId c(static_cast<std::uint16_t>(ci));
    const bool in_war = std::any_of(world.wars.begin(), world.wars.end(),
                                    [&](const War& w) { return w.attacker == c || w.defender == c; });
    if (!in_war) continue;

    // Populations saturate at the top of 64 bits, so their sums over a country's provinces can
    // pass it: they are kept exactly, in 128 bits (at most 2^32 provinces of 2^64 each, four
    // times that still far below 2^128).
    unsigned __int128 total = 0;
    unsigned __int128 held = 0;
    std::vector<std::pair<CountryId, std::uint32_t>> occupiers;  // in order of first appearance
    for (const ProvinceState& p : world.provinces) {
      if (p.owner != c) continue;
      total += p.population;
      if (!p.controller) continue;
      if (*p.controller == c) {
        held += p.population;
        continue;
      }
      const auto it =
          std::find_if(occupiers.begin(), occupiers.end(), [&](const auto& o) { return o.first == *p.controller; });
      if (it == occupiers.end()) {
        occupiers.emplace_back(*p.controller, 1);
      } else {
        ++it->second;
      }
    }
    // A country that is no longer alive lost its last province other than by giving up (it
    // was taken by hand): it gives up now, or its wars would never end. No one occupies land
    // of its own, so its enemies tie and the lowest of them wins.
    const bool alive = world.countries[ci].alive;
    if (alive) {
      if (occupiers.empty()) continue;
      const ProvinceId capital = world.countries[ci].capital;
      const bool capital_held = world.has_province(capital) && world.province(capital).controller == c;
      const bool gives_up = 4 * held < total || (!capital_held && 2 * held < total);
      if (!gives_up) continue;
    } else if (occupiers.empty()) {
      const std::vector<CountryId> enemies = world.enemies_of(c);
      occupiers.emplace_back(*std::min_element(enemies.begin(), enemies.end()), 0);
    }

    CountryId winner = occupiers.front().first;
    std::uint32_t most = occupiers.front().second;
    for (const auto& [country, provinces] : occupiers) {
      if (provinces > most || (provinces == most && country < winner)) {
        winner = country;
        most = provinces;
      }
    }

    for (ProvinceState& p : world.provinces) {
      if (p.owner == c) {
        const CountryId taker = p.controller && *p.controller != c ? *p.controller : winner;
        p.owner = taker;
        p.controller = taker;
        // Whoever takes land owns a province again, even a country that had lost its own.
        if (world.has_country(taker)) world.country(taker).alive = true;
      } else if (p.controller == c && p.owner) {
        // Land the country occupied goes back to its owners: a country that has given up
        // holds nothing, and a province left in its hands could never be re-entered by its
        // owner nor handed on sensibly by a later capitulation.
        p.controller = p.owner;
      }
    }
    std::erase_if(world.divisions, [&](const Division& d) { return d.owner == c; });
    std::erase_if(world.wars, [&](const War& w) { return w.attacker == c || w.defender == c; });
    Country& country = world.countries[ci];
    country.alive = false;
    country.economy.construction.clear();
    report.events.emplace_back(Capitulated{c, winner});
    ++count;
  }
  return count;
}

}  // namespace war

std::vector<DivisionId> divisions_in_battle(const std::vector<Battle>& battles) {
  std::vector<DivisionId> out;
  for (const Battle& b : battles) {
    out.insert(out.end(), b.attackers.begin(), b.attackers.end());
    out.insert(out.end(), b.defenders.begin(), b.defenders.end());
  }
  return out;
}

}  // namespace vardeck
