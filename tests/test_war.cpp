#include "sim/war.hpp"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "sim/military.hpp"
#include "sim/sim.hpp"
#include "sim/world.hpp"
#include "support/fixture.hpp"

namespace vardeck {
namespace {

using fixture::kAldoria;
using fixture::kBorvia;
using fixture::kCendra;
using fixture::prov;

constexpr std::uint32_t kInfantry = 0;
constexpr std::uint32_t kMotorized = 1;

struct Strain {
  std::uint32_t organization;
  std::uint32_t strength;
  friend bool operator==(const Strain&, const Strain&) = default;
};

Strain strain(fixture::World& w, DivisionId id) {
  const Division& d = w.division(id);
  return {d.organization, d.strength};
}

std::vector<Event> resolve(fixture::World& w, const std::vector<Battle>& battles) {
  TickReport report;
  war::resolve_battles(w.geo, *w.content, w.world, battles, report);
  return report.events;
}

void march(fixture::World& w, DivisionId id, ProvinceId to) { w.division(id).movement = Movement{{to}, 0}; }

// Borvia attacks Aldoria's plains province P5 from the mountains of P6.
struct PlainsBattle : ::testing::Test {
  fixture::World w = fixture::World::small();
  void SetUp() override { w.declare_war(kBorvia, kAldoria); }
};

TEST_F(PlainsBattle, FoundOnlyAgainstReadyEnemies) {
  const DivisionId recruit = w.add_division(kAldoria, prov(5), kInfantry, 10);
  const DivisionId attacker = w.add_division(kBorvia, prov(6));
  march(w, attacker, prov(5));
  EXPECT_TRUE(war::find_battles(w.world).empty()) << "only a training enemy";

  const DivisionId moving = w.add_division(kAldoria, prov(5));
  march(w, moving, prov(1));  // moving defenders count
  const DivisionId second = w.add_division(kBorvia, prov(6));
  march(w, second, prov(5));
  const std::vector<Battle> battles = war::find_battles(w.world);
  EXPECT_EQ(battles, (std::vector<Battle>{{prov(5), {attacker, second}, {moving}}}));
  (void)recruit;
}

TEST_F(PlainsBattle, LaterAttackersJoinWithoutTheirOwnEnemies) {
  w.declare_war(kCendra, kBorvia);
  // A Borvian division stands at P5 beside the Aldorian one; Cendra's enemy there is Borvia.
  const DivisionId ald = w.add_division(kAldoria, prov(5));
  const DivisionId bor = w.add_division(kBorvia, prov(5));
  const DivisionId bor_attacker = w.add_division(kBorvia, prov(6));
  march(w, bor_attacker, prov(5));
  w.set_controller(prov(6), kCendra);
  const DivisionId cen_attacker = w.add_division(kCendra, prov(6));
  march(w, cen_attacker, prov(5));
  EXPECT_EQ(war::find_battles(w.world), (std::vector<Battle>{{prov(5), {bor_attacker, cen_attacker}, {ald}}}));
  (void)bor;
}

TEST_F(PlainsBattle, FirstHourOfAOneOnOneBattle) {
  const DivisionId defender = w.add_division(kAldoria, prov(5));
  const DivisionId attacker = w.add_division(kBorvia, prov(6));
  march(w, attacker, prov(5));
  // Infantry: attack 27, defence 32. ATT = 27000; DEF = 32000 + 27000 / 3 = 41000.
  EXPECT_EQ(war::attack_power(w.division(attacker)), 27000u);
  EXPECT_EQ(war::defense_power(w.division(defender)), 41000u);

  TickReport report;
  military::hourly(w.geo, *w.content, w.world, report);
  // Defender: 27000 * 28 / 100000 = 7 -> organization -7, strength -7/5 = -1.
  // Attacker: 41000 * 28 / 100000 = 11 -> organization -11, strength -2.
  EXPECT_EQ(strain(w, defender), (Strain{993, 999}));
  EXPECT_EQ(strain(w, attacker), (Strain{989, 998}));
  EXPECT_TRUE(report.events.empty());
  EXPECT_EQ(w.world.battles, (std::vector<Battle>{{prov(5), {attacker}, {defender}}}));
  EXPECT_TRUE(w.division(attacker).movement) << "the attack goes on";
}

TEST_F(PlainsBattle, PowersFollowOrganizationSupplyAndBonus) {
  const DivisionId id = w.add_division(kAldoria, prov(5));
  Division& d = w.division(id);
  d.organization = 400;
  d.strength = 800;
  d.supply = 300;
  d.bonus.attack = 1100;
  d.bonus.defense = 1050;
  // a = 27 * 800 * 700 / 1000 = 15120; * 650 / 1000 = 9828; * 1100 / 1000 = 10810.
  EXPECT_EQ(war::attack_power(d), 10810u);
  // s = 700 * 800 = 560000; p = 17920 * 650 / 1000 * 1050 / 1000 = 12230;
  // q = 15120 * 650 / 1000 * 1050 / 3000 = 3439.
  EXPECT_EQ(war::defense_power(d), 12230u + 3439u);
}

TEST_F(PlainsBattle, ArmourAndTerrainSoftenTheBlows) {
  // Armoured defender (armor 600: a hit of 1000 - 240 = 760 per point) in the forest of P1
  // (defence 150).
  const DivisionId defender = w.add_division(kAldoria, prov(1), 2);
  const DivisionId attacker = w.add_division(kBorvia, prov(2));
  march(w, attacker, prov(1));
  resolve(w, war::find_battles(w.world));
  // base = 850 * 27000 / 1000 * 28 / 100000 = 6; h = 760 * 6 = 4560.
  EXPECT_EQ(strain(w, defender), (Strain{1000 - 4, 1000 - 0}));
  // Armoured: defence 22, attack 38: 22000 + 38000 / 3 = 34666; base = 9; attacker h = 9000.
  EXPECT_EQ(strain(w, attacker), (Strain{991, 999}));
}

TEST(Armour, PastTheTopOfTheScaleItStopsEveryHit) {
  // An armour share of 2^62 or more, from a hand-made world or a save, must shield fully
  // rather than wrap round into no armour at all.
  for (const std::uint64_t armor : {std::uint64_t{2500}, std::uint64_t{1} << 62, UINT64_MAX}) {
    fixture::World fresh = fixture::World::small();
    fresh.declare_war(kBorvia, kAldoria);
    const DivisionId defender = fresh.add_division(kAldoria, prov(1), 2);
    fresh.division(defender).template_.stats.armor_permille = armor;
    const DivisionId attacker = fresh.add_division(kBorvia, prov(2));
    march(fresh, attacker, prov(1));
    resolve(fresh, war::find_battles(fresh.world));
    EXPECT_EQ(strain(fresh, defender), (Strain{1000, 1000})) << armor;
  }
}

TEST(TerrainReduced, DefenceOf1000OrMoreBlocksInsteadOfWrapping) {
  struct Case {
    std::uint64_t power;
    std::uint64_t defense;
    std::uint64_t expected;
  };
  const std::vector<Case> cases = {
      {81000, 0, 81000},
      {81000, 240, 61560},
      {81000, 999, 81},
      {81000, 1000, 0},
      {81000, 1500, 0},
      {81000, UINT64_MAX, 0},
      // The product is taken wide: the largest power still loses exactly its share.
      {UINT64_MAX, 1, UINT64_MAX / 1000 * 999 + UINT64_MAX % 1000 * 999 / 1000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(war::terrain_reduced(c.power, c.defense), c.expected) << c.power << " " << c.defense;
  }
}

TEST_F(PlainsBattle, FrontageEngagesWhileTheWidthsFit) {
  // Plains width 40, infantry width 15: two per side; the third does not fit, and a narrow
  // motorized division (8) behind it is not tried.
  std::vector<DivisionId> defenders;
  for (int i = 0; i < 3; ++i) defenders.push_back(w.add_division(kAldoria, prov(5)));
  defenders.push_back(w.add_division(kAldoria, prov(5), kMotorized));
  std::vector<DivisionId> attackers;
  for (int i = 0; i < 3; ++i) {
    attackers.push_back(w.add_division(kBorvia, prov(6)));
    march(w, attackers.back(), prov(5));
  }
  resolve(w, war::find_battles(w.world));
  // ATT = 2 * 27000, shared by two defenders: 54000 * 28 / 100000 / 2 = 7 each.
  EXPECT_EQ(strain(w, defenders[0]), (Strain{993, 999}));
  EXPECT_EQ(strain(w, defenders[1]), (Strain{993, 999}));
  EXPECT_EQ(strain(w, defenders[2]), (Strain{1000, 1000}));
  EXPECT_EQ(strain(w, defenders[3]), (Strain{1000, 1000}));
  // DEF = 2 * 41000 shared by two attackers: 82000 * 28 / 100000 / 2 = 11 each.
  EXPECT_EQ(strain(w, attackers[0]), (Strain{989, 998}));
  EXPECT_EQ(strain(w, attackers[1]), (Strain{989, 998}));
  EXPECT_EQ(strain(w, attackers[2]), (Strain{1000, 1000}));
}

TEST_F(PlainsBattle, NarrowMountainsEngageOnePerSide) {
  // P6 is mountains (width 20, defence 500): Aldoria attacks it with two divisions.
  const DivisionId defender = w.add_division(kBorvia, prov(6));
  const DivisionId first = w.add_division(kAldoria, prov(5));
  const DivisionId second = w.add_division(kAldoria, prov(5));
  march(w, first, prov(6));
  march(w, second, prov(6));
  resolve(w, war::find_battles(w.world));
  // base = 500 * 27000 / 1000 * 28 / 100000 = 3.
  EXPECT_EQ(strain(w, defender), (Strain{997, 1000}));
  EXPECT_EQ(strain(w, first), (Strain{989, 998}));
  EXPECT_EQ(strain(w, second), (Strain{1000, 1000}));
}

TEST_F(PlainsBattle, BrokenAttackStopsItsMovement) {
  const DivisionId defender = w.add_division(kAldoria, prov(5));
  const DivisionId attacker = w.add_division(kBorvia, prov(6));
  march(w, attacker, prov(5));
  w.division(attacker).organization = 105;
  resolve(w, war::find_battles(w.world));
  EXPECT_EQ(w.division(attacker).organization, 94u);
  EXPECT_FALSE(w.division(attacker).movement);
  EXPECT_EQ(w.division(attacker).location, prov(6));
  (void)defender;
}

TEST_F(PlainsBattle, HeldWhileAnyDefenderStands) {
  const DivisionId engaged = w.add_division(kAldoria, prov(5));
  w.add_division(kAldoria, prov(5));
  const DivisionId reserve = w.add_division(kAldoria, prov(5));  // third: not engaged
  w.division(engaged).organization = 50;
  w.division(w.world.divisions[1].id).organization = 50;
  w.division(reserve).organization = 100;
  const DivisionId attacker = w.add_division(kBorvia, prov(6));
  march(w, attacker, prov(5));
  EXPECT_TRUE(resolve(w, war::find_battles(w.world)).empty());
  EXPECT_EQ(w.division(engaged).location, prov(5));
}

TEST_F(PlainsBattle, BeatenDefendersRetreatToTheFirstSafeNeighbour) {
  // P5's neighbours: P1, P4, P6 (Borvia) and the sea S11. P1 holds a Borvian division.
  const DivisionId first = w.add_division(kAldoria, prov(5));
  const DivisionId second = w.add_division(kAldoria, prov(5));
  w.division(first).organization = 50;
  w.division(second).organization = 50;
  w.division(first).movement = Movement{{prov(4)}, 0};
  w.add_division(kBorvia, prov(1));
  const DivisionId attacker = w.add_division(kBorvia, prov(6));
  march(w, attacker, prov(5));
  const std::vector<Event> events = resolve(w, war::find_battles(w.world));
  EXPECT_EQ(events, (std::vector<Event>{BattleWon{kBorvia, kAldoria, prov(5), 2, 0}}));
  EXPECT_EQ(w.division(first).location, prov(4));
  EXPECT_EQ(w.division(second).location, prov(4));
  EXPECT_FALSE(w.division(first).movement);
  // The winner does not move in here.
  EXPECT_EQ(w.division(attacker).location, prov(6));
  EXPECT_TRUE(w.division(attacker).movement);
}

TEST_F(PlainsBattle, DefendersWithNoWayOutAreDestroyed) {
  const DivisionId trapped = w.add_division(kAldoria, prov(5));
  w.division(trapped).organization = 50;
  // P1 holds a training enemy (still counts), P4 is controlled by Borvia.
  w.add_division(kBorvia, prov(1), kInfantry, 100);
  w.set_controller(prov(4), kBorvia);
  const DivisionId attacker = w.add_division(kBorvia, prov(6));
  march(w, attacker, prov(5));
  const std::uint32_t number = w.division(trapped).number;
  const std::vector<Event> events = resolve(w, war::find_battles(w.world));
  EXPECT_EQ(events, (std::vector<Event>{BattleWon{kBorvia, kAldoria, prov(5), 1, 1},
                                        DivisionDestroyed{kAldoria, number, "Infantry Division", prov(5)}}));
  EXPECT_EQ(w.world.division(trapped), nullptr);
}

TEST_F(PlainsBattle, DivisionInTwoBattlesTakesBothBlows) {
  // Aldoria's division at P5 marches on P6 while Borvia attacks P5 from P6: it defends P5 and
  // attacks P6 in the same hour.
  const DivisionId both = w.add_division(kAldoria, prov(5));
  march(w, both, prov(6));
  const DivisionId bor = w.add_division(kBorvia, prov(6));
  march(w, bor, prov(5));
  const std::vector<Battle> battles = war::find_battles(w.world);
  ASSERT_EQ(battles.size(), 2u);
  resolve(w, battles);
  // As attacker into the mountains: -11 organization, -2 strength; as defender on plains:
  // -7, -1 (the powers of the second battle are taken after the first one's damage).
  EXPECT_EQ(w.division(both).organization, 1000u - 7 - 11);
  EXPECT_EQ(w.division(both).strength, 1000u - 1 - 2);
}

TEST(Recover, HourlyGains) {
  struct Case {
    const char* name;
    bool moving;
    std::uint32_t supply;
    std::uint32_t planning;
    std::uint32_t organization;
    std::uint32_t after;
  };
  const std::vector<Case> cases = {
      {"standing, supplied", false, 1000, 1000, 500, 504},       {"moving, supplied", true, 1000, 1000, 500, 501},
      {"moving, half supplied", true, 700, 1000, 500, 501},      {"moving, poorly supplied", true, 400, 1000, 500, 500},
      {"standing, poorly supplied", false, 400, 1000, 500, 501}, {"standing, unsupplied", false, 0, 1000, 500, 500},
      {"planning bonus", false, 1000, 1400, 500, 505},           {"capped", false, 1000, 1000, 998, 1000},
  };
  for (const Case& c : cases) {
    fixture::World w = fixture::World::small();
    Division& d = w.division(w.add_division(kAldoria, prov(0)));
    if (c.moving) d.movement = Movement{{prov(1)}, 0};
    d.supply = c.supply;
    d.bonus.planning = c.planning;
    d.organization = c.organization;
    war::recover(w.world, {});
    EXPECT_EQ(d.organization, c.after) << c.name;
  }
}

TEST(Recover, NotInTrainingNorInBattle) {
  fixture::World w = fixture::World::small();
  const DivisionId recruit = w.add_division(kAldoria, prov(0), kInfantry, 5);
  const DivisionId fighter = w.add_division(kAldoria, prov(1));
  w.division(recruit).organization = 500;
  w.division(fighter).organization = 500;
  war::recover(w.world, {Battle{prov(2), {}, {fighter}}});
  EXPECT_EQ(w.division(recruit).organization, 500u);
  EXPECT_EQ(w.division(fighter).organization, 500u);
}

TEST(Reinforce, DailyGainsAndCosts) {
  struct Case {
    const char* name;
    std::uint32_t strength;
    std::uint32_t supply;
    std::uint64_t manpower;
    std::uint64_t rifles;
    std::uint32_t after;
    std::uint64_t manpower_after;
    std::uint64_t rifles_after;
  };
  // Infantry needs 6500 people and 620 rifles, 12 artillery at full strength.
  const std::vector<Case> cases = {
      {"nearly full", 990, 1000, 100000, 10000, 1000, 100000 - 65, 10000 - 6},
      {"at most 50 a day", 500, 1000, 100000, 10000, 550, 100000 - 325, 10000 - 31},
      {"half supplied", 500, 500, 100000, 10000, 525, 100000 - 162, 10000 - 15},
      {"short of people", 500, 1000, 65, 10000, 510, 0, 10000 - 6},
      {"no rifles", 500, 1000, 100000, 0, 500, 100000, 0},
      // Stocks far past what 1000 times them fits in 64 bits still pay for the full step.
      {"huge stocks", 500, 1000, std::uint64_t{1} << 62, std::uint64_t{1} << 62, 550, (std::uint64_t{1} << 62) - 325,
       (std::uint64_t{1} << 62) - 31},
  };
  for (const Case& c : cases) {
    fixture::World w = fixture::World::small();
    Division& d = w.division(w.add_division(kAldoria, prov(0)));
    d.strength = c.strength;
    d.supply = c.supply;
    Country& ald = w.world.country(kAldoria);
    ald.military.manpower = c.manpower;
    ald.economy.equipment[0] = c.rifles;
    war::reinforce(w.world);
    EXPECT_EQ(d.strength, c.after) << c.name;
    EXPECT_EQ(ald.military.manpower, c.manpower_after) << c.name;
    EXPECT_EQ(ald.economy.equipment[0], c.rifles_after) << c.name;
  }
}

TEST(Reinforce, EarlierDivisionsFirstAndFightersNot) {
  fixture::World w = fixture::World::small();
  const DivisionId fighter = w.add_division(kAldoria, prov(0));
  const DivisionId first = w.add_division(kAldoria, prov(0));
  const DivisionId second = w.add_division(kAldoria, prov(0));
  for (const DivisionId id : {fighter, first, second}) w.division(id).strength = 500;
  w.world.battles = {Battle{prov(1), {fighter}, {}}};
  w.world.country(kAldoria).military.manpower = 6500 * 50 / 1000 + 100;  // one full step
  war::reinforce(w.world);
  EXPECT_EQ(w.division(fighter).strength, 500u);
  EXPECT_EQ(w.division(first).strength, 550u);
  EXPECT_EQ(w.division(second).strength, 515u);  // 100 people left: 100 * 1000 / 6500
  EXPECT_EQ(w.world.country(kAldoria).military.manpower, 100u - 15 * 6500 / 1000);
}

// Aldoria (P0 capital, P1, P4, P5) at war with Borvia; populations set per case.
struct Capitulation : ::testing::Test {
  fixture::World w = fixture::World::small();
  void SetUp() override { w.declare_war(kBorvia, kAldoria); }
  void populations(std::uint64_t p0, std::uint64_t p1, std::uint64_t p4, std::uint64_t p5) {
    w.world.province(prov(0)).population = p0;
    w.world.province(prov(1)).population = p1;
    w.world.province(prov(4)).population = p4;
    w.world.province(prov(5)).population = p5;
  }
  std::vector<Event> check() {
    TickReport report;
    const std::size_t n = war::check_capitulations(w.world, report);
    EXPECT_EQ(n, report.events.size());
    return report.events;
  }
};

TEST_F(Capitulation, ThresholdsOnBothSides) {
  constexpr std::uint64_t kTop = std::numeric_limits<std::uint64_t>::max();
  struct Case {
    const char* name;
    std::array<std::uint64_t, 4> population;  // P0 P1 P4 P5
    std::vector<std::uint32_t> occupied;
    bool gives_up;
  };
  const std::vector<Case> cases = {
      {"capital held, exactly a quarter held", {250, 250, 250, 250}, {1, 4, 5}, false},
      {"capital held, just under a quarter", {249, 251, 250, 250}, {1, 4, 5}, true},
      {"capital held, under half", {300, 400, 150, 150}, {1, 4, 5}, false},
      {"capital lost, exactly half held", {250, 250, 250, 250}, {0, 5}, false},
      {"capital lost, just under half", {251, 249, 250, 250}, {0, 5}, true},
      {"nothing occupied", {250, 250, 250, 250}, {}, false},
      // Populations stand at the top of 64 bits after long growth; their sums must not wrap.
      {"capital held, three of four at the top held", {kTop, kTop, kTop, kTop}, {5}, false},
      {"capital held, a quarter of the top held", {kTop, kTop, kTop, kTop}, {1, 4, 5}, false},
      {"capital held, under a quarter of sums past the top", {kTop / 4 + 1, kTop, kTop, kTop}, {1, 4, 5}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    w = fixture::World::small();
    SetUp();
    populations(c.population[0], c.population[1], c.population[2], c.population[3]);
    for (const std::uint32_t p : c.occupied) w.set_controller(prov(p), kBorvia);
    const std::vector<Event> events = check();
    if (c.gives_up) {
      EXPECT_EQ(events, (std::vector<Event>{Capitulated{kAldoria, kBorvia}}));
      EXPECT_FALSE(w.world.country(kAldoria).alive);
    } else {
      EXPECT_TRUE(events.empty());
      EXPECT_TRUE(w.world.country(kAldoria).alive);
    }
  }
}

TEST_F(Capitulation, UncontrolledLandAloneIsNoDefeat) {
  for (const std::uint32_t p : {0, 1, 4, 5}) w.set_controller(prov(p), std::nullopt);
  EXPECT_TRUE(check().empty());
}

TEST_F(Capitulation, NotWithoutAWar) {
  w.world.wars.clear();
  for (const std::uint32_t p : {0, 1, 4, 5}) w.set_controller(prov(p), kBorvia);
  EXPECT_TRUE(check().empty());
}

TEST_F(Capitulation, WinnerTieGoesToTheLowerCountryAndTakesTheRest) {
  w.declare_war(kCendra, kAldoria);
  // Cendra occupies P1 (appearing first), Borvia P4; P5 has no controller, P0 is held.
  w.set_controller(prov(1), kCendra);
  w.set_controller(prov(4), kBorvia);
  w.set_controller(prov(5), std::nullopt);
  populations(10, 500, 500, 500);
  w.add_division(kAldoria, prov(0));
  const DivisionId other = w.add_division(kBorvia, prov(4));
  w.world.country(kAldoria).economy.construction.push_back(ConstructionProject{ConstructionId(0), StateId(0), 5});
  w.declare_war(kBorvia, kCendra);

  EXPECT_EQ(check(), (std::vector<Event>{Capitulated{kAldoria, kBorvia}}));
  const auto owner_controller = [&](std::uint32_t p) {
    return std::make_pair(w.world.province(prov(p)).owner, w.world.province(prov(p)).controller);
  };
  using Pair = std::pair<std::optional<CountryId>, std::optional<CountryId>>;
  EXPECT_EQ(owner_controller(0), (Pair{kBorvia, kBorvia}));
  EXPECT_EQ(owner_controller(1), (Pair{kCendra, kCendra}));
  EXPECT_EQ(owner_controller(4), (Pair{kBorvia, kBorvia}));
  EXPECT_EQ(owner_controller(5), (Pair{kBorvia, kBorvia}));
  // Its divisions go without events, its wars end, the others stay.
  ASSERT_EQ(w.world.divisions.size(), 1u);
  EXPECT_EQ(w.world.divisions[0].id, other);
  EXPECT_EQ(w.world.wars, (std::vector<War>{War{kBorvia, kCendra, w.world.date}}));
  EXPECT_FALSE(w.world.country(kAldoria).alive);
  EXPECT_TRUE(w.world.country(kAldoria).economy.construction.empty());
}

TEST_F(Capitulation, OccupiedForeignLandReturnsToItsOwners) {
  // Aldoria holds Borvia's P2 when it gives up; Borvia gets its province back.
  w.set_controller(prov(2), kAldoria);
  for (const std::uint32_t p : {0, 1, 4}) w.set_controller(prov(p), kBorvia);
  EXPECT_EQ(check(), (std::vector<Event>{Capitulated{kAldoria, kBorvia}}));
  EXPECT_EQ(w.world.province(prov(2)).owner, kBorvia);
  EXPECT_EQ(w.world.province(prov(2)).controller, kBorvia);
  for (const ProvinceState& p : w.world.provinces) EXPECT_NE(p.controller, kAldoria);
}

TEST_F(Capitulation, LaterCountriesSeeEarlierCapitulations) {
  // Aldoria occupies all of Cendra and then gives up to Borvia: Cendra's land goes back to
  // Cendra, so Cendra no longer capitulates, let alone to a country that no longer exists.
  w.declare_war(kAldoria, kCendra);
  w.declare_war(kBorvia, kCendra);
  w.set_controller(prov(8), kAldoria);
  w.set_controller(prov(9), kAldoria);
  for (const std::uint32_t p : {0, 1, 4, 5}) w.set_controller(prov(p), kBorvia);
  EXPECT_EQ(check(), (std::vector<Event>{Capitulated{kAldoria, kBorvia}}));
  EXPECT_TRUE(w.world.country(kCendra).alive);
  EXPECT_EQ(w.world.province(prov(9)).controller, kCendra);
}

TEST_F(Capitulation, ATakerWithoutLandOwnsLandAgain) {
  // Cendra lost all its own land by annexation but its army holds Aldoria; taking Aldoria's
  // land makes it a living country again, as receiving a province does anywhere else.
  w.declare_war(kCendra, kAldoria);
  for (const std::uint32_t p : {8, 9}) w.set_owner(prov(p), kBorvia);
  w.world.country(kCendra).alive = false;
  for (const std::uint32_t p : {0, 1, 4, 5}) w.set_controller(prov(p), kCendra);
  EXPECT_EQ(check(), (std::vector<Event>{Capitulated{kAldoria, kCendra}}));
  EXPECT_EQ(w.world.province(prov(0)).owner, kCendra);
  EXPECT_TRUE(w.world.country(kCendra).alive);
}

TEST_F(Capitulation, ACountryNoLongerAliveLeavesItsWarsAsIfItGaveUp) {
  // Aldoria's land was all handed to Cendra, which is not at war with it, while Aldoria still
  // holds Borvia's P2 and has a division there; Borvia and Cendra fight on. No one occupies
  // Aldoria's land, so its enemies tie and the lower wins.
  w.declare_war(kAldoria, kCendra);
  w.declare_war(kBorvia, kCendra);
  for (const std::uint32_t p : {0, 1, 4, 5}) w.set_owner(prov(p), kCendra);
  w.world.country(kAldoria).alive = false;
  w.world.country(kAldoria).economy.construction.push_back(ConstructionProject{ConstructionId(0), StateId(0), 5});
  w.set_controller(prov(2), kAldoria);
  w.add_division(kAldoria, prov(2));
  const DivisionId other = w.add_division(kBorvia, prov(3));

  EXPECT_EQ(check(), (std::vector<Event>{Capitulated{kAldoria, kBorvia}}));
  EXPECT_EQ(w.world.province(prov(2)).controller, kBorvia);
  EXPECT_EQ(w.world.province(prov(0)).owner, kCendra);
  ASSERT_EQ(w.world.divisions.size(), 1u);
  EXPECT_EQ(w.world.divisions[0].id, other);
  EXPECT_EQ(w.world.wars, (std::vector<War>{War{kBorvia, kCendra, w.world.date}}));
  EXPECT_FALSE(w.world.country(kAldoria).alive);
  EXPECT_TRUE(w.world.country(kAldoria).economy.construction.empty());

  // Out of its wars it is out of this rule too; a dead country at peace was never in it.
  EXPECT_TRUE(check().empty());
}

TEST(DivisionsInBattle, AttackersThenDefendersPerBattle) {
  const std::vector<Battle> battles = {{prov(1), {DivisionId(4), DivisionId(2)}, {DivisionId(7)}},
                                       {prov(2), {DivisionId(1)}, {DivisionId(3), DivisionId(9)}}};
  EXPECT_EQ(divisions_in_battle(battles), (std::vector<DivisionId>{DivisionId(4), DivisionId(2), DivisionId(7),
                                                                   DivisionId(1), DivisionId(3), DivisionId(9)}));
}

TEST(WarTable, GrowsWithTheWarsNotWithTheCountries) {
  // A dense country-by-country table would need billions of cells here.
  WorldState world;
  world.countries.resize(60000);
  world.wars.push_back(War{CountryId(0), CountryId(59999), GameDate{0}});
  world.wars.push_back(War{CountryId(7), CountryId(8), GameDate{0}});
  const forces::WarTable wars(world);
  EXPECT_TRUE(wars.at_war(CountryId(59999), CountryId(0)));
  EXPECT_TRUE(wars.at_war(CountryId(7), CountryId(8)));
  EXPECT_FALSE(wars.at_war(CountryId(0), CountryId(8)));
  EXPECT_FALSE(wars.at_war(CountryId(0), CountryId(0)));
  EXPECT_FALSE(wars.at_war(CountryId(60000), CountryId(0)));
}

}  // namespace
}  // namespace vardeck
