/*
 * Checks how military movement behaves: what a step costs, which route is chosen, how fast a
 * division marches, and what one hour of marching and fighting does to a world. The tests mostly
 * build a fresh fixture world, set the few values they need by hand, then call one function or
 * step the world with run_hour. The numbers hang together: step_cost is what a Movement's progress
 * has to reach, effective_speed is what an hour adds to it, and eta_hours is the remaining cost
 * divided by that speed, rounded up. Divisions are held by id and looked up again after an hour,
 * since an hour can erase them.
 */
#include "sim/military.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

#include "sim/sim.hpp"
#include "sim/world.hpp"
#include "support/fixture.hpp"

namespace vardeck {
namespace {

using fixture::kAldoria;
using fixture::kBorvia;
using fixture::kCendra;
using fixture::prov;

// Template indices handed to add_division, so they must follow the order of the templates in the
// fixture content. The tests below rely on infantry marching 800 an hour whatever its supply, and
// motorized 2000 at full supply.
constexpr std::uint32_t kInfantry = 0;
constexpr std::uint32_t kMotorized = 1;

// A row of plains provinces of 10 x 10 pixels (centres 10000 milli-pixels apart) in one state
// at infrastructure 0, owned by one country.
fixture::World plains_row(std::uint32_t length) {
  fixture::MapLayout layout;
  layout.cell_size = 10;
  layout.cells.emplace_back();
  for (std::uint32_t i = 0; i < length; ++i) {
    layout.cells[0].push_back(i);
    layout.terrain.push_back(Terrain::Plains);
  }
  // The provinces all go into one state, so a single infrastructure value sets the factor for the
  // whole row.
  fixture::MapLayout::State state{"Row", {}, 0};
  for (std::uint32_t i = 0; i < length; ++i) state.provinces.push_back(i);
  layout.states.push_back(state);
  fixture::World w = fixture::World::make(fixture::base_like_content(), layout,
                                          {fixture::CountrySetup{"ROW", "Rowland", {1, 2, 3}, {0}, 0}});
  // Set outright so that the expected numbers can be worked out by hand: entering a province of
  // the row then costs 10000 * 13 / 10 = 13000.
  w.world.states[0].infrastructure = 0;
  return w;
}

// Runs the military step alone, so values set by hand, such as supply, stay as the test left them.
// The report starts empty on each call and therefore holds just the events and border changes of
// that hour.
TickReport run_hour(fixture::World& w) {
  TickReport report;
  military::hourly(w.geo, *w.content, w.world, report);
  return report;
}

// The expected costs follow distance * terrain movement / 10 * factor / 10, where the factor is 13
// minus the infrastructure and at least 1. Forest at 3 gives 10000 * 15 / 10 * 10 / 10 = 15000.
// Plains at 12 gives factor 1 and so 1000; at 200 the plain subtraction would be negative, and the
// cost is still 1000.
TEST(StepCost, TerrainAndInfrastructureOfTheDestination) {
  fixture::World w = plains_row(2);
  struct Case {
    Terrain terrain;
    std::uint8_t infrastructure;
    std::uint64_t cost;
  };
  // Centres 10000 apart: plains at 0 cost 1.3 times the distance, at 5 0.8 times, mountains at
  // 0 4.55 times. From 12 levels on the factor stays at 1 instead of reaching 0 or wrapping.
  const std::vector<Case> cases = {
      {Terrain::Plains, 0, 13000},  {Terrain::Plains, 5, 8000},  {Terrain::Mountains, 0, 45500},
      {Terrain::Forest, 3, 15000},  {Terrain::Plains, 12, 1000}, {Terrain::Plains, 13, 1000},
      {Terrain::Plains, 200, 1000},
  };
  for (const Case& c : cases) {
    // Only the terrain of P1, the province being entered, changes. P0 stays plains, so a cost that
    // looked at the province being left would fail the mountain and forest cases.
    w.geo.provinces[1].terrain = c.terrain;
    w.world.states[0].infrastructure = c.infrastructure;
    EXPECT_EQ(military::step_cost(w.geo, *w.content, w.world, prov(0), prov(1)), c.cost)
        << terrain_name(c.terrain) << " at infrastructure " << int(c.infrastructure);
  }
}

TEST(StepCost, ProvinceWithoutStateUsesFactorTwelve) {
  fixture::World w = fixture::World::small();
  // S10 is sea and belongs to no state; plains-like movement 10 of the ocean entry.
  const std::uint64_t d = w.geo.distance(prov(3), prov(10));
  // Without a state there is no infrastructure to read. Factor 12 is what a state at level 1 would
  // give.
  EXPECT_EQ(military::step_cost(w.geo, *w.content, w.world, prov(3), prov(10)), d * 10 / 10 * 12 / 10);
  // A province that does not exist costs the largest possible value rather than 0, so it can't
  // pass for a free step.
  EXPECT_EQ(military::step_cost(w.geo, *w.content, w.world, prov(3), ProvinceId(40)), UINT64_MAX);
}

TEST(FindPath, NoRouteCases) {
  fixture::World w = fixture::World::small();
  const auto path = [&](ProvinceId from, ProvinceId to) {
    return military::find_path(w.geo, *w.content, w.world, kAldoria, from, to);
  };
  // Aldoria could otherwise enter P4, as StartingProvinceNeedNotBePassable does, so the missing
  // controller is what closes it here. The lambda holds the world by reference and sees this
  // change.
  w.set_controller(prov(4), std::nullopt);
  EXPECT_EQ(path(prov(0), prov(0)), std::nullopt) << "own province";
  EXPECT_EQ(path(prov(5), prov(11)), std::nullopt) << "sea";
  EXPECT_EQ(path(prov(0), prov(4)), std::nullopt) << "no controller";
  EXPECT_EQ(path(prov(1), prov(2)), std::nullopt) << "at peace";
  EXPECT_EQ(path(prov(0), ProvinceId(99)), std::nullopt) << "no such province";
}

TEST(FindPath, CheapestRouteThroughEnemyLand) {
  fixture::World w = fixture::World::small();
  // The war is what opens P2 and P3; at peace the step from P1 to P2 is refused, as in
  // NoRouteCases.
  w.declare_war(kAldoria, kBorvia);
  // Forest 6000 + hills 7200 + plains 4000 beats the way round through the marsh and mountains.
  const auto path = military::find_path(w.geo, *w.content, w.world, kAldoria, prov(0), prov(3));
  // The route leaves out the starting province and ends with the destination, the same form as the
  // path in a Movement. Its cost is 6000 + 7200 + 4000 = 17200.
  EXPECT_EQ(path, (std::vector<ProvinceId>{prov(1), prov(2), prov(3)}));
  // Cendra's land stays closed: Aldoria is at peace with it.
  EXPECT_EQ(military::find_path(w.geo, *w.content, w.world, kAldoria, prov(0), prov(9)), std::nullopt);
}

TEST(FindPath, StartingProvinceNeedNotBePassable) {
  fixture::World w = fixture::World::small();
  // Aldoria is at peace with Cendra, so it could not enter P1 now. The start is exempt from that
  // check, which lets a division leave a province that has closed around it.
  w.set_controller(prov(1), kCendra);
  // Through P0 or P5 costs the same; the lower province is expanded first.
  const auto path = military::find_path(w.geo, *w.content, w.world, kAldoria, prov(1), prov(4));
  EXPECT_EQ(path, (std::vector<ProvinceId>{prov(0), prov(4)}));
}

TEST(FindPath, EqualRoutesGoThroughTheLowerProvince) {
  // 2 x 2 plains: P0 P1 / P2 P3. Both routes from P0 to P3 cost the same.
  fixture::MapLayout layout;
  layout.cells = {{0, 1}, {2, 3}};
  layout.terrain.assign(4, Terrain::Plains);
  layout.states = {{"All", {0, 1, 2, 3}, 0}};
  fixture::World w =
      fixture::World::make(fixture::base_like_content(), layout, {fixture::CountrySetup{"SQ", "Square", {}, {0}, 0}});
  const CountryId c(0);
  EXPECT_EQ(military::find_path(w.geo, *w.content, w.world, c, prov(0), prov(3)),
            (std::vector<ProvinceId>{prov(1), prov(3)}));
  // The way back also goes through P1, so the tie is settled by province number and not by the
  // direction of the search.
  EXPECT_EQ(military::find_path(w.geo, *w.content, w.world, c, prov(3), prov(0)),
            (std::vector<ProvinceId>{prov(1), prov(0)}));
}

TEST(FindPath, ProvincesReachedMoreCheaplyAfterTheirExpansionAreExpandedAgain) {
  // P0 P1 P2 P3 / P4 P5 P6 P7, cells 10 pixels wide, one state each. Roads of level 12 make
  // some steps far cheaper than the estimate of 0.8 per milli-pixel. The search reaches P6 and
  // P7 first from the north through P2 and expands them; only later does the southern road
  // through P5 reach them for less. Expanding them again carries the saving on to P3: the
  // route 4 5 6 7 3 costs 46100, the northern 1 2 3 47600.
  fixture::MapLayout layout;
  layout.cell_size = 10;
  layout.cells = {{0, 1, 2, 3}, {4, 5, 6, 7}};
  layout.terrain = {Terrain::Mountains, Terrain::Plains, Terrain::Hills, Terrain::Marsh,
                    Terrain::Tundra,    Terrain::Hills,  Terrain::Hills, Terrain::Desert};
  const char* const names[] = {"S0", "S1", "S2", "S3", "S4", "S5", "S6", "S7"};
  // One state for each province lets each step have its own infrastructure.
  for (std::uint32_t i = 0; i < 8; ++i) layout.states.push_back({names[i], {i}, i});
  fixture::World w = fixture::World::make(fixture::base_like_content(), layout,
                                          {fixture::CountrySetup{"RD", "Roadland", {}, {0, 1, 2, 3, 4, 5, 6, 7}, 0}});
  // Level 12 means factor 1, a tenth of the terrain's plain cost, so P4, P6 and P7 are cheap to
  // enter. P5 at level 1 has factor 12, and this dear step is why the southern road is found late.
  const std::uint8_t infrastructure[] = {12, 5, 2, 4, 12, 1, 12, 12};
  for (std::uint32_t i = 0; i < 8; ++i) w.world.states[i].infrastructure = infrastructure[i];
  // Both routes end with the same step into P3, so the saving of 1500 has to be made by the time
  // P7 is reached. A search that never reopened an expanded province would miss it and return 1 2
  // 3.
  EXPECT_EQ(military::find_path(w.geo, *w.content, w.world, CountryId(0), prov(0), prov(3)),
            (std::vector<ProvinceId>{prov(4), prov(5), prov(6), prov(7), prov(3)}));
}

TEST(EffectiveSpeed, FuelUsersAreSlowedByLowSupply) {
  fixture::World w = fixture::World::small();
  struct Case {
    std::uint32_t template_index;
    std::uint32_t supply;
    std::uint64_t speed;
  };
  // Motorized speed scales with supply out of 1000: at 600 it is 2000 * 600 / 1000 = 1200. At 100
  // that would be 200, but the speed does not drop below 500, so a division without supply still
  // moves. Infantry ignores supply.
  const std::vector<Case> cases = {
      {kMotorized, 1000, 2000}, {kMotorized, 600, 1200}, {kMotorized, 100, 500},
      {kMotorized, 0, 500},     {kInfantry, 0, 800},     {kInfantry, 1000, 800},
  };
  for (const Case& c : cases) {
    Division& d = w.division(w.add_division(kAldoria, prov(0), c.template_index));
    d.supply = c.supply;
    EXPECT_EQ(military::effective_speed(d), c.speed) << c.template_index << " at " << c.supply;
  }
}

TEST(CoversEquipment, EveryNeedAgainstTheStockAtItsPosition) {
  TemplateStats stats;
  // Needs are matched to the stock by index. An exact match is enough, surplus at one index does
  // not make up for a lack at another, and stock beyond the last need is ignored.
  stats.equipment = {5, 0, 3};
  struct Case {
    std::vector<std::uint64_t> stock;
    bool covered;
  };
  const std::vector<Case> cases = {
      {{5, 0, 3}, true},  {{9, 9, 9, 9}, true}, {{5, 0, 2}, false},
      {{4, 9, 9}, false}, {{5, 0}, false},  // a need past the end of the stock meets an empty store
      {{}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(military::covers_equipment(c.stock, stats), c.covered);
  stats.equipment = {5, 0, 0};
  // A need of 0 past the end of the stock is met, so a short stock fails only where something is
  // really needed there.
  EXPECT_TRUE(military::covers_equipment({5}, stats));
}

TEST(Hourly, MarchCarriesTheRemainderIntoTheNextStep) {
  fixture::World w = plains_row(3);
  const DivisionId id = w.add_division(CountryId(0), prov(0));
  w.division(id).movement = Movement{{prov(1), prov(2)}, 0};
  // Both steps together cost 26000, and 26000 / 800 = 32.5 rounds up to 33 hours.
  EXPECT_EQ(military::eta_hours(w.geo, *w.content, w.world, w.division(id)), 33u);

  for (int hour = 1; hour <= 16; ++hour) run_hour(w);
  EXPECT_EQ(w.division(id).location, prov(0));
  // 16 * 800 = 12800, still 200 short of the 13000 needed to enter P1.
  EXPECT_EQ(w.division(id).movement->progress, 12800u);

  run_hour(w);  // hour 17
  ASSERT_TRUE(w.division(id).movement);
  EXPECT_EQ(w.division(id).location, prov(1));
  // Hour 17 brings the progress to 13600. Entering P1 uses 13000 of it, drops P1 from the path and
  // keeps the other 600.
  EXPECT_EQ(*w.division(id).movement, (Movement{{prov(2)}, 600}));
  // (13000 - 600) / 800 = 15.5, rounded up to 16, which agrees with the first estimate: 17 + 16 =
  // 33.
  EXPECT_EQ(military::eta_hours(w.geo, *w.content, w.world, w.division(id)), 16u);

  for (int hour = 18; hour <= 32; ++hour) run_hour(w);
  EXPECT_EQ(w.division(id).location, prov(1));
  run_hour(w);  // hour 33
  EXPECT_EQ(w.division(id).location, prov(2));
  // Progress stood at 12600 after hour 32 and passes 13000 in hour 33. With the last province
  // entered the movement is removed, so the estimate below has nothing to measure.
  EXPECT_FALSE(w.division(id).movement);
  EXPECT_EQ(military::eta_hours(w.geo, *w.content, w.world, w.division(id)), std::nullopt);
}

TEST(Hourly, AtMostOneProvinceAnHourHoweverFast) {
  fixture::World w = plains_row(3);
  const DivisionId id = w.add_division(CountryId(0), prov(0));
  w.division(id).movement = Movement{{prov(1), prov(2)}, 30000};
  run_hour(w);
  EXPECT_EQ(w.division(id).location, prov(1));
  // The 17800 left over would pay for P2 as well, but the division stops at P1 and keeps the
  // surplus for the next hour.
  EXPECT_EQ(*w.division(id).movement, (Movement{{prov(2)}, 30000 + 800 - 13000}));
}

TEST(Hourly, LowSupplySlowsAMotorizedMarch) {
  fixture::World w = plains_row(2);
  const DivisionId mot = w.add_division(CountryId(0), prov(0), kMotorized);
  const DivisionId inf = w.add_division(CountryId(0), prov(0), kInfantry);
  w.division(mot).supply = 600;
  w.division(inf).supply = 0;
  w.division(mot).movement = Movement{{prov(1)}, 0};
  w.division(inf).movement = Movement{{prov(1)}, 0};
  // 13000 / 1200 is about 10.8, so 11 hours. The estimate uses the supply the division has now.
  EXPECT_EQ(military::eta_hours(w.geo, *w.content, w.world, w.division(mot)), 11u);  // 13000 / 1200
  for (int hour = 1; hour <= 10; ++hour) run_hour(w);
  EXPECT_EQ(w.division(mot).movement->progress, 12000u);
  EXPECT_EQ(w.division(inf).movement->progress, 8000u);
  run_hour(w);
  EXPECT_EQ(w.division(mot).location, prov(1));
}

TEST(Hourly, TrainingEndsBeforeTheFirstStep) {
  fixture::World w = plains_row(2);
  // One hour of training is left. The hour that brings it to 0 adds no progress; marching starts
  // with the next one.
  const DivisionId id = w.add_division(CountryId(0), prov(0), kInfantry, 1);
  w.division(id).movement = Movement{{prov(1)}, 0};
  run_hour(w);
  EXPECT_EQ(w.division(id).training, 0u);
  EXPECT_EQ(w.division(id).movement->progress, 0u);
  run_hour(w);
  EXPECT_EQ(w.division(id).movement->progress, 800u);
}

TEST(Hourly, ClosedNextProvinceEndsTheMovement) {
  fixture::World w = fixture::World::small();
  w.declare_war(kAldoria, kBorvia);
  const DivisionId id = w.add_division(kAldoria, prov(1));
  // The progress of 5000 is lost with the movement. The order is dropped whole, with no new route
  // sought to P3, although that is still enemy land.
  w.division(id).movement = Movement{{prov(2), prov(3)}, 5000};
  w.set_controller(prov(2), kCendra);  // neutral toward Aldoria
  const TickReport report = run_hour(w);
  EXPECT_FALSE(w.division(id).movement);
  EXPECT_EQ(w.division(id).location, prov(1));
  EXPECT_FALSE(report.borders_changed);
}

TEST(Hourly, EnteringProvincesChangesControlAndTopplesCapitals) {
  struct Case {
    const char* name;
    ProvinceId from;
    ProvinceId to;
    std::optional<CountryId> controller_before;  // of `to`
    bool borders_changed;
    std::vector<Event> events;
  };
  // CapitalFallen names the country that lost its capital first and the one that took it second.
  // It is expected only where that country itself still held the capital: taking P3 from Cendra
  // changes the border but topples nobody. Entering land already under one's own control changes
  // nothing.
  const std::vector<Case> cases = {
      {"enemy capital held by the enemy", prov(2), prov(3), kBorvia, true, {CapitalFallen{kBorvia, kAldoria}}},
      {"own capital retaken", prov(1), prov(0), kBorvia, true, {}},
      {"enemy capital occupied by a third country", prov(2), prov(3), kCendra, true, {}},
      {"enemy land that is no capital", prov(1), prov(2), kBorvia, true, {}},
      {"own land", prov(0), prov(1), kAldoria, false, {}},
  };
  for (const Case& c : cases) {
    fixture::World w = fixture::World::small();
    w.declare_war(kAldoria, kBorvia);
    // Without this war, P3 in Cendra's hands would be closed to Aldoria and the third case would
    // end the movement instead.
    w.declare_war(kAldoria, kCendra);
    w.set_controller(c.to, c.controller_before);
    const DivisionId id = w.add_division(kAldoria, c.from);
    // Progress already equals the full cost, so a single hour is enough whatever the terrain.
    w.division(id).movement = Movement{{c.to}, military::step_cost(w.geo, *w.content, w.world, c.from, c.to)};
    const TickReport report = run_hour(w);
    EXPECT_EQ(w.division(id).location, c.to) << c.name;
    EXPECT_EQ(w.world.province(c.to).controller, kAldoria) << c.name;
    EXPECT_EQ(report.borders_changed, c.borders_changed) << c.name;
    EXPECT_EQ(report.events, c.events) << c.name;
    // Control moves, ownership does not.
    EXPECT_NE(w.world.province(prov(3)).owner, kAldoria) << c.name;
  }
}

TEST(Hourly, AttackerPressesAtTheBorderUntilTheBattleIsGone) {
  fixture::World w = fixture::World::small();
  w.declare_war(kBorvia, kAldoria);
  const DivisionId defender = w.add_division(kAldoria, prov(5));
  const DivisionId attacker = w.add_division(kBorvia, prov(6));
  const std::uint64_t cost = military::step_cost(w.geo, *w.content, w.world, prov(6), prov(5));
  // 100 short of the cost, so the 800 of this hour would carry the division in if nobody stood
  // there.
  w.division(attacker).movement = Movement{{prov(5)}, cost - 100};
  run_hour(w);
  EXPECT_EQ(w.division(attacker).location, prov(6));
  // Progress is capped at the cost while the defender holds, so waiting at the border builds up no
  // head start for later steps.
  EXPECT_EQ(w.division(attacker).movement->progress, cost);
  ASSERT_EQ(w.world.battles.size(), 1u);

  // With the defender gone the attacker walks in during the next hour.
  w.world.divisions.erase(w.world.divisions.begin());
  ASSERT_EQ(w.world.division(defender), nullptr);
  const TickReport report = run_hour(w);
  EXPECT_EQ(w.division(attacker).location, prov(5));
  EXPECT_TRUE(w.world.battles.empty());
  EXPECT_TRUE(report.borders_changed);
}

TEST(Hourly, EventsInTheirOrder) {
  fixture::World w = fixture::World::small();
  w.declare_war(kBorvia, kAldoria);
  // A beaten Aldorian division at P5 with nowhere to go, led by a commander one hour short of
  // his next skill.
  const DivisionId defender = w.add_division(kAldoria, prov(5));
  // Low organization makes the defender break within the first hour of battle.
  w.division(defender).organization = 50;
  const ArmyId army = w.add_army(kAldoria);
  w.add_commander(kAldoria, army);
  w.world.commanders.back().experience = 799;
  w.assign(army, {defender});
  // P1 and P4 in Borvia's hands leave the beaten division no province to retreat to, so it is
  // destroyed rather than pushed back.
  w.set_controller(prov(1), kBorvia);
  w.set_controller(prov(4), kBorvia);
  const DivisionId attacker = w.add_division(kBorvia, prov(6));
  w.division(attacker).movement = Movement{{prov(5)}, 0};
  // Elsewhere an Aldorian division walks into Borvia's capital.
  const DivisionId raider = w.add_division(kAldoria, prov(2));
  w.division(raider).movement = Movement{{prov(3)}, military::step_cost(w.geo, *w.content, w.world, prov(2), prov(3))};
  // Read now, because the hour erases the division and the event must still be checked against its
  // number.
  const std::uint32_t number = w.division(defender).number;

  const TickReport report = run_hour(w);
  // The commander's gain comes first, then the battle's result, then the loss of the beaten
  // division, and last the capital taken by marching. Code that changes the order of the steps
  // within an hour would show up here.
  ASSERT_EQ(report.events.size(), 4u);
  EXPECT_EQ(event_kind(report.events[0]), "commander_improved");
  EXPECT_EQ(report.events[1], Event(BattleWon{kBorvia, kAldoria, prov(5), 1, 1}));
  EXPECT_EQ(report.events[2], Event(DivisionDestroyed{kAldoria, number, "Infantry Division", prov(5)}));
  EXPECT_EQ(report.events[3], Event(CapitalFallen{kBorvia, kAldoria}));
  EXPECT_EQ(w.world.division(defender), nullptr);
  EXPECT_EQ(w.world.commanders.back().experience, 800u);
}

TEST(GrowManpower, PopulationsPastTheTopOf64BitsGiveTheirWholeShare) {
  // The day's gain is the owned population / 36500, the population summed exactly over the
  // provinces first; only the new manpower saturates.
  using Wide = unsigned __int128;
  constexpr std::uint64_t kTop = std::numeric_limits<std::uint64_t>::max();
  struct Case {
    std::uint64_t population;  // of every province
    std::uint64_t manpower;    // Aldoria's before
  };
  // Summing before dividing matters even for small numbers: two provinces of 500000 give 1000000 /
  // 36500 = 27, but 13 + 13 = 26 if each is rounded on its own. In the last case the gain is far
  // above the 1000 left, so manpower stops at the maximum instead of wrapping.
  const std::vector<Case> cases = {{500000, 100000}, {kTop, 0}, {kTop, kTop - 1000}};
  for (const Case& c : cases) {
    fixture::World w = fixture::World::small();
    for (ProvinceState& p : w.world.provinces) p.population = c.population;
    w.world.country(kAldoria).military.manpower = c.manpower;
    military::grow_manpower(w.world);
    Wide people = 0;
    for (const ProvinceState& p : w.world.provinces) {
      if (p.owner == kAldoria) people += p.population;
    }
    // Guards the check below: if Aldoria owned nobody, the expected gain would be 0 and prove
    // nothing.
    ASSERT_GT(people, 0u);
    EXPECT_EQ(w.world.country(kAldoria).military.manpower, std::min<Wide>(c.manpower + people / 36500, kTop))
        << c.population << " " << c.manpower;
  }
}

TEST(RemoveDestroyed, RemovesInOrderWithEvents) {
  fixture::World w = fixture::World::small();
  const DivisionId a = w.add_division(kAldoria, prov(0));
  const DivisionId b = w.add_division(kBorvia, prov(3), kMotorized);
  const DivisionId c = w.add_division(kAldoria, prov(1));
  const DivisionId d = w.add_division(kBorvia, prov(2));
  w.division(b).strength = 0;
  w.division(d).strength = 0;
  TickReport report;
  // An event already in the report has to stay in front of the ones added by the removal.
  report.events.emplace_back(Shortage{kAldoria, ResourceId(0)});
  forces::remove_destroyed(w.world, report);

  ASSERT_EQ(w.world.divisions.size(), 2u);
  EXPECT_EQ(w.world.divisions[0].id, a);
  EXPECT_EQ(w.world.divisions[1].id, c);
  // Strength 0 marks a division for removal. Events follow the order of the division list, and the
  // survivors keep theirs. Numbers run per country: Borvia's two are 1 and 2, although an Aldorian
  // division was added between them.
  EXPECT_EQ(report.events, (std::vector<Event>{Shortage{kAldoria, ResourceId(0)},
                                               DivisionDestroyed{kBorvia, 1, "Motorized Division", prov(3)},
                                               DivisionDestroyed{kBorvia, 2, "Infantry Division", prov(2)}}));
}

TEST(Hourly, DamagedDivisionsDoNotCrash) {
  fixture::World w = fixture::World::small();
  // Three kinds of broken data: a location that does not exist, an empty path, and a path to a
  // province that does not exist. In each case the hour drops the movement and leaves the division
  // in the world.
  const DivisionId lost = w.add_division(kAldoria, ProvinceId(500));
  w.division(lost).movement = Movement{{prov(1)}, 0};
  const DivisionId empty = w.add_division(kAldoria, prov(0));
  w.division(empty).movement = Movement{{}, 0};
  const DivisionId astray = w.add_division(kAldoria, prov(0));
  w.division(astray).movement = Movement{{ProvinceId(77)}, 0};
  run_hour(w);
  EXPECT_FALSE(w.division(lost).movement);
  EXPECT_FALSE(w.division(empty).movement);
  EXPECT_FALSE(w.division(astray).movement);
  EXPECT_EQ(military::eta_hours(w.geo, *w.content, w.world, w.division(lost)), std::nullopt);
}

}  // namespace
}  // namespace vardeck
