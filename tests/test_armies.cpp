#include "sim/armies.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sim/names.hpp"
#include "sim/sim.hpp"
#include "sim/world.hpp"
#include "support/fixture.hpp"

namespace vardeck {
namespace {

using fixture::kAldoria;
using fixture::kBorvia;
using fixture::kCendra;
using fixture::prov;

std::vector<std::optional<ArmyId>> armies_of(const WorldState& world) {
  std::vector<std::optional<ArmyId>> out;
  for (const Division& d : world.divisions) out.push_back(d.army);
  return out;
}

TEST(Commission, DrawsNameThenAggressionThenSkills) {
  fixture::World w = fixture::World::small();
  w.world.next_commander = 7;
  Rng expected_rng = w.world.rng;
  NameGen names;
  const std::string first = names.place(expected_rng);
  const std::string second = names.place(expected_rng);
  Commander expected;
  expected.id = CommanderId(7);
  expected.owner = kBorvia;
  expected.name = first + " " + second;
  expected.aggression = static_cast<std::uint8_t>(expected_rng.below(101));
  expected.skills = {1, 1, 1, 1};
  for (int i = 0; i < 4; ++i) ++expected.skills[expected_rng.next_u64() >> 62];

  EXPECT_EQ(command::commission(w.world, kBorvia), CommanderId(7));
  EXPECT_EQ(w.world.next_commander, 8u);
  ASSERT_EQ(w.world.commanders.size(), 1u);
  EXPECT_EQ(w.world.commanders[0], expected);
  EXPECT_EQ(w.world.rng, expected_rng);
  EXPECT_NE(first, second);
}

TEST(Commission, EightLevelsInAllNoneAboveFive) {
  fixture::World w = fixture::World::small();
  for (int i = 0; i < 200; ++i) {
    command::commission(w.world, kAldoria);
    const Commander& c = w.world.commanders.back();
    int total = 0;
    for (const std::uint8_t s : c.skills) {
      EXPECT_GE(s, 1);
      EXPECT_LE(s, 5);
      total += s;
    }
    EXPECT_EQ(total, 8);
    EXPECT_LE(c.aggression, 100);
  }
}

TEST(RaiseArmy, NumbersAfterTheHighestAndTakesTheFirstFreeCommander) {
  fixture::World w = fixture::World::small();
  const ArmyId first = w.add_army(kAldoria);
  const ArmyId third = w.add_army(kAldoria);
  w.world.army_mut(third)->number = 3;
  w.add_army(kBorvia);
  w.add_commander(kAldoria, first);  // leads an army already
  w.add_commander(kBorvia);          // free, but another country's
  const CommanderId free = w.add_commander(kAldoria);
  w.add_commander(kAldoria);  // free, but later in the list

  const ArmyId id = command::raise_army(w.world, kAldoria).value();
  EXPECT_EQ(id, ArmyId(3));
  EXPECT_EQ(w.world.next_army, 4u);
  EXPECT_EQ(w.world.armies.back(), (Army{id, kAldoria, 4, free, std::nullopt}));
  EXPECT_EQ(w.world.commander(free)->army, id);

  // Without a free commander the army has none; a country without armies starts at 1.
  const ArmyId lone = command::raise_army(w.world, kCendra).value();
  EXPECT_EQ(w.world.armies.back(), (Army{lone, kCendra, 1, std::nullopt, std::nullopt}));
}

TEST(RefreshBonuses, FollowTheArmysCommander) {
  fixture::World w = fixture::World::small();
  const ArmyId led = w.add_army(kAldoria);
  w.add_commander(kAldoria, led, {3, 1, 2, 5});
  const ArmyId leaderless = w.add_army(kAldoria);
  const ArmyId lost_leader = w.add_army(kAldoria);
  w.world.army_mut(lost_leader)->commander = CommanderId(99);

  const DivisionId in_led = w.add_division(kAldoria, prov(0));
  const DivisionId in_leaderless = w.add_division(kAldoria, prov(0));
  const DivisionId in_lost = w.add_division(kAldoria, prov(0));
  const DivisionId outside = w.add_division(kAldoria, prov(0));
  const DivisionId gone_army = w.add_division(kAldoria, prov(0));
  w.assign(led, {in_led});
  w.assign(leaderless, {in_leaderless});
  w.assign(lost_leader, {in_lost});
  w.division(gone_army).army = ArmyId(55);
  w.division(outside).bonus = CommandBonus{1100, 1100, 1100, 1100};  // left an army

  command::refresh_bonuses(*w.content, w.world);
  EXPECT_EQ(w.division(in_led).bonus, (CommandBonus{1100, 1000, 1050, 1400}));
  for (const DivisionId id : {in_leaderless, in_lost, outside, gone_army}) {
    EXPECT_EQ(w.division(id).bonus, CommandBonus{}) << id.value;
  }
}

struct Experience : ::testing::Test {
  fixture::World w = fixture::World::small();
  ArmyId army = w.add_army(kAldoria);
  CommanderId general = w.add_commander(kAldoria, army);
  DivisionId a = w.add_division(kAldoria, prov(0));
  DivisionId b = w.add_division(kAldoria, prov(1));
  void SetUp() override { w.assign(army, {a, b}); }
  Commander& commander() { return *w.world.commander_mut(general); }
  std::vector<Event> gain(const std::vector<DivisionId>& fighting) {
    TickReport report;
    command::gain_experience(*w.content, w.world, fighting, report);
    return report.events;
  }
};

TEST_F(Experience, OneHourPerArmyHoweverManyFight) {
  // a and b fight in two battles; unknown ids and divisions outside armies change nothing.
  const DivisionId loose = w.add_division(kAldoria, prov(4));
  EXPECT_TRUE(gain({a, DivisionId(999), b, loose, a}).empty());
  EXPECT_EQ(commander().experience, 1u);
}

TEST_F(Experience, SkillRisesEveryLevelOfExperience) {
  commander().experience = 798;
  EXPECT_TRUE(gain({a}).empty());
  const Rng before = w.world.rng;
  const std::vector<Event> events = gain({a});  // 800
  ASSERT_EQ(events.size(), 1u);
  Rng replay = before;
  const std::uint8_t skill = static_cast<std::uint8_t>(replay.below(4));
  EXPECT_EQ(events[0], Event(CommanderImproved{kAldoria, commander().name, skill}));
  EXPECT_EQ(commander().skills[skill], 2);
  EXPECT_EQ(w.world.rng, replay);

  commander().experience = 1599;
  EXPECT_EQ(gain({b}).size(), 1u);  // 1600
}

TEST_F(Experience, DrawsOnlyAmongSkillsBelowFive) {
  commander().skills = {5, 5, 5, 4};
  commander().experience = 799;
  const Rng before = w.world.rng;
  EXPECT_EQ(gain({a}), (std::vector<Event>{CommanderImproved{kAldoria, commander().name, 3}}));
  Rng replay = before;
  replay.below(1);
  EXPECT_EQ(w.world.rng, replay) << "one draw among one candidate";

  // All five: experience still grows, but nothing is drawn and nothing reported.
  commander().experience = 1599;
  const Rng full = w.world.rng;
  EXPECT_TRUE(gain({a}).empty());
  EXPECT_EQ(commander().experience, 1600u);
  EXPECT_EQ(w.world.rng, full);
}

TEST_F(Experience, ArmiesWithoutCommanderGainNothing) {
  w.world.army_mut(army)->commander.reset();
  EXPECT_TRUE(gain({a}).empty());
  EXPECT_EQ(commander().experience, 0u);
}

TEST(Monthly, OneCommanderWhileShortOfOnePerArmyPlusASpare) {
  fixture::World w = fixture::World::small();
  for (int i = 0; i < 30; ++i) w.add_division(kAldoria, prov(0));
  for (int i = 0; i < 3; ++i) w.add_commander(kAldoria);  // 36 < 42: gets a fourth
  w.world.country(kCendra).alive = false;                 // dead: never
  // Borvia: no divisions, no commanders: 0 < 12, gets one.
  command::monthly(*w.content, w.world);
  const auto count = [&](CountryId c) {
    return std::count_if(w.world.commanders.begin(), w.world.commanders.end(),
                         [&](const Commander& x) { return x.owner == c; });
  };
  EXPECT_EQ(count(kAldoria), 4);
  EXPECT_EQ(count(kBorvia), 1);
  EXPECT_EQ(count(kCendra), 0);

  // 48 >= 42 for Aldoria, 12 >= 12 for Borvia: nothing more.
  command::monthly(*w.content, w.world);
  EXPECT_EQ(count(kAldoria), 4);
  EXPECT_EQ(count(kBorvia), 1);
}

TEST(IdCounters, AtTheirTopNoRuleIssuesAnId) {
  // Every country would get a commander this month, Aldoria its armies, yet with the counters
  // at their top nothing is made, and no name or skill is drawn for a commander never made.
  struct Case {
    const char* what;
    std::function<void(fixture::World&)> rule;
  };
  const std::vector<Case> cases = {
      {"commission", [](auto& w) { EXPECT_EQ(command::commission(w.world, kAldoria), std::nullopt); }},
      {"raise an army", [](auto& w) { EXPECT_EQ(command::raise_army(w.world, kAldoria), std::nullopt); }},
      {"monthly commissioning", [](auto& w) { command::monthly(*w.content, w.world); }},
      {"organize", [](auto& w) { command::organize(w.geo, *w.content, w.world, kAldoria); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fixture::World w = fixture::World::small();
    for (int i = 0; i < 3; ++i) w.add_division(kAldoria, prov(0));
    w.world.next_army = kIdCounterTop;
    w.world.next_commander = kIdCounterTop;
    const WorldState before = w.world;
    c.rule(w);
    EXPECT_EQ(w.world, before);
  }

  // The last id below the top is issued, and the counter stops there.
  fixture::World w = fixture::World::small();
  w.world.next_commander = kIdCounterTop - 1;
  EXPECT_EQ(command::commission(w.world, kAldoria), CommanderId(kIdCounterTop - 1));
  EXPECT_EQ(command::commission(w.world, kAldoria), std::nullopt);
  EXPECT_EQ(w.world.next_commander, kIdCounterTop);
  EXPECT_EQ(w.world.commanders.size(), 1u);
}

TEST(Prune, RemovesOnlyTheDeadCountrysArmiesAndCommanders) {
  fixture::World w = fixture::World::small();
  const ArmyId a1 = w.add_army(kAldoria);
  const ArmyId b1 = w.add_army(kBorvia);
  const ArmyId c1 = w.add_army(kCendra);
  const CommanderId ca = w.add_commander(kAldoria, a1);
  const CommanderId cb = w.add_commander(kBorvia);
  const CommanderId cc = w.add_commander(kCendra, c1);
  w.world.country(kBorvia).alive = false;
  command::prune(w.world);
  ASSERT_EQ(w.world.armies.size(), 2u);
  EXPECT_EQ(w.world.armies[0].id, a1);
  EXPECT_EQ(w.world.armies[1].id, c1);
  ASSERT_EQ(w.world.commanders.size(), 2u);
  EXPECT_EQ(w.world.commanders[0].id, ca);
  EXPECT_EQ(w.world.commanders[1].id, cc);
  (void)b1;
  (void)cb;
}

TEST(Organize, SpreadsArmiesOverTheDivisionsPlaces) {
  fixture::World w = fixture::World::small();
  // 25 divisions, army size 12: 3 armies. Seats: P0 (lowest), then P5 (farthest, diagonal),
  // then P1 and P4 are equally far from both seats: the lower id, P1.
  const std::vector<std::pair<std::uint32_t, int>> places = {{4, 6}, {0, 7}, {5, 6}, {1, 6}};
  for (const auto& [p, n] : places) {
    for (int i = 0; i < n; ++i) w.add_division(kAldoria, prov(p));
  }
  const DivisionId foreign = w.add_division(kBorvia, prov(3));
  command::organize(w.geo, *w.content, w.world, kAldoria);

  ASSERT_EQ(w.world.armies.size(), 3u);
  ASSERT_EQ(w.world.commanders.size(), 4u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(w.world.armies[i].number, i + 1);
    EXPECT_EQ(w.world.armies[i].commander, w.world.commanders[i].id);
    EXPECT_EQ(w.world.commanders[i].army, w.world.armies[i].id);
  }
  EXPECT_EQ(w.world.commanders[3].army, std::nullopt) << "the spare stays free";

  const ArmyId at_p0 = w.world.armies[0].id;
  const ArmyId at_p5 = w.world.armies[1].id;
  const ArmyId at_p1 = w.world.armies[2].id;
  for (const Division& d : w.world.divisions) {
    if (d.id == foreign) {
      EXPECT_EQ(d.army, std::nullopt);
      continue;
    }
    // P4 is as near P0 as P5: the earlier army takes it.
    const ArmyId expected = d.location == prov(5) ? at_p5 : d.location == prov(1) ? at_p1 : at_p0;
    EXPECT_EQ(d.army, expected) << "division at " << d.location.value;
  }
}

TEST(Organize, MoreDivisionsThanTheArmiesCanHold) {
  fixture::World w = fixture::World::small();
  for (int i = 0; i < 25; ++i) w.add_division(kAldoria, prov(1));
  command::organize(w.geo, *w.content, w.world, kAldoria);
  // One place, so one army: 24 by nearness and the 25th because every army is full.
  ASSERT_EQ(w.world.armies.size(), 1u);
  EXPECT_EQ(armies_of(w.world), std::vector<std::optional<ArmyId>>(25, w.world.armies[0].id));
  ASSERT_EQ(w.world.commanders.size(), 4u);
  EXPECT_EQ(
      std::count_if(w.world.commanders.begin(), w.world.commanders.end(), [](const Commander& c) { return !c.army; }),
      3);
}

TEST(ZeroSizedRules, CountAsOne) {
  // A pack may set the army size or the experience per level to 0; both then act as 1.
  auto content = std::make_shared<Content>(*fixture::base_like_content());
  content->rules.divisions_per_army = 0;
  content->rules.commander_experience_per_level = 0;
  fixture::World w = fixture::World::small(content);
  for (const std::uint32_t p : {0, 0, 0, 1}) w.add_division(kAldoria, prov(p));

  // Four armies wanted, five commanders, but only two places to seat armies; each holds at
  // most two divisions, so the third division at P0 goes to the army at P1.
  command::organize(w.geo, *w.content, w.world, kAldoria);
  ASSERT_EQ(w.world.armies.size(), 2u);
  EXPECT_EQ(w.world.commanders.size(), 5u);
  const ArmyId first = w.world.armies[0].id;
  const ArmyId second = w.world.armies[1].id;
  EXPECT_EQ(armies_of(w.world), (std::vector<std::optional<ArmyId>>{first, first, second, second}));

  // Every battle hour raises a skill.
  TickReport report;
  command::gain_experience(*w.content, w.world, {w.world.divisions[0].id}, report);
  EXPECT_EQ(report.events.size(), 1u);

  // Four divisions want 4 + 1 commanders: Aldoria has them; Borvia and Cendra, with neither
  // divisions nor commanders, get one each.
  command::monthly(*w.content, w.world);
  ASSERT_EQ(w.world.commanders.size(), 7u);
  EXPECT_EQ(w.world.commanders[5].owner, kBorvia);
  EXPECT_EQ(w.world.commanders[6].owner, kCendra);
}

TEST(Organize, NothingForACountryWithoutDivisions) {
  fixture::World w = fixture::World::small();
  const Rng before = w.world.rng;
  command::organize(w.geo, *w.content, w.world, kCendra);
  EXPECT_TRUE(w.world.armies.empty());
  EXPECT_TRUE(w.world.commanders.empty());
  EXPECT_EQ(w.world.rng, before);
}

}  // namespace
}  // namespace vardeck
