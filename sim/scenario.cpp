/*
 * Builds the opening world by drawing a political map and then filling it in, each stage reading
 * what earlier stages wrote. Capitals are placed on the larger landmasses, territories grow
 * outwards from them, and the owner found for a state passes to its provinces. Population comes
 * from area and terrain, infrastructure and factories lean on population, and stocks, manpower and
 * divisions follow from the two. The stages share one random stream, passed by reference and later
 * copied into the world, so adding, dropping or reordering a draw changes what is drawn after it.
 */
#include "sim/scenario.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <queue>
#include <tuple>
#include <utility>

#include "sim/armies.hpp"
#include "sim/date.hpp"
#include "sim/economy.hpp"
#include "sim/mapgen.hpp"
#include "sim/military.hpp"
#include "sim/names.hpp"
#include "sim/noise.hpp"
#include "sim/saturate.hpp"

namespace vardeck::scenario {

namespace {

constexpr std::uint64_t kMax64 = std::numeric_limits<std::uint64_t>::max();
// Ids run from 0 to 65,535, which makes 65,536 countries.
constexpr std::size_t kMaxCountries = std::size_t{std::numeric_limits<std::uint16_t>::max()} + 1;

// Relies on the set being sorted and free of duplicates: for 'B' it counts the entries from "BAA"
// to "BZZ", and 676 of them mean the letter is used up. This holds only while the set contains
// nothing but tags of three upper-case letters.
bool all_tags_taken(const std::set<std::string>& given, char first) {
  const std::string lo{first, 'A', 'A'};
  const std::string hi{first, 'Z', 'Z'};
  const auto from = given.lower_bound(lo);
  const auto to = given.upper_bound(hi);
  return std::distance(from, to) >= 26 * 26;
}

// The political map drawn by the first steps: capitals, growth, owners.
struct Political {
  std::vector<StateId> capitals;                 // one per country, in country order
  std::vector<std::optional<CountryId>> owners;  // per state
};

// Shares the requested countries among the landmasses in proportion to their provinces, then picks
// that many states on each. Rounding, the minimum of one and the cap at half the states mean that
// the number of capitals can differ from `countries`, so callers must count the result.
std::vector<StateId> place_capitals(const Geography& geo, std::uint32_t countries, Rng& rng) {
  std::uint32_t landmass_count = geo.landmasses;
  // A state may name a landmass beyond the map's own count; raising the count here keeps the
  // indexing below within the vectors.
  for (const StateGeo& s : geo.states) landmass_count = std::max(landmass_count, s.landmass + 1);

  std::vector<std::vector<StateId>> members(landmass_count);
  std::vector<std::uint64_t> weight(landmass_count, 0);
  for (const StateGeo& s : geo.states) {
    members[s.landmass].push_back(s.id);
    weight[s.landmass] += s.provinces.size();
  }
  std::uint64_t total = 0;
  for (std::uint64_t w : weight) total += w;
  // At least 1, so that a map without provinces does not divide by zero.
  const float total_weight = static_cast<float>(std::max<std::uint64_t>(total, 1));

  std::vector<std::uint32_t> order(landmass_count);
  for (std::uint32_t i = 0; i < landmass_count; ++i) order[i] = i;
  // The order decides which countries get the low ids and the order in which landmasses are handed
  // the random stream. A stable sort keeps landmasses of equal weight in index order, so the
  // result does not depend on the sort's implementation.
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return weight[a] > weight[b]; });

  std::vector<StateId> capitals;
  for (std::uint32_t lm : order) {
    // Landmasses of fewer than six provinces get no capital, though their provinces still count in
    // the total. Their states are left to growth over a border or to assign_leftovers.
    if (weight[lm] < 6) continue;
    const float product = static_cast<float>(countries) * static_cast<float>(weight[lm]);
    const float quotient = product / total_weight;
    const std::uint64_t share = noise::saturating_cast<std::uint64_t>(std::round(quotient));
    const std::uint64_t half = std::max<std::uint64_t>(members[lm].size() / 2, 1);
    // With 20 countries and 30 of 100 provinces the share is 6, but a landmass of 8 states allows
    // only 4 capitals. A share that rounds to 0 still gives one, and so does a landmass with a
    // single state.
    const std::uint64_t count = share == 0 ? 1 : std::min(share, half);
    const std::vector<StateId> picks = mapgen::spread_picks(
        members[lm], static_cast<std::size_t>(count), rng,
        [&](StateId a, StateId b) { return geo::squared_distance(geo.state(a).center, geo.state(b).center); });
    capitals.insert(capitals.end(), picks.begin(), picks.end());
  }
  // Country ids are 16-bit: a map asked for more countries than that keeps the first ones.
  if (capitals.size() > kMaxCountries) capitals.resize(kMaxCountries);
  return capitals;
}

