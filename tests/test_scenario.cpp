#include "sim/scenario.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "sim/armies.hpp"
#include "sim/content.hpp"
#include "sim/economy.hpp"
#include "sim/geo.hpp"
#include "sim/mapgen.hpp"
#include "sim/names.hpp"
#include "sim/sim.hpp"
#include "sim/world.hpp"
#include "support/world_digest.hpp"

namespace vardeck {
namespace {

const Content& base() { return *Content::base(); }

// ---------------------------------------------------------------------------------------------
// A map built by hand: states of a few provinces on numbered landmasses, states of one
// landmass bordering their neighbours in list order, and one sea province at the end.

struct ProvinceLayout {
  Terrain terrain = Terrain::Plains;
  std::uint32_t area = 100;
  bool coastal = false;
};

struct StateLayout {
  std::uint32_t landmass = 0;
  PointF center;
  std::vector<ProvinceLayout> provinces;
};

Geography make_map(const std::vector<StateLayout>& states, std::uint32_t countries, std::uint64_t seed = 7,
                   std::uint32_t height = 100) {
  Geography g;
  g.width = 200;
  g.height = height;
  g.params = MapGenParams::defaults();
  g.params.seed = seed;
  g.params.countries = countries;
  std::uint32_t landmasses = 0;
  for (std::size_t s = 0; s < states.size(); ++s) {
    StateGeo st;
    st.id = StateId(static_cast<std::uint32_t>(s));
    st.name = "State ";
    st.name += std::to_string(s);
    st.center = states[s].center;
    st.landmass = states[s].landmass;
    landmasses = std::max(landmasses, st.landmass + 1);
    for (std::size_t i = 0; i < states[s].provinces.size(); ++i) {
      ProvinceGeo p;
      p.id = ProvinceId(static_cast<std::uint32_t>(g.provinces.size()));
      p.name = "P";
      p.name += std::to_string(p.id.value);
      p.state = st.id;
      p.center = {states[s].center.x + static_cast<float>(i), states[s].center.y};
      p.area = states[s].provinces[i].area;
      p.coastal = states[s].provinces[i].coastal;
      p.terrain = states[s].provinces[i].terrain;
      p.landmass = st.landmass;
      st.provinces.push_back(p.id);
      g.provinces.push_back(p);
    }
    st.seat = st.provinces.front();
    g.states.push_back(st);
  }
  for (std::size_t s = 0; s < g.states.size(); ++s) {
    for (std::size_t t = s + 1; t < g.states.size(); ++t) {
      if (g.states[t].landmass != g.states[s].landmass) continue;
      g.states[s].neighbors.push_back(g.states[t].id);
      g.states[t].neighbors.push_back(g.states[s].id);
      std::sort(g.states[t].neighbors.begin(), g.states[t].neighbors.end());
      break;
    }
  }
  ProvinceGeo sea;
  sea.id = ProvinceId(static_cast<std::uint32_t>(g.provinces.size()));
  sea.sea = true;
  sea.area = 5000;
  sea.terrain = Terrain::Ocean;
  sea.center = {150.0f, 50.0f};
  g.provinces.push_back(sea);
  g.landmasses = landmasses;
  return g;
}

StateLayout plains_state(std::uint32_t landmass, float x, float y, std::size_t provinces, std::uint32_t area) {
  StateLayout s;
  s.landmass = landmass;
  s.center = {x, y};
  s.provinces.assign(provinces, ProvinceLayout{Terrain::Plains, area, false});
  return s;
}

// Landmass 0: six states of two provinces (12); landmass 1: one state of five provinces,
// too small for a country; landmass 2: one state of six provinces, whose share of one
// country rounds to 0 but which still gets one. Landmass 1 lies next to landmass 2.
std::vector<StateLayout> three_islands() {
  std::vector<StateLayout> states;
  for (int i = 0; i < 6; ++i) states.push_back(plains_state(0, 10.0f + 10.0f * i, 20.0f, 2, 2000));
  states[0].provinces[0].coastal = true;
  states[1].provinces = {
      {Terrain::Mountains, 50, false}, {Terrain::Mountains, 50, false}, {Terrain::Plains, 50, false}};
  states[2].provinces = {{Terrain::Marsh, 50, false}, {Terrain::Mountains, 50, false}, {Terrain::Plains, 50, true}};
  states[3].provinces = {{Terrain::Desert, 50, false}, {Terrain::Mountains, 50, false}, {Terrain::Plains, 50, false}};
  states.push_back(plains_state(1, 150.0f, 80.0f, 5, 300));
  states.push_back(plains_state(2, 120.0f, 80.0f, 6, 300));
  // The capital of landmass 2 (its only state's seat) is a coastal mountain province, whose
  // population does not divide evenly: the coast and capital factors round in turn.
  states.back().provinces[0] = {Terrain::Mountains, 101, true};
  return states;
}

std::uint64_t owned_population(const WorldState& w, CountryId c) {
  std::uint64_t sum = 0;
  for (ProvinceId p : w.owned_by(c)) sum += w.province(p).population;
  return sum;
}

// ---------------------------------------------------------------------------------------------

TEST(StartLines, SharesAndRemainder) {
  struct Case {
    std::vector<std::uint64_t> shares;
    std::uint32_t military;
    std::vector<std::uint32_t> expected;
  };
  const std::vector<Case> cases = {
      {{40, 20, 20, 20}, 17, {6, 3, 3, 5}},  // the last line takes 17 - 12
      {{40, 20, 20, 20}, 0, {0, 0, 0, 0}},    {{40, 20, 20, 20}, 1, {0, 0, 0, 1}},
      {{30, 0, 40, 0}, 10, {3, 0, 7, 0}},    // the last line with a share, not the last line
      {{0, 50, 0, 0}, 7, {0, 7, 0, 0}},      // a lone share takes everything
      {{0, 0, 0, 0}, 9, {0, 0, 0, 0}},       // no shares: every line idle
      {{80, 40, 20, 20}, 10, {8, 4, 2, 0}},  // shares above 100: the remainder saturates at 0
      {{100, 20, 20, 20}, 10, {10, 2, 2, 0}},
  };
  for (const Case& c : cases) {
    Content content = base();
    ASSERT_EQ(content.equipment.size(), c.shares.size());
    for (std::size_t e = 0; e < c.shares.size(); ++e) content.equipment[e].start_share = c.shares[e];
    EXPECT_EQ(scenario::start_line_factories(content, c.military), c.expected)
        << "military " << c.military << ", first share " << c.shares[0];
  }
}

TEST(StartDivisions, CountByPopulation) {
  const std::vector<std::pair<std::uint64_t, std::uint32_t>> cases = {
      {0, 1},          {4'999'999, 1},   {5'000'000, 1},    {9'999'999, 1},
      {10'000'000, 2}, {99'999'999, 19}, {100'000'000, 20}, {1'000'000'000'000ULL, 20},
  };
  for (const auto& [population, count] : cases) {
    EXPECT_EQ(scenario::start_division_count(population), count) << population;
  }
}

TEST(CountryTag, FirstLettersThenRandomRetries) {
  std::set<std::string> given;
  Rng rng(99);
  EXPECT_EQ(scenario::country_tag("Brovia", given, rng), "BRO");
  EXPECT_EQ(rng, Rng(99)) << "a free tag makes no draw";

  // Same first three letters: the first letter stays, two letters are drawn.
  Rng expect = rng;
  std::string want = "B";
  want.push_back(static_cast<char>('A' + expect.below(26)));
  want.push_back(static_cast<char>('A' + expect.below(26)));
  const std::string second = scenario::country_tag("Brodan", given, rng);
  EXPECT_EQ(second, want);
  EXPECT_NE(second, "BRO");
  EXPECT_EQ(rng, expect);

  // Short names and names without letters.
  const std::string short_tag = scenario::country_tag("Ka", given, rng);
  EXPECT_EQ(short_tag.size(), 3u);
  EXPECT_EQ(short_tag[0], 'K');
  const std::string none = scenario::country_tag("12 3", given, rng);
  EXPECT_EQ(none[0], 'X');
  EXPECT_EQ(scenario::country_tag("st. Ark 7", given, rng), "STA");
  EXPECT_EQ(given.size(), 5u);
  for (const std::string& t : given) {
    EXPECT_EQ(t.size(), 3u);
    EXPECT_TRUE(std::all_of(t.begin(), t.end(), [](char ch) { return ch >= 'A' && ch <= 'Z'; })) << t;
  }
}

TEST(CountryTag, ExhaustedFirstLetterMovesOnInsteadOfDrawingForever) {
  std::set<std::string> given;
  for (char a = 'A'; a <= 'Z'; ++a) {
    for (char b = 'A'; b <= 'Z'; ++b) given.insert(std::string{'B', a, b});
  }
  Rng rng(5);
  const std::string tag = scenario::country_tag("Brovia", given, rng);
  EXPECT_EQ(tag[0], 'C');
  EXPECT_EQ(given.size(), 677u);

  for (char f = 'A'; f <= 'Z'; ++f) {
    for (char a = 'A'; a <= 'Z'; ++a) {
      for (char b = 'A'; b <= 'Z'; ++b) given.insert(std::string{f, a, b});
    }
  }
  EXPECT_EQ(scenario::country_tag("Kai", given, rng).size(), 3u);
}

TEST(CountryColor, HueStepsByGoldenRatio) {
  for (std::uint64_t seed : {1ULL, 2ULL, 1936ULL}) {
    Rng rng(seed);
    Rng draws(seed);
    const float s = draws.next_f32() * 0.3f + 0.45f;
    const float v = draws.next_f32() * 0.3f + 0.6f;
    const auto c0 = scenario::country_color(0, rng);
    EXPECT_EQ(rng, draws) << "two draws per colour";
    // Hue 0 is sector 0: red carries the value, blue the value times (1 - saturation).
    EXPECT_EQ(c0[0], static_cast<std::uint8_t>(v * 255.0f));
    EXPECT_EQ(c0[1], c0[2]);
    EXPECT_EQ(c0[2], static_cast<std::uint8_t>((v * (1.0f - s)) * 255.0f));

    // Hue 0.618034 is sector 3 (H = 3.708...): blue carries the value, red is the least.
    Rng rng1(seed);
    const auto c1 = scenario::country_color(1, rng1);
    EXPECT_EQ(c1[2], c0[0]);
    EXPECT_LT(c1[0], c1[1]);
    EXPECT_LT(c1[1], c1[2]);
  }
}

// ---------------------------------------------------------------------------------------------

class HandMadeStart : public ::testing::Test {
 protected:
  void SetUp() override {
    geo = make_map(three_islands(), 1);
    world = scenario::initial_state(geo, base());
  }
  Geography geo;
  WorldState world;
};

TEST_F(HandMadeStart, OneCountryPerLargeLandmassAndLeftoversToNearestCapital) {
  ASSERT_EQ(world.countries.size(), 2u);
  // Landmasses go largest first: country 0 on landmass 0, country 1 on landmass 2.
  const StateGeo& cap0 = geo.state(*geo.province(world.countries[0].capital).state);
  const StateGeo& cap1 = geo.state(*geo.province(world.countries[1].capital).state);
  EXPECT_EQ(cap0.landmass, 0u);
  EXPECT_EQ(cap1.landmass, 2u);
  EXPECT_EQ(cap0.seat, world.countries[0].capital);
  // Growth never crosses the sea: the six states of landmass 0 are country 0's.
  for (std::size_t s = 0; s < 6; ++s) EXPECT_EQ(world.province(geo.states[s].seat).owner, CountryId(0));
  // The five-province landmass goes to the nearest capital, that of landmass 2.
  EXPECT_EQ(world.province(geo.states[6].seat).owner, CountryId(1));
  EXPECT_EQ(world.province(geo.states[7].seat).owner, CountryId(1));

  // Asking for no countries still gives one per landmass of six or more provinces.
  const Geography none = make_map(three_islands(), 0);
  EXPECT_EQ(scenario::initial_state(none, base()).countries.size(), 2u);
}

TEST_F(HandMadeStart, ProvincesOwnersAndPopulations) {
  const ProvinceGeo& coastal_capital = geo.province(world.countries[1].capital);
  ASSERT_TRUE(coastal_capital.coastal);
  ASSERT_EQ(coastal_capital.terrain, Terrain::Mountains);
  const ProvinceGeo& sea = geo.provinces.back();
  EXPECT_EQ(world.province(sea.id).population, 0u);
  EXPECT_FALSE(world.province(sea.id).owner);
  EXPECT_FALSE(world.province(sea.id).controller);

  std::set<ProvinceId> capitals;
  for (const Country& c : world.countries) capitals.insert(c.capital);
  for (const ProvinceGeo& p : geo.provinces) {
    if (p.sea) continue;
    const ProvinceState& ps = world.province(p.id);
    ASSERT_TRUE(ps.owner);
    EXPECT_EQ(ps.owner, ps.controller);
    EXPECT_EQ(ps.owner, world.province(geo.state(*p.state).seat).owner);
    // Some roll from 60 to 140 explains the population, coast and capital factors applied in
    // this order with rounding down after each.
    bool explained = false;
    for (std::uint64_t roll = 60; roll <= 140 && !explained; ++roll) {
      std::uint64_t pop = p.area * base().terrain_def(p.terrain).density * roll / 25;
      if (p.coastal) pop = pop * 13 / 10;
      if (capitals.count(p.id)) pop *= 3;
      explained = pop == ps.population;
    }
    EXPECT_TRUE(explained) << "province " << p.id.value << " population " << ps.population;
  }
}

TEST(HandMadeMap, DensePopulationsAreWorkedOutWhole) {
  // Densities far beyond the base pack's: each step of a province's population and of a
  // country's stocks and manpower is taken exactly, and only a result past 64 bits saturates.
  // At a density of 2^64 / 8000 a 2000-pixel province has 2^64 x roll / 100 people before its
  // factors: exact below a roll of 100, although area x density x roll passes 64 bits.
  using Wide = unsigned __int128;
  constexpr std::uint64_t kTop = std::numeric_limits<std::uint64_t>::max();
  struct Case {
    const char* what;
    std::optional<std::uint64_t> density;            // of every land terrain; none: the base pack's
    std::optional<std::uint64_t> stock_per_million;  // of every equipment; none: the base pack's
  };
  const std::vector<Case> cases = {{"the base densities", std::nullopt, std::nullopt},
                                   {"a density whose product passes 64 bits", kTop / 8000, std::nullopt},
                                   {"the top density", kTop, std::nullopt},
                                   {"stocks whose product passes 128 bits", kTop, kTop}};
  const Geography g = make_map(three_islands(), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Content content = base();
    if (c.density) {
      for (TerrainDef& t : content.terrain) {
        if (t.density > 0) t.density = *c.density;
      }
    }
    if (c.stock_per_million) {
      for (EquipmentDef& e : content.equipment) e.start_stock_per_million = *c.stock_per_million;
    }
    const WorldState w = scenario::initial_state(g, content);
    std::set<ProvinceId> capitals;
    for (const Country& country : w.countries) capitals.insert(country.capital);
    for (const ProvinceGeo& p : g.provinces) {
      bool explained = false;
      for (std::uint64_t roll = 60; roll <= 140 && !explained; ++roll) {
        Wide pop = Wide{p.area} * content.terrain_def(p.terrain).density * roll / 25;
        if (p.coastal) pop = pop * 13 / 10;
        if (capitals.count(p.id)) pop *= 3;
        explained = std::min<Wide>(pop, kTop) == w.province(p.id).population;
      }
      EXPECT_TRUE(explained) << "province " << p.id.value << " population " << w.province(p.id).population;
    }
    for (const Country& country : w.countries) {
      Wide people = 0;
      for (const ProvinceId p : w.owned_by(country.id)) people += w.province(p).population;
      for (std::size_t e = 0; e < content.equipment.size(); ++e) {
        // A product past 128 bits has a quotient past 64 bits: the top.
        const std::uint64_t per_million = content.equipment[e].start_stock_per_million;
        const bool past = per_million != 0 && people > ~Wide{0} / per_million;
        const Wide stock = past ? kTop : std::min<Wide>(per_million * people / 1'000'000, kTop);
        EXPECT_EQ(country.economy.equipment[e], stock) << "country " << country.id.value << " equipment " << e;
      }
      EXPECT_EQ(country.military.manpower, std::min<Wide>(people / 100, kTop)) << "country " << country.id.value;
    }
  }
}

TEST_F(HandMadeStart, StatesStartWithInfrastructureFactoriesAndDeposits) {
  std::set<StateId> capital_states;
  for (const Country& c : world.countries) capital_states.insert(*geo.province(c.capital).state);
  for (const StateGeo& s : geo.states) {
    const StateData& d = world.states[s.id.index()];
    std::uint64_t pop = 0;
    std::size_t rough = 0;
    for (ProvinceId p : s.provinces) {
      pop += world.province(p).population;
      const Terrain t = geo.province(p).terrain;
      rough += t == Terrain::Mountains || t == Terrain::Marsh || t == Terrain::Tundra;
    }
    // Desert is not rough: the desert, mountain and plains state starts at 2.
    std::uint32_t level = 2 * rough > s.provinces.size() ? 1 : 2;
    if (s.id.value == 1 || s.id.value == 2) {
      EXPECT_EQ(level, 1u);
    }
    if (s.id.value == 3) {
      EXPECT_EQ(level, 2u);
    }
    level += pop > 12'000'000;
    level += capital_states.count(s.id);
    EXPECT_GE(d.infrastructure, std::min(level, 5u)) << "state " << s.id.value;
    EXPECT_LE(d.infrastructure, std::min(level + 1, 5u)) << "state " << s.id.value;

    const std::uint64_t slots = d.infrastructure + s.provinces.size() + 2;
    EXPECT_LE(d.civilian_factories, 2 * slots / 3);
    EXPECT_LE(d.civilian_factories + d.military_factories, slots);
    const std::uint64_t max_total = pop * 140 / 150'000'000;
    EXPECT_LE(d.civilian_factories, max_total);
    EXPECT_LE(d.military_factories, 2 * max_total / 5);
    EXPECT_EQ(d.deposits.size(), base().resources.size());
  }
}

TEST_F(HandMadeStart, CountriesGetLinesStocksManpowerAndDivisionsRoundRobin) {
  const Content& content = base();
  for (const Country& c : world.countries) {
    const std::vector<StateId> owned = economy::owned_states(geo, world, c.id);
    const std::uint32_t military = economy::industry(content, world, owned).military;
    const std::vector<std::uint32_t> lines = scenario::start_line_factories(content, military);
    const std::uint64_t pop = owned_population(world, c.id);
    ASSERT_EQ(c.economy.lines.size(), lines.size());
    std::vector<std::uint64_t> stockpile(content.resources.size(), 0);
    for (std::size_t e = 0; e < lines.size(); ++e) {
      EXPECT_EQ(c.economy.lines[e].factories, lines[e]);
      EXPECT_EQ(c.economy.lines[e].efficiency, content.rules.efficiency_start);
      EXPECT_EQ(c.economy.equipment[e], content.equipment[e].start_stock_per_million * pop / 1'000'000);
      for (std::size_t r = 0; r < stockpile.size(); ++r) {
        stockpile[r] += content.scenario.starting_stockpile_days * lines[e] * content.equipment[e].resources[r];
      }
    }
    EXPECT_EQ(c.economy.stockpile, stockpile);
    EXPECT_EQ(c.military.manpower, pop / 100);
    EXPECT_EQ(c.military.templates.size(), content.templates.size());

    // Divisions go round the seats of the owned states, the capital first.
    std::vector<ProvinceId> places;
    for (StateId s : owned) places.push_back(geo.state(s).seat);
    std::sort(places.begin(), places.end());
    places.erase(std::find(places.begin(), places.end(), c.capital));
    places.insert(places.begin(), c.capital);
    std::vector<const Division*> mine;
    for (const Division& d : world.divisions) {
      if (d.owner == c.id) mine.push_back(&d);
    }
    ASSERT_EQ(mine.size(), scenario::start_division_count(pop));
    for (std::size_t i = 0; i < mine.size(); ++i) {
      EXPECT_EQ(mine[i]->location, places[i % places.size()]) << "division " << i;
      EXPECT_EQ(mine[i]->training, 0u);
      EXPECT_EQ(mine[i]->template_.role, TemplateRole::line);
      EXPECT_EQ(mine[i]->number, i + 1);
    }
    EXPECT_EQ(c.military.raised, mine.size());
  }
  // The big country has more divisions than seats, so the round goes past the capital again.
  EXPECT_GT(world.countries[0].military.raised, 6u);
}

TEST_F(HandMadeStart, WorldRecordAndDeterminism) {
  EXPECT_EQ(world.date, GameDate::from_ymd(1936, 1, 1));
  EXPECT_EQ(world.supply, std::vector<std::uint16_t>(geo.provinces.size(), 1000));
  EXPECT_TRUE(world.wars.empty());
  EXPECT_TRUE(world.battles.empty());
  EXPECT_EQ(world.next_division, world.divisions.size());
  EXPECT_EQ(world, scenario::initial_state(geo, base()));

  // Another seed changes the stream from the first draw on.
  Geography other = geo;
  other.params.seed += 1;
  EXPECT_NE(scenario::initial_state(other, base()).rng, world.rng);
}

TEST(HandMadeMap, SevenDivisionsOverThreeSeats) {
  // One country over three states of two plains provinces, about 37 million people: seven
  // divisions over three seats give the capital three (places 0, 3, 6), the others two each.
  std::vector<StateLayout> states;
  for (int i = 0; i < 3; ++i) states.push_back(plains_state(0, 10.0f + 30.0f * i, 20.0f, 2, 1125));
  const Geography g = make_map(states, 1, 3);
  const WorldState w = scenario::initial_state(g, base());
  ASSERT_EQ(w.countries.size(), 1u);
  ASSERT_EQ(w.divisions.size(), 7u);
  const ProvinceId capital = w.countries[0].capital;
  std::map<std::uint32_t, int> at;
  for (const Division& d : w.divisions) ++at[d.location.value];
  ASSERT_EQ(at.size(), 3u);
  EXPECT_EQ(at[capital.value], 3);
  for (const StateGeo& s : g.states) {
    if (s.seat != capital) {
      EXPECT_EQ(at[s.seat.value], 2) << "seat " << s.seat.value;
    }
  }
  EXPECT_EQ(w.divisions[0].location, capital);
  EXPECT_EQ(w.divisions[3].location, capital);
  EXPECT_EQ(w.divisions[6].location, capital);
}

TEST(HandMadeMap, SouthernDepositsOnlyBelowTheSouthLine) {
  // Forest yields rubber only in the south, strictly below 0.6 of the map height.
  const auto rubber = [](float y) {
    StateLayout s;
    s.center = {10.0f, y};
    s.provinces.assign(30, ProvinceLayout{Terrain::Forest, 100, false});
    const Geography g = make_map({s}, 1, 11, 100);
    const WorldState w = scenario::initial_state(g, base());
    std::size_t r = 0;
    while (base().resources[r].id != "rubber") ++r;
    return w.states[0].deposits[r];
  };
  EXPECT_EQ(rubber(60.0f), 0u);
  EXPECT_EQ(rubber(20.0f), 0u);
  EXPECT_GT(rubber(60.5f), 0u);
}

TEST(HandMadeMap, DrawsFollowTheStreamInOrder) {
  // One landmass of two plains states (six provinces, one country), the second in the south,
  // replayed draw by draw from the scenario's seed. Deposit rules cover every case: one that
  // applies and fails (one draw), one on another terrain and one southern rule north of the
  // line (no draw), and rules that succeed (two draws).
  std::vector<StateLayout> states = {plains_state(0, 10.0f, 20.0f, 3, 2000), plains_state(0, 40.0f, 80.0f, 3, 2000)};
  const Geography g = make_map(states, 1, 2024);
  Content content = base();
  ASSERT_GE(content.resources.size(), 3u);
  const auto rule = [](Terrain t, std::uint16_t res, std::uint32_t chance, std::uint32_t lo, std::uint32_t hi,
                       bool south) {
    DepositRule r;
    r.terrain = t, r.resource = ResourceId(res), r.chance = chance, r.min = lo, r.max = hi, r.south = south;
    return r;
  };
  content.deposits = {rule(Terrain::Plains, 0, 0, 1, 1, false), rule(Terrain::Forest, 0, 100, 1, 1, false),
                      rule(Terrain::Plains, 1, 100, 5, 5, true), rule(Terrain::Plains, 2, 100, 3, 7, false)};
  const WorldState w = scenario::initial_state(g, content);
  ASSERT_EQ(w.countries.size(), 1u);

  Rng r(g.params.seed ^ scenario::kSeedMix);
  const std::uint32_t capital_state = r.below(2);
  r.below(101);  // growth
  r.below(41);   // resistances, state by state
  r.below(41);
  NameGen names;
  const Country& c = w.countries[0];
  EXPECT_EQ(c.name, names.country(r));
  EXPECT_EQ(c.capital, g.states[capital_state].seat);
  // Hue 0: red is the value, blue the value times (1 - saturation).
  const float saturation = r.next_f32() * 0.3f + 0.45f;
  const float value = r.next_f32() * 0.3f + 0.6f;
  EXPECT_EQ(c.color[0], static_cast<std::uint8_t>(value * 255.0f));
  EXPECT_EQ(c.color[2], static_cast<std::uint8_t>(value * (1.0f - saturation) * 255.0f));

  std::vector<std::uint64_t> state_pop(2, 0);
  for (const ProvinceGeo& p : g.provinces) {
    std::uint64_t pop = std::uint64_t{p.area} * base().terrain_def(p.terrain).density * (60 + r.below(81)) / 25;
    if (p.id == c.capital) pop *= 3;
    EXPECT_EQ(w.province(p.id).population, pop) << "province " << p.id.value;
    if (p.state) state_pop[p.state->index()] += pop;
  }

  for (std::uint32_t s = 0; s < 2; ++s) {
    const std::uint64_t roll = 60 + r.below(81);
    const std::uint32_t base_level = 2 + (state_pop[s] > 12'000'000) + (s == capital_state);
    const std::uint32_t infrastructure = std::min<std::uint32_t>(5, base_level + (r.next_u64() >> 63));
    std::vector<std::uint64_t> deposits(content.resources.size(), 0);
    for (int p = 0; p < 3; ++p) {
      r.below(100);  // the rule that always fails
      if (s == 1) {
        r.below(100);
        deposits[1] += 5 + r.below(1);
      }
      r.below(100);
      deposits[2] += 3 + r.below(5);
    }
    const StateData& d = w.states[s];
    EXPECT_EQ(d.infrastructure, infrastructure) << "state " << s;
    EXPECT_EQ(d.deposits, deposits) << "state " << s;
    const std::uint64_t total = state_pop[s] * roll / 150'000'000;
    const std::uint64_t slots = infrastructure + 3 + 2;
    const std::uint64_t civilian = std::min<std::uint64_t>(2 * slots / 3, total);
    EXPECT_EQ(d.civilian_factories, civilian) << "state " << s;
    EXPECT_EQ(d.military_factories, std::min<std::uint64_t>(slots - civilian, 2 * total / 5)) << "state " << s;
  }

  // The economies and divisions draw nothing; the commanders continue the stream.
  const std::size_t per = content.rules.divisions_per_army;
  WorldState replay;
  replay.rng = r;
  for (std::size_t i = 0; i < (w.divisions.size() + per - 1) / per + 1; ++i) command::commission(replay, c.id);
  ASSERT_EQ(w.commanders.size(), replay.commanders.size());
  for (std::size_t i = 0; i < w.commanders.size(); ++i) {
    EXPECT_EQ(w.commanders[i].name, replay.commanders[i].name);
    EXPECT_EQ(w.commanders[i].aggression, replay.commanders[i].aggression);
    EXPECT_EQ(w.commanders[i].skills, replay.commanders[i].skills);
  }
  EXPECT_EQ(w.rng, replay.rng);
}

TEST(HandMadeMap, TerritoriesGrowFromTheDrawnRates) {
  // A chain of four plains states, two countries: on the seeds whose first capital is the
  // western end, the capitals are the two ends and the middle states go to whichever country
  // reaches them first at the growth and resistance drawn for them. A state reached at the
  // same cost stays with the entry made first.
  std::vector<StateLayout> states;
  for (int i = 0; i < 4; ++i) states.push_back(plains_state(0, 10.0f + 10.0f * i, 20.0f, 2, 100));
  int checked = 0;
  for (std::uint64_t seed = 0; seed < 200; ++seed) {
    Rng r(seed ^ scenario::kSeedMix);
    if (r.below(4) != 0) continue;
    ++checked;
    const Geography g = make_map(states, 2, seed);
    const WorldState w = scenario::initial_state(g, base());
    ASSERT_EQ(w.countries.size(), 2u);
    ASSERT_EQ(w.countries[0].capital, g.states[0].seat);
    ASSERT_EQ(w.countries[1].capital, g.states[3].seat);

    const std::uint64_t growth[2] = {60 + r.below(101), 60 + r.below(101)};
    std::uint64_t resistance[4];
    for (std::uint64_t& x : resistance) x = 80 + r.below(41);
    const std::uint64_t cost = base().terrain_def(Terrain::Plains).movement;
    const auto step = [&](int state, int country) { return cost * resistance[state] * 100 / growth[country]; };
    const std::uint64_t west = step(1, 0);
    const std::uint64_t east = step(2, 1);
    std::uint16_t owner1 = 0;
    std::uint16_t owner2 = 1;
    if (west <= east) {
      if (west + step(2, 0) < east) owner2 = 0;
    } else if (east + step(1, 1) < west) {
      owner1 = 1;
    }
    EXPECT_EQ(w.province(g.states[1].seat).owner, CountryId(owner1)) << "seed " << seed;
    EXPECT_EQ(w.province(g.states[2].seat).owner, CountryId(owner2)) << "seed " << seed;
  }
  EXPECT_GT(checked, 20);
}

TEST(HandMadeMap, SmallLandmassesAndHalfTheStates) {
  // Three states on one landmass of 12 provinces: at most one country however many are asked.
  std::vector<StateLayout> states;
  for (int i = 0; i < 3; ++i) states.push_back(plains_state(0, 10.0f + 30.0f * i, 20.0f, 4, 100));
  EXPECT_EQ(scenario::initial_state(make_map(states, 40), base()).countries.size(), 1u);

  // A map whose only landmass has five provinces gets no country and no owners.
  const std::vector<StateLayout> tiny = {plains_state(0, 10.0f, 10.0f, 5, 100)};
  const WorldState w = scenario::initial_state(make_map(tiny, 22), base());
  EXPECT_TRUE(w.countries.empty());
  for (const ProvinceState& p : w.provinces) EXPECT_FALSE(p.owner);
  EXPECT_TRUE(w.divisions.empty());

  // A share of 2.5 rounds to 3: ten states of one province each, 5 countries asked over a
  // landmass holding half of all provinces (the other half on a second landmass).
  std::vector<StateLayout> halves;
  for (int i = 0; i < 10; ++i) halves.push_back(plains_state(0, 10.0f * i, 10.0f, 1, 100));
  for (int i = 0; i < 10; ++i) halves.push_back(plains_state(1, 10.0f * i, 90.0f, 1, 100));
  EXPECT_EQ(scenario::initial_state(make_map(halves, 5), base()).countries.size(), 6u);
}

// ---------------------------------------------------------------------------------------------
// The default start: the generated map of a new game on the base content, built once.

class DefaultStart : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { sim_ = new Simulation(Simulation::create(MapGenParams::defaults())); }
  static void TearDownTestSuite() {
    delete sim_;
    sim_ = nullptr;
  }
  static const Simulation& sim() { return *sim_; }
  static const Geography& geo() { return sim_->geo; }
  static const WorldState& world() { return sim_->world; }

