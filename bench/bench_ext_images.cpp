// The node's map pictures and map symbols on the default world, as a script asks for them
// (engine images and arrays included), and the whole political map the headless program
// writes. The methods a script calls every frame are measured on a new game and again after
// a year played by the country AI, when the map holds more divisions, moves and battles.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "sim/map_images.hpp"
#include "tests/support/ext_host.hpp"

namespace {

using vardeck::test::Node;

// One default game for every benchmark of the program; a node builds it on creation.
const Node& default_node() {
  static const Node node;
  return node;
}

// The default game after one year with every country run by the computer.
const Node& year_node() {
  static const Node node;
  static const bool played = [] {
    for (int hour = 0; hour < 365 * 24; ++hour) node->simulation().tick();
    return true;
  }();
  (void)played;
  return node;
}

const Node& node_of(const benchmark::State& state) { return state.range(0) != 0 ? year_node() : default_node(); }

void BM_ProvinceMapImage(benchmark::State& state) {
  const Node& node = default_node();
  for (auto _ : state) benchmark::DoNotOptimize(node->province_map_image());
}
BENCHMARK(BM_ProvinceMapImage)->Unit(benchmark::kMillisecond);

void BM_ElevationImage(benchmark::State& state) {
  const Node& node = default_node();
  for (auto _ : state) benchmark::DoNotOptimize(node->elevation_image());
}
BENCHMARK(BM_ElevationImage)->Unit(benchmark::kMillisecond);

// Per-frame methods: the first argument picks the game (0 new, 1 after a year).
void BM_InfoImages(benchmark::State& state) {
  const Node& node = node_of(state);
  const std::int64_t mode = state.range(1);
  for (auto _ : state) benchmark::DoNotOptimize(node->info_images(mode, 17, 3));
}
BENCHMARK(BM_InfoImages)->ArgsProduct({{0, 1}, benchmark::CreateDenseRange(0, 5, 1)})->Unit(benchmark::kMicrosecond);

void BM_CountryLabels(benchmark::State& state) {
  const Node& node = node_of(state);
  for (auto _ : state) benchmark::DoNotOptimize(node->country_labels());
}
BENCHMARK(BM_CountryLabels)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);

// The second argument: counters by province (0) or by state (1).
void BM_UnitStacks(benchmark::State& state) {
  const Node& node = node_of(state);
  const bool per_state = state.range(1) != 0;
  for (auto _ : state) benchmark::DoNotOptimize(node->unit_stacks(per_state));
  state.counters["divisions"] = static_cast<double>(node->simulation().world.divisions.size());
}
BENCHMARK(BM_UnitStacks)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMicrosecond);

void BM_Capitals(benchmark::State& state) {
  const Node& node = node_of(state);
  for (auto _ : state) benchmark::DoNotOptimize(node->capitals());
}
BENCHMARK(BM_Capitals)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);

void BM_BattleMarkers(benchmark::State& state) {
  const Node& node = node_of(state);
  for (auto _ : state) benchmark::DoNotOptimize(node->battle_markers());
  state.counters["battles"] = static_cast<double>(node->simulation().world.battles.size());
}
BENCHMARK(BM_BattleMarkers)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);

void BM_NewsMapImage(benchmark::State& state) {
  const Node& node = default_node();
  for (auto _ : state) benchmark::DoNotOptimize(node->news_map_image(300, 256, 256));
}
BENCHMARK(BM_NewsMapImage)->Unit(benchmark::kMicrosecond);

void BM_PoliticalMap(benchmark::State& state) {
  const vardeck::Simulation& sim = default_node()->simulation();
  for (auto _ : state) benchmark::DoNotOptimize(vardeck::map_images::political_map(sim.geo, sim.world));
}
BENCHMARK(BM_PoliticalMap)->Unit(benchmark::kMillisecond);

}  // namespace
