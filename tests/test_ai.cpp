/*
 * Exercises the computer players' planning step by step and then as a whole. The small tests build
 * a hand-made world, change one circumstance and compare the returned command list exactly, order
 * included; several also compare the random generator, since one extra or lost draw would shift
 * all later ones. Planning takes the world as it stands and answers with commands, so no test has
 * to apply them. The namespace `literal` restates the daily planner with plain scans, and a
 * two-year game checks that both give the same commands and draws. The last test plays two equal
 * games side by side and checks the rules of a sound world after each tick.
 */
#include "sim/ai.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "sim/commands.hpp"
#include "sim/economy.hpp"
#include "sim/mapgen.hpp"
#include "sim/military.hpp"
#include "sim/orders.hpp"
#include "sim/report.hpp"
#include "sim/sim.hpp"
#include "sim/war.hpp"
#include "sim/world.hpp"
#include "support/fixture.hpp"

namespace vardeck {
namespace {

using fixture::kAldoria;
using fixture::kBorvia;
using fixture::kCendra;
using fixture::prov;

// The planner picks a template by its role, but RecruitDivision carries its position, so these
// constants depend on the order of the templates in the content. Reordering them there changes the
// commands expected here.
constexpr std::uint32_t kInfantry = 0;  // template positions of the base-like content
constexpr std::uint32_t kArmored = 2;

// 2^64 - 1. Tests use it where doubling, summing or multiplying would leave 64 bits, because a
// wrapped or capped result there leads to a different decision than the exact one.
constexpr std::uint64_t kTop = std::numeric_limits<std::uint64_t>::max();

// A ready division whose template attack and defence stand at the top of 64 bits, so that its
// attack power and its defence power are both the top value.
DivisionId add_huge_division(fixture::World& w, CountryId country, ProvinceId where) {
  const DivisionId id = w.add_division(country, where);
  w.division(id).template_.stats.attack = kTop;
  w.division(id).template_.stats.defense = kTop;
  return id;
}

// Hours count from the start of 1970, so dates before that are negative: 2 January 1936 is day
// -12418, hour -298032, and adding 23 gives -298009. The hour is added after the conversion and
// may therefore run past 23 into later days.
GameDate at(std::int32_t year, std::uint32_t month, std::uint32_t day, std::int64_t hour = 0) {
  GameDate d = GameDate::from_ymd(year, month, day);
  d.hours += hour;
  return d;
}

// Keeps the commands of one kind in their order. The economic step puts production, construction
// and recruitment into one list, so a test about one of them filters the others out and still sees
// the order within its own kind.
template <class C>
std::vector<Command> only(const std::vector<Command>& commands) {
  std::vector<Command> out;
  for (const Command& c : commands) {
    if (std::holds_alternative<C>(c)) out.push_back(c);
  }
  return out;
}

Command move(CountryId c, DivisionId d, std::uint32_t target) { return MoveDivision{c, d, prov(target)}; }

// The generator after `steps` draws.
Rng advanced(Rng rng, int steps) {
  // The generator comes in by value, so the caller's own is not moved. Comparing a planner's
  // generator with advanced(before, n) proves that exactly n numbers were drawn, whatever the
  // numbers were.
  for (int i = 0; i < steps; ++i) rng.next_u64();
  return rng;
}

// A map of plains cells, one province per cell, with the given countries each owning the
// provinces marked with its index (one state per country, seated at its first province).
fixture::World plains_world(const std::vector<std::vector<std::uint32_t>>& cells,
                            const std::vector<std::uint32_t>& owner_of,
                            std::shared_ptr<const Content> content = fixture::base_like_content()) {
  // Owner indexes must run from 0 without gaps, as an index that marks no province leaves a state
  // without provinces, and front() below needs one. With {0, 0, 1, 0, 1, 1} there are two
  // countries: C0 with P0, P1 and P3, seated at P0, and C1 with P2, P4 and P5, seated at P2.
  fixture::MapLayout map;
  map.cells = cells;
  map.terrain.assign(owner_of.size(), Terrain::Plains);
  std::vector<fixture::CountrySetup> countries;
  const std::uint32_t count = *std::max_element(owner_of.begin(), owner_of.end()) + 1;
  for (std::uint32_t c = 0; c < count; ++c) {
    // Names built by appending: g++ 12 warns falsely about the overlap of a concatenation.
    std::string name = "State ";
    name += std::to_string(c);
    fixture::MapLayout::State state{name, {}, 0};
    for (std::uint32_t p = 0; p < owner_of.size(); ++p) {
      if (owner_of[p] == c) state.provinces.push_back(p);
    }
    // Provinces were collected in rising order, so the seat is the lowest-numbered one. It also
    // becomes the country's capital below, and state c belongs to country c.
    state.seat = state.provinces.front();
    map.states.push_back(state);
    std::string tag = "C";
    tag += std::to_string(c);
    countries.push_back({tag, name, {}, {c}, state.seat});
  }
  return fixture::World::make(std::move(content), map, countries);
}

// ---------------------------------------------------------------------------------------------
// Frontier and economic days

TEST(AiFrontier, LandNextToOtherControllersWeightedByWar) {
  using Frontier = ai::Frontier;
  struct Case {
    const char* what;
    // A plain function pointer, so the setup lambdas in these tables cannot capture anything; what
    // they use has to be a constant such as kTop or be built inside them.
    void (*setup)(fixture::World&);
    CountryId country;
    Frontier expected;
  };
  // Borvia holds P2, P3, P6 and P7. P2 touches P1, P6 touches P5 and P8, and P7 touches P9, while
  // P3 meets just its own land and the sea and so stays out. War with Cendra raises P6 and P7 to 4
  // and lowers P2 to 0 without dropping it from the list. The result is expected in province
  // order.
  const std::vector<Case> cases = {
      {"at peace", [](fixture::World&) {}, kBorvia, {{prov(2), 1}, {prov(6), 1}, {prov(7), 1}}},
      {"at war the quiet stretch drops to 0",
       [](fixture::World& w) { w.declare_war(kCendra, kBorvia); },
       kBorvia,
       {{prov(2), 0}, {prov(6), 4}, {prov(7), 4}}},
      {"a neighbour without a controller does not count",
       [](fixture::World& w) { w.set_controller(prov(2), std::nullopt); },
       kAldoria,
       {{prov(5), 1}}},
      {"occupied land belongs to the frontier of its controller",
       [](fixture::World& w) { w.set_controller(prov(2), kAldoria); },
       kAldoria,
       {{prov(2), 1}, {prov(5), 1}}},
      {"unknown country", [](fixture::World&) {}, CountryId(9), {}},
  };
  for (const Case& c : cases) {
    fixture::World w = fixture::World::small();
    c.setup(w);
    EXPECT_EQ(ai::frontier(w.geo, w.world, c.country), c.expected) << c.what;
  }
}

TEST(AiFrame, EconomicDaysFollowTheDayCountStaggeredByCountry) {
  // 2 January 1936 is day -12418 since 1970, a multiple of 7: countries 0, 7, 14 and 21 start.
  // The next day belongs to the countries whose index is 6 modulo 7.
  const std::vector<std::pair<GameDate, std::vector<std::uint16_t>>> cases = {
      {at(1936, 1, 2), {0, 7, 14, 21}},
      {at(1936, 1, 3), {6, 13, 20}},
      {at(1936, 1, 9), {0, 7, 14, 21}},
      // Before 1970 the day count is rounded toward zero: 23:00 already counts as the next day.
      {at(1936, 1, 2, 23), {6, 13, 20}},
      {at(1970, 1, 1), {0, 7, 14, 21}},
      {at(1970, 1, 2), {6, 13, 20}},
  };
  for (const auto& [date, expected] : cases) {
    std::vector<std::uint16_t> found;
    // The function needs just a date and an index, so the 24 countries need not exist. The rule is
    // that index plus day count divides by 7: on 3 January 1936 the count is -12417, and 6 - 12417
    // = -12411 = 7 x -1773.
    for (std::uint16_t i = 0; i < 24; ++i) {
      if (ai::economic_day(date, CountryId(i))) found.push_back(i);
    }
    EXPECT_EQ(found, expected) << date.hours;
  }
}

TEST(AiFrame, OnlyLivingComputerRunCountriesPlanAndDraw) {
  fixture::World w = fixture::World::small();
  w.world.date = at(1936, 1, 2);  // Aldoria's economic day
  {
    // The planner draws from the generator handed to it and not from the one inside the const
    // world, which is why the world's own can serve as the "before" value below.
    Rng rng = w.world.rng;
    const std::vector<Command> plan = ai::daily(w.geo, *w.content, w.world, rng);
    EXPECT_FALSE(only<RecruitDivision>(plan).empty());
    EXPECT_EQ(rng, advanced(w.world.rng, 1));  // Aldoria's recruitment draw
  }
  for (const bool dead : {false, true}) {
    fixture::World v = w;
    // The conditional picks the field to assign to, so one pass switches off `ai` with everyone
    // alive and the other switches off `alive` with the computer still in charge. Either flag
    // alone must silence a country, its draws included.
    for (Country& c : v.world.countries) (dead ? c.alive : c.ai) = false;
    Rng rng = v.world.rng;
    EXPECT_TRUE(ai::daily(v.geo, *v.content, v.world, rng).empty());
    EXPECT_EQ(rng, v.world.rng);
  }
  // Neither Borvia nor Cendra has its economic day, and without divisions they have nothing
  // else to do.
  fixture::World v = w;
  v.world.country(kAldoria).ai = false;
  Rng rng = v.world.rng;
  EXPECT_TRUE(ai::daily(v.geo, *v.content, v.world, rng).empty());
  EXPECT_EQ(rng, v.world.rng);
}

// ---------------------------------------------------------------------------------------------
// Economic step

std::vector<Command> plan_economy(const fixture::World& w, CountryId c, Rng& rng, const ai::Frontier& frontier) {
  // The survey is built anew from the world on each call, so a test may edit the world freely
  // beforehand. The frontier comes in from outside, which lets the recruitment tests pass one of
  // any length, and the generator by reference, so that draws can be counted.
  const ai::Survey survey(w.geo, w.world);
  std::vector<Command> out;
  ai::plan_economy(w.geo, *w.content, w.world, survey, c, frontier, rng, out);
  return out;
}

// For tests that ignore the draws: the planner gets a copy of the world's generator and the
// country's real frontier.
std::vector<Command> plan_economy(const fixture::World& w, CountryId c) {
  Rng rng = w.world.rng;
  return plan_economy(w, c, rng, ai::frontier(w.geo, w.world, c));
}

// Content whose equipment has the given AI weights.
std::shared_ptr<const Content> weighted(const std::vector<std::uint32_t>& weights) {
  // Works on its own copy of the base-like content. There must be at least one weight for each
  // kind of equipment, since the list is read by position without a check.
  Content c = *fixture::base_like_content();
  for (std::size_t e = 0; e < c.equipment.size(); ++e) c.equipment[e].ai_weight = weights[e];
  return std::make_shared<const Content>(std::move(c));
}

// Weights and lines are listed by equipment position. The expected commands state a line's new
// number of factories, not the difference, and lines that stay as they are get no command.
struct ProductionCase {
  const char* what;
  std::vector<std::uint32_t> weights;
  std::uint32_t military;            // Aldoria's military factories
  std::vector<std::uint32_t> lines;  // factories now
  std::vector<Command> expected;
};

TEST(AiProduction, ExchangeNeedsMoreThanAWholeFactoryAndDecreasesComeFirst) {
  const auto set = [](std::uint16_t e, std::uint32_t n) { return Command(SetProduction{kAldoria, EquipmentId(e), n}); };
  // With one factory on line 0 and shares of w0 and w1 milli-factories, the gap between the
  // lines is w1 - w0 + 1000.
  const std::vector<ProductionCase> cases = {
      {"gap of 1000 (equal shares of 500)", {1000, 1000, 0, 0}, 1, {1, 0, 0, 0}, {}},
      {"gap of 1001 (shares 499 and 500)", {999, 1001, 0, 0}, 1, {1, 0, 0, 0}, {set(0, 0), set(1, 1)}},
      {"the decrease on line 1 comes before the increase on line 0",
       {1001, 999, 0, 0},
       1,
       {0, 1, 0, 0},
       {set(1, 0), set(0, 1)}},
      {"free factories by largest share, ties to the lower line",
       {40, 25, 15, 20},
       4,
       {0, 0, 0, 0},
       {set(0, 2), set(1, 1), set(3, 1)}},
      {"lines without weight lose factories to wanted ones", {0, 1, 0, 0}, 2, {2, 0, 0, 0}, {set(0, 1), set(1, 1)}},
      {"as many factories in use as held: nothing added, at most one moves",
       {1, 1, 0, 0},
       3,
       {0, 0, 0, 5},
       {set(3, 4), set(0, 1)}},
  };
  for (const ProductionCase& c : cases) {
    fixture::World w = fixture::World::small(weighted(c.weights));
    // Aldoria holds West alone in the small world, so setting state 0 sets the country's total.
    // The lines are filled without regard to it, which allows the case with five factories in use
    // and three held.
    w.world.states[0].military_factories = c.military;
    for (std::size_t e = 0; e < c.lines.size(); ++e) {
      w.world.country(kAldoria).economy.lines[e].factories = c.lines[e];
    }
    EXPECT_EQ(only<SetProduction>(plan_economy(w, kAldoria)), c.expected) << c.what;
  }
}

TEST(AiProduction, LinesWithoutResourcesFallBackToTheFirstEquipment) {
  // No deposits, so no income: a line is wanted only while the stockpile holds 60 days of one
  // factory's need. Rifles need 1 of resource 0 a day, artillery 2 of resource 0 and 1 of 2.
  const auto set = [](std::uint16_t e, std::uint32_t n) { return Command(SetProduction{kAldoria, EquipmentId(e), n}); };
  struct Case {
    std::vector<std::uint32_t> weights;
    std::vector<std::uint64_t> stockpile;
    std::vector<std::uint64_t> deposits;  // of Aldoria's state
    std::vector<Command> expected;
  };
  // Shares are taken among the wanted lines alone. With 120 and 60 in store, rifles and artillery
  // are wanted and their weights add up to 65, so two factories give shares of 1230 and 769: the
  // first goes to rifles, leaving 230, and the second to artillery. One unit less of either
  // resource drops artillery, and rifles get both.
  const std::vector<Case> cases = {
      {{40, 25, 15, 20}, {119, 0, 60, 0}, {0, 0, 0, 0}, {set(0, 2)}},
      {{40, 25, 15, 20}, {120, 0, 60, 0}, {0, 0, 0, 0}, {set(0, 1), set(1, 1)}},
      {{40, 25, 15, 20}, {120, 0, 59, 0}, {0, 0, 0, 0}, {set(0, 2)}},
      // An income of the resource makes the stockpile irrelevant.
      {{40, 25, 15, 20}, {0, 0, 0, 0}, {10, 0, 10, 0}, {set(0, 1), set(1, 1)}},
      // Nothing wanted: equipment 0 gets every free factory, weight or not.
      {{0, 25, 15, 20}, {0, 0, 0, 0}, {0, 0, 0, 0}, {set(0, 2)}},
      {{0, 25, 15, 20}, {120, 0, 60, 0}, {0, 0, 0, 0}, {set(1, 2)}},
  };
  for (const Case& c : cases) {
    fixture::World w = fixture::World::small(weighted(c.weights));
    w.world.country(kAldoria).economy.stockpile = c.stockpile;
    w.world.states[0].deposits = c.deposits;
    EXPECT_EQ(only<SetProduction>(plan_economy(w, kAldoria)), c.expected)
        << c.stockpile[0] << " " << c.stockpile[2] << " " << c.deposits[0];
  }
}

TEST(AiProduction, ReserveDaysOfAHugeNeedAreCountedExactly) {
  // Artillery's need of resource 0 is changed; a full store of it covers 60 days of the need
  // only while 60 x need <= 2^64 - 1, worked out exactly.
  using Wide = unsigned __int128;
  const auto set = [](std::uint16_t e, std::uint32_t n) { return Command(SetProduction{kAldoria, EquipmentId(e), n}); };
  // kTop / 60 is 307445734561825860, and 60 times that is 15 below the top, so a full store still
  // covers it. One more gives a product 45 above the top; in 64 bits it would wrap round to 44 and
  // look easily covered.
  for (const std::uint64_t need : {std::uint64_t{2}, kTop / 60, kTop / 60 + 1}) {
    Content content = *weighted({40, 25, 15, 20});
    content.equipment[1].resources[0] = need;
    fixture::World w = fixture::World::small(std::make_shared<const Content>(std::move(content)));
    w.world.country(kAldoria).economy.stockpile = {kTop, 0, kTop, 0};
    // Without deposits there is no income, so the stockpile alone decides. With any income of the
    // resource the 60-day reserve would not be looked at and the test would prove nothing.
    w.world.states[0].deposits = {0, 0, 0, 0};
    const bool covered = Wide{kTop} >= 60 * Wide{need};
    const std::vector<Command> expected =
        covered ? std::vector<Command>{set(0, 1), set(1, 1)} : std::vector<Command>{set(0, 2)};
    EXPECT_EQ(only<SetProduction>(plan_economy(w, kAldoria)), expected) << need;
  }
}

// The production plan as a literal reading of the rules: free factories handed out one at a
// time, then one exchange.
std::vector<std::uint64_t> reference_plan(const std::vector<std::uint32_t>& weights, std::uint64_t mil,
                                          std::vector<std::uint64_t> plan) {
  // Knows no unwanted lines, so it holds for content in which each equipment has a weight above 0
  // and the stockpile covers its needs, as in the test below. A sum of 0 becomes 1 to keep the
  // division valid.
  std::uint64_t w = 0;
  for (const std::uint32_t x : weights) w += x;
  if (w == 0) w = 1;
  // How many milli-factories a line lacks: its share, rounded down, less 1000 for each factory it
  // has. It is signed because a line with too many factories goes below zero. With 4 factories,
  // weight 40 of 100 and one factory in place this is 1600 - 1000 = 600.
  const auto key = [&](std::size_t e) {
    return static_cast<std::int64_t>(mil * weights[e] * 1000 / w) - 1000 * static_cast<std::int64_t>(plan[e]);
  };
  std::uint64_t assigned = 0;
  for (const std::uint64_t p : plan) assigned += p;
  // Strictly greater keeps the lowest line on a tie. The key depends on the plan, so the answer
  // changes with each factory handed out and has to be asked again.
  const auto under = [&] {
    std::size_t best = 0;
    for (std::size_t e = 1; e < plan.size(); ++e) {
      if (key(e) > key(best)) best = e;
    }
    return best;
  };
  for (std::uint64_t i = assigned; i < mil; ++i) ++plan[under()];
  // The line with the greatest excess among those that have a factory to give up. When nothing is
  // in use and nothing was handed out, it stays empty and no exchange takes place.
  std::optional<std::size_t> over;
  for (std::size_t e = 0; e < plan.size(); ++e) {
    if (plan[e] > 0 && (!over || key(e) < key(*over))) over = e;
  }
  const std::size_t u = under();
  // Moving one factory changes the gap by 2000, so a gap of 1000 would merely turn into one the
  // other way and the factory would go back and forth. From 1001 on, the move brings the two lines
  // closer. At most one factory moves per plan.
  if (over && u != *over && key(u) - key(*over) >= 1001) {
    --plan[*over];
    ++plan[u];
  }
  return plan;
}

TEST(AiProduction, FreeFactoriesAsTheOneByOneRuleHandsThemOut) {
  // A fixed seed makes a failing round come up again in the same way; the round number in the
  // message identifies it.
  Rng draw(7);
  for (int round = 0; round < 300; ++round) {
    std::vector<std::uint32_t> weights(4);
    for (std::uint32_t& x : weights) x = 1 + draw.below(60);
    const std::uint32_t mil = draw.below(200);
    std::vector<std::uint64_t> now(4);
    // About one line in four starts with up to 29 factories and the others with none, while the
    // total held lies between 0 and 199. Rounds with free factories and rounds with more in use
    // than held can both occur.
    for (std::uint64_t& x : now) x = draw.below(4) == 0 ? draw.below(30) : 0;

    fixture::World w = fixture::World::small(weighted(weights));
    w.world.states[0].military_factories = mil;
    for (std::size_t e = 0; e < 4; ++e) {
      w.world.country(kAldoria).economy.lines[e].factories = static_cast<std::uint32_t>(now[e]);
    }
    // The planner reports changed lines alone, so the commands are laid over the present numbers
    // before the complete plans are compared.
    std::vector<std::uint64_t> planned = now;
    for (const Command& c : only<SetProduction>(plan_economy(w, kAldoria))) {
      const SetProduction& s = std::get<SetProduction>(c);
      planned[s.equipment.index()] = s.factories;
    }
    ASSERT_EQ(planned, reference_plan(weights, mil, now)) << "round " << round;
  }
}

TEST(AiProduction, BillionsOfFreeFactoriesAreSharedAtOnce) {
  fixture::World w = fixture::World::small();
  // Close to the largest 32-bit count, 4294967295. Handing these out one at a time would take four
  // billion steps, so the planner has to reach the same division by arithmetic.
  w.world.states[0].military_factories = 4000000000u;
  // Weights 40, 25, 15 and 20 of 100 divide four billion exactly.
  EXPECT_EQ(
      only<SetProduction>(plan_economy(w, kAldoria)),
      (std::vector<Command>{
          SetProduction{kAldoria, EquipmentId(0), 1600000000u}, SetProduction{kAldoria, EquipmentId(1), 1000000000u},
          SetProduction{kAldoria, EquipmentId(2), 600000000u}, SetProduction{kAldoria, EquipmentId(3), 800000000u}}));
}

// Positions in the content's table of constructions. The planner looks a construction up by its
// effect and takes the first that has it, so these have to match the first entry for factories of
// either kind and for infrastructure.
constexpr ConstructionId kCivilian{0};
constexpr ConstructionId kMilitary{1};
constexpr ConstructionId kRoads{2};

TEST(AiConstruction, WhatIsBuiltAndWhere) {
  // Aldoria holds West (4 provinces, infrastructure 3: 9 slots) and East (the same).
  struct Case {
    const char* what;
    void (*setup)(fixture::World&);
    std::vector<Command> expected;
  };
  const auto build = [](std::uint32_t state, ConstructionId kind) {
    return Command(QueueConstruction{kAldoria, StateId(state), kind});
  };
  // A state's factory slots are provinces + infrastructure + 2, here 4 + 3 + 2 = 9, less its
  // factories. Military factories are chosen at war or once the civilian ones reach twice the
  // military plus 10: two military factories put that bound at 14, which 7 and 7 reach exactly. In
  // the last case infrastructure 5 raises the slots to 11, hence 10 civilian factories instead of
  // 7.
  const std::vector<Case> cases = {
      {"at peace with few civilian factories: civilian, where the most slots are free",
       [](fixture::World& w) { w.world.states[1].civilian_factories = 2; },
       {build(1, kCivilian)}},
      {"ties go to the lower state", [](fixture::World&) {}, {build(0, kCivilian)}},
      {"one project queued still leaves room for another; free slots do not count the queue",
       [](fixture::World& w) {
         w.world.country(kAldoria).economy.construction.push_back({kCivilian, StateId(0), 0});
       },
       {build(0, kCivilian)}},
      {"two queued: nothing",
       [](fixture::World& w) {
         auto& q = w.world.country(kAldoria).economy.construction;
         q.push_back({kRoads, StateId(0), 0});
         q.push_back({kRoads, StateId(1), 0});
       },
       {}},
      {"civilian factories at twice the military plus 10: military",
       [](fixture::World& w) {
         w.world.states[0].civilian_factories = 7;
         w.world.states[1].civilian_factories = 7;
         w.world.states[0].military_factories = 0;
       },
       {build(0, kMilitary)}},
      {"at war: military", [](fixture::World& w) { w.declare_war(kCendra, kAldoria); }, {build(0, kMilitary)}},
      {"no factory slot anywhere: roads where the deposits are richest",
       [](fixture::World& w) {
         for (StateData& s : w.world.states) s.civilian_factories = 7;
         w.world.states[1].deposits = {0, 3, 0, 0};
         w.world.states[0].deposits = {1, 1, 0, 0};
       },
       {build(1, kRoads)}},
      {"deposits summed past the top of 64 bits still rank as they are",
       [](fixture::World& w) {
         // The exact sums are 2^64 for West and 2^65 - 2 for East. Sums capped at the top of 64
         // bits would be equal, and the tie would go to West, the lower state.
         for (StateData& s : w.world.states) s.civilian_factories = 7;
         w.world.states[0].deposits = {kTop, 1, 0, 0};
         w.world.states[1].deposits = {kTop, kTop, 0, 0};
       },
       {build(1, kRoads)}},
      {"at war without slots: roads, never civilian factories",
       [](fixture::World& w) {
         w.declare_war(kCendra, kAldoria);
         for (StateData& s : w.world.states) s.civilian_factories = 7;
       },
       {build(0, kRoads)}},
      {"no slots and roads at the maximum: nothing",
       [](fixture::World& w) {
         for (StateData& s : w.world.states) {
           s.civilian_factories = 10;
           s.infrastructure = 5;
         }
       },
       {}},
  };
  for (const Case& c : cases) {
    fixture::World w = fixture::World::small();
    // East goes to Aldoria before the setup runs, so the setups can count on two held states of
    // equal size and choose which of them has the advantage.
    w.give_state(StateId(1), kAldoria);
    c.setup(w);
    EXPECT_EQ(only<QueueConstruction>(plan_economy(w, kAldoria)), c.expected) << c.what;
  }
}

TEST(AiRecruitment, DivisionCapByFrontierAndWar) {
  struct Case {
    std::size_t frontier;
    bool war;
    std::size_t cap;
  };
  // The cap is two thirds of the frontier's length, at least 3, plus half the length at war, and
  // at most 60 after that. Rounded down, 10 provinces at war give 6 + 5 = 11; 89 give 59 and 90
  // give 60; 5 still give 3 and 6 the first 4.
  const std::vector<Case> cases = {{0, false, 3},   {4, false, 3},   {5, false, 3},  {6, false, 4},   {10, true, 11},
                                   {89, false, 59}, {90, false, 60}, {90, true, 60}, {200, false, 60}};
  for (const Case& c : cases) {
    // One division below the cap and exactly at it: the first must recruit, the second must not
    // even draw.
    for (const std::size_t have : {c.cap - 1, c.cap}) {
      fixture::World w = fixture::World::small();
      if (c.war) w.declare_war(kCendra, kBorvia);
      // Some of them still training: every division counts.
      for (std::size_t i = 0; i < have; ++i) w.add_division(kBorvia, prov(3), kInfantry, i % 2 ? 5 : 0);
      // The same entry repeated. Recruitment goes by the length of the frontier, so a list longer
      // than the whole map is good enough here.
      const ai::Frontier frontier(c.frontier, {prov(2), 1});
      Rng rng = w.world.rng;
      const std::vector<Command> recruits = only<RecruitDivision>(plan_economy(w, kBorvia, rng, frontier));
      const bool below = have < c.cap;
      EXPECT_EQ(rng, advanced(w.world.rng, below ? 1 : 0)) << c.frontier << " " << have;
      EXPECT_EQ(recruits.size(), below ? 1u : 0u) << c.frontier << " " << have;
    }
  }
}

TEST(AiRecruitment, TemplateAndPlace) {
  // The armoured template is taken on a draw below 30 % when it is affordable; else the line
  // template; the division is raised in the capital, or at the seat of the first held state.
  std::optional<Rng> low;
  std::optional<Rng> high;
  // Tries seeds from 0 until it has one of each sort. The probe has used up its first number, so a
  // fresh generator of the same seed is stored, and the planner's first draw then repeats the one
  // tested here.
  for (std::uint64_t seed = 0; !low || !high; ++seed) {
    Rng probe(seed);
    (static_cast<std::uint32_t>(probe.next_u64() >> 32) < 0x4CCCCCCD ? low : high) = Rng(seed);
  }
  struct Case {
    const char* what;
    Rng rng;
    void (*setup)(fixture::World&);
    std::optional<RecruitDivision> expected;
  };
  // A low draw does not force armour: when the tanks fall short the line template is tried next,
  // and nothing is raised if that is too dear as well. The store must hold 150 x 3 / 2 = 225 tanks
  // and 2 x 6500 = 13000 manpower, so 224 and 12999 are the nearest failures.
  const std::vector<Case> cases = {
      {"low draw: armour", *low, [](fixture::World&) {}, RecruitDivision{kBorvia, kArmored, prov(3)}},
      {"high draw: line", *high, [](fixture::World&) {}, RecruitDivision{kBorvia, kInfantry, prov(3)}},
      {"armour needs half as much again in store (150 tanks, 225 kept)", *low,
       [](fixture::World& w) { w.world.country(kBorvia).economy.equipment[3] = 224; },
       RecruitDivision{kBorvia, kInfantry, prov(3)}},
      {"exactly half as much again is enough", *low,
       [](fixture::World& w) { w.world.country(kBorvia).economy.equipment[3] = 225; },
       RecruitDivision{kBorvia, kArmored, prov(3)}},
      {"twice the manpower (6500 for the line)", *high,
       [](fixture::World& w) { w.world.country(kBorvia).military.manpower = 12999; }, std::nullopt},
      // The margins are exact: 2 x (2^63 - 1) fits under the top of 64 bits, 2 x 2^63 does not;
      // 3 x 0xAAAAAAAAAAAAAAAA / 2 is the top, 3 x 0xAAAAAAAAAAAAAAAC / 2 passes it.
      {"twice a need of 2^63 - 1 is within the top", *high,
       [](fixture::World& w) {
         Country& c = w.world.country(kBorvia);
         c.military.manpower = kTop;
         c.military.templates[kInfantry].stats.manpower = kTop / 2;
       },
       RecruitDivision{kBorvia, kInfantry, prov(3)}},
      {"twice a need of 2^63 passes the top", *high,
       [](fixture::World& w) {
         Country& c = w.world.country(kBorvia);
         c.military.manpower = kTop;
         // 2^63 doubled is 2^64, which wraps to 0 in 64 bits. Any stock would then seem enough and
         // the division would be raised.
         c.military.templates[kInfantry].stats.manpower = kTop / 2 + 1;
       },
       std::nullopt},
      {"half as much again of a need up to two thirds of the top", *low,
       [](fixture::World& w) {
         Country& c = w.world.country(kBorvia);
         c.economy.equipment[3] = kTop;
         c.military.templates[kArmored].stats.equipment[3] = 0xAAAAAAAAAAAAAAAAu;
       },
       RecruitDivision{kBorvia, kArmored, prov(3)}},
      {"half as much again of a larger need passes the top", *low,
       [](fixture::World& w) {
         Country& c = w.world.country(kBorvia);
         c.economy.equipment[3] = kTop;
         c.military.templates[kArmored].stats.equipment[3] = 0xAAAAAAAAAAAAAAACu;
       },
       RecruitDivision{kBorvia, kInfantry, prov(3)}},
      {"no template", *low, [](fixture::World& w) { w.world.country(kBorvia).military.templates.clear(); },
       std::nullopt},
      {"captured capital: the seat of the first held state", *high,
       [](fixture::World& w) {
         // With its seat taken East no longer counts as held although Borvia still controls the
         // rest of it. The division therefore goes to South's seat, even though East comes first
         // in state order.
         w.set_controller(prov(3), kCendra);
         w.give_state(StateId(2), kBorvia);  // South, seat P9, comes after East (seat P3)
       },
       RecruitDivision{kBorvia, kInfantry, prov(9)}},
      {"no held state: nothing", *high,
       [](fixture::World& w) {
         for (const std::uint32_t p : {2, 3, 6, 7}) w.set_controller(prov(p), kCendra);
       },
       std::nullopt},
  };
  for (const Case& c : cases) {
    fixture::World w = fixture::World::small();
    c.setup(w);
    Rng rng = c.rng;
    const std::vector<Command> recruits =
        only<RecruitDivision>(plan_economy(w, kBorvia, rng, ai::frontier(w.geo, w.world, kBorvia)));
    // The draw comes before the templates are looked at, so one number is used up even when there
    // is no template, no money or no place. Making it depend on any of these would change the
    // later course of a seeded game.
    EXPECT_EQ(rng, advanced(c.rng, 1)) << c.what;
    EXPECT_EQ(recruits, c.expected ? std::vector<Command>{*c.expected} : std::vector<Command>{}) << c.what;
  }
}

// ---------------------------------------------------------------------------------------------
// War step

struct WarStep {
  // The commands together with the generator as the step left it, so that a test can check the
  // decision and the number of draws from one call.
  std::vector<Command> out;
  Rng rng;
};

WarStep consider_war(const fixture::World& w, CountryId c) {
  const ai::Survey survey(w.geo, w.world);
  WarStep step{{}, w.world.rng};
  ai::consider_war(w.geo, w.world, survey, c, ai::frontier(w.geo, w.world, c), step.rng, step.out);
  return step;
}

// A seed whose first draw falls below the 15 % war chance.
Rng warlike() {
  // Returns an untouched generator, as the probe has already spent the draw that matters. With it
  // a war is declared whenever there is a target, so the tests depend on the rules and not on
  // luck.
  for (std::uint64_t seed = 0;; ++seed) {
    Rng probe(seed);
    if (static_cast<std::uint32_t>(probe.next_u64() >> 32) < 0x26666667) return Rng(seed);
  }
}

TEST(AiWar, ConsideredAtMidnightOnTheFirstOfAMonthFromApril1936) {
  EXPECT_EQ(at(1936, 4, 1).hours, -295872);
  struct Case {
    GameDate date;
    bool considered;
  };
  // The first possible date is hour -295872, which is day -12328 times 24. The hour before it
  // fails, as do the next hour and the next day: the step needs midnight, the first of a month and
  // a date not before this one.
  const std::vector<Case> cases = {{at(1936, 2, 2), false}, {at(1936, 3, 1), false},    {at(1936, 3, 31, 23), false},
                                   {at(1936, 4, 1), true},  {at(1936, 4, 1, 1), false}, {at(1936, 4, 2), false},
                                   {at(1937, 1, 1), true}};
  for (const Case& c : cases) {
    fixture::World w = fixture::World::small();
    w.world.rng = warlike();
    w.world.date = c.date;
    // Three divisions against a Borvia without any make Borvia a sure target, so the date alone
    // decides the outcome. An unsuitable date must leave the generator untouched too.
    for (int i = 0; i < 3; ++i) w.add_division(kAldoria, prov(0));
    const WarStep step = consider_war(w, kAldoria);
    EXPECT_EQ(step.rng, advanced(w.world.rng, c.considered ? 1 : 0)) << c.date.hours;
    EXPECT_EQ(step.out, (c.considered ? std::vector<Command>{DeclareWar{kAldoria, kBorvia}} : std::vector<Command>{}))
        << c.date.hours;
  }
}

TEST(AiWar, TargetIsTheWeakestNeighbourUnderHalfTheStrength) {
  struct Case {
    const char* what;
    void (*setup)(fixture::World&);
    std::vector<Command> expected;
  };
  // A target must have strictly less than half the country's strength. Two divisions against one
  // each is exactly half, so there is none. In the second case organization 500 makes Aldoria's
  // division weaker than Cendra's. Strength counts a country's divisions wherever they stand,
  // which is why one of Borvia's may be at P0.
  const std::vector<Case> cases = {
      {"exactly half as strong is no target",
       [](fixture::World& w) {
         w.add_division(kBorvia, prov(0));
         w.add_division(kBorvia, prov(3));
         w.add_division(kAldoria, prov(1));
         w.add_division(kCendra, prov(9));
       },
       {}},
      {"the weaker of two neighbours",
       [](fixture::World& w) {
         for (int i = 0; i < 3; ++i) w.add_division(kBorvia, prov(3));
         w.division(w.add_division(kAldoria, prov(1))).organization = 500;
         w.add_division(kCendra, prov(9));
       },
       {DeclareWar{kBorvia, kAldoria}}},
      {"equal strength: the lower country",
       [](fixture::World& w) {
         for (int i = 0; i < 3; ++i) w.add_division(kBorvia, prov(3));
         w.add_division(kAldoria, prov(1));
         w.add_division(kCendra, prov(9));
       },
       {DeclareWar{kBorvia, kAldoria}}},
      // Each of these divisions has the top power twice (attack and defence), so strengths are
      // sums past 64 bits: 6 x top against 2 x top and 4 x top, then 10 x top against 4 and 2.
      {"strengths past the top of 64 bits: under half",
       [](fixture::World& w) {
         // Six times the top against two and four: Aldoria is below half, Cendra above it. If sums
         // were capped at the top, all three would look equal and there would be no target.
         for (int i = 0; i < 3; ++i) add_huge_division(w, kBorvia, prov(3));
         add_huge_division(w, kAldoria, prov(1));
         for (int i = 0; i < 2; ++i) add_huge_division(w, kCendra, prov(9));
       },
       {DeclareWar{kBorvia, kAldoria}}},
      {"strengths past the top of 64 bits: the weaker of two",
       [](fixture::World& w) {
         for (int i = 0; i < 5; ++i) add_huge_division(w, kBorvia, prov(3));
         for (int i = 0; i < 2; ++i) add_huge_division(w, kAldoria, prov(1));
         add_huge_division(w, kCendra, prov(9));
       },
       {DeclareWar{kBorvia, kCendra}}},
      {"divisions in training do not count",
       [](fixture::World& w) {
         for (int i = 0; i < 3; ++i) w.add_division(kBorvia, prov(3), kInfantry, 1);
       },
       {}},
      {"a dead neighbour is no candidate",
       [](fixture::World& w) {
         w.add_division(kBorvia, prov(3));
         w.world.country(kAldoria).alive = false;
         w.world.country(kCendra).alive = false;
       },
       {}},
      {"at war with anyone: no war step",
       [](fixture::World& w) {
         w.add_division(kBorvia, prov(3));
         w.declare_war(kCendra, kBorvia);
       },
       {}},
  };
  for (const Case& c : cases) {
    fixture::World w = fixture::World::small();
    w.world.rng = warlike();
    w.world.date = at(1936, 6, 1);
    c.setup(w);
    const WarStep step = consider_war(w, kBorvia);
    EXPECT_EQ(step.out, c.expected) << c.what;
    // Being at war ends the step before the draw. Otherwise one number is drawn even if no
    // neighbour qualifies, so the use of random numbers does not depend on anyone's strength.
    const bool gated = w.world.wars.size() > 0;
    EXPECT_EQ(step.rng, advanced(w.world.rng, gated ? 0 : 1)) << c.what;
  }
}

// ---------------------------------------------------------------------------------------------
// Army step

TEST(AiArmies, UnassignedDivisionsJoinTheSmallestArmyWithRoom) {
  fixture::World w = fixture::World::small();  // 12 divisions an army, 24 at most
  const ArmyId a = w.add_army(kAldoria);
  const ArmyId b = w.add_army(kAldoria);
  const ArmyId c = w.add_army(kAldoria);
  w.add_army(kBorvia);
  // Army a has 20 divisions and would still have room for the two new ones, but b and c with 3
  // each are smaller. Between those the lower id wins, so b is expected.
  for (int i = 0; i < 20; ++i) w.assign(a, {w.add_division(kAldoria, prov(0))});
  for (int i = 0; i < 3; ++i) w.assign(b, {w.add_division(kAldoria, prov(0))});
  for (int i = 0; i < 3; ++i) w.assign(c, {w.add_division(kAldoria, prov(0))});
  w.add_division(kAldoria, prov(0), kInfantry, 4);  // training: not yet
  // The list is assigned as a whole to a single army. Further down it grows to 22 divisions, and
  // with army sizes of 20, 4 and 3 even the smallest would reach 25, above the limit of 24, so a
  // new army is asked for.
  const DivisionId x = w.add_division(kAldoria, prov(0));
  const DivisionId y = w.add_division(kAldoria, prov(1));
  const auto plan = [&] {
    const ai::Survey survey(w.geo, w.world);
    std::vector<Command> out;
    ai::assign_to_armies(*w.content, w.world, survey, kAldoria, out);
    return out;
  };
  EXPECT_EQ(plan(), (std::vector<Command>{AssignToArmy{kAldoria, b, {x, y}}}));

  // A foreign division in army b counts toward its size.
  w.assign(b, {w.add_division(kBorvia, prov(3))});
  EXPECT_EQ(plan(), (std::vector<Command>{AssignToArmy{kAldoria, c, {x, y}}}));

  // No room anywhere for the whole list: a new army.
  for (int i = 0; i < 20; ++i) w.add_division(kAldoria, prov(0));
  EXPECT_EQ(plan(), (std::vector<Command>{CreateArmy{kAldoria}}));

  fixture::World none = fixture::World::small();
  none.add_division(kAldoria, prov(0));
  // One survey serves both countries, and both calls append to the same list. Borvia has no
  // divisions and must add nothing to it.
  const ai::Survey survey(none.geo, none.world);
  std::vector<Command> out;
  ai::assign_to_armies(*none.content, none.world, survey, kAldoria, out);
  ai::assign_to_armies(*none.content, none.world, survey, kBorvia, out);  // nothing to assign
  EXPECT_EQ(out, (std::vector<Command>{CreateArmy{kAldoria}}));
}

TEST(AiArmies, NoNewArmyWhileAnEmptyOneWaits) {
  // More unassigned divisions than any army holds: one army is asked for, and none more while
  // it stands empty, or a new one would come every day for good.
  const auto plan = [](const fixture::World& w) {
    const ai::Survey survey(w.geo, w.world);
    std::vector<Command> out;
    ai::assign_to_armies(*w.content, w.world, survey, kAldoria, out);
    return out;
  };
  fixture::World w = fixture::World::small();
  // One more than the 24 an army may hold, so the list fits nowhere, not even into an empty army.
  for (int i = 0; i < 25; ++i) w.add_division(kAldoria, prov(0));
  EXPECT_EQ(plan(w), (std::vector<Command>{CreateArmy{kAldoria}}));
  const ArmyId empty = w.add_army(kAldoria);
  EXPECT_EQ(plan(w), std::vector<Command>{});
  // Another country's empty army does not count.
  w.world.army_mut(empty)->owner = kBorvia;
  EXPECT_EQ(plan(w), (std::vector<Command>{CreateArmy{kAldoria}}));

  // An army size of 0 counts as 1, as in the army rules: two divisions fit, three do not.
  auto content = std::make_shared<Content>(*fixture::base_like_content());
  // Counted as 1, the size allows 2 x 1 = 2 divisions in an army. Three do not fit, and as the
  // army is still empty no other is asked for. A limit of 0 taken at its word would keep even the
  // two out.
  content->rules.divisions_per_army = 0;
  fixture::World zero = fixture::World::small(content);
  const ArmyId army = zero.add_army(kAldoria);
  const DivisionId a = zero.add_division(kAldoria, prov(0));
  const DivisionId b = zero.add_division(kAldoria, prov(0));
  EXPECT_EQ(plan(zero), (std::vector<Command>{AssignToArmy{kAldoria, army, {a, b}}}));
  zero.add_division(kAldoria, prov(0));
  EXPECT_EQ(plan(zero), std::vector<Command>{});
}

// ---------------------------------------------------------------------------------------------
// Defence step

// West (country 0) holds the first two columns, East (country 1) the third:
//
//   P0  P1 | P8
//   P2  P3 | P9
//   P4  P5 | P10
//   P6  P7 | P11
//
// West's frontier is P1, P3, P5 and P7.
constexpr CountryId kWest{0};
constexpr CountryId kEast{1};

fixture::World columns_world() {
  return plains_world({{0, 1, 8}, {2, 3, 9}, {4, 5, 10}, {6, 7, 11}}, {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1});
}

std::vector<Command> plan_defense(const fixture::World& w, CountryId c) {
  const ai::Survey survey(w.geo, w.world);
  std::vector<Command> out;
  ai::plan_defense(w.geo, w.world, survey, c, ai::frontier(w.geo, w.world, c), out);
  return out;
}

TEST(AiDefence, QuotasByWeightWithRemaindersToTheLowestProvinces) {
  fixture::World w = columns_world();
  std::vector<DivisionId> d;
  // Forty weight units over a total of 4 give 2 each with equal remainders. The spares all stand
  // at P0, so they are equally far from any given goal and go out by rising id. Needs are served
  // by weight, then by size, then by province, which puts P1 and P3 with 3 ahead of P5 and P7 with
  // 2.
  for (int i = 0; i < 10; ++i) d.push_back(w.add_division(kWest, prov(0)));
  // Each quota is 10 / 4 = 2 with 2 left over, which go to P1 and P3.
  EXPECT_EQ(
      plan_defense(w, kWest),
      (std::vector<Command>{move(kWest, d[0], 1), move(kWest, d[1], 1), move(kWest, d[2], 1), move(kWest, d[3], 3),
                            move(kWest, d[4], 3), move(kWest, d[5], 3), move(kWest, d[6], 5), move(kWest, d[7], 5),
                            move(kWest, d[8], 7), move(kWest, d[9], 7)}));
}

TEST(AiDefence, AtMostTwelveMovesADay) {
  fixture::World w = columns_world();
  std::vector<DivisionId> d;
  for (int i = 0; i < 20; ++i) d.push_back(w.add_division(kWest, prov(0)));
  std::vector<Command> expected;
  // Twenty divisions make quotas of 5. Twelve moves fill P1 and P3 and bring two divisions to P5,
  // where the day's limit stops the planning; P7 gets nothing.
  for (int i = 0; i < 12; ++i) expected.push_back(move(kWest, d[i], i < 5 ? 1 : i < 10 ? 3 : 5));
  EXPECT_EQ(plan_defense(w, kWest), expected);
}

TEST(AiDefence, BusyDivisionsCountButStayAndGarrisonsAreKept) {
  // Four ways in which a division is not at hand, namely walking, fighting, serving in an army
  // with an order and training. The first three still count as ready and raise the quotas, the
  // last does not. P1 lacks 2 and is served before P3, which lacks 1; the two spares are used up
  // there, so no move to P3 follows.
  fixture::World w = columns_world();
  const DivisionId walking = w.add_division(kWest, prov(2));
  w.division(walking).movement = Movement{{prov(3)}, 0};  // counts for P3
  const DivisionId fighting = w.add_division(kWest, prov(7));
  w.world.battles.push_back(Battle{prov(11), {fighting}, {}});
  const ArmyId ordered = w.add_army(kWest);
  w.world.army_mut(ordered)->order = Reserve{prov(0)};
  w.assign(ordered, {w.add_division(kWest, prov(0))});
  const DivisionId orphan = w.add_division(kWest, prov(6));
  w.assign(ArmyId(99), {orphan});  // an army that no longer exists leaves its division free
  w.add_division(kWest, prov(5));
  const DivisionId extra = w.add_division(kWest, prov(5));
  w.add_division(kWest, prov(4), kInfantry, 3);  // training: neither counted nor moved
  // 6 ready divisions over 4 provinces: quotas 2, 2, 1, 1 for P1, P3, P5 and P7. P5 keeps
  // one of its two; P7 has the fighting one and P3 the walking one, so P1 needs 2 and P3 1.
  // The spares are `orphan` (at P6) and `extra` (at P5, nearer to P1).
  EXPECT_EQ(plan_defense(w, kWest), (std::vector<Command>{move(kWest, extra, 1), move(kWest, orphan, 1)}));
}

TEST(AiDefence, SparesStayOnTheirOwnLandmass) {
  // An island of West's (P3) beyond the sea: its division is never sent to the mainland.
  //   P0 P1 | P2     sea S4     P3
  fixture::MapLayout map;
  map.cells = {{0, 1, 2, 4, 3}};
  map.terrain = {Terrain::Plains, Terrain::Plains, Terrain::Plains, Terrain::Plains, Terrain::Ocean};
  map.states = {{"West", {0, 1, 3}, 0}, {"East", {2}, 2}};
  fixture::World w = fixture::World::make(fixture::base_like_content(), map,
                                          {{"WES", "West", {}, {0}, 0}, {"EAS", "East", {}, {1}, 2}});
  // Checks the premise: if the sea cell did not separate the two landmasses, the test could not
  // tell the landmass rule from any other reason to stay.
  ASSERT_NE(w.geo.province(prov(3)).landmass, w.geo.province(prov(1)).landmass);
  w.add_division(kWest, prov(3));
  w.add_division(kWest, prov(3));
  // The two island divisions raise the quota of P1 to 2 but cannot be sent there. Once `home`
  // arrives the quota is 3, and it alone can move.
  EXPECT_TRUE(plan_defense(w, kWest).empty());
  const DivisionId home = w.add_division(kWest, prov(0));
  EXPECT_EQ(plan_defense(w, kWest), (std::vector<Command>{move(kWest, home, 1)}));
}

TEST(AiDefence, AtWarTheQuietFrontierSendsItsTroopsToTheEnemy) {
  // Row: P0 P1 P2 (West) | P3 (East, at war) and a third country below P0.
  //   P0 P1 P2 P3
  //   P4 P5 P5 P5
  fixture::World w = plains_world({{0, 1, 2, 3}, {4, 4, 4, 4}}, {0, 0, 0, 1, 2});
  w.declare_war(kWest, kEast);
  ASSERT_EQ(ai::frontier(w.geo, w.world, kWest), (ai::Frontier{{prov(0), 0}, {prov(1), 0}, {prov(2), 4}}));
  const DivisionId a = w.add_division(kWest, prov(0));
  const DivisionId b = w.add_division(kWest, prov(1));
  // P2 has the whole weight of 4, so its quota is 2 x 4 / 4 = 2 and the quiet provinces keep
  // nobody. The nearer division, b, is chosen first although a has the lower id.
  EXPECT_EQ(plan_defense(w, kWest), (std::vector<Command>{move(kWest, b, 2), move(kWest, a, 2)}));
}

// ---------------------------------------------------------------------------------------------
// Attack step

// West holds P0, P1 and P3, East P2, P4 and P5, at war:
//
//   P0  P1  P2
//   P3  P4  P5
//
// P1 borders East at P2 and P4; P3 at P4.
fixture::World attack_world(std::shared_ptr<const Content> content = fixture::base_like_content()) {
  fixture::World w = plains_world({{0, 1, 2}, {3, 4, 5}}, {0, 0, 1, 0, 1, 1}, std::move(content));
  w.declare_war(kEast, kWest);
  return w;
}

std::vector<Command> plan_attacks(const fixture::World& w, CountryId c) {
  const ai::Survey survey(w.geo, w.world);
  std::vector<Command> out;
  ai::plan_attacks(w.geo, *w.content, w.world, survey, c, ai::frontier(w.geo, w.world, c), out);
  return out;
}

TEST(AiAttack, OnlyDivisionsWithMoreThan699Organization) {
  for (const std::uint32_t organization : {699u, 700u}) {
    fixture::World w = attack_world();
    const DivisionId d = w.add_division(kWest, prov(3));
    w.division(d).organization = organization;
    EXPECT_EQ(plan_attacks(w, kWest),
              organization > 699 ? std::vector<Command>{move(kWest, d, 4)} : std::vector<Command>{})
        << organization;
  }
}

TEST(AiAttack, EmptyEnemyLandGetsOneDivisionEach) {
  fixture::World w = attack_world();
  const DivisionId a = w.add_division(kWest, prov(1));
  const DivisionId b = w.add_division(kWest, prov(1));
  const DivisionId c = w.add_division(kWest, prov(1));
  // Lowered from full organization but still above 699, so it remains a candidate and merely goes
  // to the end of the line. The other two take the two empty provinces, and a finds no goal left.
  w.division(a).organization = 800;  // the freshest go first
  EXPECT_EQ(plan_attacks(w, kWest), (std::vector<Command>{move(kWest, b, 2), move(kWest, c, 4)}));

  // The last candidate stays while an enemy division stands on another side.
  fixture::World v = attack_world();
  v.add_division(kWest, prov(1));
  // The lone division faces two obstacles: going into empty P2 would leave P1 open to the enemy at
  // P4, and attacking P4 has 2 x 27000 = 54000 against 3 x 41000 = 123000.
  v.add_division(kEast, prov(4));
  EXPECT_TRUE(plan_attacks(v, kWest).empty());

  // Busy divisions are not candidates; at peace there is no attack step.
  fixture::World u = attack_world();
  u.division(u.add_division(kWest, prov(1))).movement = Movement{{prov(0)}, 0};
  const DivisionId fighting = u.add_division(kWest, prov(1));
  u.world.battles.push_back(Battle{prov(2), {fighting}, {}});
  u.add_division(kWest, prov(1), kInfantry, 2);
  EXPECT_TRUE(plan_attacks(u, kWest).empty());
  // With the wars gone, a fresh idle division next to empty foreign land still gets no order,
  // which shows that the war and not the lack of candidates opens this step.
  u.world.wars.clear();
  u.add_division(kWest, prov(1));
  EXPECT_TRUE(plan_attacks(u, kWest).empty());
}

TEST(AiAttack, ADefendedProvinceByAllOrNoneAndTerrainAbove1000Blocks) {
  // Three infantry divisions (27000 attack power each) against one (41000 defence power):
  // 2 x 81000 x (1000 - t) / 1000 >= 3 x 41000 holds up to a terrain defence of 240.
  struct Case {
    std::uint64_t terrain_defense;
    int defenders;
    bool attack;
  };
  // At 240 the attack is 81000 x 760 / 1000 = 61560, doubled 123120 against 123000. At 241 it is
  // 61479, doubled 122958, which falls short. From 1000 on the factor is 0; 1000 - 1500 in
  // unsigned numbers would wrap to a huge one and let the attack through.
  const std::vector<Case> cases = {{0, 1, true},     {240, 1, true},   {241, 1, false},
                                   {1000, 1, false}, {1500, 1, false}, {0, 2, false}};
  for (const Case& c : cases) {
    Content content = *fixture::base_like_content();
    content.terrain[terrain_index(Terrain::Plains)].defense = c.terrain_defense;
    fixture::World w = attack_world(std::make_shared<const Content>(std::move(content)));
    std::vector<DivisionId> d;
    for (int i = 0; i < 3; ++i) d.push_back(w.add_division(kWest, prov(3)));
    for (int i = 0; i < c.defenders; ++i) w.add_division(kEast, prov(4));
    const std::vector<Command> expected =
        c.attack ? std::vector<Command>{move(kWest, d[0], 4), move(kWest, d[1], 4), move(kWest, d[2], 4)}
                 : std::vector<Command>{};
    EXPECT_EQ(plan_attacks(w, kWest), expected) << c.terrain_defense << " " << c.defenders;
  }
}

TEST(AiAttack, SidesPastTheTopOf64BitsWeighWhatTheyAre) {
  // Divisions at the top power sum past 64 bits; the odds 2 x A >= 3 x Dv are weighed on the
  // exact sums (plains: no terrain defence).
  using Wide = unsigned __int128;
  struct Case {
    int attackers;
    int defenders;
    bool huge;
    bool attack;
  };
  // With huge divisions the power cancels out and the counts decide: 2 to 1 gives 4 >= 3, 3 to 2
  // gives 6 >= 6 and still attacks, 4 to 3 gives 8 < 9. Sums capped at the top would make 2 to 1
  // look like 1 to 1 and call the attack off.
  const std::vector<Case> cases = {{3, 1, false, true}, {2, 1, false, false}, {2, 1, true, true},
                                   {3, 2, true, true},  {1, 1, true, false},  {4, 3, true, false}};
  for (const Case& c : cases) {
    fixture::World w = attack_world();
    std::vector<DivisionId> d;
    for (int i = 0; i < c.attackers; ++i) {
      d.push_back(c.huge ? add_huge_division(w, kWest, prov(3)) : w.add_division(kWest, prov(3)));
    }
    DivisionId defender{};
    for (int i = 0; i < c.defenders; ++i) {
      defender = c.huge ? add_huge_division(w, kEast, prov(4)) : w.add_division(kEast, prov(4));
    }
    ASSERT_EQ(w.content->terrain_def(Terrain::Plains).defense, 0u);
    // Worked out in 128 bits from one division per side, as those of a side are alike. The
    // assertion below checks the table's answer against the real powers, so a change of the
    // content's values shows up here and is not mistaken for an error of the planner.
    const Wide attack = Wide{war::attack_power(w.division(d.front()))} * c.attackers;
    const Wide defence = Wide{war::defense_power(w.division(defender))} * c.defenders;
    ASSERT_EQ(2 * attack >= 3 * defence, c.attack);
    std::vector<Command> expected;
    if (c.attack) {
      for (const DivisionId id : d) expected.push_back(move(kWest, id, 4));
    }
    EXPECT_EQ(plan_attacks(w, kWest), expected) << c.attackers << " against " << c.defenders << " " << c.huge;
  }
}

TEST(AiAttack, ADivisionMayGetADefenceAndAnAttackMoveTheSameDay) {
  fixture::World w = attack_world();
  w.world.date = at(1936, 1, 3);  // not West's economic day
  // Keeps East's commands out of the list, just as the date keeps out West's economic ones; what
  // remains comes from the defence and attack steps.
  w.world.country(kEast).ai = false;
  const ArmyId army = w.add_army(kWest);  // no order: its divisions are the AI's to move
  std::vector<DivisionId> d;
  for (int i = 0; i < 3; ++i) d.push_back(w.add_division(kWest, prov(1)));
  w.assign(army, d);
  w.division(d[0]).organization = 900;
  w.division(d[1]).organization = 900;
  // Defence: quotas 2 for P1 and 1 for P3, so d2 is sent to P3. Attack: the freshest, d2,
  // goes into P2 and d0 into P4; d1 stays.
  Rng rng = w.world.rng;
  // Both steps read the same unchanged world, in which d2 still stands idle at P1, so the attack
  // step takes it as a candidate although the defence step has just sent it off. The list keeps
  // both moves, defence first.
  EXPECT_EQ(ai::daily(w.geo, *w.content, w.world, rng),
            (std::vector<Command>{move(kWest, d[2], 3), move(kWest, d[2], 2), move(kWest, d[0], 4)}));
}

// ---------------------------------------------------------------------------------------------
// The whole planner against a literal reading of its rules
//
// Written straight from the rules, with the naive scans the planner's indexes replace (every
// division per province, per army and per country, wars looked up in the world's list), so
// that any shortcut of the planner that changes a decision, its order or a draw shows.

namespace literal {

bool in_any_war(const WorldState& w, CountryId c) {
  return std::any_of(w.wars.begin(), w.wars.end(), [&](const War& x) { return x.attacker == c || x.defender == c; });
}

ai::Frontier frontier(const Geography& geo, const WorldState& w, CountryId c) {
  ai::Frontier out;
  bool facing = false;
  for (std::size_t p = 0; p < geo.provinces.size(); ++p) {
    if (geo.provinces[p].sea || w.provinces[p].controller != c) continue;
    bool border = false;
    bool enemy = false;
    for (const ProvinceId q : geo.provinces[p].neighbors) {
      const std::optional<CountryId> other = w.provinces[q.index()].controller;
      // A neighbour province under no control makes no border, and neither does one's own land.
      if (!other || *other == c) continue;
      border = true;
      enemy = enemy || w.at_war(*other, c);
    }
    if (border) out.emplace_back(prov(static_cast<std::uint32_t>(p)), enemy ? 4u : 1u);
    facing = facing || enemy;
  }
  if (facing) {
    // A quiet province keeps its place with weight 0. It gets no troops that way, but it still
    // counts toward the frontier's length, which sets the recruitment cap.
    for (auto& entry : out) entry.second = entry.second == 1 ? 0 : entry.second;
  }
  return out;
}

// Attack and defence power, written out in the order of the rules.
std::uint64_t raw_attack(const Division& d) {
  // Each division rounds down, so the order of the operations is part of the rule. With
  // organization, strength and supply at 1000 and an attack value of 27, base is 1000000, then
  // 27000 after the first division, and a supply factor of 1000 leaves 27000. The products are
  // plain 64-bit ones, so this reading suits ordinary values and not divisions at kTop.
  const std::uint64_t base = (std::uint64_t{d.organization} / 2 + 500) * d.strength;
  const std::uint64_t sup = std::uint64_t{d.supply} / 2 + 500;
  return base * d.template_.stats.attack / 1000 * sup / 1000;
}
std::uint64_t attack_power(const Division& d) { return raw_attack(d) * d.bonus.attack / 1000; }
std::uint64_t defence_power(const Division& d) {
  const std::uint64_t base = (std::uint64_t{d.organization} / 2 + 500) * d.strength;
  const std::uint64_t sup = std::uint64_t{d.supply} / 2 + 500;
  const std::uint64_t def = base * d.template_.stats.defense / 1000 * sup / 1000;
  // A third of the raw attack counts toward the defence, and the defence bonus applies to both
  // parts. At a bonus of 1000, a raw defence of 32000 and a raw attack of 27000 give 32000 + 9000
  // = 41000.
  return def * d.bonus.defense / 1000 + raw_attack(d) * d.bonus.defense / 3000;
}
std::uint64_t strength(const WorldState& w, CountryId c) {
  std::uint64_t s = 0;
  for (const Division& d : w.divisions) {
    if (d.owner == c && d.training == 0) s += attack_power(d) + defence_power(d);
  }
  return s;
}

// Whether the computer may move the division: it has no army, its army has no order, or its army
// is not in the list, as with an id left over from an army that is gone.
bool free(const WorldState& w, const Division& d) {
  if (!d.army) return true;
  for (const Army& a : w.armies) {
    if (a.id == *d.army) return !a.order;
  }
  return true;
}

// One country's planning for one day. It borrows what it is given, so those objects must outlive
// it, and it sees the world as const: the steps append commands and draw numbers but cannot see
// the effect of earlier commands. The frontier and the divisions in battle are worked out
// beforehand by daily().
struct Turn {
  const Geography& geo;
  const Content& content;
  const WorldState& w;
  CountryId c;
  const ai::Frontier& frontier;
  const std::vector<DivisionId>& in_battle;
  Rng& rng;
  std::vector<Command>& out;