 private:
  static Simulation* sim_;
};

Simulation* DefaultStart::sim_ = nullptr;

using testing::digest;

bool alive_country(const WorldState& w, CountryId c) { return w.has_country(c) && w.country(c).alive; }

TEST_F(DefaultStart, EveryLandProvinceHeldByALivingCountry) {
  const WorldState& w = world();
  ASSERT_FALSE(w.countries.empty());
  ASSERT_EQ(w.provinces.size(), geo().provinces.size());
  ASSERT_EQ(w.states.size(), geo().states.size());
  for (const ProvinceGeo& p : geo().provinces) {
    const ProvinceState& ps = w.province(p.id);
    if (p.sea) {
      EXPECT_FALSE(ps.owner) << p.id.value;
      EXPECT_FALSE(ps.controller) << p.id.value;
      EXPECT_EQ(ps.population, 0u);
      continue;
    }
    ASSERT_TRUE(ps.owner) << p.id.value;
    EXPECT_EQ(ps.owner, ps.controller) << p.id.value;
    EXPECT_TRUE(alive_country(w, *ps.owner)) << p.id.value;
    EXPECT_GT(ps.population, 0u) << p.id.value;
  }
}

TEST_F(DefaultStart, CountriesCapitalsAndTags) {
  const WorldState& w = world();
  // About the number asked for: each large landmass gets its rounded share.
  EXPECT_GE(w.countries.size(), 15u);
  EXPECT_LE(w.countries.size(), 30u);
  std::set<std::string> tags;
  std::set<ProvinceId> capitals;
  for (std::size_t i = 0; i < w.countries.size(); ++i) {
    const Country& c = w.countries[i];
    EXPECT_EQ(c.id.index(), i);
    EXPECT_TRUE(c.alive);
    EXPECT_TRUE(c.ai);
    EXPECT_EQ(w.province(c.capital).owner, c.id) << c.tag;
    EXPECT_EQ(geo().state(*geo().province(c.capital).state).seat, c.capital) << c.tag;
    EXPECT_TRUE(capitals.insert(c.capital).second) << c.tag;
    EXPECT_EQ(c.tag.size(), 3u);
    EXPECT_TRUE(std::all_of(c.tag.begin(), c.tag.end(), [](char ch) { return ch >= 'A' && ch <= 'Z'; })) << c.tag;
    EXPECT_TRUE(tags.insert(c.tag).second) << "tag given twice: " << c.tag;
    EXPECT_FALSE(c.name.empty());
    EXPECT_EQ(c.economy.lines.size(), base().equipment.size());
    EXPECT_GT(c.military.manpower, 0u);
  }
}

TEST_F(DefaultStart, DivisionsStandInTheirOwnersLand) {
  const WorldState& w = world();
  ASSERT_FALSE(w.divisions.empty());
  std::map<std::uint16_t, std::uint32_t> per_country;
  for (const Division& d : w.divisions) {
    ASSERT_TRUE(alive_country(w, d.owner));
    const ProvinceState& at = w.province(d.location);
    EXPECT_EQ(at.owner, d.owner) << "division " << d.id.value;
    EXPECT_EQ(at.controller, d.owner) << "division " << d.id.value;
    EXPECT_EQ(d.training, 0u);
    EXPECT_EQ(d.strength, 1000u);
    ++per_country[d.owner.value];
  }
  for (const Country& c : w.countries) {
    EXPECT_EQ(per_country[c.id.value], c.military.raised) << c.tag;
    EXPECT_EQ(c.military.raised, scenario::start_division_count(owned_population(w, c.id))) << c.tag;
  }
  EXPECT_EQ(w.next_division, w.divisions.size());
}

TEST_F(DefaultStart, ArmiesAndCommandersBelongToLivingCountries) {
  const WorldState& w = world();
  for (const Commander& c : w.commanders) EXPECT_TRUE(alive_country(w, c.owner)) << c.name;
  for (const Army& a : w.armies) EXPECT_TRUE(alive_country(w, a.owner)) << a.id.value;
  // Every starting division is grouped into an army of its own country, and each country
  // has one commander per army's worth of divisions plus a spare.
  const std::uint32_t per = base().rules.divisions_per_army;
  for (const Division& d : w.divisions) {
    ASSERT_TRUE(d.army) << "division " << d.id.value;
    const Army* a = w.army(*d.army);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->owner, d.owner);
  }
  for (const Country& c : w.countries) {
    const std::size_t commanders = static_cast<std::size_t>(
        std::count_if(w.commanders.begin(), w.commanders.end(), [&](const Commander& m) { return m.owner == c.id; }));
    EXPECT_EQ(commanders, (c.military.raised + per - 1) / per + 1) << c.tag;
  }
  EXPECT_EQ(w.next_commander, w.commanders.size());
  EXPECT_EQ(w.next_army, w.armies.size());
}

TEST_F(DefaultStart, SameParametersGiveTheSameWorld) {
  const Simulation again = Simulation::create(MapGenParams::defaults());
  EXPECT_EQ(digest(again.world), digest(world()));
  EXPECT_EQ(again.world.rng, world().rng);
  EXPECT_TRUE(again.world == world());
  EXPECT_TRUE(again.pending.empty());
  EXPECT_EQ(again.content, Content::base());

  // The digest sees a single changed draw.
  WorldState changed = world();
  changed.rng.next_u64();
  EXPECT_NE(digest(changed), digest(world()));
}

TEST_F(DefaultStart, AnotherSeedGivesAnotherWorld) {
  MapGenParams params = MapGenParams::defaults();
  params.seed = 1937;
  const Simulation other = Simulation::create(params);
  EXPECT_NE(digest(other.world), digest(world()));
  EXPECT_NE(other.world.rng, world().rng);
}

}  // namespace
}  // namespace vardeck
