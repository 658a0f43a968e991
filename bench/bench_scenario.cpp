// A new game on the default parameters and the built-in content: the map and the start
// scenario together, and the start scenario alone on a map made once.
#include <benchmark/benchmark.h>

#include "sim/content.hpp"
#include "sim/geo.hpp"
#include "sim/mapgen.hpp"
#include "sim/scenario.hpp"
#include "sim/sim.hpp"
#include "sim/world.hpp"

namespace {

using namespace vardeck;

void BM_NewGame(benchmark::State& state) {
  Content::base();  // built once per process, outside the measurement
  for (auto _ : state) {
    Simulation sim = Simulation::create(MapGenParams::defaults());
    benchmark::DoNotOptimize(sim.world.rng.state);
  }
}
BENCHMARK(BM_NewGame)->Unit(benchmark::kMillisecond);

void BM_InitialState(benchmark::State& state) {
  const auto content = Content::base();
  const Geography geo = mapgen::generate(MapGenParams::defaults());
  for (auto _ : state) {
    WorldState world = scenario::initial_state(geo, *content);
    benchmark::DoNotOptimize(world.rng.state);
  }
}
BENCHMARK(BM_InitialState)->Unit(benchmark::kMillisecond);

}  // namespace
