/*
 * Checks the daily economic step and the queries around it against small worlds whose numbers can
 * be worked by hand. Most tests change a few fields of a shared fixture, run one day through
 * economy::daily and compare the country's economy, its states and the returned report with exact
 * integers. The world persists between runs inside a test, so a second day starts from what the
 * first one left. The expected values pin rounding and order: lost projects go before factories
 * are handed out, income arrives before lines draw on it, and surplus line factories are cut
 * before new ones are finished. The last test repeats the exercise on the small world from the
 * test support code.
 */
#include "sim/economy.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "sim/geo.hpp"
#include "sim/sim.hpp"
#include "sim/world.hpp"
#include "support/fixture.hpp"

namespace vardeck {
namespace {

// Two resources (steel, oil), two equipment lines (rifles need steel; tanks need steel and
// oil), three constructions (civilian factory, military factory, infrastructure).
Content economy_content() {
  Content c;
  // Position is identity here: a resource's index in this list is its index in each requirement,
  // deposit, stockpile and demand list, so {2, 1} below means 2 steel and 1 oil per factory.
  c.resources = {ResourceDef{"steel", "Steel"}, ResourceDef{"oil", "Oil"}};
  EquipmentDef rifles;
  rifles.id = "rifles";
  rifles.cost = 500;
  rifles.resources = {1, 0};
  EquipmentDef tanks;
  tanks.id = "tanks";
  tanks.cost = 2000;
  tanks.resources = {2, 1};
  c.equipment = {rifles, tanks};
  // The order has to match kCivilian, kMilitary and kInfrastructure, which are plain indexes into
  // this list. Reordering it would make the tests queue a different kind of project.
  c.constructions = {
      ConstructionDef{"civilian_factory", "Civilian factory", ConstructionEffect::civilian_factory, 10000},
      ConstructionDef{"military_factory", "Military factory", ConstructionEffect::military_factory, 10000},
      ConstructionDef{"infrastructure", "Infrastructure", ConstructionEffect::infrastructure, 5000},
  };
  // Chosen so that results stay short: one factory at the starting efficiency of 300 permille
  // makes 4500 * 300 / 1000 = 1350 a day, and one construction factory adds 5000, a whole
  // infrastructure project.
  c.rules.factory_output = 4500;
  c.rules.construction_output = 5000;
  c.rules.max_factories_per_project = 15;
  c.rules.consumer_goods_permille = 300;
  c.rules.efficiency_start = 300;
  c.rules.efficiency_cap = 1000;
  c.rules.max_infrastructure = 5;
  return c;
}

// Ids double as indexes into the fixture's vectors and the content's lists, which the helpers rely
// on when they call index().
constexpr CountryId kA(0);
constexpr CountryId kB(1);
constexpr StateId kS0(0);
constexpr StateId kS1(1);
constexpr StateId kS2(2);
constexpr ConstructionId kCivilian(0);
constexpr ConstructionId kMilitary(1);
constexpr ConstructionId kInfrastructure(2);
constexpr EquipmentId kTanks(1);

// Six land provinces in three states of two provinces each (seats 0, 2, 4) and one sea
// province; country A owns states 0 and 1, country B state 2. No factories or deposits.
struct EconomyFixture : ::testing::Test {
  // Not const, so a test can raise a cost or change a rule before running a day. The economies are
  // sized from it once in the constructor; adding resources or equipment later would leave their
  // lists at the old length.
  Content content = economy_content();
  Geography geo;
  WorldState world;

  EconomyFixture() {
    for (std::uint32_t p = 0; p < 7; ++p) {
      ProvinceGeo g;
      g.id = ProvinceId(p);
      g.sea = p == 6;
      g.terrain = g.sea ? Terrain::Ocean : Terrain::Plains;
      // Integer division pairs the provinces: 0 and 1 give state 0, 2 and 3 state 1, 4 and 5 state
      // 2. The sea province keeps the default state, as no state lists it.
      if (!g.sea) g.state = StateId(p / 2);
      geo.provinces.push_back(g);
    }
    for (std::uint32_t s = 0; s < 3; ++s) {
      StateGeo g;
      g.id = StateId(s);
      g.provinces = {ProvinceId(2 * s), ProvinceId(2 * s + 1)};
      // The first province of the pair is the seat, and its controller decides whether the owner
      // still holds the state. Tests occupy a state by changing province 0, 2 or 4.
      g.seat = ProvinceId(2 * s);
      geo.states.push_back(g);
    }
    world.provinces.resize(7);
    // Stops before province 6, so the sea keeps its default owner and controller. Owner and
    // controller start equal, which means no state begins occupied.
    for (std::uint32_t p = 0; p < 6; ++p) {
      const CountryId owner = p < 4 ? kA : kB;
      world.provinces[p].owner = owner;
      world.provinces[p].controller = owner;
    }
    world.states.resize(3);
    // One entry per resource. With zero deposits a country has no income, so a stockpile changes
    // only by what its lines use unless a test adds deposits.
    for (StateData& s : world.states) s.deposits = {0, 0};
    for (std::uint16_t c = 0; c < 2; ++c) {
      Country country;
      country.id = CountryId(c);
      country.economy = Economy::create(content);
      world.countries.push_back(country);
    }
  }

