#include "sim/orders.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "sim/sim.hpp"
#include "sim/war.hpp"
#include "support/fixture.hpp"

namespace vardeck {
namespace {

using fixture::kAldoria;
using fixture::kBorvia;
using fixture::prov;

// Seven plains provinces in a row, 4000 milli-pixels apart: Westmark (country 0) holds 0 to 4,
// Eastmark (country 1) holds 5 and 6, and they are at war.
//
//   P0  P1  P2  P3  P4 | P5  P6
//
constexpr CountryId kWest{0};
constexpr CountryId kEast{1};

fixture::World row_world() {
  fixture::MapLayout map;
  map.cells = {{0, 1, 2, 3, 4, 5, 6}};
  map.terrain.assign(7, Terrain::Plains);
  map.states = {{"Westmark", {0, 1, 2, 3, 4}, 0}, {"Eastmark", {5, 6}, 6}};
  fixture::World w = fixture::World::make(
      fixture::base_like_content(), map,
      {fixture::CountrySetup{"WES", "Westmark", {}, {0}, 0}, fixture::CountrySetup{"EAS", "Eastmark", {}, {1}, 6}});
  w.declare_war(kWest, kEast);
  return w;
}

// An army of the country with the order and `count` ready divisions standing at `where`.
struct Ordered {
  ArmyId army;
  std::vector<DivisionId> divisions;
};

Ordered ordered_army(fixture::World& w, CountryId country, ArmyOrder order, ProvinceId where, std::size_t count) {
  Ordered o{w.add_army(country), {}};
  for (std::size_t i = 0; i < count; ++i) o.divisions.push_back(w.add_division(country, where));
  w.assign(o.army, o.divisions);
  w.world.army_mut(o.army)->order = std::move(order);
  return o;
}

std::vector<Command> daily(const fixture::World& w) { return orders::daily(w.geo, *w.content, w.world); }

Command move(CountryId c, DivisionId d, std::uint32_t target) { return MoveDivision{c, d, prov(target)}; }

TEST(OrdersCheck, RefusesOrdersOutsideTheirLand) {
  const fixture::World w = [] {
    fixture::World s = fixture::World::small();
    s.set_controller(prov(1), kBorvia);  // Aldoria's P1 under occupation
    return s;
  }();
  struct Case {
    ArmyOrder order;
    std::string text;  // empty: accepted
  };
  const std::vector<Case> cases = {
      {Hold{{}}, "a line needs land provinces"},
      {Hold{{prov(0), prov(10)}}, "a line needs land provinces"},
      {Hold{{prov(0), prov(99)}}, "a line needs land provinces"},
      {Hold{{prov(0), prov(2)}}, ""},  // a line may run through anyone's land
      {Advance{prov(11)}, "the objective must be on land"},
      {Advance{prov(12)}, "the objective must be on land"},
      {Advance{prov(9)}, ""},
      {Reserve{prov(2)}, "reserves gather in land you hold"},
      {Reserve{prov(1)}, "reserves gather in land you hold"},
      {Reserve{prov(10)}, "reserves gather in land you hold"},
      {Reserve{prov(99)}, "reserves gather in land you hold"},
      {Reserve{prov(0)}, ""},
  };
  for (const Case& c : cases) {
    const Result<Unit, std::string> r = orders::check(w.geo, w.world, kAldoria, c.order);
    SCOPED_TRACE(c.text);
    if (c.text.empty()) {
      EXPECT_TRUE(r.ok());
    } else {
      ASSERT_FALSE(r.ok());
      EXPECT_EQ(r.error(), c.text);
    }
  }
}

TEST(OrdersEnemiesAt, ListsEnemiesInDivisionOrderTrainingIncluded) {
  fixture::World w = fixture::World::small();
  w.declare_war(kAldoria, kBorvia);
  const DivisionId a = w.add_division(kBorvia, prov(2), 0, 100);
  w.add_division(fixture::kCendra, prov(2));  // at peace with Aldoria
  w.add_division(kAldoria, prov(2));
  const DivisionId b = w.add_division(kBorvia, prov(2));
  w.add_division(kBorvia, prov(3));
  std::vector<DivisionId> ids;
  for (const Division* d : orders::enemies_at(w.world, prov(2), kAldoria)) ids.push_back(d->id);
  EXPECT_EQ(ids, (std::vector<DivisionId>{a, b}));
  EXPECT_TRUE(orders::enemies_at(w.world, prov(2), fixture::kCendra).empty());
}

TEST(OrdersFavorable, NeedsTheBandsOddsAndMoreInRoughTerrain) {
  // One full infantry division attacks with 27000 and defends with 41000.
  struct Case {
    std::uint32_t province;
    std::size_t attackers;
    std::uint64_t threshold;
    bool favorable;
  };
  const std::vector<Case> cases = {
      {7, 2, 1200, true}, {7, 2, 1500, false}, {7, 3, 1500, true}, {7, 3, 2000, false},
      {7, 4, 2000, true}, {6, 4, 1500, false}, {6, 5, 1500, true},  // mountains: twice the power
      {2, 1, 2000, true},                                           // nobody there
  };
  fixture::World w = fixture::World::small();
  w.declare_war(kAldoria, kBorvia);
  w.add_division(kBorvia, prov(7));
  w.add_division(kBorvia, prov(6));
  w.add_division(fixture::kCendra, prov(7));  // not Aldoria's enemy: does not defend
  std::vector<DivisionId> ids;
  for (int i = 0; i < 5; ++i) ids.push_back(w.add_division(kAldoria, prov(5)));
  for (const Case& c : cases) {
    std::vector<const Division*> attackers;
    for (std::size_t i = 0; i < c.attackers; ++i) attackers.push_back(w.world.division(ids[i]));
    EXPECT_EQ(orders::favorable(w.geo, *w.content, w.world, attackers, prov(c.province), c.threshold), c.favorable)
        << "province " << c.province << ", " << c.attackers << " attackers, threshold " << c.threshold;
  }
}

TEST(OrdersFavorable, OddsExactlyAtTheThresholdAreEnough) {
  // A division at strength 984 attacks with 26568 against a full defender's 41000: odds of
  // exactly 0.648.
  fixture::World w = fixture::World::small();
  w.declare_war(kAldoria, kBorvia);
  w.add_division(kBorvia, prov(7));
  const DivisionId attacker = w.add_division(kAldoria, prov(5));
  w.division(attacker).strength = 984;
  const std::vector<const Division*> attackers = {w.world.division(attacker)};
  EXPECT_TRUE(orders::favorable(w.geo, *w.content, w.world, attackers, prov(7), 648));
  EXPECT_FALSE(orders::favorable(w.geo, *w.content, w.world, attackers, prov(7), 649));
}

TEST(OrdersFavorable, SidesPastTheTopOf64BitsWeighWhatTheyAre) {
  // A template attack (or defence) at the top of 64 bits gives a division the top power; the
  // powers of several such divisions sum past 64 bits, and the odds are weighed on the sums.
  using Wide = unsigned __int128;
  constexpr std::uint64_t kTop = std::numeric_limits<std::uint64_t>::max();
  struct Case {
    std::size_t attackers;
    std::size_t defenders;
    bool huge;
    std::uint64_t threshold;
    bool favorable;
  };
  const std::vector<Case> cases = {
      {2, 1, false, 1200, true}, {2, 1, false, 1500, false},  // 54000 against 41000
      {2, 1, true, 1500, true},  {2, 1, true, 2000, true},   {2, 1, true, 2001, false},
      {3, 2, true, 1500, true},  {3, 2, true, 1501, false},  {1, 1, true, 1001, false},
  };
  for (const Case& c : cases) {
    fixture::World w = fixture::World::small();
    w.declare_war(kAldoria, kBorvia);
    for (std::size_t i = 0; i < c.defenders; ++i) {
      const DivisionId d = w.add_division(kBorvia, prov(7));
      if (c.huge) w.division(d).template_.stats.defense = kTop;
    }
    // Every division raised first: raising one may move the others.
    std::vector<DivisionId> raised;
    for (std::size_t i = 0; i < c.attackers; ++i) {
      raised.push_back(w.add_division(kAldoria, prov(5)));
      if (c.huge) w.division(raised.back()).template_.stats.attack = kTop;
    }
    std::vector<const Division*> attackers;
    for (const DivisionId d : raised) attackers.push_back(w.world.division(d));
    const Division& defender = *orders::enemies_at(w.world, prov(7), kAldoria).front();
    if (c.huge) {
      ASSERT_EQ(war::attack_power(*attackers.front()), kTop);
      ASSERT_EQ(war::defense_power(defender), kTop);
    }
    // The odds as the rules state them, in exact arithmetic.
    const Wide terrain = w.content->terrain_def(w.geo.province(prov(7)).terrain).defense;
    const Wide attack = Wide{war::attack_power(*attackers.front())} * c.attackers * (1000 - terrain) / 1000;
    const Wide defense = Wide{war::defense_power(defender)} * c.defenders;
    const bool exact = attack * 1000 >= defense * c.threshold;
    ASSERT_EQ(exact, c.favorable);
    EXPECT_EQ(orders::favorable(w.geo, *w.content, w.world, attackers, prov(7), c.threshold), c.favorable)
        << c.attackers << " against " << c.defenders << (c.huge ? " at the top" : "") << ", threshold " << c.threshold;
  }
}

TEST(OrdersHold, SharesDivisionsByThreatWithLeftoversToLargestRemainder) {
  fixture::World w = row_world();
  w.add_division(kEast, prov(5));  // threatens P4
  // Scores 4, 1, 1 and 7 divisions: quotas 4, 1, 1 with remainders 4, 1, 1; P4 gets the
  // seventh. Deficits 5, 1, 1 are filled in that order, the equal ones lower id first.
  const Ordered o = ordered_army(w, kWest, Hold{{prov(4), prov(2), prov(0)}}, prov(1), 7);
  const auto& d = o.divisions;
  EXPECT_EQ(daily(w), (std::vector<Command>{move(kWest, d[0], 4), move(kWest, d[1], 4), move(kWest, d[2], 4),
                                            move(kWest, d[3], 4), move(kWest, d[4], 4), move(kWest, d[5], 0),
                                            move(kWest, d[6], 2)}));
}

TEST(OrdersHold, EqualRemaindersFavourTheLowerProvinceId) {
  fixture::World w = row_world();
  w.world.wars.clear();  // a quiet line: every province scores 1
  const Ordered o = ordered_army(w, kWest, Hold{{prov(2), prov(0)}}, prov(1), 3);
  const auto& d = o.divisions;
  EXPECT_EQ(daily(w), (std::vector<Command>{move(kWest, d[0], 0), move(kWest, d[1], 0), move(kWest, d[2], 2)}));
}

TEST(OrdersHold, StayersKeepTheirPlaceAndMarchersCountForTheirDestination) {
  fixture::World w = row_world();
  w.world.wars.clear();  // a quiet line
  // Five divisions over P0 and P2: quotas 3 and 2. One stands in P0 and stays, one is on its
  // way there, so P0 lacks one and P2 two; P2 is filled first, with the nearest.
  const Ordered o = ordered_army(w, kWest, Hold{{prov(0), prov(2)}}, prov(3), 5);
  const auto& d = o.divisions;
  w.division(d[0]).location = prov(0);
  w.division(d[1]).location = prov(1);
  w.division(d[1]).movement = Movement{{prov(0)}, 0};
  w.division(d[4]).location = prov(4);
  EXPECT_EQ(daily(w), (std::vector<Command>{move(kWest, d[2], 2), move(kWest, d[3], 2), move(kWest, d[4], 0)}));
}

TEST(OrdersHold, RetakesLostLineProvincesWithFitDivisionsAndSpreadsTheRest) {
  fixture::World w = row_world();
  w.set_controller(prov(4), kEast);  // lost, and empty
  const Ordered o = ordered_army(w, kWest, Hold{{prov(3), prov(4)}}, prov(3), 1);
  const DivisionId tired = w.add_division(kWest, prov(3));
  w.division(tired).organization = 699;  // below the middle band's 700: does not attack
  const DivisionId away = w.add_division(kWest, prov(0));
  w.assign(o.army, {tired, away});
  // P3 scores 2 (enemy land next door) and takes all three; the attacker still stands in P3
  // today, the tired one stays, the one away is sent.
  EXPECT_EQ(daily(w), (std::vector<Command>{move(kWest, o.divisions[0], 4), move(kWest, away, 3)}));
}

TEST(OrdersHold, LineWithNothingHeldSpreadsNothing) {
  fixture::World w = row_world();
  const Ordered o = ordered_army(w, kWest, Hold{{prov(5), prov(6)}}, prov(2), 2);
  EXPECT_TRUE(daily(w).empty());
  // Next to the lost line, the idle divisions attack the empty province.
  w.division(o.divisions[0]).location = prov(4);
  EXPECT_EQ(daily(w), (std::vector<Command>{move(kWest, o.divisions[0], 5)}));
}

TEST(OrdersHold, SkipsDivisionsWithoutRoute) {
  fixture::World w = row_world();
  w.world.wars.clear();
  // Eastmark, now at peace, holds P2: P4 is cut off from P0, P1 is not.
  w.set_controller(prov(2), kEast);
  const Ordered o = ordered_army(w, kWest, Hold{{prov(0)}}, prov(4), 2);
  EXPECT_TRUE(daily(w).empty());
  w.division(o.divisions[1]).location = prov(1);
  EXPECT_EQ(daily(w), (std::vector<Command>{move(kWest, o.divisions[1], 0)}));
}

TEST(OrdersAdvance, MarchesToTheFrontAndAttacksWhenTheOddsAllow) {
  fixture::World w = row_world();
  const Ordered o = ordered_army(w, kWest, Advance{prov(6)}, prov(1), 1);
  const DivisionId front = w.add_division(kWest, prov(4));
  const DivisionId low = w.add_division(kWest, prov(4));
  w.division(low).supply = 399;  // cannot advance under the middle band
  w.assign(o.army, {front, low});
  // The marcher stops in P4, the last own province before the enemy; the front division
  // goes into empty P5.
  EXPECT_EQ(daily(w), (std::vector<Command>{move(kWest, o.divisions[0], 4), move(kWest, front, 5)}));
}

TEST(OrdersAdvance, AttackBandFollowsTheCommandersAggression) {
  struct Case {
    std::optional<std::uint8_t> aggression;  // none: no commander
    std::uint32_t organization;
    std::uint32_t supply;
    bool defended;  // an enemy division waits in P5
    std::size_t attackers;
    bool attacks;
  };
  // Two infantry divisions against one have odds of about 1.32, three about 1.98.
  const std::vector<Case> cases = {
      {66, 1000, 1000, true, 2, true},
      {std::nullopt, 1000, 1000, true, 2, false},
      {50, 1000, 1000, true, 2, false},
      {50, 1000, 1000, true, 3, true},
      {34, 1000, 1000, true, 3, false},
      {66, 500, 200, false, 1, true},
      {66, 499, 200, false, 1, false},
      {66, 500, 199, false, 1, false},
      {std::nullopt, 700, 400, false, 1, true},
      {std::nullopt, 699, 1000, false, 1, false},
      {std::nullopt, 1000, 399, false, 1, false},
      {35, 700, 400, false, 1, true},
      {34, 850, 600, false, 1, true},
      {34, 849, 1000, false, 1, false},
      {34, 1000, 599, false, 1, false},
  };
  for (const Case& c : cases) {
    fixture::World w = row_world();
    if (c.defended) w.add_division(kEast, prov(5));
    const Ordered o = ordered_army(w, kWest, Advance{prov(6)}, prov(4), c.attackers);
    for (const DivisionId d : o.divisions) {
      w.division(d).organization = c.organization;
      w.division(d).supply = c.supply;
    }
    if (c.aggression) w.add_commander(kWest, o.army, {1, 1, 1, 1}, *c.aggression);
    std::vector<Command> expected;
    if (c.attacks) {
      for (const DivisionId d : o.divisions) expected.push_back(move(kWest, d, 5));
    }
    EXPECT_EQ(daily(w), expected) << "aggression " << (c.aggression ? int{*c.aggression} : -1) << ", organization "
                                  << c.organization << ", supply " << c.supply << ", " << c.attackers << " attackers";
  }
}

TEST(OrdersAdvance, TakenObjectiveTurnsIntoHoldingIt) {
  fixture::World w = row_world();
  // No ready division is needed for the switch.
  const ArmyId army = w.add_army(kWest);
  w.world.army_mut(army)->order = Advance{prov(3)};
  w.set_controller(prov(4), kEast);
  EXPECT_EQ(daily(w), (std::vector<Command>{SetArmyOrder{kWest, army, Hold{{prov(3), prov(2)}}}}));

  // Applied through the day step, the new order holds from then on.
  w.add_division(kWest, prov(0));
  w.assign(army, {w.world.divisions.back().id});
  w.world.date.hours += 23;
  Simulation sim = w.simulation();
  const TickReport report = sim.tick();
  ASSERT_TRUE(report.new_day);
  EXPECT_TRUE(report.rejected.empty());
  EXPECT_EQ(sim.world.army(army)->order, std::optional<ArmyOrder>(Hold{{prov(3), prov(2)}}));
  EXPECT_FALSE(sim.world.divisions.back().movement.has_value());
}

TEST(OrdersReserve, GathersIdleDivisionsWithoutTestingRoutes) {
  fixture::World w = row_world();
  w.set_controller(prov(1), std::nullopt);  // closes the only way into P0
  const Ordered o = ordered_army(w, kWest, Reserve{prov(0)}, prov(2), 1);
  const DivisionId there = w.add_division(kWest, prov(0));
  const DivisionId training = w.add_division(kWest, prov(3), 0, 10);
  const DivisionId marching = w.add_division(kWest, prov(3));
  w.division(marching).movement = Movement{{prov(4)}, 0};
  const DivisionId fighting = w.add_division(kWest, prov(4));
  w.world.battles.push_back(Battle{prov(5), {}, {fighting}});
  const DivisionId last = w.add_division(kWest, prov(6));
  w.assign(o.army, {there, training, marching, fighting, last});
  EXPECT_EQ(daily(w), (std::vector<Command>{move(kWest, o.divisions[0], 0), move(kWest, last, 0)}));
}

TEST(OrdersDaily, LeavesArmiesOfDeadCountriesAndArmiesWithoutOrdersAlone) {
  fixture::World w = row_world();
  ordered_army(w, kWest, Reserve{prov(0)}, prov(2), 1);
  const ArmyId idle = w.add_army(kWest);
  w.assign(idle, {w.add_division(kWest, prov(3))});
  w.world.country(kWest).alive = false;
  EXPECT_TRUE(daily(w).empty());
  w.world.country(kWest).alive = true;
  EXPECT_EQ(daily(w).size(), 1u);
}

TEST(OrdersDaily, DivisionsInTrainingAreNeitherCountedNorSent) {
  fixture::World w = row_world();
  ordered_army(w, kWest, Hold{{prov(0)}}, prov(3), 0);
  ordered_army(w, kWest, Reserve{prov(0)}, prov(3), 0);
  for (Army& army : w.world.armies) {
    const DivisionId d = w.add_division(kWest, prov(3), 0, 5);
    w.assign(army.id, {d});
  }
  EXPECT_TRUE(daily(w).empty());
}

TEST(OrdersDaily, ArmiesRunInIdOrderAndDamagedOrdersAreHarmless) {
  fixture::World w = row_world();
  const Ordered first = ordered_army(w, kWest, Reserve{prov(0)}, prov(2), 1);
  const Ordered second = ordered_army(w, kWest, Reserve{prov(1)}, prov(3), 1);
  std::swap(w.world.armies[0], w.world.armies[1]);
  // Orders in a world made elsewhere are not checked: ids past the map do nothing worse than a
  // refused move.
  const Ordered broken = ordered_army(w, kWest, Hold{{prov(99)}}, prov(2), 1);
  const Ordered lost = ordered_army(w, kWest, Advance{prov(99)}, prov(2), 1);
  const Ordered nowhere = ordered_army(w, kWest, Reserve{prov(99)}, prov(2), 1);
  (void)broken;
  (void)lost;
  EXPECT_EQ(daily(w), (std::vector<Command>{move(kWest, first.divisions[0], 0), move(kWest, second.divisions[0], 1),
                                            move(kWest, nowhere.divisions[0], 99)}));
}

}  // namespace
}  // namespace vardeck
