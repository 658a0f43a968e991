// Hostile command streams: many commands of every kind with ids that are valid, on the edge
// of their tables, or garbage, applied between ticks on a small world and on a generated one.
// Nothing may crash, a refused command must leave the world as it was, and the world's
// tables must stay consistent. Then games brought to the edges of the rules, which must run
// on and save a game that loads again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sim/mapgen.hpp"
#include "sim/save.hpp"
#include "sim/sim.hpp"
#include "support/fixture.hpp"
#include "support/hostile.hpp"
#include "support/packs.hpp"

namespace vardeck {
namespace {

using fixture::kAldoria;
using fixture::kBorvia;
using fixture::kCendra;
using fixture::prov;
using hostile::run_hostile;
using hostile::Totals;

// Each seed gets a world built from scratch, and the counts below must hold for each seed by
// itself, not for the three together.
TEST(SimRobustness, HostileCommandsOnTheSmallWorld) {
  for (const std::uint64_t seed : {20240611u, 5u, 31337u}) {
    SCOPED_TRACE(seed);
    fixture::World w = fixture::World::small();
    for (int i = 0; i < 3; ++i) {
      w.add_division(kAldoria, prov(1));
      w.add_division(kAldoria, prov(5), 1);
      w.add_division(kBorvia, prov(2));
      w.add_division(kCendra, prov(9));
    }
    const ArmyId army = w.add_army(kAldoria);
    w.add_commander(kAldoria, army);
    w.add_commander(kBorvia);
    Simulation sim = w.simulation();
    // The date is copied first because run_hostile moves the clock of this same simulation
    // forward.
    const GameDate start = sim.world.date;
    // Borvia stands in both war pairs, so it has an enemy on either side.
    const Totals totals = run_hostile(sim, seed, 40, 40, 40, {{kAldoria, kBorvia}, {kCendra, kBorvia}});
    // A failed ASSERT inside a helper returns only from the helper, so the test has to ask for it
    // here to stop before the next seed.
    ASSERT_FALSE(HasFatalFailure());
    // The stream must reach past the checks, and the game past day and month boundaries with
    // battles and capitulations on the way.
    EXPECT_GT(totals.events_by_kind[0], 0u);  // war declared
    EXPECT_GT(totals.events_by_kind[1], 0u);  // capitulated
    EXPECT_GT(totals.battle_hours, 0u);
    EXPECT_GT(totals.applied, 100u);
    EXPECT_GT(totals.refused, 100u);
    // The totals above could come from a few easy kinds. This loop asks that each kind got through
    // at least once, since a kind that is only refused never runs the code that changes the world.
    for (std::size_t k = 0; k < totals.applied_by_kind.size(); ++k) {
      EXPECT_GT(totals.applied_by_kind[k], 0u) << "no command of kind " << k << " was applied";
    }
    // No month is longer than 31 days, so more than 744 hours cross a month boundary whatever the
    // start date.
    EXPECT_GT(sim.world.date.hours - start.hours, 31 * 24);
  }
}

// Content of another shape than the base pack's: one entry per table, no fuel.
TEST(SimRobustness, HostileCommandsOnMinimalContent) {
  Result<Content, ContentError> loaded = Content::load({testing_packs::minimal_pack()});
  ASSERT_TRUE(loaded.ok()) << loaded.error().debug();
  // The content is moved out of the result and shared as const, so loaded must not be read for its
  // value after this.
  const auto content = std::make_shared<const Content>(std::move(loaded).value());
  fixture::MapLayout map = fixture::small_map_layout();
  fixture::World w = fixture::World::make(content, map,
                                          {{"ALD", "Aldoria", {200, 0, 0}, {0}, 0},
                                           {"BOR", "Borvia", {0, 200, 0}, {1}, 3},
                                           {"CEN", "Cendra", {0, 0, 200}, {2}, 9}});
  for (int i = 0; i < 3; ++i) {
    w.add_division(kAldoria, prov(1));
    w.add_division(kBorvia, prov(2));
    w.add_division(kCendra, prov(9));
  }
  Simulation sim = w.simulation();
  const Totals totals = run_hostile(sim, 8, 30, 40, 40, {{kAldoria, kBorvia}, {kCendra, kBorvia}});
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_GT(totals.battle_hours, 0u);
  EXPECT_GT(totals.applied, 100u);
}

// Map parameters come from scripts too: degenerate ones give a small or empty game that must
// still take commands and run.
TEST(SimRobustness, GamesOnDegenerateMapParameters) {
  // NaN compares false with every number, so a range check made of < and > can let it through.
  // That is why it stands beside the infinities and the ratios outside 0 to 1.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    std::uint32_t width, height;
    float land_ratio;
    std::uint32_t land, sea, countries;
  };
  // The sizes aim at arithmetic as well as at empty maps: in 32 bits 0x10000 * 0x10000 wraps to 0
  // and 0xffffffff squared wraps to 1. Others ask for more than there is room for, such as 10000
  // provinces on 64 * 32 = 2048 cells, or 60 countries on 20 land provinces.
  const std::vector<Case> cases = {
      {0, 0, 0.4f, 10, 2, 2},
      {1, 1, 0.4f, 10, 2, 2},
      {2, 1, 0.4f, 1, 1, 1},
      {64, 32, 0.4f, 0, 0, 0},
      {64, 32, 0.4f, 1, 0, 5},
      {64, 32, 0.4f, 5000, 5000, 3},
      {64, 32, 0.4f, 20, 4, 60},
      {64, 32, 0.4f, 20, 4, 0xffffffffu},
      {64, 32, nan, 20, 4, 3},
      {64, 32, inf, 20, 4, 3},
      {64, 32, -inf, 20, 4, 3},
      {64, 32, -1.0f, 20, 4, 3},
      {64, 32, 2.0f, 20, 4, 3},
      {4096, 1, 0.4f, 20, 4, 3},
      {1, 4096, 0.4f, 20, 4, 3},
      {0xffffffffu, 0xffffffffu, 0.4f, 20, 4, 3},
      {0x10000u, 0x10000u, 0.4f, 20, 4, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " land " << c.land_ratio << " " << c.land << "/"
                                    << c.sea << " countries " << c.countries);
    // Only the six fields of the case are replaced; the other parameters keep their defaults in
    // every case.
    MapGenParams params = MapGenParams::defaults();
    params.width = c.width;
    params.height = c.height;
    params.land_ratio = c.land_ratio;
    params.land_provinces = c.land;
    params.sea_provinces = c.sea;
    params.countries = c.countries;
    Simulation sim = Simulation::create(params);
    // The world's tables run parallel to the map's and are indexed by the same ids, so a
    // difference in size has to stop the test before commands start to index them.
    ASSERT_EQ(sim.world.provinces.size(), sim.geo.provinces.size());
    ASSERT_EQ(sim.world.states.size(), sim.geo.states.size());
    std::vector<std::pair<CountryId, CountryId>> wars;
    // A degenerate map may end with no country or just one, and then ids 0 and 1 do not both exist
    // and the war list stays empty.
    if (sim.world.countries.size() >= 2) wars.emplace_back(CountryId(0), CountryId(1));
    // The seed follows from the case, for example 64 ^ 3 = 67, so cases with equal width and
    // country count share a stream. The totals are ignored, because a tiny game may have nothing a
    // command can act on.
    run_hostile(sim, c.width ^ c.countries, 3, 30, 30, wars);
    ASSERT_FALSE(HasFatalFailure());
  }
}

std::size_t armies_of(const WorldState& w, CountryId country) {
  return static_cast<std::size_t>(
      std::count_if(w.armies.begin(), w.armies.end(), [&](const Army& a) { return a.owner == country; }));
}

// Each case changes its own copy of one generated game, ticks it for its days while gathering
// events and refusals, checks the outcome, and then sends the world through a save and back.
TEST(SimRobustness, GamesAtTheEdgesOfTheRulesRunOnAndLoadAgain) {
  struct Case {
    const char* what;
    std::function<void(Simulation&)> set_up;
    int days;
    // What the game must show afterwards, given every event and refusal of its ticks.
    std::function<void(const Simulation&, const std::vector<Event>&, const std::vector<Rejected>&)> expect;
  };
  // The whole reason text is compared, so rewording a refusal in the rules means changing the
  // strings in the cases too.
  const auto refused = [](const std::vector<Rejected>& rejected, const std::string& reason) {
    return std::count_if(rejected.begin(), rejected.end(), [&](const Rejected& r) { return r.reason == reason; });
  };
  // This is a copy of the base content, so setting the army size to 0 does not reach the other
  // cases.
  auto zero_army_size = std::make_shared<Content>(*Content::base());
  zero_army_size->rules.divisions_per_army = 0;
  const Simulation start = Simulation::create(fixture::small_generated_params());
  const std::pair<CountryId, CountryId> pair = hostile::neighbours(start);
  const CountryId attacker = pair.first;
  const CountryId defender = pair.second;

  const std::vector<Case> cases = {
      {"a template name that is not UTF-8",
       [](Simulation& sim) {
         // The byte 0xff occurs in no valid UTF-8 text. The space after it also ends the hex
         // escape, which would otherwise take in any hex digits that follow.
         sim.submit(SetTemplate{CountryId(0), std::nullopt, "Bad\xff name", {1, 0, 0, 0}});
       },
       1,
       [&](const Simulation& sim, const auto&, const auto& rejected) {
         EXPECT_EQ(refused(rejected, "template name is not valid UTF-8"), 1);
         EXPECT_EQ(sim.world.countries[0].military.templates.size(), 3u);
       }},
      {"every id counter at its top",
       [](Simulation& sim) {
         // Each country can raise a division at once, and the month turns on the way.
         for (Country& c : sim.world.countries) c.military.manpower += 1000000;
         for (auto& stock : sim.world.countries) {
           for (std::uint64_t& e : stock.economy.equipment) e += 100000;
         }
         // The game starts on 22 January and runs 20 days, so the monthly step falls halfway
         // through.
         sim.world.date.hours = GameDate::from_ymd(1936, 2, 1).hours - 24 * 10;
         sim.world.next_division = kIdCounterTop;
         sim.world.next_army = kIdCounterTop;
         sim.world.next_commander = kIdCounterTop;
         // These commands only wait in the queue, so the army list does not change under the loop.
         // Once they are applied, the countries need new armies and run into the used-up counter.
         for (Army& a : sim.world.armies) sim.submit(DisbandArmy{a.owner, a.id});
       },
       20,
       [&](const Simulation& sim, const auto&, const auto& rejected) {
         EXPECT_GT(refused(rejected, "no division ids left"), 0);
         EXPECT_GT(refused(rejected, "no army ids left"), 0);
         EXPECT_TRUE(sim.world.armies.empty());
         // A refused request must leave the counter where it is; one that wrapped would hand out
         // ids already in use.
         EXPECT_EQ(sim.world.next_division, kIdCounterTop);
         EXPECT_EQ(sim.world.next_army, kIdCounterTop);
         EXPECT_EQ(sim.world.next_commander, kIdCounterTop);
       }},
      {"a country at war annexed to its last province",
       [&](Simulation& sim) {
         sim.submit(DeclareWar{attacker, defender});
         for (std::size_t p = 0; p < sim.world.provinces.size(); ++p) {
           // The owner is read while all the commands are still queued, so every province of the
           // defender is found. Provinces without an owner never compare equal to a country.
           if (sim.world.provinces[p].owner == defender) {
             sim.submit(SetOwner{ProvinceId(static_cast<std::uint32_t>(p)), attacker});
           }
         }
       },
       2,
       [&](const Simulation& sim, const auto& events, const auto&) {
         // The run covers two midnights, and the second must not report the same capitulation
         // again.
         EXPECT_EQ(std::count(events.begin(), events.end(), Event{Capitulated{defender, attacker}}), 1);
         EXPECT_FALSE(sim.world.country(defender).alive);
         EXPECT_TRUE(sim.world.enemies_of(defender).empty());
         EXPECT_TRUE(std::none_of(sim.world.divisions.begin(), sim.world.divisions.end(),
                                  [&](const Division& d) { return d.owner == defender; }));
         EXPECT_EQ(armies_of(sim.world, defender), 0u);
       }},
      {"a country handed back to the computer with more divisions than an army holds",
       [](Simulation& sim) {
         const CountryId c(0);
         sim.world.country(c).ai = false;
         for (Army& a : sim.world.armies) {
           if (a.owner == c) sim.submit(DisbandArmy{c, a.id});
         }
         // The divisions are spawned into the world at once, while the disbanding and the return
         // to the computer wait for the first tick. So the computer takes over with thirty
         // divisions already standing in the capital.
         for (int i = 0; i < 30; ++i) sim.world.spawn_division(c, 0, sim.world.country(c).capital, 0);
         sim.submit(SetAi{c, true});
       },
       20,
       [](const Simulation& sim, const auto&, const auto&) {
         // One army is raised for them, and it waits empty.
         EXPECT_EQ(armies_of(sim.world, CountryId(0)), 1u);
       }},
      {"a pack whose army size is 0",
       [zero_army_size](Simulation& sim) {
         // Content belongs to the simulation, so the copied game is replaced by one generated from
         // the same parameters with the changed pack.
         sim = Simulation::with_content(fixture::small_generated_params(), zero_army_size);
         // Each country recruits every week: armies of two come and go with them.
         for (Country& c : sim.world.countries) c.military.manpower += 1000000;
       },
       40,
       [](const Simulation& sim, const auto&, const auto&) {
         for (const Army& a : sim.world.armies) {
           const auto members = std::count_if(sim.world.divisions.begin(), sim.world.divisions.end(),
                                              [&](const Division& d) { return d.army == a.id; });
           EXPECT_LE(members, 2) << "army " << a.id.value;
         }
         // This keeps empty armies from piling up: with 10 divisions and 6 countries there may be
         // at most 16 armies.
         EXPECT_LE(sim.world.armies.size(), sim.world.divisions.size() + sim.world.countries.size());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Simulation sim = start;
    c.set_up(sim);
    std::vector<Event> events;
    std::vector<Rejected> rejected;
    for (int hour = 0; hour < 24 * c.days; ++hour) {
      TickReport report = sim.tick();
      // A report covers one tick only, so the events and refusals have to be gathered here for the
      // checks after the run.
      events.insert(events.end(), report.events.begin(), report.events.end());
      rejected.insert(rejected.end(), report.rejected.begin(), report.rejected.end());
    }
    c.expect(sim, events, rejected);
    hostile::expect_consistent(sim, sim.geo.provinces.size(), sim.geo.states.size(), sim.world.countries.size());
    // This stops the case before an inconsistent world is saved, where the failure would be harder
    // to read.
    ASSERT_FALSE(HasFatalFailure());

    const std::string text = save::encode(sim.to_save());
    auto read = save::parse_save(text);
    ASSERT_TRUE(read) << read.error().text();
    // The save is loaded with the content the game ran on, because one case does not use the base
    // pack.
    auto loaded = Simulation::from_save(std::move(read).value(), sim.content);
    ASSERT_TRUE(loaded) << loaded.error().display();
    // Whole worlds are compared, so a counter at its top or an army without members must come back
    // from the save exactly.
    EXPECT_EQ(loaded.value().world, sim.world);
  }
}

// A default game, generated once for the suite.
class GeneratedGame : public testing::Test {
 protected:
  // The game is built before the first test of the suite and freed after the last. Tests share it,
  // so they must work on a copy.
  static void SetUpTestSuite() { game_ = new Simulation(Simulation::create(MapGenParams::defaults())); }
  static void TearDownTestSuite() {
    delete game_;
    game_ = nullptr;
  }
  static Simulation* game_;
};
Simulation* GeneratedGame::game_ = nullptr;

TEST_F(GeneratedGame, HostileCommandsAcrossAMonthOfWar) {
  Simulation sim = *game_;
  // The wars below name the countries 0 to 7 directly.
  ASSERT_GE(sim.world.countries.size(), 8u);

  // Start late on the last day of a month so that a few days of ticks cross both boundaries.
  const CivilDate today = sim.world.date.ymd();
  const std::uint32_t next_month = today.month == 12 ? 1 : today.month + 1;
  const std::int32_t year = today.month == 12 ? today.year + 1 : today.year;
  // For a game dated in January this gives 30 January at 18:00: the first midnight comes after 6
  // ticks and the new month after 30.
  sim.world.date.hours = GameDate::from_ymd(year, next_month, 1).hours - 30;

  std::vector<std::pair<CountryId, CountryId>> wars;
  // The step of two pairs 0 with 1, 2 with 3, 4 with 5 and 6 with 7, so each of the eight starts
  // with one enemy.
  for (std::uint16_t c = 0; c < 8; c += 2)
    wars.emplace_back(CountryId(c), CountryId(static_cast<std::uint16_t>(c + 1)));
  const Totals totals = run_hostile(sim, 77, 6, 40, 24, wars);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_GT(totals.applied, 20u);
  EXPECT_GT(totals.refused, 20u);
  // The moved start still lies in today's month, so only the ticks can have changed it.
  EXPECT_NE(sim.world.date.ymd().month, today.month);
}

}  // namespace
}  // namespace vardeck
