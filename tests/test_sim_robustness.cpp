// Hostile command streams: many commands of every kind with ids that are valid, on the edge
// of their tables, or garbage, applied between ticks on a small world and on a generated one.
// Nothing may crash, a refused command must leave the world as it was, and the world's
// tables must stay consistent.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "sim/mapgen.hpp"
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
    const GameDate start = sim.world.date;
    const Totals totals = run_hostile(sim, seed, 40, 40, 40, {{kAldoria, kBorvia}, {kCendra, kBorvia}});
    ASSERT_FALSE(HasFatalFailure());
    // The stream must reach past the checks, and the game past day and month boundaries with
    // battles and capitulations on the way.
    EXPECT_GT(totals.events_by_kind[0], 0u);  // war declared
    EXPECT_GT(totals.events_by_kind[1], 0u);  // capitulated
    EXPECT_GT(totals.battle_hours, 0u);
    EXPECT_GT(totals.applied, 100u);
    EXPECT_GT(totals.refused, 100u);
    for (std::size_t k = 0; k < totals.applied_by_kind.size(); ++k) {
      EXPECT_GT(totals.applied_by_kind[k], 0u) << "no command of kind " << k << " was applied";
    }
    EXPECT_GT(sim.world.date.hours - start.hours, 31 * 24);
  }
}

// Content of another shape than the base pack's: one entry per table, no fuel.
TEST(SimRobustness, HostileCommandsOnMinimalContent) {
  Result<Content, ContentError> loaded = Content::load({testing_packs::minimal_pack()});
  ASSERT_TRUE(loaded.ok()) << loaded.error().debug();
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
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    std::uint32_t width, height;
    float land_ratio;
    std::uint32_t land, sea, countries;
  };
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
    MapGenParams params = MapGenParams::defaults();
    params.width = c.width;
    params.height = c.height;
    params.land_ratio = c.land_ratio;
    params.land_provinces = c.land;
    params.sea_provinces = c.sea;
    params.countries = c.countries;
    Simulation sim = Simulation::create(params);
    ASSERT_EQ(sim.world.provinces.size(), sim.geo.provinces.size());
    ASSERT_EQ(sim.world.states.size(), sim.geo.states.size());
    std::vector<std::pair<CountryId, CountryId>> wars;
    if (sim.world.countries.size() >= 2) wars.emplace_back(CountryId(0), CountryId(1));
    run_hostile(sim, c.width ^ c.countries, 3, 30, 30, wars);
    ASSERT_FALSE(HasFatalFailure());
  }
}

// A default game, generated once for the suite.
class GeneratedGame : public testing::Test {
 protected:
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
  ASSERT_GE(sim.world.countries.size(), 8u);

  // Start late on the last day of a month so that a few days of ticks cross both boundaries.
  const CivilDate today = sim.world.date.ymd();
  const std::uint32_t next_month = today.month == 12 ? 1 : today.month + 1;
  const std::int32_t year = today.month == 12 ? today.year + 1 : today.year;
  sim.world.date.hours = GameDate::from_ymd(year, next_month, 1).hours - 30;

  std::vector<std::pair<CountryId, CountryId>> wars;
  for (std::uint16_t c = 0; c < 8; c += 2)
    wars.emplace_back(CountryId(c), CountryId(static_cast<std::uint16_t>(c + 1)));
  const Totals totals = run_hostile(sim, 77, 6, 40, 24, wars);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_GT(totals.applied, 20u);
  EXPECT_GT(totals.refused, 20u);
  EXPECT_NE(sim.world.date.ymd().month, today.month);
}

}  // namespace
}  // namespace vardeck