  bool fighting(const Division& d) const {
    return std::find(in_battle.begin(), in_battle.end(), d.id) != in_battle.end();
  }

  void economy() {
    const Country& country = w.country(c);
    const std::vector<StateId> held = economy::held_states(geo, w, c);
    std::uint64_t civ = 0;
    std::uint64_t mil = 0;
    std::vector<std::uint64_t> income(content.resources.size(), 0);
    for (const StateId s : held) {
      civ += w.states[s.index()].civilian_factories;
      mil += w.states[s.index()].military_factories;
      const std::vector<std::uint64_t> in = economy::state_income(w.states[s.index()]);
      for (std::size_t r = 0; r < in.size(); ++r) income[r] += in[r];
    }

    // Production.
    const std::size_t kinds = content.equipment.size();
    std::vector<bool> in_c(kinds, false);
    std::uint64_t weights = 0;
    for (std::size_t e = 0; e < kinds; ++e) {
      const EquipmentDef& def = content.equipment[e];
      if (def.ai_weight == 0) continue;
      bool ok = true;
      for (std::size_t r = 0; r < def.resources.size(); ++r) {
        const std::uint64_t n = def.resources[r];
        // An income of any size makes the reserve irrelevant; without one the store must last 60
        // days for a single factory. One resource that falls short rules the equipment out.
        if (n > 0 && income[r] == 0 && country.economy.stockpile[r] < 60 * n) ok = false;
      }
      in_c[e] = ok;
    }
    // Ensures that at least one line is wanted, which `under` below relies on when it reads its
    // result. If that line has weight 0, the sum becomes 1 and the line's share 0, yet as the sole
    // candidate it gets the free factories.
    if (std::none_of(in_c.begin(), in_c.end(), [](bool b) { return b; })) in_c[0] = true;
    for (std::size_t e = 0; e < kinds; ++e) weights += in_c[e] ? content.equipment[e].ai_weight : 0;
    if (weights == 0) weights = 1;
    std::vector<std::uint64_t> plan;
    std::uint64_t assigned = 0;
    for (const ProductionLine& line : country.economy.lines) {
      plan.push_back(line.factories);
      assigned += line.factories;
    }
    // Lines that are not wanted have a share of 0, so each factory on them counts as 1000 too
    // many. They are the first to give one up.
    const auto key = [&](std::size_t e) {
      const std::int64_t want =
          in_c[e] ? static_cast<std::int64_t>(mil * content.equipment[e].ai_weight * 1000 / weights) : 0;
      return want - 1000 * static_cast<std::int64_t>(plan[e]);
    };
    const auto under = [&] {
      std::optional<std::size_t> best;
      for (std::size_t e = 0; e < kinds; ++e) {
        if (in_c[e] && (!best || key(e) > key(*best))) best = e;
      }
      return *best;
    };
    // Does nothing when as many factories are in use as held, or more. The excess is not taken
    // away here; it shrinks by other means or not at all.
    for (std::uint64_t k = assigned; k < mil; ++k) ++plan[under()];
    std::optional<std::size_t> over;
    // Looks at all lines, unlike `under`, since unwanted ones should lose factories too.
    for (std::size_t e = 0; e < kinds; ++e) {
      if (plan[e] > 0 && (!over || key(e) < key(*over))) over = e;
    }
    if (over) {
      const std::size_t u = under();
      if (u != *over && key(u) - key(*over) >= 1001) {
        --plan[*over];
        ++plan[u];
      }
    }
    // Decreases go out before increases, so a factory is given up before another line asks for it.
    // The comparison with the planner covers this order.
    for (std::size_t e = 0; e < kinds; ++e) {
      if (plan[e] < country.economy.lines[e].factories) {
        out.push_back(
            SetProduction{c, EquipmentId(static_cast<std::uint16_t>(e)), static_cast<std::uint32_t>(plan[e])});
      }
    }
    for (std::size_t e = 0; e < kinds; ++e) {
      if (plan[e] > country.economy.lines[e].factories) {
        out.push_back(
            SetProduction{c, EquipmentId(static_cast<std::uint16_t>(e)), static_cast<std::uint32_t>(plan[e])});
      }
    }

    // Construction.
    const auto first = [&](ConstructionEffect effect) -> std::optional<ConstructionId> {
      // The lowest position with the effect. Without such a construction the result is empty: with
      // no factory of the chosen kind even the roads below are skipped.
      for (std::size_t k = 0; k < content.constructions.size(); ++k) {
        if (content.constructions[k].effect == effect) return ConstructionId(static_cast<std::uint16_t>(k));
      }
      return std::nullopt;
    };
    if (country.economy.construction.size() <= 1) {
      const bool military = in_any_war(w, c) || civ >= 2 * mil + 10;
      const std::optional<ConstructionId> kind =
          first(military ? ConstructionEffect::military_factory : ConstructionEffect::civilian_factory);
      if (kind) {
        std::optional<StateId> best;
        std::int64_t best_slots = 0;
        for (const StateId s : held) {
          // A value returned by the check means that the construction is refused there, so the
          // state is passed over.
          if (economy::check_construction(geo, content, w, c, s, *kind)) continue;
          const StateData& d = w.states[s.index()];
          // Signed, because factories may exceed the slots. A project already queued is not
          // subtracted. The comparison below is strict, so the first held state wins a tie.
          const std::int64_t slots = static_cast<std::int64_t>(geo.state(s).provinces.size()) +
                                     std::int64_t{d.infrastructure} + 2 - std::int64_t{d.civilian_factories} -
                                     std::int64_t{d.military_factories};
          if (!best || slots > best_slots) {
            best = s;
            best_slots = slots;
          }
        }
        if (best) {
          // Roads are the second choice, taken when no held state accepts the factory. `best` is
          // still empty at that point and is used again for the search by deposits.
          out.push_back(QueueConstruction{c, *best, *kind});
        } else if (const std::optional<ConstructionId> roads = first(ConstructionEffect::infrastructure)) {
          std::uint64_t best_sum = 0;
          for (const StateId s : held) {
            if (economy::check_construction(geo, content, w, c, s, *roads)) continue;
            std::uint64_t sum = 0;
            for (const std::uint64_t x : w.states[s.index()].deposits) sum += x;
            if (!best || sum > best_sum) {
              best = s;
              best_sum = sum;
            }
          }
          if (best) out.push_back(QueueConstruction{c, *best, *roads});
        }
      }
    }

    // Recruitment.
    const std::uint64_t f = frontier.size();
    const std::uint64_t n = static_cast<std::uint64_t>(
        std::count_if(w.divisions.begin(), w.divisions.end(), [&](const Division& d) { return d.owner == c; }));
    std::uint64_t cap = std::max<std::uint64_t>(2 * f / 3, 3);
    if (in_any_war(w, c)) cap += f / 2;
    cap = std::min<std::uint64_t>(cap, 60);
    // Leaving here comes before the draw, so a country at its cap uses no random number. From the
    // next line on, one is spent whatever the outcome.
    if (n >= cap) return;
    const std::uint64_t r = rng.next_u64() >> 32;
    const std::vector<Template>& ts = country.military.templates;
    // Asks for more than the division costs, twice the manpower and half as much again of the
    // equipment, so that raising one does not empty the stores. The half is rounded down: a need
    // of 151 asks for 226.
    const auto affordable = [&](const Template& t) {
      if (country.military.manpower < 2 * t.stats.manpower) return false;
      for (std::size_t k = 0; k < std::min(country.economy.equipment.size(), t.stats.equipment.size()); ++k) {
        if (country.economy.equipment[k] < 3 * t.stats.equipment[k] / 2) return false;
      }
      return true;
    };
    std::optional<std::uint32_t> a;
    std::optional<std::uint32_t> l;
    // Runs from the last template to the first, so the lowest position of each role is what
    // remains. The decrement inside the condition lets the unsigned index stop at 0 without
    // wrapping.
    for (std::uint32_t i = static_cast<std::uint32_t>(ts.size()); i-- > 0;) {
      if (ts[i].role == TemplateRole::armored) a = i;
      if (ts[i].role == TemplateRole::line) l = i;
    }
    std::optional<std::uint32_t> chosen;
    if (a && affordable(ts[*a]) && r < 0x4CCCCCCD) {
      chosen = a;
    } else if (l && affordable(ts[*l])) {
      chosen = l;
    }
    if (!chosen) return;
    // The capital serves only while it is both owned and controlled; land that is merely occupied,
    // or lost to an occupier, does not qualify.
    const ProvinceState& capital = w.province(country.capital);
    if (capital.owner == c && capital.controller == c) {
      out.push_back(RecruitDivision{c, *chosen, country.capital});
    } else if (!held.empty()) {
      out.push_back(RecruitDivision{c, *chosen, geo.state(held.front()).seat});
    }
  }