  // Returns a reference into the world, so edits through it are seen by the next day. The index is
  // not checked: the country must be one of the two created above.
  Economy& economy(CountryId c) { return world.countries[c.index()].economy; }
  StateData& state(StateId s) { return world.states[s.index()]; }
  // Appends straight to the queue without asking check_construction, which lets tests set up
  // projects that are already complete, lie in a lost state or name an unknown construction.
  void queue(CountryId c, StateId s, ConstructionId kind, std::uint64_t progress = 0) {
    economy(c).construction.push_back(ConstructionProject{kind, s, progress});
  }
  // Starts from an empty report each time, so events and completions belong to that day alone,
  // while the world carries over to the next call.
  TickReport run_day() {
    TickReport report;
    // A name before :: is looked up among namespaces and types, not functions, so this reaches the
    // economy namespace even though the fixture has a member function of the same name.
    economy::daily(geo, content, world, report);
    return report;
  }
};

TEST_F(EconomyFixture, CreateSizesEveryListForTheContent) {
  const Economy e = Economy::create(content);
  // The outer parentheses are needed: without them the preprocessor would split the macro's
  // arguments at the comma inside the braces.
  EXPECT_EQ(e.stockpile, (std::vector<std::uint64_t>{0, 0}));
  EXPECT_EQ(e.income, (std::vector<std::uint64_t>{0, 0}));
  EXPECT_EQ(e.demand, (std::vector<std::uint64_t>{0, 0}));
  EXPECT_EQ(e.equipment, (std::vector<std::uint64_t>{0, 0}));
  EXPECT_EQ(e.short_, (std::vector<bool>{false, false}));
  EXPECT_TRUE(e.construction.empty());
  // An idle line has no factories, the starting efficiency of 300 and a supply of 1000, that is,
  // full supply rather than a shortage.
  const ProductionLine idle{0, 300, 0, 1000, 0};
  EXPECT_EQ(e.lines, (std::vector<ProductionLine>{idle, idle}));
  EXPECT_EQ(e.assigned_factories(), 0u);
}

TEST(EconomyLines, SetLineFactoriesBlendsTheNewFactoriesAtTheStartingEfficiency) {
  struct Case {
    std::uint32_t old_factories, old_efficiency, factories;
    std::uint32_t efficiency;
  };
  // Added factories join at 300 and pull the average down, while removed ones leave it alone.
  // Going from 2 at 900 to 4 gives (1800 + 600) / 4 = 600. Zero factories is the exception among
  // cuts, as it resets the line to 300.
  const std::vector<Case> cases = {
      {0, 300, 4, 300},   // a fresh line starts at the starting efficiency
      {2, 900, 4, 600},   // (900 * 2 + 2 * 300) / 4
      {3, 1000, 4, 825},  // (3000 + 300) / 4, rounded down
      {4, 900, 2, 900},   // fewer: only the count changes
      {4, 900, 4, 900},   // the same count: unchanged
      {4, 900, 0, 300},   // emptied: starts over
  };
  const Content content = economy_content();
  for (const Case& c : cases) {
    Economy e = Economy::create(content);
    e.lines[1].factories = c.old_factories;
    e.lines[1].efficiency = c.old_efficiency;
    // A second line with its own factories shows that the call changes the tank line alone and
    // that the assigned total adds up both lines.
    e.lines[0].factories = 5;
    e.set_line_factories(kTanks, c.factories, 300);
    EXPECT_EQ(e.lines[1].factories, c.factories) << c.old_factories << " -> " << c.factories;
    EXPECT_EQ(e.lines[1].efficiency, c.efficiency) << c.old_factories << " -> " << c.factories;
    EXPECT_EQ(e.assigned_factories(), 5 + c.factories);
  }
}

TEST_F(EconomyFixture, HeldAndOwnedStatesFollowTheSeat) {
  // Occupying a non-seat province changes nothing; occupying the seat loses the hold only.
  world.provinces[3].controller = kB;
  // Province 2 is the seat of state 1. A still owns it but no longer controls it, so the state
  // leaves A's held list. B does not gain it in either list, because holding needs ownership as
  // well as control.
  world.provinces[2].controller = kB;
  EXPECT_EQ(economy::held_states(geo, world, kA), (std::vector<StateId>{kS0}));
  EXPECT_EQ(economy::owned_states(geo, world, kA), (std::vector<StateId>{kS0, kS1}));
  EXPECT_EQ(economy::held_states(geo, world, kB), (std::vector<StateId>{kS2}));
  EXPECT_EQ(economy::owned_states(geo, world, kB), (std::vector<StateId>{kS2}));
  EXPECT_TRUE(economy::held_states(geo, world, CountryId(9)).empty());
}

TEST_F(EconomyFixture, IndustryRoundsConsumerGoodsUpAndNeverFreesNegativeFactories) {
  struct Case {
    std::uint32_t civilian;
    std::uint64_t permille;
    std::uint32_t consumer_goods, free;
  };
  // The share is rounded up: 11 * 300 / 1000 = 3.3 takes 4 factories and leaves 7. In the last row
  // 7 * 4000000000 passes 32 bits before the division by 1000, so the product needs 64 bits to
  // reach 28000000.
  const std::vector<Case> cases = {
      {10, 300, 3, 7},
      {11, 300, 4, 7},
      {0, 300, 0, 0},
      {1, 300, 1, 0},
      {20, 1000, 20, 0},
      // A share above the whole civilian industry leaves nothing free, not a wrapped count.
      {10, 1500, 15, 0},
      {7, 4000000000ull, 28000000, 0},
  };
  for (const Case& c : cases) {
    content.rules.consumer_goods_permille = c.permille;
    state(kS0).civilian_factories = c.civilian;
    state(kS1).military_factories = 4;
    const economy::Industry ind = economy::industry(content, world, {kS0, kS1});
    EXPECT_EQ(ind, (economy::Industry{c.civilian, 4, c.consumer_goods})) << c.civilian << " @ " << c.permille;
    EXPECT_EQ(economy::free_factories(ind), c.free) << c.civilian << " @ " << c.permille;
  }
  // A state outside the table is ignored rather than read.
  EXPECT_EQ(economy::industry(content, world, {StateId(99)}), (economy::Industry{0, 0, 0}));
}

TEST_F(EconomyFixture, ConsumerGoodsAboveTheCivilianIndustryStallConstruction) {
  content.rules.consumer_goods_permille = 1500;
  state(kS0).civilian_factories = 10;
  queue(kA, kS0, kInfrastructure);
  run_day();
  // Consumer goods claim 15 of 10 factories. If the difference wrapped, the project would get its
  // full 15 factories, finish at 5000 points and leave the queue, and at(0) would throw.
  EXPECT_EQ(economy(kA).construction.at(0).progress, 0u);
}

TEST_F(EconomyFixture, StateIncomeScalesWithInfrastructure) {
  StateData s;
  s.deposits = {10, 7, 0};
  // Half the deposit is earned at infrastructure 0 and a further tenth per level, reaching all of
  // it at 5, rounded down per resource. For a deposit of 7 at level 3 that is 7 * 8 / 10 = 5.6, so
  // 5.
  const std::vector<std::pair<std::uint8_t, std::vector<std::uint64_t>>> cases = {
      {0, {5, 3, 0}}, {1, {6, 4, 0}}, {3, {8, 5, 0}}, {5, {10, 7, 0}}};
  for (const auto& [infrastructure, income] : cases) {
    s.infrastructure = infrastructure;
    EXPECT_EQ(economy::state_income(s), income) << int(infrastructure);
  }
}

TEST_F(EconomyFixture, LineDemandSumsEachLinesNeedPerResource) {
  economy(kA).lines[0].factories = 3;
  economy(kA).lines[1].factories = 2;
  // Steel is 3 * 1 for the rifles plus 2 * 2 for the tanks; oil is 2 * 1 from the tanks alone.
  EXPECT_EQ(economy::line_demand(content, economy(kA)), (std::vector<std::uint64_t>{3 + 4, 2}));
}

TEST_F(EconomyFixture, CheckConstructionRefusesInItsOrder) {
  world.provinces[4].controller = kA;  // A occupies B's state 2
  state(kS1).infrastructure = 4;
  queue(kA, kS1, kInfrastructure);
  state(kS0).civilian_factories = 2;  // state 0 has 2 provinces + 0 + 2 = 4 slots
  queue(kA, kS0, kMilitary);
  struct Case {
    CountryId country;
    StateId state;
    ConstructionId kind;
    std::optional<std::string> answer;
  };
  // The first rows break several rules at once to fix which answer wins: an unknown state, then an
  // unknown construction, then ownership, then occupation, and last the limits on infrastructure
  // or slots. A controls state 2 here and is still told that it does not own it.
  const std::vector<Case> cases = {
      {kA, StateId(3), ConstructionId(7), "no such state"},
      {kA, kS0, ConstructionId(3), "no such construction"},
      {kA, kS2, ConstructionId(3), "no such construction"},
      {kA, kS2, kCivilian, "state is not owned by this country"},
      {CountryId(9), kS0, kCivilian, "state is not owned by this country"},
      {kB, kS2, kCivilian, "state is occupied"},
      {kA, kS1, kInfrastructure, "infrastructure already at maximum"},  // 4 + 1 queued
      {kA, kS1, kCivilian, std::nullopt},
      {kA, kS0, kInfrastructure, std::nullopt},
      {kA, kS0, kCivilian, std::nullopt},  // 2 + 1 queued < 4
  };
  for (const Case& c : cases) {
    EXPECT_EQ(economy::check_construction(geo, content, world, c.country, c.state, c.kind), c.answer)
        << c.country.value << " " << c.state.value << " " << c.kind.value;
  }
  // Queued factories of either kind count against the slots; queued infrastructure does not.
  queue(kA, kS0, kCivilian);
  queue(kA, kS0, kInfrastructure);
  EXPECT_EQ(economy::check_construction(geo, content, world, kA, kS0, kMilitary), "no free factory slots");
  EXPECT_EQ(economy::check_construction(geo, content, world, kA, kS0, kInfrastructure), std::nullopt);
  // Another country's queue does not count.
  world.provinces[2].owner = kB;
  world.provinces[2].controller = kB;
  // B's own queue is empty, so state 1 counts as level 4 of 5. A's queued level would have made it
  // 5 and brought a refusal.
  EXPECT_EQ(economy::check_construction(geo, content, world, kB, kS1, kInfrastructure), std::nullopt);
}

TEST_F(EconomyFixture, SlotsCountProvincesAndInfrastructure) {
  // 2 provinces + infrastructure 0 + 2 = 4 slots.
  state(kS0).civilian_factories = 3;
  EXPECT_EQ(economy::check_construction(geo, content, world, kA, kS0, kCivilian), std::nullopt);
  state(kS0).military_factories = 1;
  EXPECT_EQ(economy::check_construction(geo, content, world, kA, kS0, kCivilian), "no free factory slots");
  // One level of infrastructure adds one slot: 2 + 1 + 2 = 5 against 4 factories, so there is room
  // again.
  state(kS0).infrastructure = 1;
  EXPECT_EQ(economy::check_construction(geo, content, world, kA, kS0, kMilitary), std::nullopt);
}

TEST_F(EconomyFixture, IncomeComesFromHeldStatesOnly) {
  state(kS0).deposits = {10, 4};
  state(kS1).deposits = {6, 0};
  state(kS1).infrastructure = 5;
  economy(kA).stockpile = {1, 1};
  run_day();
  // State 0 has no infrastructure and yields half of {10, 4}, state 1 has 5 and yields all of its
  // 6 steel. The lines are idle, so the stockpile grows from {1, 1} by exactly this income.
  EXPECT_EQ(economy(kA).income, (std::vector<std::uint64_t>{5 + 6, 2}));
  EXPECT_EQ(economy(kA).stockpile, (std::vector<std::uint64_t>{12, 3}));

  world.provinces[0].controller = kB;  // seat of state 0 occupied
  run_day();
  EXPECT_EQ(economy(kA).income, (std::vector<std::uint64_t>{6, 0}));
  EXPECT_EQ(economy(kB).income, (std::vector<std::uint64_t>{0, 0}));  // B controls, does not own
}

TEST_F(EconomyFixture, ProjectsInALostStateAreDroppedTheSameDay) {
  state(kS1).civilian_factories = 10;
  queue(kA, kS0, kInfrastructure);
  queue(kA, kS1, kCivilian);
  // Above the 35000 points the project can receive today, so it stays in the queue where its
  // progress can be read.
  content.constructions[0].cost = 1000000;
  world.provinces[0].controller = kB;
  run_day();
  ASSERT_EQ(economy(kA).construction.size(), 1u);
  EXPECT_EQ(economy(kA).construction[0].state, kS1);
  // 10 civilian factories less 3 for consumer goods leave 7, and all of them reach this project.
  // The project in the lost state stood first in the queue, so it would have taken them if it had
  // been dropped after the assignment.
  EXPECT_EQ(economy(kA).construction[0].progress, 7u * 5000);
}

TEST_F(EconomyFixture, FreeFactoriesFillProjectsInQueueOrder) {
  state(kS0).civilian_factories = 29;  // consumer goods ceil(8.7) = 9, 20 free
  queue(kA, kS0, kCivilian);
  queue(kA, kS1, kCivilian);
  queue(kA, kS0, kMilitary);
  content.constructions[0].cost = 1000000;
  content.constructions[1].cost = 1000000;
  run_day();
  const auto& q = economy(kA).construction;
  ASSERT_EQ(q.size(), 3u);
  // A project takes at most 15 factories (max_factories_per_project), so the 20 free ones go 15, 5
  // and 0 down the queue.
  EXPECT_EQ(q[0].progress, 15u * 5000);
  EXPECT_EQ(q[1].progress, 5u * 5000);
  EXPECT_EQ(q[2].progress, 0u);
}

TEST_F(EconomyFixture, CompletionsTakeEffectAndAreReportedInQueueOrder) {
  state(kS0).civilian_factories = 10;  // 7 free: 35000 a day to the first project
  state(kS1).infrastructure = 5;
  // This project lacks a single point but still takes all 7 free factories; the surplus is not
  // handed on to the next project.
  queue(kA, kS1, kInfrastructure, 4999);
  queue(kA, kS1, kCivilian, 10000);    // already complete, gets nothing today
  queue(kA, kS0, kMilitary, 9000);     // gets nothing, stays
  queue(kA, kS1, kInfrastructure, 0);  // gets nothing, stays
  // B has no civilian factories at all. Its project finishes anyway because its progress already
  // equals the cost, and it is listed after A's.
  queue(kB, kS2, kMilitary, 10000);
  const TickReport report = run_day();
  EXPECT_EQ(report.completed,
            (std::vector<Completed>{{kS1, kA, kInfrastructure}, {kS1, kA, kCivilian}, {kS2, kB, kMilitary}}));
  EXPECT_EQ(economy(kA).construction,
            (std::vector<ConstructionProject>{{kMilitary, kS0, 9000}, {kInfrastructure, kS1, 0}}));
  EXPECT_EQ(state(kS1).infrastructure, 5);  // already at the maximum
  EXPECT_EQ(state(kS1).civilian_factories, 1u);
  EXPECT_EQ(state(kS0).military_factories, 0u);
  EXPECT_EQ(state(kS2).military_factories, 1u);
  EXPECT_TRUE(report.events.empty());
}

TEST_F(EconomyFixture, TwoProjectsInOneStateBothFinish) {
  state(kS0).civilian_factories = 10;
  queue(kA, kS0, kInfrastructure, 1000);
  queue(kA, kS0, kInfrastructure, 5000);
  const TickReport report = run_day();
  EXPECT_EQ(report.completed.size(), 2u);
  // The two completions each add a level, from 0 to 2. The first is paid for by today's factories,
  // the second was already at its cost of 5000.
  EXPECT_EQ(state(kS0).infrastructure, 2);
  EXPECT_TRUE(economy(kA).construction.empty());
}

TEST_F(EconomyFixture, ExcessFactoriesLeaveTheLastLinesFirst) {
  struct Case {
    std::uint32_t military;
    std::vector<std::uint32_t> factories;
  };
  // With 2 military factories for 5 assigned, 3 must go: both from the tank line, then one from
  // the rifle line, which gives {2, 0}.
  const std::vector<Case> cases = {{5, {3, 2}}, {4, {3, 1}}, {2, {2, 0}}, {0, {0, 0}}};
  for (const Case& c : cases) {
    state(kS0).military_factories = c.military;
    economy(kA).lines[0].factories = 3;
    economy(kA).lines[0].efficiency = 800;
    economy(kA).lines[1].factories = 2;
    economy(kA).lines[1].efficiency = 700;
    economy(kA).stockpile = {1000, 1000};
    run_day();
    const auto& lines = economy(kA).lines;
    // Unlike set_line_factories with a count of 0, the daily cut keeps the efficiency even of a
    // line it empties.
    EXPECT_EQ((std::vector<std::uint32_t>{lines[0].factories, lines[1].factories}), c.factories) << c.military;
    // Efficiency is left alone by the cut (it only grows with production).
    EXPECT_GE(lines[1].efficiency, 700u) << c.military;
  }
}

TEST_F(EconomyFixture, ExcessIsJudgedBeforeTheDaysCompletions) {
  state(kS0).civilian_factories = 10;
  queue(kA, kS0, kMilitary, 10000);
  economy(kA).lines[0].factories = 1;
  run_day();
  EXPECT_EQ(state(kS0).military_factories, 1u);
  // The state had no military factory when the day began, so the line's single factory is cut. The
  // one finished today raises the state's count but does not save the assignment.
  EXPECT_EQ(economy(kA).lines[0].factories, 0u);
}

TEST_F(EconomyFixture, ProductionRoundsEachStepAndCarriesTheRemainder) {
  state(kS0).military_factories = 1;
  economy(kA).lines[0].factories = 1;
  economy(kA).stockpile = {100, 0};
  run_day();
  const ProductionLine& line = economy(kA).lines[0];
  // 4500 * 1 * 300 / 1000 * 1000 / 1000 = 1350: two units of 500, 350 carried.
  EXPECT_EQ(line.last_output, 2u);
  EXPECT_EQ(line.progress, 350u);
  EXPECT_EQ(line.supply, 1000u);
  EXPECT_EQ(line.efficiency, 314u);
  EXPECT_EQ(economy(kA).equipment, (std::vector<std::uint64_t>{2, 0}));
  // One rifle factory at full supply uses 1 steel, however many units it finishes.
  EXPECT_EQ(economy(kA).stockpile, (std::vector<std::uint64_t>{99, 0}));
  EXPECT_EQ(economy(kA).demand, (std::vector<std::uint64_t>{1, 0}));
  // The idle tank line asks for nothing and reports full supply.
  EXPECT_EQ(economy(kA).lines[1].supply, 1000u);
  EXPECT_EQ(economy(kA).lines[1].last_output, 0u);
}

TEST_F(EconomyFixture, ScarceResourcesSetTheRatioOfTheWholeLine) {
  state(kS0).military_factories = 10;
  economy(kA).lines[1].factories = 10;  // needs 20 steel, 10 oil
  economy(kA).stockpile = {10, 2};      // 50 % and 20 % of the need
  run_day();
  const ProductionLine& line = economy(kA).lines[1];
  // The scarcest input sets the ratio: 10 of 20 steel is 500 permille, 2 of 10 oil is 200, so the
  // line runs at 200. It then uses 20 * 200 / 1000 = 4 steel and 2 oil, leaving the rest of the
  // steel in store.
  EXPECT_EQ(line.supply, 200u);
  EXPECT_EQ(economy(kA).stockpile, (std::vector<std::uint64_t>{10 - 4, 0}));
  EXPECT_EQ(economy(kA).demand, (std::vector<std::uint64_t>{20, 10}));
  // 4500 * 10 * 300 / 1000 * 200 / 1000 = 2700 toward a 2000 unit.
  EXPECT_EQ(line.last_output, 1u);
  EXPECT_EQ(line.progress, 700u);
}

TEST_F(EconomyFixture, EarlierLinesAreServedFirst) {
  state(kS0).military_factories = 8;
  economy(kA).lines[0].factories = 4;  // 4 steel
  economy(kA).lines[1].factories = 4;  // 8 steel, 4 oil
  economy(kA).stockpile = {6, 100};
  run_day();
  EXPECT_EQ(economy(kA).lines[0].supply, 1000u);
  EXPECT_EQ(economy(kA).lines[1].supply, 250u);  // 2 of 8 steel left
  // The tank line runs at 250 permille and so takes 4 * 250 / 1000 = 1 oil out of 100, along with
  // the last 2 steel.
  EXPECT_EQ(economy(kA).stockpile, (std::vector<std::uint64_t>{0, 99}));
}

// Outputs and needs far beyond the base pack's: the day is worked out whole, so that a result
// that fits in 64 bits is the exact one and not what a saturated product leaves of it.
TEST_F(EconomyFixture, HugeOutputsAndNeedsGiveTheExactDay) {
  using Wide = unsigned __int128;
  constexpr std::uint64_t kTop = std::numeric_limits<std::uint64_t>::max();
  constexpr std::uint32_t kTop32 = std::numeric_limits<std::uint32_t>::max();
  struct Case {
    const char* what;
    std::uint64_t output;  // the rules' factory output
    std::uint32_t factories;
    std::uint32_t efficiency;
    std::uint64_t cost;
    std::uint64_t steel;  // needed per factory
    std::uint64_t stock;  // of steel
    std::uint64_t units;  // finished
  };
  // In the third row the need is 8 * 2^62 = 2^65 and the stock 2^63, a ratio of 250; 36000 * 250 /
  // 1000 = 9000 makes 18 units of 500. In the last row the factors multiply to just under 2^128,
  // so the 128-bit check below still holds them exactly.
  const std::vector<Case> cases = {
      {"the base values", 4500, 1, 300, 500, 1, 100, 2},
      {"an output whose product with the factories passes 64 bits", std::uint64_t{1} << 61, 10, 300, 500, 0, 0,
       13835058055282163},
      {"a need past 64 bits, a quarter of it in store", 4500, 8, 1000, 500, std::uint64_t{1} << 62,
       std::uint64_t{1} << 63, 18},
      {"everything at the top: only the count saturates", kTop, kTop32, kTop32, 7, 0, 0, kTop},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    content.rules.factory_output = c.output;
    content.equipment[0].cost = c.cost;
    content.equipment[0].resources = {c.steel, 0};
    // The state gets as many military factories as the line uses; with fewer, the line would be
    // cut before it produced.
    state(kS0).military_factories = c.factories;
    Economy& e = economy(kA);
    // Rebuilt for each row, because the day before has changed the line's efficiency and may have
    // left progress that would be added to this result.
    e.lines[0] = ProductionLine{c.factories, c.efficiency, 0, 1000, 0};
    e.stockpile = {c.stock, 0};
    e.equipment = {0, 0};
    run_day();

    // The day as the rules state it, in exact arithmetic.
    const Wide need = Wide{c.steel} * c.factories;
    // A line that needs nothing counts as fully supplied, which also avoids dividing by zero.
    const Wide ratio = need == 0 ? 1000 : std::min<Wide>(Wide{c.stock} * 1000 / need, 1000);
    const Wide made = Wide{c.output} * c.factories * c.efficiency / 1000 * ratio / 1000;
    const Wide units = std::min<Wide>(made / c.cost, kTop);
    ASSERT_EQ(units, c.units);
    const ProductionLine& line = e.lines[0];
    EXPECT_EQ(line.supply, ratio);
    EXPECT_EQ(line.last_output, units);
    EXPECT_EQ(line.progress, made % c.cost);
    EXPECT_EQ(e.equipment[0], units);
    EXPECT_EQ(e.stockpile[0], c.stock - need * ratio / 1000);
    // The reported demand is capped at the top of 64 bits, while the ratio above comes from the
    // full need. In the third row 2^65 is reported as 2^64 - 1 and the supply is still 250.
    EXPECT_EQ(e.demand[0], std::min<Wide>(need, kTop));
  }
}

TEST_F(EconomyFixture, EfficiencyGrowsByAFiftiethOfTheGapWhileTheLineRuns) {
  struct Case {
    std::uint32_t efficiency;
    std::uint64_t steel;
    std::uint32_t after;
  };
  // The step is a fiftieth of the distance to the cap but at least 1: (1000 - 300) / 50 = 14,
  // while a gap of 40 gives 0.8 and still moves 960 to 961. Without that minimum a line would
  // stall just short of the cap.
  const std::vector<Case> cases = {
      {300, 10, 314},   {960, 10, 961},   {999, 10, 1000},
      {1000, 10, 1000}, {1200, 10, 1000},  // above the cap: brought down to it
      {300, 0, 300},                       // ratio 0: no growth
  };
  state(kS0).military_factories = 1;
  for (const Case& c : cases) {
    economy(kA).lines[0] = ProductionLine{1, c.efficiency, 0, 1000, 0};
    economy(kA).stockpile = {c.steel, 0};
    run_day();
    EXPECT_EQ(economy(kA).lines[0].efficiency, c.after) << c.efficiency << " steel " << c.steel;
  }
}

TEST_F(EconomyFixture, AShortageIsReportedOnceAndClearsAtAWeeksDemand) {
  state(kS0).military_factories = 2;
  economy(kA).lines[0].factories = 2;  // needs 2 steel a day, no income
  const Shortage steel{kA, ResourceId(0)};

  struct Day {
    std::uint64_t stock_before;
    bool event;
    bool flag;
  };
  // The rows are consecutive days, not separate cases: the shortage flag carries over from one to
  // the next, and that is what holds back the repeated event. Changing the order changes the
  // expected values.
  const std::vector<Day> days = {
      {1, true, true},     // the line takes the last unit: empty with income below demand
      {0, false, true},    // still empty: no repeat
      {10, false, true},   // 10 - 2 = 8 < 14: stays flagged
      {16, false, false},  // 16 - 2 = 14 = 7 * demand: clears
      {3, false, false},   // above 0: not flagged again
      {0, true, true},     // empty again: reported again
  };
  for (std::size_t d = 0; d < days.size(); ++d) {
    economy(kA).stockpile[0] = days[d].stock_before;
    const TickReport report = run_day();
    const std::vector<Event> expected = days[d].event ? std::vector<Event>{Event(steel)} : std::vector<Event>{};
    EXPECT_EQ(report.events, expected) << "day " << d;
    EXPECT_EQ(economy(kA).short_[0], days[d].flag) << "day " << d;
  }
}

TEST_F(EconomyFixture, AWeeksDemandIsCountedExactlyAgainstAFullStore) {
  // The tank line needs oil it cannot get, so it runs at ratio 0 and leaves the steel, stored
  // at the top of 64 bits, untouched; its steel demand is the per-factory need.
  using Wide = unsigned __int128;
  constexpr std::uint64_t kTop = std::numeric_limits<std::uint64_t>::max();
  // The middle two values sit on either side of the limit. Seven times kTop / 7 is kTop - 1, which
  // the store covers; seven times the next value is kTop + 6, which would wrap to 5 in 64 bits and
  // wrongly clear the flag.
  const std::vector<std::uint64_t> demands = {2, kTop / 7, kTop / 7 + 1, kTop};
  state(kS0).military_factories = 1;
  for (const std::uint64_t demand : demands) {
    content.equipment[1].resources = {demand, 1};
    Economy& e = economy(kA);
    e.lines[1].factories = 1;
    e.stockpile = {kTop, 0};
    // Set before each run, since the week's demand decides when an existing shortage ends, not
    // when one begins.
    e.short_ = {true, false};
    run_day();
    ASSERT_EQ(e.stockpile[0], kTop) << demand;
    ASSERT_EQ(e.demand[0], demand);
    EXPECT_EQ(e.short_[0], Wide{kTop} < 7 * Wide{demand}) << demand;
  }
}

TEST_F(EconomyFixture, IncomeCoveringTheDemandIsNoShortage) {
  state(kS0).military_factories = 2;
  state(kS0).deposits = {4, 0};  // 2 a day at infrastructure 0
  economy(kA).lines[0].factories = 2;
  const TickReport report = run_day();
  EXPECT_TRUE(report.events.empty());
  // The 2 steel earned today are used the same day, which shows that income is added before the
  // lines draw. The store ends empty, but income equals demand, so no shortage is raised.
  EXPECT_EQ(economy(kA).stockpile[0], 0u);
  EXPECT_FALSE(economy(kA).short_[0]);
}

TEST_F(EconomyFixture, ListsOfAnotherLengthAreBroughtToTheContent) {
  Economy& e = economy(kA);
  // The lists are made too short, too long or empty on purpose. The day pads missing entries with
  // defaults, drops the surplus and keeps the values that still have a place.
  e.short_.clear();
  e.stockpile = {5};
  e.lines.pop_back();
  e.equipment = {1, 2, 3};
  queue(kA, kS0, ConstructionId(40));  // names no construction: dropped
  run_day();
  EXPECT_EQ(e.short_, (std::vector<bool>{false, false}));
  EXPECT_EQ(e.stockpile, (std::vector<std::uint64_t>{5, 0}));
  EXPECT_EQ(e.lines.size(), 2u);
  EXPECT_EQ(e.equipment, (std::vector<std::uint64_t>{1, 2}));
  EXPECT_TRUE(e.construction.empty());
}

TEST(EconomySmallWorld, ADayWithTheBaseValues) {
  using namespace fixture;
  World w = World::small();
  const Content& content = *w.content;
  // Aldoria's one state: 4 provinces, infrastructure 3, 4 civilian and 2 military factories,
  // so 9 slots with 6 used and 4 - ceil(1.2) = 2 factories free for construction.
  Economy& e = w.world.countries[kAldoria.index()].economy;
  e.set_line_factories(EquipmentId(0), 2, content.rules.efficiency_start);
  // The check sees projects pushed earlier in the loop, so 6, 7 and then 8 of the 9 slots are
  // taken when it is asked. After the third push all 9 are, and the next factory is refused.
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(economy::check_construction(w.geo, content, w.world, kAldoria, state(0), ConstructionId(0)),
              std::nullopt);
    e.construction.push_back(ConstructionProject{ConstructionId(0), state(0), 0});
  }
  EXPECT_EQ(economy::check_construction(w.geo, content, w.world, kAldoria, state(0), ConstructionId(1)),
            "no free factory slots");
  EXPECT_EQ(economy::check_construction(w.geo, content, w.world, kAldoria, state(1), ConstructionId(1)),
            "state is not owned by this country");

  TickReport report;
  economy::daily(w.geo, content, w.world, report);
  EXPECT_TRUE(report.completed.empty());
  EXPECT_TRUE(report.events.empty());
  // Both free factories go to the first project, which is below the limit of factories per
  // project, so the other two wait.
  EXPECT_EQ(e.construction[0].progress, 2u * 5000);
  EXPECT_EQ(e.construction[1].progress, 0u);
  // 4500 * 2 * 300 / 1000 = 2700 milli-points: 5 rifles of 500, 200 carried.
  EXPECT_EQ(e.lines[0].last_output, 5u);
  EXPECT_EQ(e.lines[0].progress, 200u);
  EXPECT_EQ(e.lines[0].efficiency, 314u);
  EXPECT_EQ(e.equipment[0], 10005u);
  EXPECT_EQ(e.stockpile, (std::vector<std::uint64_t>{998, 1000, 1000, 1000}));
  EXPECT_EQ(e.demand, (std::vector<std::uint64_t>{2, 0, 0, 0}));
  // No factory was cut from the line during the day, so the demand recorded then still equals the
  // one computed from the lines now.
  EXPECT_EQ(e.demand, economy::line_demand(content, e));
}

}  // namespace
}  // namespace vardeck
