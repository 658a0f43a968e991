#include "sim/logistics.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sim/economy.hpp"
#include "support/fixture.hpp"

namespace vardeck {
namespace {

constexpr CountryId kA(0);
constexpr CountryId kB(1);
constexpr std::uint32_t kSea = 8;

Content logistics_content() {
  Content c;
  c.resources = {ResourceDef{"steel", "Steel"}, ResourceDef{"fuel", "Fuel"}};
  c.fuel = ResourceId(1);
  for (Terrain t : kAllTerrain) {
    TerrainDef def;
    def.id = std::string(terrain_name(t));
    def.movement = 10;
    c.terrain.push_back(def);
  }
  c.rules.supply_range = 12000;
  c.rules.supply_falloff = 24000;
  c.rules.supply_per_infrastructure = 15;
  c.rules.attrition_below = 300;
  c.rules.max_infrastructure = 5;
  return c;
}

// Eight plains provinces in a row, 10 pixels apart, and a sea province beside the first.
// States: 0 = {0, 1, 2} seat 0, 1 = {3, 4, 5} seat 5, 2 = {6, 7} seat 7, all at
// infrastructure 1, so every step into land costs 10000 * 10 / 10 * 12 / 10 = 12000.
// Country A owns provinces 0 to 5 (capital 0), country B provinces 6 and 7 (capital 7).
// From A's hubs 0 and 5 the route costs are 0, 12000, 24000, 24000, 12000, 0.
struct LogisticsFixture : ::testing::Test {
  Content content = logistics_content();
  Geography geo;
  WorldState world;

  LogisticsFixture() {
    const std::vector<std::vector<std::uint32_t>> members = {{0, 1, 2}, {3, 4, 5}, {6, 7}};
    const std::vector<std::uint32_t> seats = {0, 5, 7};
    for (std::uint32_t p = 0; p <= kSea; ++p) {
      ProvinceGeo g;
      g.id = ProvinceId(p);
      g.sea = p == kSea;
      g.terrain = g.sea ? Terrain::Ocean : Terrain::Plains;
      g.center = g.sea ? PointF{0.0f, 10.0f} : PointF{10.0f * static_cast<float>(p), 0.0f};
      if (g.sea) {
        g.neighbors = {ProvinceId(0)};
      } else {
        if (p == 0) g.neighbors.push_back(ProvinceId(kSea));
        if (p > 0) g.neighbors.push_back(ProvinceId(p - 1));
        if (p < 7) g.neighbors.push_back(ProvinceId(p + 1));
        std::sort(g.neighbors.begin(), g.neighbors.end());
        g.state = StateId(p < 3 ? 0 : p < 6 ? 1 : 2);
      }
      geo.provinces.push_back(g);
    }
    for (std::uint32_t s = 0; s < 3; ++s) {
      StateGeo g;
      g.id = StateId(s);
      for (std::uint32_t p : members[s]) g.provinces.push_back(ProvinceId(p));
      g.seat = ProvinceId(seats[s]);
      geo.states.push_back(g);
    }
    world.provinces.resize(kSea + 1);
    for (std::uint32_t p = 0; p < 8; ++p) set_control(p, p < 6 ? kA : kB, true);
    world.states.resize(3);
    for (StateData& s : world.states) s.infrastructure = 1;
    for (std::uint16_t c = 0; c < 2; ++c) {
      Country country;
      country.id = CountryId(c);
      country.capital = ProvinceId(c == 0 ? 0 : 7);
      country.economy = Economy::create(content);
      world.countries.push_back(country);
    }
    world.supply.assign(kSea + 1, 1000);
  }

  void set_control(std::uint32_t p, CountryId c, bool own = false) {
    world.provinces[p].controller = c;
    if (own) world.provinces[p].owner = c;
  }

  // A trained division of the given owner with one supply unit a day (and fuel, if any).
  Division& add_division(CountryId owner, std::uint32_t province, std::uint64_t fuel = 0) {
    Division d;
    d.id = DivisionId(world.next_division++);
    d.owner = owner;
    d.number = d.id.value + 1;
    d.template_.name = fuel > 0 ? "Motorized" : "Infantry";
    d.template_.stats.supply = 1;
    d.template_.stats.fuel = fuel;
    d.location = ProvinceId(province);
    world.divisions.push_back(d);
    return world.divisions.back();
  }