// Mean movement cost of a state's provinces: what expanding into it costs.
std::vector<std::uint64_t> terrain_costs(const Geography& geo, const Content& content) {
  // Whole-number mean, rounded down: movement costs 1, 2 and 2 give 5 / 3 = 1. A state without
  // provinces costs 0, which also avoids dividing by zero.
  std::vector<std::uint64_t> costs(geo.states.size(), 0);
  for (const StateGeo& s : geo.states) {
    std::uint64_t sum = 0;
    for (ProvinceId p : s.provinces) sum += content.terrain_def(geo.province(p).terrain).movement;
    costs[s.id.index()] = s.provinces.empty() ? sum : sum / s.provinces.size();
  }
  return costs;
}

// Cheapest-first growth from every capital at once over the land borders of states. One best
// cost per state, shared by all countries: a candidate that only ties it is dropped, so the
// first country to reach a state at that cost keeps it.
void grow_territories(const Geography& geo, const Content& content, const std::vector<std::uint64_t>& growth,
                      const std::vector<std::uint64_t>& resistance, Political& pol) {
  using Entry = std::tuple<std::uint64_t, std::uint32_t, std::uint16_t>;  // cost, state, country
  // std::greater puts the smallest entry on top. Equal costs are settled by the lower state index
  // and then the lower country, so the order of growth is fully determined.
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
  std::vector<std::uint64_t> best(geo.states.size(), kMax64);
  const std::vector<std::uint64_t> cost_of = terrain_costs(geo, content);

  for (std::size_t c = 0; c < pol.capitals.size(); ++c) {
    // Cost 0 cannot be undercut, so no neighbour can queue a claim on a capital.
    best[pol.capitals[c].index()] = 0;
    queue.emplace(0, pol.capitals[c].value, static_cast<std::uint16_t>(c));
  }
  while (!queue.empty()) {
    const auto [cost, s, c] = queue.top();
    queue.pop();
    // A state is queued again whenever a cheaper way to it is found, and the older entries stay in
    // the queue. The first one popped is the cheapest and settles the owner; the rest are dropped
    // here.
    if (pol.owners[s]) continue;
    pol.owners[s] = CountryId(c);
    for (StateId t : geo.states[s].neighbors) {
      if (t.index() >= geo.states.size() || pol.owners[t.index()]) continue;
      // Multiplying before dividing keeps the precision: terrain 2 at resistance 100 costs 250 for
      // a country of growth 80 and 125 for one of growth 160. Growth must not be 0; initial_state
      // draws it from 60 upwards.
      const std::uint64_t step = cost_of[t.index()] * resistance[t.index()] * 100 / growth[c];
      const std::uint64_t candidate = add_sat(cost, step);
      if (candidate < best[t.index()]) {
        best[t.index()] = candidate;
        queue.emplace(candidate, t.value, c);
      }
    }
  }
}

// States on landmasses too small for a country of their own go to the nearest capital.
void assign_leftovers(const Geography& geo, Political& pol) {
  // Without any capital there is no country to give the states to, and they stay without an owner.
  if (pol.capitals.empty()) return;
  for (const StateGeo& s : geo.states) {
    if (pol.owners[s.id.index()]) continue;
    std::size_t nearest = 0;
    std::int32_t nearest_key = std::numeric_limits<std::int32_t>::max();
    for (std::size_t c = 0; c < pol.capitals.size(); ++c) {
      const float d = geo::squared_distance(s.center, geo.state(pol.capitals[c]).center);
      const std::int32_t key = mapgen::total_order_key(d);
      // The first capital is taken whatever its key, and later ones only when strictly nearer, so
      // a tie goes to the lower country id.
      if (c == 0 || key < nearest_key) {
        nearest = c;
        nearest_key = key;
      }
    }
    pol.owners[s.id.index()] = CountryId(static_cast<std::uint16_t>(nearest));
  }
}