  void armies() {
    std::vector<DivisionId> unassigned;
    for (const Division& d : w.divisions) {
      if (d.owner == c && d.training == 0 && !d.army) unassigned.push_back(d.id);
    }
    if (unassigned.empty()) return;
    std::optional<ArmyId> best;
    std::uint64_t best_size = 0;
    bool empty_army = false;
    const std::uint64_t per = std::max<std::uint64_t>(content.rules.divisions_per_army, 1);
    for (const Army& army : w.armies) {
      if (army.owner != c) continue;
      const std::uint64_t size = static_cast<std::uint64_t>(
          std::count_if(w.divisions.begin(), w.divisions.end(), [&](const Division& d) { return d.army == army.id; }));
      if (size == 0) empty_army = true;
      // Too full for the whole list, so the army is passed over; the list is not split. This
      // stands after the check for an empty army, because an army without divisions must block a
      // new one even when the list is too long for it.
      if (size + unassigned.size() > 2 * per) continue;
      if (!best || size < best_size || (size == best_size && army.id < *best)) {
        best = army.id;
        best_size = size;
      }
    }
    if (best) {
      out.push_back(AssignToArmy{c, *best, unassigned});
    } else if (!empty_army) {
      out.push_back(CreateArmy{c});
    }
  }

  void defence() {
    std::uint32_t total = 0;
    for (const auto& entry : frontier) total += entry.second;
    // The weights are zero together just when the frontier is empty, since a quiet 0 occurs only
    // beside an enemy's 4. Returning here also protects the divisions by `total` below.
    if (total == 0) return;
    std::vector<const Division*> ready;
    for (const Division& d : w.divisions) {
      if (d.owner == c && d.training == 0) ready.push_back(&d);
    }
    const auto d = static_cast<std::uint32_t>(ready.size());
    struct Entry {
      ProvinceId p;
      std::uint32_t weight, quota, remainder, kept = 0;
    };
    std::vector<Entry> alloc;
    std::uint32_t given = 0;
    for (const auto& [p, weight] : frontier) {
      alloc.push_back({p, weight, d * weight / total, d * weight % total});
      given += alloc.back().quota;
    }
    std::sort(alloc.begin(), alloc.end(), [](const Entry& x, const Entry& y) {
      return x.remainder != y.remainder ? x.remainder > y.remainder : x.p < y.p;
    });
    // The divisions left over by rounding go to the largest remainders. There are fewer of them
    // than provinces with a remainder above 0, so the index stays in range and a province of
    // weight 0 gets none.
    for (std::uint32_t k = 0; k < d - given; ++k) ++alloc[k].quota;
    const auto entry_at = [&](ProvinceId p) -> Entry* {
      for (Entry& e : alloc) {
        if (e.p == p) return &e;
      }
      return nullptr;
    };
    std::vector<const Division*> spare;
    for (const Division* div : ready) {
      if (div->movement || fighting(*div) || !free(w, *div)) continue;
      // Divisions standing on the frontier fill their province's quota in list order; those beyond
      // it, and those inland, become spare. The busy ones left out above do not use up `kept`.
      Entry* e = entry_at(div->location);
      if (e && e->kept < e->quota) {
        ++e->kept;
      } else {
        spare.push_back(div);
      }
    }
    struct Need {
      ProvinceId p;
      std::uint32_t need, weight;
    };
    std::vector<Need> needs;
    for (const Entry& e : alloc) {
      std::uint32_t have = 0;
      for (const Division* div : ready) {
        // A moving division counts where its path ends and not where it stands. All ready
        // divisions count, including those that fight or follow an order, so their goals are not
        // filled twice.
        const ProvinceId dest = div->movement ? div->movement->path.back() : div->location;
        have += dest == e.p;
      }
      if (e.quota > have) needs.push_back({e.p, e.quota - have, e.weight});
    }
    // The most threatened province first, then the largest gap, then the lowest number. As the
    // day's moves are limited, this order decides who goes without.
    std::sort(needs.begin(), needs.end(), [](const Need& x, const Need& y) {
      if (x.weight != y.weight) return x.weight > y.weight;
      if (x.need != y.need) return x.need > y.need;
      return x.p < y.p;
    });
    int moves = 0;
    for (const Need& need : needs) {
      for (std::uint32_t k = 0; k < need.need; ++k) {
        if (moves == 12 || spare.empty()) return;
        std::optional<std::size_t> best;
        std::int64_t best_near = 0;
        for (std::size_t i = 0; i < spare.size(); ++i) {
          if (geo.province(spare[i]->location).landmass != geo.province(need.p).landmass) continue;
          const PointF a = geo.province(spare[i]->location).center;
          const PointF b = geo.province(need.p).center;
          // Centres are rounded to thousandths of a pixel before subtracting, so distances are
          // whole numbers and ties are exact. Cells next to each other are 4000 apart, 16000000
          // when squared.
          const std::int64_t dx = std::llround(a.x * 1000.0f) - std::llround(b.x * 1000.0f);
          const std::int64_t dy = std::llround(a.y * 1000.0f) - std::llround(b.y * 1000.0f);
          const std::int64_t near = dx * dx + dy * dy;
          if (!best || near < best_near || (near == best_near && spare[i]->id < spare[*best]->id)) {
            best = i;
            best_near = near;
          }
        }
        // No spare division shares this landmass, so the rest of this need is given up, but later
        // needs on another landmass may still be met. Running out of moves or spares, by contrast,
        // ends the step.
        if (!best) break;
        out.push_back(MoveDivision{c, spare[*best]->id, need.p});
        spare.erase(spare.begin() + static_cast<std::ptrdiff_t>(*best));
        ++moves;
      }
    }
  }

