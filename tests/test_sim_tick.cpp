#include <gtest/gtest.h>

#include <cstdint>
#include <ios>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "sim/sim.hpp"
#include "support/fixture.hpp"
#include "support/world_digest.hpp"

namespace vardeck {
namespace {

using fixture::kAldoria;
using fixture::kBorvia;
using fixture::kCendra;
using fixture::prov;

GameDate at(std::int32_t year, std::uint32_t month, std::uint32_t day, std::int64_t hour) {
  GameDate d = GameDate::from_ymd(year, month, day);
  d.hours += hour;
  return d;
}

TEST(Tick, AnHourWithinTheDayRunsNoDailyStep) {
  fixture::World w = fixture::World::small();
  w.world.date = at(1936, 1, 31, 22);
  w.world.country(kAldoria).economy.construction.push_back({ConstructionId(2), StateId(0), 2999999});
  w.world.supply[0] = 400;
  Simulation sim = w.simulation();
  const WorldState before = sim.world;
  const TickReport report = sim.tick();
  EXPECT_EQ(report, TickReport{});
  EXPECT_EQ(sim.world.date, at(1936, 1, 31, 23));
  EXPECT_EQ(sim.world.provinces, before.provinces);
  EXPECT_EQ(sim.world.countries, before.countries);
  EXPECT_EQ(sim.world.supply, before.supply);
  EXPECT_EQ(sim.world.commanders, before.commanders);
}

TEST(Tick, MidnightRunsTheDayAndOnTheFirstTheMonth) {
  struct Case {
    GameDate start;
    bool new_month;
  };
  const std::vector<Case> cases = {
      {at(1936, 1, 31, 23), true}, {at(1936, 1, 30, 23), false}, {at(1936, 12, 31, 23), true}};
  for (const Case& c : cases) {
    fixture::World w = fixture::World::small();
    w.world.date = c.start;
    Simulation sim = w.simulation();
    const TickReport report = sim.tick();
    EXPECT_TRUE(report.new_day);
    EXPECT_EQ(report.new_month, c.new_month);
    EXPECT_EQ(sim.world.date.hour(), 0u);
    // The monthly step gives every country without commanders its first one, once.
    EXPECT_EQ(sim.world.commanders.size(), c.new_month ? 3u : 0u);
    const TickReport next = sim.tick();
    EXPECT_FALSE(next.new_day);
    EXPECT_FALSE(next.new_month);
  }
}

TEST(Tick, QueuedCommandsActOnTheHourThatIsEnding) {
  fixture::World w = fixture::World::small();
  const DivisionId d = w.add_division(kAldoria, prov(0));
  Simulation sim = w.simulation();
  sim.submit(MoveDivision{kAldoria, d, prov(1)});
  sim.submit(RecruitDivision{kAldoria, 0, prov(0)});
  const TickReport report = sim.tick();
  EXPECT_TRUE(report.rejected.empty());
  EXPECT_TRUE(sim.pending.empty());
  // Applied before the hour's movement and training: one hour marched, one trained.
  EXPECT_EQ(sim.world.division(d)->movement->progress, 800u);
  EXPECT_EQ(sim.world.divisions.back().training, 719u);
}

TEST(Tick, PopulationGrowsThreeInAHundredThousandRoundedDown) {
  fixture::World w = fixture::World::small();
  const std::vector<std::uint64_t> people = {33333, 33334, 100000, 0, 99999, 1000000000};
  const std::vector<std::uint64_t> grown = {33333, 33335, 100003, 0, 100001, 1000030000};
  for (std::uint32_t i = 0; i < people.size(); ++i) w.world.province(prov(i)).population = people[i];
  w.world.date = at(1936, 3, 4, 23);
  Simulation sim = w.simulation();
  sim.tick();
  for (std::uint32_t i = 0; i < people.size(); ++i) {
    EXPECT_EQ(sim.world.province(prov(i)).population, grown[i]) << "province " << i;
  }
}

TEST(Tick, ManpowerComesFromTheLandEachCountryOwns) {
  fixture::World w = fixture::World::small();
  for (ProvinceState& p : w.world.provinces) p.population = 0;
  // Aldoria holds Borvia's P2, which still counts for Borvia: 73000 in small provinces give
  // Borvia 2, where a per-province division would give nothing. Cendra's 36499 give 0.
  w.world.province(prov(0)).population = 30000;
  w.set_controller(prov(2), kAldoria);
  for (const auto& [p, n] : std::vector<std::pair<std::uint32_t, std::uint64_t>>{
           {2, 20000}, {3, 20000}, {6, 20000}, {7, 13000}, {8, 30000}, {9, 6499}}) {
    w.world.province(prov(p)).population = n;
  }
  w.world.date = at(1936, 3, 4, 23);
  for (Country& c : w.world.countries) c.ai = false;  // nobody recruits from the gain
  Simulation sim = w.simulation();
  sim.tick();
  EXPECT_EQ(sim.world.country(kAldoria).military.manpower, 100000u);
  EXPECT_EQ(sim.world.country(kBorvia).military.manpower, 100002u);
  EXPECT_EQ(sim.world.country(kCendra).military.manpower, 100000u);
}

TEST(Tick, CapitulationChangesBordersAndPrunesTheLosersArmies) {
  fixture::World w = fixture::World::small();
  w.declare_war(kAldoria, kCendra);
  w.set_controller(prov(8), kAldoria);
  w.set_controller(prov(9), kAldoria);
  const ArmyId lost = w.add_army(kCendra);
  w.add_commander(kCendra, lost);
  const ArmyId kept = w.add_army(kBorvia);
  w.world.date = at(1936, 3, 4, 23);
  Simulation sim = w.simulation();
  sim.submit(DeclareWar{kBorvia, kAldoria});
  const TickReport report = sim.tick();
  EXPECT_TRUE(report.borders_changed);
  ASSERT_GE(report.events.size(), 2u);
  // The queued command's event comes first, the capitulation after the day's rules.
  const auto* declared = std::get_if<WarDeclared>(&report.events.front());
  const auto* capitulated = std::get_if<Capitulated>(&report.events.back());
  ASSERT_TRUE(declared && capitulated);
  EXPECT_EQ(*declared, (WarDeclared{kBorvia, kAldoria}));
  EXPECT_EQ(*capitulated, (Capitulated{kCendra, kAldoria}));
  EXPECT_FALSE(sim.world.country(kCendra).alive);
  EXPECT_EQ(sim.world.province(prov(9)).owner, kAldoria);
  ASSERT_EQ(sim.world.armies.size(), 1u);
  EXPECT_EQ(sim.world.armies[0].id, kept);
  EXPECT_TRUE(sim.world.commanders.empty());
}

TEST(Tick, ArmyOrdersAreAppliedAtOnceAndTheirRefusalsReported) {
  fixture::World w = fixture::World::small();
  // Standing in Borvia's land with P1 closed, a division has no way home.
  w.set_controller(prov(1), std::nullopt);
  const ArmyId army = w.add_army(kAldoria);
  const DivisionId near = w.add_division(kAldoria, prov(5));
  const DivisionId cut = w.add_division(kAldoria, prov(2));
  w.assign(army, {near, cut});
  w.world.army_mut(army)->order = Reserve{prov(0)};
  w.world.date = at(1936, 3, 4, 23);
  Simulation sim = w.simulation();
  const TickReport report = sim.tick();
  EXPECT_TRUE(sim.world.division(near)->movement);
  EXPECT_EQ(report.rejected, (std::vector<Rejected>{{MoveDivision{kAldoria, cut, prov(0)}, "no path to target"}}));
}

TEST(Tick, ComputerPlayersPlanOnTheNewDayWithTheWorldsGenerator) {
  // West holds both ends of a row whose middle belongs to a country at peace with it:
  //   P0 (West) | P1 P2 P3 (Middle) | P4 (West)
  fixture::MapLayout map;
  map.cells = {{0, 1, 2, 3, 4}};
  map.terrain.assign(5, Terrain::Plains);
  map.states = {{"West", {0, 4}, 0}, {"Middle", {1, 2, 3}, 1}};
  fixture::World w = fixture::World::make(
      fixture::base_like_content(), map,
      {fixture::CountrySetup{"WES", "West", {}, {0}, 0}, fixture::CountrySetup{"MID", "Middle", {}, {1}, 1}});
  const CountryId west{0};
  w.add_division(west, prov(0));
  const DivisionId spare = w.add_division(west, prov(0));
  w.world.date = at(1936, 1, 1, 23);  // the tick reaches West's economic day
  Simulation sim = w.simulation();
  const TickReport report = sim.tick();
  // The defence step sends the second division to the far end, which it cannot reach; the
  // economic step raises a third one with the day's only draw.
  EXPECT_EQ(report.rejected, (std::vector<Rejected>{{MoveDivision{west, spare, prov(4)}, "no path to target"}}));
  Rng expected = w.world.rng;
  expected.next_u64();
  EXPECT_EQ(sim.world.rng, expected);
  EXPECT_EQ(sim.world.divisions.size(), 3u);
  EXPECT_EQ(sim.world.armies.size(), 1u);  // asked for by the army step
  EXPECT_FALSE(sim.world.country(west).economy.construction.empty());
}

// A small war that moves, fights, builds and gives orders for a few days.
Simulation busy_game() {
  fixture::World w = fixture::World::small();
  w.declare_war(kAldoria, kBorvia);
  const ArmyId attack = w.add_army(kAldoria);
  w.add_commander(kAldoria, attack, {3, 2, 1, 2}, 70);
  std::vector<DivisionId> ids;
  for (int i = 0; i < 6; ++i) ids.push_back(w.add_division(kAldoria, prov(i % 2 == 0 ? 1 : 5)));
  w.assign(attack, ids);
  w.world.army_mut(attack)->order = Advance{prov(3)};
  const ArmyId defend = w.add_army(kBorvia);
  std::vector<DivisionId> defenders;
  for (int i = 0; i < 2; ++i) defenders.push_back(w.add_division(kBorvia, prov(3)));
  w.assign(defend, defenders);
  w.world.army_mut(defend)->order = Hold{{prov(2), prov(6), prov(3)}};
  w.world.date = at(1936, 1, 29, 20);
  Simulation sim = Simulation::from_parts(w.geo, w.world, w.content);
  sim.submit(QueueConstruction{kAldoria, StateId(0), ConstructionId(1)});
  sim.submit(RecruitDivision{kBorvia, 0, prov(7)});
  sim.submit(SetProduction{kBorvia, EquipmentId(0), 2});
  return sim;
}

TEST(Tick, TheSameGameRunsTheSameWay) {
  Simulation a = busy_game();
  Simulation b = busy_game();
  std::vector<TickReport> reports_a;
  std::vector<TickReport> reports_b;
  bool fought = false;
  for (int hour = 0; hour < 24 * 6; ++hour) {
    reports_a.push_back(a.tick());
    reports_b.push_back(b.tick());
    fought = fought || !a.world.battles.empty();
    if (hour == 30) {
      a.submit(StopDivision{kAldoria, a.world.divisions[0].id});
      b.submit(StopDivision{kAldoria, b.world.divisions[0].id});
    }
  }
  EXPECT_EQ(a.world, b.world);
  EXPECT_EQ(reports_a, reports_b);
  // The game did something worth comparing.
  bool moved = false;
  for (const TickReport& r : reports_a) moved = moved || r.borders_changed;
  EXPECT_TRUE(moved);
  EXPECT_TRUE(fought);
  EXPECT_FALSE(a.world.country(kAldoria).economy.construction.empty());
}

MapGenParams small_params() {
  MapGenParams p = MapGenParams::defaults();
  p.seed = 77;
  p.width = 400;
  p.height = 200;
  p.land_provinces = 120;
  p.sea_provinces = 20;
  p.countries = 6;
  return p;
}

TEST(SimulationCreate, SameParametersAndContentGiveTheSameGame) {
  const Simulation a = Simulation::create(small_params());
  const Simulation b = Simulation::with_content(small_params(), Content::base());
  EXPECT_EQ(a.geo, b.geo);
  EXPECT_EQ(a.world, b.world);
  EXPECT_TRUE(a.pending.empty());
  EXPECT_EQ(a.content, Content::base());
  EXPECT_EQ(a.geo.params, small_params());
  EXPECT_EQ(a.world.provinces.size(), a.geo.provinces.size());
  EXPECT_FALSE(a.world.countries.empty());
}

// A generated game in which every country fights its neighbour in the list and every army
// has an order, through the player's commands.
Simulation generated_war() {
  Simulation sim = Simulation::create(small_params());
  const WorldState& w = sim.world;
  for (std::size_t c = 0; c + 1 < w.countries.size(); c += 2) {
    sim.submit(DeclareWar{w.countries[c].id, w.countries[c + 1].id});
  }
  sim.apply_pending();
  std::uint32_t k = 0;
  for (const Army& army : w.armies) {
    const std::vector<CountryId> enemies = w.enemies_of(army.owner);
    const ProvinceId home = w.country(army.owner).capital;
    ArmyOrder order = Reserve{home};
    if (!enemies.empty() && k % 3 == 0) order = Advance{w.country(enemies.front()).capital};
    if (!enemies.empty() && k % 3 == 1) order = Hold{{home, w.country(enemies.front()).capital}};
    sim.submit(SetArmyOrder{army.owner, army.id, order});
    ++k;
  }
  return sim;
}

TEST(Tick, AGeneratedGameRunsTheSameWayTwice) {
  Simulation a = generated_war();
  Simulation b = generated_war();
  ASSERT_FALSE(a.world.armies.empty());
  std::vector<TickReport> reports_a;
  std::vector<TickReport> reports_b;
  std::size_t moves = 0;
  for (int hour = 0; hour < 24 * 4; ++hour) {
    reports_a.push_back(a.tick());
    reports_b.push_back(b.tick());
    for (const Division& d : a.world.divisions) moves += d.movement ? 1 : 0;
  }
  EXPECT_TRUE(reports_a.front().rejected.empty());  // every order was accepted
  EXPECT_EQ(a.world, b.world);
  EXPECT_EQ(reports_a, reports_b);
  EXPECT_GT(moves, 0u);
}

// The whole world after 60 game days of the default game with wars under way, as this build
// makes it. Any change to any rule's result, however small, shows here; a change that is
// meant re-pins it with the value the failure prints.
constexpr std::uint64_t kWorldAfter60Days = 0xb3922cb20069cf1cull;

// The default game with wars under way, every country run by the computer and, on top of its
// plans, these commands of a player: each country not yet at war attacks its lowest-numbered
// free neighbour; the defenders' armies hold their capitals; the attackers' armies with an
// even id advance on the enemy capital, and every fifth day every standing division of an
// attacker marches on it.
class DefaultWar {
 public:
  DefaultWar() : sim_(Simulation::create(MapGenParams::defaults())) {
    const WorldState& w = sim_.world;
    std::vector<bool> taken(w.countries.size(), false);
    attacker_.assign(w.countries.size(), false);
    for (std::size_t c = 0; c < w.countries.size(); ++c) {
      if (taken[c]) continue;
      std::optional<CountryId> target;
      for (const ProvinceGeo& p : sim_.geo.provinces) {
        if (w.provinces[p.id.index()].owner != w.countries[c].id) continue;
        for (const ProvinceId q : p.neighbors) {
          const std::optional<CountryId> other = w.provinces[q.index()].owner;
          if (other && *other != w.countries[c].id && !taken[other->index()] && (!target || *other < *target)) {
            target = other;
          }
        }
      }
      if (!target) continue;
      taken[c] = taken[target->index()] = true;
      attacker_[c] = true;
      sim_.submit(DeclareWar{w.countries[c].id, *target});
    }
    sim_.apply_pending();
    for (const Army& army : w.armies) {
      const std::vector<CountryId> enemies = w.enemies_of(army.owner);
      if (enemies.empty()) continue;
      if (!attacker_[army.owner.index()]) {
        sim_.submit(SetArmyOrder{army.owner, army.id, Hold{{w.country(army.owner).capital}}});
      } else if (army.id.value % 2 == 0) {
        sim_.submit(SetArmyOrder{army.owner, army.id, Advance{w.country(enemies.front()).capital}});
      }
    }
  }

