// Saves of a long game played by the computer: the world check accepts the live world at every
// midnight and at every hour of a month of war; a save taken at any of the sampled points is
// written, read and written again to the same bytes and continues as the game itself; and a
// chain of legs, each loaded from the last leg's save file, ends where the game ends.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "sim/forces.hpp"
#include "sim/save.hpp"
#include "sim/sim.hpp"
#include "sim/war.hpp"

namespace vardeck {
namespace {

namespace fs = std::filesystem;

bool names_a_removed_division(const WorldState& world) {
  const forces::DivisionIndex index(world.divisions);
  for (const DivisionId id : divisions_in_battle(world.battles)) {
    if (!index.find(id)) return true;
  }
  return false;
}

// The game taken through its save text and back on the map it already has: the load of a
// file, without generating the same map again.
Simulation reloaded(const Simulation& game, std::string& written) {
  written = save::encode(game.to_save());
  auto read = save::parse_save(written);
  EXPECT_TRUE(read) << read.error().text();
  SaveGame save = std::move(read).value();
  EXPECT_EQ(save::check_world(game.geo, *game.content, save.state), std::nullopt);
  Simulation out = Simulation::from_parts(game.geo, std::move(save.state), game.content);
  out.pending = std::move(save.pending);
  return out;
}

// The load the engine does: the save written to a file, read back and loaded with every check,
// the map generated again.
Simulation through_file(const Simulation& game, const std::string& path) {
  EXPECT_TRUE(game.to_save().write(path));
  auto read = SaveGame::read(path);
  EXPECT_TRUE(read) << read.error().display();
  auto loaded = Simulation::from_save(std::move(read).value(), game.content);
  EXPECT_TRUE(loaded) << loaded.error().display();
  return std::move(loaded).value();
}

// A copy of the game taken at a sample point and played alongside it for three days.
struct Resumed {
  Simulation sim;
  int hours_left = 72;
  std::string label;
};

TEST(SavePlay, TwoYearsOfTheComputerPlayingLoadAgainAtEveryPoint) {
  const fs::path dir = fs::temp_directory_path() / ("vardeck_save_play_" + std::to_string(::getpid()));
  fs::create_directories(dir);

  Simulation game = Simulation::create(MapGenParams::defaults());
  // The chain: a second game loaded from the first one's save at the first leg's end, then
  // from its own save at each later leg's end, played in step with the first.
  const std::vector<int> leg_ends = {190, 384};
  std::unique_ptr<Simulation> chain;

  std::vector<Resumed> resumed;
  bool hourly = true;  // every hour of each month until one had battles and a capitulation
  bool month_battles = false;
  bool month_capitulation = false;
  int checked_hours = 0;
  int samples = 0;
  int removed_named = 0;
  int capitulations = 0;

  const auto check_live = [&](const char* when, int day) {
    const auto fault = save::check_world(game.geo, *game.content, game.world);
    ASSERT_EQ(fault, std::nullopt) << when << " of day " << day;
    if (names_a_removed_division(game.world)) ++removed_named;
  };
  const auto sample = [&](std::string label) {
    std::string written;
    Simulation copy = reloaded(game, written);
    EXPECT_EQ(save::encode(copy.to_save()), written) << label;
    resumed.push_back({std::move(copy), 72, std::move(label)});
    ++samples;
  };

  bool after_capitulation = false;
  for (int day = 1; day <= 730; ++day) {
    for (int hour = 0; hour < 24; ++hour) {
      const TickReport report = game.tick();
      if (chain) chain->tick();
      for (Resumed& r : resumed) {
        ASSERT_EQ(r.sim.tick(), report) << r.label << ", " << r.hours_left << " hours before its end";
        if (--r.hours_left > 0) continue;
        EXPECT_EQ(r.sim.world, game.world) << r.label;
        EXPECT_EQ(save::encode(r.sim.to_save()), save::encode(game.to_save())) << r.label;
      }
      std::erase_if(resumed, [](const Resumed& r) { return r.hours_left == 0; });

      const bool capitulated = std::any_of(report.events.begin(), report.events.end(),
                                           [](const Event& e) { return std::holds_alternative<Capitulated>(e); });
      capitulations += capitulated ? 1 : 0;
      month_battles = month_battles || !game.world.battles.empty();
      month_capitulation = month_capitulation || capitulated;
      if (hourly || report.new_day || after_capitulation) {
        check_live(hourly ? "an hour" : report.new_day ? "midnight" : "the hour after a capitulation", day);
        checked_hours += hourly ? 1 : 0;
      }
      // The hour after a capitulation: borders have changed, armies are pruned and the loser's
      // divisions are gone, while the battles of the hour before may still name them.
      if (after_capitulation) sample("the hour after a capitulation on day " + std::to_string(day));
      after_capitulation = capitulated;
      if (report.new_month) {
        if (month_battles && month_capitulation) hourly = false;
        month_battles = false;
        month_capitulation = false;
      }
    }
    if (day % 30 == 0) sample("day " + std::to_string(day));

    // The chain's legs end on these days and on the last: each leg's game equals the game
    // played through, and the next leg starts from its save file.
    const bool leg_end = std::find(leg_ends.begin(), leg_ends.end(), day) != leg_ends.end();
    if (chain && (leg_end || day == 730)) {
      EXPECT_EQ(save::encode(chain->to_save()), save::encode(game.to_save())) << "the leg ending on day " << day;
    }
    if (leg_end) {
      const Simulation& last = chain ? *chain : game;
      chain = std::make_unique<Simulation>(through_file(last, (dir / "leg.json").string()));
    }
  }
  // The run went through what it is meant to: a war month checked hour by hour, capitulations,
  // and saves whose battles name divisions that are gone.
  EXPECT_FALSE(hourly);
  EXPECT_GE(checked_hours, 28 * 24);
  EXPECT_GT(capitulations, 0);
  EXPECT_GT(removed_named, 0);
  EXPECT_GE(samples, 24);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace vardeck