  TickReport run_day() {
    TickReport report;
    logistics::daily(geo, content, world, report);
    return report;
  }
};

TEST(LogisticsValue, FullToTheRangeThenFadingOverTheFalloff) {
  Rules rules;
  rules.supply_range = 200000;
  rules.supply_falloff = 150000;
  const std::vector<std::pair<std::uint64_t, std::uint16_t>> cases = {
      {0, 1000}, {200000, 1000}, {200001, 1000}, {200150, 999}, {275000, 500}, {349999, 1}, {350000, 0}, {900000, 0},
  };
  for (const auto& [cost, value] : cases) EXPECT_EQ(logistics::supply_value(rules, cost), value) << cost;
  rules.supply_falloff = 0;  // counts as 1: anything past the range is nothing
  EXPECT_EQ(logistics::supply_value(rules, 200000), 1000);
  EXPECT_EQ(logistics::supply_value(rules, 200001), 0);
}

TEST_F(LogisticsFixture, ProvinceSupplyFollowsTheRoutesFromEveryHub) {
  struct Case {
    std::uint64_t range, falloff;
    std::vector<std::uint16_t> supply;
  };
  const std::vector<Case> cases = {
      {12000, 24000, {1000, 1000, 500, 500, 1000, 1000, 1000, 1000, 0}},
      {12000, 12000, {1000, 1000, 0, 0, 1000, 1000, 1000, 1000, 0}},
      {0, 48000, {1000, 750, 500, 500, 750, 1000, 750, 1000, 0}},
      {0, 0, {1000, 0, 0, 0, 0, 1000, 0, 1000, 0}},
  };
  for (const Case& c : cases) {
    content.rules.supply_range = c.range;
    content.rules.supply_falloff = c.falloff;
    EXPECT_EQ(logistics::province_supply(geo, content, world), c.supply) << c.range << " " << c.falloff;
  }
  // The day's step stores the same table.
  run_day();
  EXPECT_EQ(world.supply, (std::vector<std::uint16_t>{1000, 0, 0, 0, 0, 1000, 0, 1000, 0}));
}

TEST_F(LogisticsFixture, NetworksDependOnTheOriginAndTheConnectedHubs) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::uint32_t, CountryId>> control;
    std::uint32_t capital;
    std::uint8_t state1_infrastructure;
    std::vector<std::uint16_t> supply;
  };
  const std::vector<Case> cases = {
      // The capital is occupied: A supplies from its other held seat (5) and what links to it.
      {"capital occupied", {{0, kB}}, 0, 1, {0, 0, 0, 500, 1000, 1000, 1000, 1000, 0}},
      // No held seat at all: A supplies nothing; B's network runs into the seat it took.
      {"no held seat", {{0, kB}, {5, kB}}, 0, 1, {0, 0, 0, 0, 0, 500, 1000, 1000, 0}},
      // Seat 5 is held but cut off from the capital: no hub.
      {"seat cut off", {{2, kB}, {3, kB}}, 0, 1, {1000, 1000, 0, 0, 0, 0, 1000, 1000, 0}},
      // Capital 1 occupied, held seats 0 and 5 equally developed: the lower province wins.
      {"origin tie", {{1, kB}, {3, kB}}, 1, 1, {1000, 0, 0, 0, 0, 0, 1000, 1000, 0}},
      // The better developed seat wins (state 1 at infrastructure 2: the step to 4 costs 11000).
      {"origin best", {{1, kB}, {3, kB}}, 1, 2, {0, 0, 0, 0, 1000, 1000, 1000, 1000, 0}},
  };
  for (const Case& c : cases) {
    WorldState saved = world;
    for (const auto& [p, who] : c.control) set_control(p, who);
    world.countries[0].capital = ProvinceId(c.capital);
    world.states[1].infrastructure = c.state1_infrastructure;
    EXPECT_EQ(logistics::province_supply(geo, content, world), c.supply) << c.what;
    world = saved;
  }
}

