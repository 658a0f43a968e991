#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "sim/ai.hpp"
#include "sim/sim.hpp"

namespace {

using namespace vardeck;
using Clock = std::chrono::steady_clock;

const Simulation& new_game() {
  static const Simulation sim = Simulation::create(MapGenParams::defaults());
  return sim;
}

// A full game year on the default world with every country run by the computer: the time of
// the year, and of its mean and slowest day.
void BM_AiRunYear(benchmark::State& state) {
  double slowest = 0;
  double total = 0;
  std::int64_t days = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Simulation sim = new_game();
    state.ResumeTiming();
    for (int day = 0; day < 365; ++day) {
      const Clock::time_point start = Clock::now();
      for (int h = 0; h < 24; ++h) benchmark::DoNotOptimize(sim.tick());
      const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      slowest = std::max(slowest, ms);
      total += ms;
      ++days;
    }
  }
  state.counters["mean_day_ms"] = total / static_cast<double>(days);
  state.counters["slowest_day_ms"] = slowest;
}
BENCHMARK(BM_AiRunYear)->Unit(benchmark::kMillisecond)->Iterations(3);

// Worlds of one AI-run year, a month apart, each as the game's planner found it at midnight:
// the day's rules run, none of the day's plans yet applied. They come from a copy ticked
// through midnight with the computer players switched off, then switched back on.
const std::vector<WorldState>& year_of_worlds() {
  static const std::vector<WorldState> worlds = [] {
    std::vector<WorldState> out;
    Simulation sim = new_game();
    for (int day = 0; day < 365; ++day) {
      for (int h = 0; h < 24; ++h) {
        if (h == 23 && day % 30 == 0) {
          Simulation before = sim;
          for (Country& c : before.world.countries) c.ai = false;
          before.tick();
          for (std::size_t c = 0; c < sim.world.countries.size(); ++c) {
            before.world.countries[c].ai = sim.world.countries[c].ai;
          }
          out.push_back(std::move(before.world));
        }
        sim.tick();
      }
    }
    return out;
  }();
  return worlds;
}

// The planner alone, over the worlds of a year in turn.
void BM_AiDaily(benchmark::State& state) {
  const Simulation& sim = new_game();
  const std::vector<WorldState>& worlds = year_of_worlds();
  std::size_t i = 0;
  std::size_t commands = 0;
  std::size_t calls = 0;
  for (auto _ : state) {
    const WorldState& w = worlds[i];
    i = (i + 1) % worlds.size();
    Rng rng = w.rng;
    const std::vector<Command> out = ai::daily(sim.geo, *sim.content, w, rng);
    commands += out.size();
    ++calls;
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["commands_per_call"] = static_cast<double>(commands) / static_cast<double>(calls);
  state.counters["divisions_last"] = static_cast<double>(worlds.back().divisions.size());
}
BENCHMARK(BM_AiDaily)->Unit(benchmark::kMicrosecond);

}  // namespace