// The calls that take the stream must stay in this order: name, tag, colour. The tag is made from
// the name, and `tags` carries those already given from one country to the next. Manpower stays 0
// until equip_country knows the population.
Country make_country(std::uint32_t index, ProvinceId capital, const Content& content, NameGen& names,
                     std::set<std::string>& tags, Rng& rng) {
  Country c;
  c.id = CountryId(static_cast<std::uint16_t>(index));
  c.name = names.country(rng);
  c.tag = country_tag(c.name, tags, rng);
  c.color = country_color(index, rng);
  c.capital = capital;
  c.alive = true;
  c.ai = true;
  c.economy = Economy::create(content);
  c.military.manpower = 0;
  c.military.templates = Template::defaults(content);
  c.military.raised = 0;
  return c;
}

// Takes one roll of 60 to 140 for every province, with or without an owner, so the number of draws
// depends on the map alone. Area 100, density 50 and roll 100 give 20,000 people, 26,000 on a
// coast and 78,000 if that is also a capital. Provinces that belong to no state keep the default
// owner and controller.
void populate_provinces(const Geography& geo, const Content& content, const Political& pol,
                        const std::vector<bool>& is_capital_province, Rng& rng, std::vector<ProvinceState>& out) {
  out.assign(geo.provinces.size(), ProvinceState{});
  for (const ProvinceGeo& p : geo.provinces) {
    const std::uint64_t roll = 60 + rng.below(81);
    const std::uint64_t density = content.terrain_def(p.terrain).density;
    // Each step rounded down in turn, worked whole in 128 bits, which the area, the density and
    // the small factors cannot pass, so that a dense terrain is divided exactly; only the
    // result saturates.
    unsigned __int128 population = static_cast<unsigned __int128>(p.area) * density * roll / 25;
    if (p.coastal) population = population * 13 / 10;
    if (is_capital_province[p.id.index()]) population *= 3;
    ProvinceState& ps = out[p.id.index()];
    ps.population = to_u64_sat(population);
    if (p.state && p.state->index() < pol.owners.size()) {
      ps.owner = pol.owners[p.state->index()];
      ps.controller = ps.owner;
    }
  }
}

std::uint64_t state_population(const StateGeo& s, const std::vector<ProvinceState>& provinces) {
  std::uint64_t sum = 0;
  for (ProvinceId p : s.provinces) sum = add_sat(sum, provinces[p.index()].population);
  return sum;
}

// Rough land keeps a state poorly connected; a populous or capital state gets more.
std::uint8_t base_infrastructure(const Geography& geo, const StateGeo& s, std::uint64_t population, bool capital) {
  std::size_t rough = 0;
  for (ProvinceId p : s.provinces) {
    const Terrain t = geo.province(p).terrain;
    if (t == Terrain::Mountains || t == Terrain::Marsh || t == Terrain::Tundra) ++rough;
  }
  // Rough provinces must be more than half: 2 of 4 still start at level 2, 3 of 4 at level 1. With
  // both bonuses the result is at most 4.
  std::uint8_t level = 2 * rough > s.provinces.size() ? 1 : 2;
  if (population > 12'000'000) ++level;
  if (capital) ++level;
  return level;
}

// Expects the base infrastructure to be set and the deposits to be sized already, since it adds to
// both. The order of draws is the factory roll, the infrastructure bit, then the deposits by
// province and rule.
void draw_state(const Geography& geo, const Content& content, const StateGeo& s, std::uint64_t population, Rng& rng,
                StateData& data) {
  // Drawn first but used only for the factories at the end; moving it down would shift the draws
  // in between.
  const std::uint64_t roll = 60 + rng.below(81);
  // The start caps at a fixed 5, whatever the rules' maximum.
  data.infrastructure =
      static_cast<std::uint8_t>(std::min<std::uint32_t>(5, data.infrastructure + (rng.next_u64() >> 63)));

  const float south_line = 0.6f * static_cast<float>(geo.height);
  for (ProvinceId pid : s.provinces) {
    const ProvinceGeo& p = geo.province(pid);
    const bool south = p.center.y > south_line;
    for (const DepositRule& rule : content.deposits) {
      // A rule that does not apply draws nothing, one that applies but misses draws once, and a
      // hit draws twice. The content's rules therefore affect everything drawn later.
      if (rule.terrain != p.terrain || (rule.south && !south)) continue;
      if (rng.below(100) < rule.chance) {
        // A span of the whole u32 range wraps to 0, which draws 0: still within min..max.
        const std::uint32_t amount = rule.min + rng.below(rule.max - rule.min + 1);
        // Checked after the amount is drawn, so a rule for a resource without a deposit slot uses
        // up the same draws as any other.
        if (rule.resource.index() < data.deposits.size()) {
          data.deposits[rule.resource.index()] = add_sat(data.deposits[rule.resource.index()], amount);
        }
      }
    }
  }

  // At roll 100 this is one factory per 1.5 million people, rounded down, so 12 million give 8.
  const std::uint64_t total = to_u32_sat(mul_sat(population, roll) / 150'000'000);
  const std::uint64_t slots = data.infrastructure + s.provinces.size() + 2;
  // Civilian factories take at most two thirds of the slots, so the subtraction for the military
  // ones cannot go below zero. With infrastructure 2, 3 provinces and a total of 8 there are 7
  // slots: min(4, 8) = 4 civilian and min(3, 3) = 3 military.
  data.civilian_factories = to_u32_sat(std::min<std::uint64_t>(2 * slots / 3, total));
  data.military_factories = to_u32_sat(std::min<std::uint64_t>(slots - data.civilian_factories, 2 * total / 5));
}