  TickReport tick() {
    const WorldState& w = sim_.world;
    if (hours_++ % (24 * 5) == 0) {
      for (const Division& d : w.divisions) {
        if (!attacker_[d.owner.index()] || d.movement) continue;
        const std::vector<CountryId> enemies = w.enemies_of(d.owner);
        if (!enemies.empty()) sim_.submit(MoveDivision{d.owner, d.id, w.country(enemies.front()).capital});
      }
    }
    return sim_.tick();
  }

  const WorldState& world() const { return sim_.world; }

 private:
  Simulation sim_;
  std::vector<bool> attacker_;  // per country
  std::uint32_t hours_ = 0;
};

TEST(Tick, TheDefaultGameAfterSixtyDaysIsPinned) {
  DefaultWar game;
  std::size_t battles_won = 0;
  for (int hour = 0; hour < 24 * 60; ++hour) {
    const TickReport report = game.tick();
    for (const Event& e : report.events) battles_won += std::holds_alternative<BattleWon>(e) ? 1 : 0;
  }
  // The gate only means something while the game it pins is a war.
  EXPECT_GE(battles_won, 5u);
  const std::uint64_t digest = testing::digest(game.world());
  EXPECT_EQ(digest, kWorldAfter60Days) << "the world after 60 days now has the digest 0x" << std::hex << digest
                                       << "; if the change of result is meant, set kWorldAfter60Days to it";
}
}  // namespace
}  // namespace vardeck