TEST_F(LogisticsFixture, DeadCountriesSupplyNothing) {
  world.countries[1].alive = false;
  EXPECT_EQ(logistics::province_supply(geo, content, world),
            (std::vector<std::uint16_t>{1000, 1000, 500, 500, 1000, 1000, 0, 0, 0}));
}

TEST_F(LogisticsFixture, DivisionsShareTheirStatesCapacity) {
  // State 0 at infrastructure 1 carries 15 units a day. Province 2 has value 500.
  struct Case {
    std::size_t divisions;
    std::uint32_t province;
    std::uint32_t supply;
  };
  const std::vector<Case> cases = {{2, 1, 1000}, {15, 1, 1000}, {30, 1, 500}, {60, 1, 250}, {2, 2, 500}, {30, 2, 250}};
  for (const Case& c : cases) {
    world.divisions.clear();
    for (std::size_t i = 0; i < c.divisions; ++i) add_division(kA, c.province);
    add_division(kB, 1);  // another country's division has the state's whole capacity
    run_day();
    EXPECT_EQ(world.divisions.front().supply, c.supply) << c.divisions << " in " << c.province;
    EXPECT_EQ(world.divisions.back().supply, 0u);  // in A's province: nothing reaches it
  }
  // A state without infrastructure carries nothing.
  world.divisions.clear();
  add_division(kA, 0);
  world.states[0].infrastructure = 0;
  run_day();
  EXPECT_EQ(world.divisions.front().supply, 0u);
}

TEST_F(LogisticsFixture, TheLogisticsBonusScalesTheResultUpToFull) {
  const std::vector<std::pair<std::uint32_t, std::uint32_t>> cases = {
      {1000, 500}, {1200, 600}, {3000, 1000}, {500, 250}};
  for (const auto& [bonus, supply] : cases) {
    world.divisions.clear();
    add_division(kA, 2).bonus.logistics = bonus;  // province value 500
    run_day();
    EXPECT_EQ(world.divisions.front().supply, supply) << bonus;
  }
}

TEST_F(LogisticsFixture, FuelLimitsOnlyMotorizedDivisions) {
  struct Case {
    std::uint64_t stock;
    std::uint32_t motorized_supply;
    std::uint64_t stock_after;
  };
  // Two motorized divisions burning 4 and 6 a day: a need of 10.
  const std::vector<Case> cases = {{0, 0, 0}, {5, 500, 0}, {7, 700, 0}, {100, 1000, 90}};
  for (const Case& c : cases) {
    world.divisions.clear();
    add_division(kA, 0, 4);
    add_division(kA, 0, 6);
    add_division(kA, 0);
    world.countries[0].economy.stockpile = {3, c.stock};
    run_day();
    EXPECT_EQ(world.divisions[0].supply, c.motorized_supply) << c.stock;
    EXPECT_EQ(world.divisions[1].supply, c.motorized_supply) << c.stock;
    EXPECT_EQ(world.divisions[2].supply, 1000u) << c.stock;
    EXPECT_EQ(world.countries[0].economy.stockpile, (std::vector<std::uint64_t>{3, c.stock_after})) << c.stock;
  }
  // Content without a fuel resource burns nothing.
  content.fuel.reset();
  world.divisions.clear();
  add_division(kA, 0, 4);
  world.countries[0].economy.stockpile = {3, 0};
  run_day();
  EXPECT_EQ(world.divisions[0].supply, 1000u);
}

