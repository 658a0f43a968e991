/*
 * Times the making of the default map as a whole, then two of its stages alone: the fields and the
 * growth of provinces. Inputs of each stage are prepared before its loop.
 */
#include <benchmark/benchmark.h>

#include "sim/geo.hpp"
#include "sim/mapgen.hpp"
#include "sim/rng.hpp"

namespace {

using vardeck::MapGenParams;

void BM_GenerateDefault(benchmark::State& state) {
  const MapGenParams params = MapGenParams::defaults();
  for (auto _ : state) {
    vardeck::Geography geo = vardeck::mapgen::generate(params);
    benchmark::DoNotOptimize(geo.provinces.data());
  }
}
BENCHMARK(BM_GenerateDefault)->Unit(benchmark::kMillisecond);

void BM_Fields(benchmark::State& state) {
  const MapGenParams params = MapGenParams::defaults();
  vardeck::Rng rng(params.seed);
  const auto seeds = vardeck::mapgen::draw_noise_seeds(rng);
  for (auto _ : state) {
    auto fields = vardeck::mapgen::make_fields(params, seeds);
    benchmark::DoNotOptimize(fields.elevation.data());
  }
}
BENCHMARK(BM_Fields)->Unit(benchmark::kMillisecond);

void BM_GrowProvinces(benchmark::State& state) {
  const MapGenParams params = MapGenParams::defaults();
  // One generator feeds the noise seeds, the province seeds and the cost seed in that order;
  // moving a draw would change the map being grown.
  vardeck::Rng rng(params.seed);
  auto fields = vardeck::mapgen::make_fields(params, vardeck::mapgen::draw_noise_seeds(rng));
  vardeck::mapgen::clean_land_mask(fields.land, params.width, params.height);
  const auto seeds = vardeck::mapgen::province_seeds(fields.land, params, rng);
  const auto costs = vardeck::mapgen::province_costs(params, rng.seed32());
  for (auto _ : state) {
    // A fresh copy keeps the iterations alike, whatever growth does to the list; its cost is part
    // of the measured time.
    auto grown = seeds;
    auto owners = vardeck::mapgen::grow_provinces(costs, fields.land, params.width, params.height, grown);
    benchmark::DoNotOptimize(owners.data());
  }
}
BENCHMARK(BM_GrowProvinces)->Unit(benchmark::kMillisecond);

}  // namespace