  void attacks() {
    if (!in_any_war(w, c) || frontier.empty()) return;
    const auto enemy_division_at = [&](ProvinceId m) { return !orders::enemies_at(w, m, c).empty(); };
    for (const auto& [p, weight] : frontier) {
      std::vector<const Division*> cands;
      for (const Division& d : w.divisions) {
        // Movement is read from the world, so a move planned earlier the same day does not rule a
        // division out.
        if (d.owner == c && d.location == p && d.training == 0 && !d.movement && !fighting(d) && free(w, d) &&
            d.organization > 699) {
          cands.push_back(&d);
        }
      }
      std::sort(cands.begin(), cands.end(), [](const Division* x, const Division* y) {
        return x->organization != y->organization ? x->organization > y->organization : x->id < y->id;
      });
      // Neighbours are visited in the map's order, and the candidates dwindle on the way, so an
      // earlier neighbour gets the freshest divisions.
      for (const ProvinceId n : geo.province(p).neighbors) {
        if (cands.empty()) break;
        const std::optional<CountryId> holder = w.province(n).controller;
        if (!holder || *holder == c || !w.at_war(*holder, c) || geo.province(n).sea) continue;
        const std::vector<const Division*> enemies = orders::enemies_at(w, n, c);
        if (!enemies.empty()) {
          std::uint64_t att = 0;
          for (const Division* d : cands) att += attack_power(*d);
          std::uint64_t def = 0;
          for (const Division* d : enemies) def += defence_power(*d);
          const std::uint64_t t = content.terrain_def(geo.province(n).terrain).defense;
          // All candidates attack together or none does. After a refusal they stay available for
          // the next neighbour; after an attack none is left and the loop ends.
          if (2 * (att * (t >= 1000 ? 0 : 1000 - t) / 1000) >= 3 * def) {
            for (const Division* d : cands) out.push_back(MoveDivision{c, d->id, n});
            cands.clear();
          }
          continue;
        }
        const std::vector<ProvinceId>& around = geo.province(p).neighbors;
        const bool threat =
            std::any_of(around.begin(), around.end(), [&](ProvinceId m) { return m != n && enemy_division_at(m); });
        // The last division leaves only if no enemy stands on another side of the province; with
        // two or more, one can go because another stays behind.
        if (cands.size() >= 2 || !threat) {
          out.push_back(MoveDivision{c, cands.front()->id, n});
          cands.erase(cands.begin());
        }
      }
    }
  }

