// The node's map pictures and map symbols on the default world, as a script asks for them
// (engine images and arrays included), and the whole political map the headless program
// writes.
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

void BM_InfoImages(benchmark::State& state) {
  const Node& node = default_node();
  const std::int64_t mode = state.range(0);
  for (auto _ : state) benchmark::DoNotOptimize(node->info_images(mode, 17, 3));
}
BENCHMARK(BM_InfoImages)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

void BM_NewsMapImage(benchmark::State& state) {
  const Node& node = default_node();
  for (auto _ : state) benchmark::DoNotOptimize(node->news_map_image(300, 256, 256));
}
BENCHMARK(BM_NewsMapImage)->Unit(benchmark::kMicrosecond);

void BM_CountryLabels(benchmark::State& state) {
  const Node& node = default_node();
  for (auto _ : state) benchmark::DoNotOptimize(node->country_labels());
}
BENCHMARK(BM_CountryLabels)->Unit(benchmark::kMicrosecond);

void BM_UnitStacks(benchmark::State& state) {
  const Node& node = default_node();
  const bool per_state = state.range(0) != 0;
  for (auto _ : state) benchmark::DoNotOptimize(node->unit_stacks(per_state));
}
BENCHMARK(BM_UnitStacks)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_PoliticalMap(benchmark::State& state) {
  const vardeck::Simulation& sim = default_node()->simulation();
  for (auto _ : state) benchmark::DoNotOptimize(vardeck::map_images::political_map(sim.geo, sim.world));
}
BENCHMARK(BM_PoliticalMap)->Unit(benchmark::kMillisecond);

}  // namespace