// Capacities and needs far beyond the base pack's: the share of the capacity and the fuel burnt
// are the exact ones, not what saturated products and sums leave of them.
TEST_F(LogisticsFixture, HugeCapacitiesAndNeedsGiveTheExactShares) {
  using Wide = unsigned __int128;
  constexpr std::uint64_t k60 = std::uint64_t{1} << 60;
  constexpr std::uint64_t k62 = std::uint64_t{1} << 62;
  constexpr std::uint64_t k63 = std::uint64_t{1} << 63;
  struct Case {
    const char* what;
    std::uint64_t per_infrastructure;
    std::uint8_t infrastructure;  // of state 0
    std::size_t divisions;        // all at the hub P0
    std::uint64_t supply;         // each needs a day
    std::uint64_t fuel;           // each burns a day
    std::uint64_t fuel_stock;
    std::uint32_t division_supply;
  };
  const std::vector<Case> cases = {
      {"the base values, capacity shared", 15, 1, 30, 1, 0, 0, 500},
      {"the base values, fuel short", 15, 1, 2, 1, 4, 5, 625},
      {"a capacity past a 64-bit product", k62, 4, 1, k60, 0, 0, 1000},
      {"a demand past 64 bits", k62, 4, 4, k63, 0, 0, 500},
      {"a fuel need past 64 bits, a quarter of it in store", 15, 1, 4, 1, k63, k63, 250},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    content.rules.supply_per_infrastructure = c.per_infrastructure;
    world.states[0].infrastructure = c.infrastructure;
    world.divisions.clear();
    for (std::size_t i = 0; i < c.divisions; ++i) {
      Division& d = add_division(kA, 0, c.fuel);
      d.template_.stats.supply = c.supply;
    }
    world.countries[0].economy.stockpile = {0, c.fuel_stock};
    run_day();

    // The shares as the rules state them, in exact arithmetic; the hub's own value is 1000.
    const Wide demand = Wide{c.supply} * c.divisions;
    const Wide capacity = Wide{c.per_infrastructure} * 1000 * c.infrastructure;
    const Wide share = std::min<Wide>(capacity / demand, 1000);
    const Wide burn = Wide{c.fuel} * c.divisions;
    const Wide fuel_ratio = burn == 0 ? 1000 : std::min<Wide>(Wide{c.fuel_stock} * 1000 / burn, 1000);
    const Wide expected = c.fuel > 0 ? std::min(share, fuel_ratio) : share;
    ASSERT_EQ(expected, c.division_supply);
    for (const Division& d : world.divisions) EXPECT_EQ(d.supply, expected);
    EXPECT_EQ(world.countries[0].economy.stockpile[1], c.fuel_stock - fuel_ratio * burn / 1000);
  }
}

TEST_F(LogisticsFixture, AttritionBelowTheThreshold) {
  // Supply is set exactly through the logistics bonus at a fully supplied province.
  const std::vector<std::pair<std::uint32_t, std::uint32_t>> cases = {{300, 1000}, {299, 999}, {269, 999},  {241, 999},
                                                                      {240, 998},  {0, 990},   {1000, 1000}};
  for (const auto& [supply, strength] : cases) {
    world.divisions.clear();
    add_division(kA, 0).bonus.logistics = supply;
    run_day();
    EXPECT_EQ(world.divisions.front().supply, supply);
    EXPECT_EQ(world.divisions.front().strength, strength) << supply;
  }
}

TEST_F(LogisticsFixture, DivisionsInTrainingAreLeftAlone) {
  Division& d = add_division(kA, 1);
  d.training = 5;
  d.supply = 123;
  set_control(0, kB);
  set_control(5, kB);
  const TickReport report = run_day();
  EXPECT_EQ(world.divisions.front().supply, 123u);
  EXPECT_FALSE(world.divisions.front().cut_off);
  EXPECT_EQ(world.divisions.front().strength, 1000u);
  EXPECT_TRUE(report.events.empty());
}

