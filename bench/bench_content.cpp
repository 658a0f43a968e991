/*
 * Times two steps on the built-in content pack: the full load from its source, and the fingerprint
 * of content obtained before the loop starts.
 */
#include <benchmark/benchmark.h>

#include "sim/content.hpp"
#include "sim/content/base.hpp"
#include "sim/content/resolve.hpp"

namespace {

using vardeck::Content;

void BM_LoadBasePack(benchmark::State& state) {
  const std::vector<vardeck::PackSource> packs = {vardeck::content::base_source()};
  for (auto _ : state) {
    auto loaded = Content::load(packs);
    // A failed load marks the run as an error, so its time cannot pass for a result.
    if (!loaded.ok()) state.SkipWithError("base pack failed to load");
    benchmark::DoNotOptimize(loaded);
  }
}
BENCHMARK(BM_LoadBasePack)->Unit(benchmark::kMicrosecond);

void BM_FingerprintBase(benchmark::State& state) {
  const auto base = Content::base();
  for (auto _ : state) benchmark::DoNotOptimize(vardeck::content::fingerprint(*base));
}
BENCHMARK(BM_FingerprintBase)->Unit(benchmark::kMicrosecond);

}  // namespace