// The position is one in the content's list, and 0 when no template has the line role.
// equip_country applies it to the country's own list and clamps it there.
std::uint32_t line_template_position(const Content& content) {
  for (std::size_t i = 0; i < content.templates.size(); ++i) {
    if (content.templates[i].role == TemplateRole::line) return static_cast<std::uint32_t>(i);
  }
  return 0;
}

// Runs after every state has its factories and every province its owner and population, because it
// reads all three from the world.
void equip_country(const Geography& geo, const Content& content, WorldState& world, CountryId id) {
  const std::vector<StateId> owned = economy::owned_states(geo, world, id);
  const std::uint32_t military = economy::industry(content, world, owned).military;

  // Exact, in 128 bits, as the stocks and the manpower divide it; each result saturates.
  unsigned __int128 population = 0;
  for (ProvinceId p : world.owned_by(id)) population += world.province(p).population;

  Country& country = world.country(id);
  Economy& economy = country.economy;
  const std::vector<std::uint32_t> factories = start_line_factories(content, military);
  for (std::size_t e = 0; e < factories.size() && e < economy.lines.size(); ++e) {
    economy.set_line_factories(EquipmentId(static_cast<std::uint16_t>(e)), factories[e],
                               content.rules.efficiency_start);
  }

  // The stockpile covers the starting lines' consumption for the scenario's number of days.
  const std::uint64_t days = content.scenario.starting_stockpile_days;
  // Reads the factory counts set just above, so it must follow them. Needs add up over the lines:
  // 30 days with 4 factories using 2 of a resource each add 240.
  for (std::size_t e = 0; e < content.equipment.size() && e < economy.lines.size(); ++e) {
    const EquipmentDef& def = content.equipment[e];
    const std::size_t n = std::min({content.resources.size(), def.resources.size(), economy.stockpile.size()});
    for (std::size_t r = 0; r < n; ++r) {
      const std::uint64_t need = mul_sat(mul_sat(days, economy.lines[e].factories), def.resources[r]);
      economy.stockpile[r] = add_sat(economy.stockpile[r], need);
    }
  }
  for (std::size_t e = 0; e < content.equipment.size() && e < economy.equipment.size(); ++e) {
    // A start stock of 500 per million for 3.2 million people gives 1,600.
    economy.equipment[e] = mul_wide_div_sat(content.equipment[e].start_stock_per_million, population, 1'000'000);
  }
  country.military.manpower = to_u64_sat(population / 100);

  // Country records may have been built without templates by a caller's own content: no
  // division can be raised then.
  if (country.military.templates.empty()) return;
  // The list is known not to be empty here, so its size less one cannot wrap round.
  const std::uint32_t template_index = std::min<std::uint32_t>(
      line_template_position(content), static_cast<std::uint32_t>(country.military.templates.size() - 1));

  const ProvinceId capital = country.capital;
  std::vector<ProvinceId> places;
  places.reserve(owned.size());
  for (StateId s : owned) places.push_back(geo.state(s).seat);
  // Puts the capital first and the other seats in ascending id, which fixes the places whatever
  // order the owned states come in.
  std::sort(places.begin(), places.end(), [capital](ProvinceId a, ProvinceId b) {
    const bool ca = a == capital;
    const bool cb = b == capital;
    if (ca != cb) return ca;
    return a < b;
  });
  if (places.empty()) return;

  const std::uint32_t count = start_division_count(to_u64_sat(population));
  for (std::uint32_t i = 0; i < count; ++i) {
    // Divisions go round the seats in turn, so the earliest places take the surplus: 7 divisions
    // over 3 seats stand as 3, 2 and 2.
    world.spawn_division(id, template_index, places[i % places.size()], 0);
  }
}

}  // namespace