TEST_F(LogisticsFixture, PocketsOfTwoOrMoreNewlyCutOffDivisionsAreReported) {
  // A loses both seats: all its land is unsupplied. B loses its only seat (7).
  set_control(0, kB);
  set_control(5, kB);
  set_control(7, kA);
  add_division(kA, 3);
  add_division(kB, 6);
  add_division(kA, 1);
  add_division(kA, 0);  // in B-held land: not cut off, merely unsupplied
  add_division(kA, 2);
  TickReport report = run_day();
  EXPECT_EQ(report.events, (std::vector<Event>{Encircled{kA, 3, ProvinceId(3)}}));
  EXPECT_TRUE(world.divisions[0].cut_off);
  EXPECT_TRUE(world.divisions[1].cut_off);  // a lone one is flagged, but no event
  EXPECT_FALSE(world.divisions[3].cut_off);
  EXPECT_EQ(world.divisions[3].supply, 0u);

  // The next day the same pockets are not reported again; a new one of B is.
  add_division(kB, 6);
  add_division(kB, 6);
  report = run_day();
  EXPECT_EQ(report.events, (std::vector<Event>{Encircled{kB, 2, ProvinceId(6)}}));

  // Supply back: the flags clear.
  set_control(0, kA);
  set_control(5, kA);
  run_day();
  EXPECT_FALSE(world.divisions[0].cut_off);
  EXPECT_FALSE(world.divisions[2].cut_off);
}

TEST_F(LogisticsFixture, PocketsOfTwoCountriesGiveOneEventEachInCountryOrder) {
  set_control(0, kB);
  set_control(5, kB);
  set_control(7, kA);
  add_division(kB, 6);
  add_division(kB, 6);
  add_division(kA, 4);
  add_division(kA, 2);
  EXPECT_EQ(run_day().events, (std::vector<Event>{Encircled{kA, 2, ProvinceId(4)}, Encircled{kB, 2, ProvinceId(6)}}));
}

TEST_F(LogisticsFixture, DivisionsWornToNothingAreRemovedAfterThePocketEvents) {
  set_control(0, kB);
  set_control(5, kB);
  add_division(kA, 1).strength = 10;
  add_division(kA, 2).strength = 11;
  add_division(kA, 3).strength = 4;
  const TickReport report = run_day();
  EXPECT_EQ(report.events,
            (std::vector<Event>{Encircled{kA, 3, ProvinceId(1)}, DivisionDestroyed{kA, 1, "Infantry", ProvinceId(1)},
                                DivisionDestroyed{kA, 3, "Infantry", ProvinceId(3)}}));
  ASSERT_EQ(world.divisions.size(), 1u);
  EXPECT_EQ(world.divisions[0].strength, 1u);
}

TEST_F(LogisticsFixture, ADamagedDivisionIsSkipped) {
  add_division(kA, 1).location = ProvinceId(99);
  add_division(CountryId(7), 1);
  add_division(kA, 1);
  run_day();
  EXPECT_EQ(world.divisions[0].supply, 1000u);
  EXPECT_EQ(world.divisions[1].supply, 1000u);
  EXPECT_EQ(world.divisions[2].supply, 1000u);
}

TEST(LogisticsSmallWorld, LosingTheCapitalSeatCutsOffAnArmy) {
  using namespace fixture;
  World w = World::small();
  const DivisionId infantry = w.add_division(kAldoria, prov(1), 0);
  const DivisionId motorized = w.add_division(kAldoria, prov(5), 1);

  TickReport report;
  logistics::daily(w.geo, *w.content, w.world, report);
  EXPECT_TRUE(report.events.empty());
  for (const ProvinceGeo& p : w.geo.provinces) {
    EXPECT_EQ(w.world.supply[p.id.index()], p.sea ? 0 : 1000) << p.id.value;
  }
  EXPECT_EQ(w.division(infantry).supply, 1000u);
  EXPECT_EQ(w.division(motorized).supply, 1000u);
  EXPECT_EQ(w.world.countries[kAldoria.index()].economy.stockpile[1], 1000u - 4);  // oil burned

  w.set_controller(prov(0), kBorvia);
  report = TickReport{};
  logistics::daily(w.geo, *w.content, w.world, report);
  EXPECT_EQ(report.events, (std::vector<Event>{Encircled{kAldoria, 2, prov(1)}}));
  EXPECT_EQ(w.world.supply[0], 0);
  EXPECT_EQ(w.world.supply[1], 0);
  EXPECT_EQ(w.world.supply[3], 1000);
  EXPECT_EQ(w.division(infantry).supply, 0u);
  EXPECT_TRUE(w.division(infantry).cut_off);
  EXPECT_EQ(w.division(motorized).strength, 990u);
}

}  // namespace
}  // namespace vardeck