  void war() {
    // None of these conditions costs a draw. The hour given here is midnight on 1 April 1936, as
    // the date test above confirms.
    if (w.date.hour() != 0 || w.date.ymd().day != 1 || in_any_war(w, c) || w.date.hours < -295872) return;
    const std::uint64_t own = strength(w, c);
    std::vector<CountryId> cands;
    for (std::size_t p = 0; p < geo.provinces.size(); ++p) {
      if (geo.provinces[p].sea || w.provinces[p].controller != c) continue;
      for (const ProvinceId q : geo.provinces[p].neighbors) {
        const std::optional<CountryId> other = w.province(q).controller;
        if (other && *other != c && w.country(*other).alive &&
            std::find(cands.begin(), cands.end(), *other) == cands.end()) {
          cands.push_back(*other);
        }
      }
    }
    std::optional<CountryId> target;
    std::uint64_t weakest = 0;
    for (const CountryId x : cands) {
      const std::uint64_t s = strength(w, x);
      // Half as strong or more is no target. A country without any strength finds none either,
      // since nothing is below half of zero.
      if (100 * s >= 50 * own) continue;
      if (!target || s < weakest || (s == weakest && x < *target)) {
        target = x;
        weakest = s;
      }
    }
    if (!target) {
      // Spends the number that the decision would have used, so a country draws once on such a day
      // with or without a target.
      rng.next_u64();
      return;
    }
    if ((rng.next_u64() >> 32) < 0x26666667) out.push_back(DeclareWar{c, *target});
  }
};

std::vector<Command> daily(const Geography& geo, const Content& content, const WorldState& w, Rng& rng) {
  std::vector<Command> out;
  const std::vector<DivisionId> in_battle = divisions_in_battle(w.battles);
  // Rounds toward zero, so before 1970 the hours after midnight already belong to the next day's
  // count.
  const std::int64_t days = w.date.hours / 24;
  for (std::size_t i = 0; i < w.countries.size(); ++i) {
    if (!w.countries[i].alive || !w.countries[i].ai) continue;
    const CountryId c(static_cast<std::uint16_t>(i));
    const ai::Frontier f = frontier(geo, w, c);
    Turn turn{geo, content, w, c, f, in_battle, rng, out};
    // The remainder of a negative number is zero or negative in C++, so 7 is added and the
    // remainder taken again. The steps that follow keep a fixed order, because it determines both
    // the order of the commands and which draw goes to which decision.
    if (((static_cast<std::int64_t>(i) + days) % 7 + 7) % 7 == 0) turn.economy();
    turn.armies();
    turn.defence();
    turn.attacks();
    turn.war();
  }
  return out;
}

}  // namespace literal

TEST(AiPlanner, AgreesWithALiteralReadingOfTheRulesThroughAGame) {
  // Two years of the default game played by the computer, compared every day, and again with
  // some of each day's armies given standing orders and one country handed to the player.
  Simulation sim = Simulation::create(MapGenParams::defaults());
  // A generator of its own for the variations, so that they do not disturb the random numbers of
  // the game.
  Rng shake(19);
  std::set<std::size_t> kinds;
  for (int day = 0; day < 730; ++day) {
    for (int h = 0; h < 24; ++h) sim.tick();
    for (const bool varied : {false, true}) {
      // A copy, so the orders and the change of player below affect this comparison alone and the
      // game runs on as if nothing had been varied.
      WorldState w = sim.world;
      if (varied) {
        for (Army& a : w.armies) {
          if (shake.below(3) == 0) a.order = Reserve{w.country(a.owner).capital};
        }
        w.countries[shake.below(static_cast<std::uint32_t>(w.countries.size()))].ai = false;
      }
      // Both planners start from the same generator state. Comparing the two afterwards catches a
      // surplus draw that happened not to change a command.
      Rng mine = w.rng;
      Rng theirs = w.rng;
      const std::vector<Command> planned = ai::daily(sim.geo, *sim.content, w, mine);
      ASSERT_EQ(planned, literal::daily(sim.geo, *sim.content, w, theirs)) << "day " << day << " " << varied;
      ASSERT_EQ(mine, theirs) << "day " << day;
      // Collects the kinds that turned up. The check at the end wants exactly the listed set, so
      // it fails if one of them stops occurring and also if another, such as CreateArmy, begins
      // to.
      for (const Command& c : planned) kinds.insert(c.index());
    }
  }
  // Every kind of decision was among those compared.
  EXPECT_EQ(kinds, (std::set<std::size_t>{Command(SetProduction{}).index(), Command(QueueConstruction{}).index(),
                                          Command(RecruitDivision{}).index(), Command(MoveDivision{}).index(),
                                          Command(DeclareWar{}).index(), Command(AssignToArmy{}).index()}));
}

// ---------------------------------------------------------------------------------------------
// Soak: the default world played by the computer

// What must hold after every tick of a game run by the computer players.
void expect_sound(const Simulation& sim) {
  // The assertions end this function but not the test that called it, so the caller has to look
  // for a fatal failure itself.
  const WorldState& w = sim.world;
  std::vector<bool> owns(w.countries.size(), false);
  for (const ProvinceState& p : w.provinces) {
    if (p.owner && w.has_country(*p.owner)) owns[p.owner->index()] = true;
  }
  for (const Country& c : w.countries) {
    // Works both ways: a living country owns at least one province, and a country without any is
    // dead.
    ASSERT_EQ(c.alive, owns[c.id.index()]) << c.tag << " on " << w.date.hours;
  }
  for (const Division& d : w.divisions) {
    ASSERT_TRUE(sim.geo.has_province(d.location) && !sim.geo.province(d.location).sea) << "division " << d.id.value;
    ASSERT_TRUE(w.has_country(d.owner) && w.country(d.owner).alive) << "division " << d.id.value;
    ASSERT_LE(d.supply, 1000u);
  }
  for (const std::uint16_t s : w.supply) ASSERT_LE(s, 1000u);
  const forces::DivisionIndex index(w.divisions);
  for (const Battle& b : w.battles) {
    for (const DivisionId a : b.attackers) {
      for (const DivisionId d : b.defenders) {
        const auto i = index.find(a);
        const auto j = index.find(d);
        // Destroyed in the battle, or removed with its capitulated country (whose wars end).
        if (!i || !j) continue;
        ASSERT_TRUE(w.at_war(w.divisions[*i].owner, w.divisions[*j].owner))
            << "battle at " << b.province.value << " on " << w.date.hours;
      }
    }
  }
}

TEST(AiSoak, TwoYearsOfTheDefaultWorldPlayedByTheComputer) {
  // Two games made apart, so that nothing they might share by being copies hides a difference.
  Simulation a = Simulation::create(MapGenParams::defaults());
  Simulation b = Simulation::create(MapGenParams::defaults());
  const WorldState start = a.world;
  // Checks the premise that no country waits for a human player, since one that did would stand
  // idle for the whole run.
  ASSERT_TRUE(std::all_of(start.countries.begin(), start.countries.end(), [](const Country& c) { return c.ai; }));
  std::size_t wars = 0;
  std::size_t capitulations = 0;
  const GameDate end = at(1938, 1, 1);
  while (a.world.date < end) {
    const TickReport report = a.tick();
    // Compares the two games after each hour, so a difference is reported at the hour where it
    // first shows and not merely at the end.
    ASSERT_EQ(report, b.tick()) << a.world.date.hours;
    for (const Event& e : report.events) {
      wars += std::holds_alternative<WarDeclared>(e);
      capitulations += std::holds_alternative<Capitulated>(e);
    }
    expect_sound(a);
    if (::testing::Test::HasFatalFailure()) return;
  }
  // The reports can agree while some field they do not mention differs, so the complete worlds are
  // compared as well.
  EXPECT_EQ(a.world, b.world);
  std::size_t changed = 0;
  for (std::size_t p = 0; p < start.provinces.size(); ++p) {
    changed += start.provinces[p].owner != a.world.provinces[p].owner;
  }
  // A game in which nothing happened would pass the checks above without testing much, so wars,
  // capitulations and changes of ownership must have occurred.
  EXPECT_GT(wars, 0u);
  EXPECT_GT(capitulations, 0u);
  EXPECT_GT(changed, 0u);
  // Puts the counts into the test's own record, where a shift in the game's balance can be read
  // off even while the test passes.
  RecordProperty("wars", static_cast<int>(wars));
  RecordProperty("capitulations", static_cast<int>(capitulations));
  RecordProperty("provinces_changed_hands", static_cast<int>(changed));
}

}  // namespace
}  // namespace vardeck