// Works on bytes, so accented letters, spaces and digits are skipped. "Ardenia" gives ARD without
// touching the stream; if ARD is taken, A is kept and two letters are drawn until the tag is new.
std::string country_tag(std::string_view name, std::set<std::string>& given, Rng& rng) {
  std::string letters;
  for (char ch : name) {
    if (ch >= 'a' && ch <= 'z') letters.push_back(static_cast<char>(ch - 'a' + 'A'));
    else if (ch >= 'A' && ch <= 'Z') letters.push_back(ch);
  }
  std::string tag = letters.substr(0, 3);
  char first = letters.empty() ? 'X' : letters[0];
  // A world has far fewer countries than the 676 tags of one first letter, so the retries end
  // quickly. Only when every tag of the letter is taken does the search move on to the next
  // letter instead of drawing forever; with all 17,576 tags taken the last draw is kept.
  int letters_tried = 0;
  while (tag.size() < 3 || given.count(tag) != 0) {
    // Tested before drawing, so moving past a full letter costs no draws. The old tag stays in
    // place meanwhile and keeps the loop going. When the twenty-sixth letter proves full too, the
    // code falls through, draws once and leaves with a tag that is already given.
    const bool exhausted = all_tags_taken(given, first);
    if (exhausted && ++letters_tried < 26) {
      first = first == 'Z' ? 'A' : static_cast<char>(first + 1);
      continue;
    }
    tag.clear();
    tag.push_back(first);
    tag.push_back(static_cast<char>('A' + rng.below(26)));
    tag.push_back(static_cast<char>('A' + rng.below(26)));
    if (exhausted) break;
  }
  given.insert(tag);
  return tag;
}

// Converts hue, saturation and value to red, green and blue. Index 3 gives 1.854 turns, so hue
// 0.854, which lies 0.12 into sector 5 and is handled by the default case. Saturation is drawn
// before value, and swapping them would change the colours.
std::array<std::uint8_t, 3> country_color(std::uint32_t index, Rng& rng) {
  const float turns = noise::exact_mul(static_cast<float>(index), 0.618034f);
  const float hue = turns - std::trunc(turns);
  const float saturation = noise::exact_mul(rng.next_f32(), 0.3f) + 0.45f;
  const float value = noise::exact_mul(rng.next_f32(), 0.3f) + 0.6f;

  const float h = noise::exact_mul(hue, 6.0f);
  const std::uint32_t sector = noise::saturating_cast<std::uint32_t>(h) % 6;
  const float f = h - std::floor(h);
  const float p = value * (1.0f - saturation);
  const float q = value * (1.0f - noise::exact_mul(f, saturation));
  const float t = value * (1.0f - noise::exact_mul(1.0f - f, saturation));

  float red = 0.0f;
  float green = 0.0f;
  float blue = 0.0f;
  switch (sector) {
    case 0: red = value, green = t, blue = p; break;
    case 1: red = q, green = value, blue = p; break;
    case 2: red = p, green = value, blue = t; break;
    case 3: red = p, green = q, blue = value; break;
    case 4: red = t, green = p, blue = value; break;
    default: red = value, green = p, blue = q; break;
  }
  // The fraction is cut off, not rounded: a channel of 0.5 becomes 127.
  const auto byte = [](float channel) {
    const float scaled = channel * 255.0f;
    return static_cast<std::uint8_t>(std::min<std::uint32_t>(noise::saturating_cast<std::uint32_t>(scaled), 255));
  };
  return {byte(red), byte(green), byte(blue)};
}

// The last line with a share absorbs what rounding down leaves over: 10 factories at shares 50, 25
// and 25 become 5, 2 and 3. The size of that last share does not matter, only that it is not 0. If
// no line has a share, all get 0.
std::vector<std::uint32_t> start_line_factories(const Content& content, std::uint32_t military) {
  std::optional<std::size_t> last;
  for (std::size_t e = 0; e < content.equipment.size(); ++e) {
    if (content.equipment[e].start_share != 0) last = e;
  }
  std::vector<std::uint32_t> out(content.equipment.size(), 0);
  std::uint64_t assigned = 0;
  for (std::size_t e = 0; e < content.equipment.size(); ++e) {
    std::uint32_t factories = 0;
    if (last && e == *last) {
      // Shares before the last one that add up to more than 100 leave it nothing rather than
      // wrapping round to a huge count.
      factories = assigned < military ? static_cast<std::uint32_t>(military - assigned) : 0;
    } else {
      factories = to_u32_sat(mul_sat(content.equipment[e].start_share, military) / 100);
    }
    out[e] = factories;
    assigned = add_sat(assigned, factories);
  }
  return out;
}

// 12.4 million people give 2 divisions, and from 100 million on the count stays at 20.
std::uint32_t start_division_count(std::uint64_t population) {
  if (population < 5'000'000) return 1;
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(population / 5'000'000, 20));
}

// The order of the steps is part of the result, both because later ones read earlier ones and
// because they draw from the same stream.
WorldState initial_state(const Geography& geo, const Content& content) {
  Rng rng(geo.params.seed ^ kSeedMix);
  NameGen names;
  std::set<std::string> tags;

  Political pol;
  pol.capitals = place_capitals(geo, geo.params.countries, rng);
  // From here on the number of countries is the number of capitals placed, not the number the map
  // asked for.
  const std::size_t country_count = pol.capitals.size();

  std::vector<std::uint64_t> growth(country_count);
  // Growth is 60 to 160 and resistance 80 to 120, so neither is ever 0. All growth rates are drawn
  // before the first resistance.
  for (std::size_t c = 0; c < country_count; ++c) growth[c] = 60 + rng.below(101);
  std::vector<std::uint64_t> resistance(geo.states.size());
  for (std::size_t s = 0; s < geo.states.size(); ++s) resistance[s] = 80 + rng.below(41);

  // Growth indexes the owners by state, so the list must have its full size, all empty, before it
  // starts.
  pol.owners.assign(geo.states.size(), std::nullopt);
  grow_territories(geo, content, growth, resistance, pol);
  assign_leftovers(geo, pol);

  std::vector<ProvinceId> capital_provinces(country_count);
  std::vector<bool> is_capital_province(geo.provinces.size(), false);
  std::vector<bool> is_capital_state(geo.states.size(), false);
  for (std::size_t c = 0; c < country_count; ++c) {
    capital_provinces[c] = geo.state(pol.capitals[c]).seat;
    // Set before the provinces are populated and the infrastructure is worked out, since both give
    // capitals a bonus.
    is_capital_province[capital_provinces[c].index()] = true;
    is_capital_state[pol.capitals[c].index()] = true;
  }

  WorldState world;
  world.countries.reserve(country_count);
  for (std::size_t c = 0; c < country_count; ++c) {
    // Countries are appended in id order, so a country's position in the list equals its id.
    world.countries.push_back(
        make_country(static_cast<std::uint32_t>(c), capital_provinces[c], content, names, tags, rng));
  }

  populate_provinces(geo, content, pol, is_capital_province, rng, world.provinces);

  const Scenario& sc = content.scenario;
  world.date = GameDate::from_ymd(sc.start_year, sc.start_month, sc.start_day).clamped();
  world.supply.assign(geo.provinces.size(), 1000);
  // The stream is copied, and every later draw must come from world.rng: using the local one again
  // would repeat numbers the world also draws.
  world.rng = rng;

  std::vector<std::uint64_t> state_pop(geo.states.size());
  world.states.resize(geo.states.size());
  // This pass draws nothing; it prepares what draw_state builds on. Without the sized deposits
  // draw_state would discard each find.
  for (const StateGeo& s : geo.states) {
    state_pop[s.id.index()] = state_population(s, world.provinces);
    StateData& data = world.states[s.id.index()];
    data.deposits.assign(content.resources.size(), 0);
    data.infrastructure = base_infrastructure(geo, s, state_pop[s.id.index()], is_capital_state[s.id.index()]);
  }
  for (const StateGeo& s : geo.states) {
    draw_state(geo, content, s, state_pop[s.id.index()], world.rng, world.states[s.id.index()]);
  }

  // Needs the factories of all the states, so it starts only after the loop above has finished.
  // Divisions are spawned country by country in id order.
  for (std::size_t c = 0; c < country_count; ++c) {
    equip_country(geo, content, world, CountryId(static_cast<std::uint16_t>(c)));
  }
  // Armies are formed only once every country's divisions stand, each country in turn
  // drawing its commanders from the world's stream.
  for (std::size_t c = 0; c < country_count; ++c) {
    command::organize(geo, content, world, CountryId(static_cast<std::uint16_t>(c)));
  }
  return world;
}

}  // namespace vardeck::scenario
