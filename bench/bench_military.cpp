// The hourly military step on a generated map of the default size: 22 countries holding bands
// of states, neighbours pairwise at war, a few hundred divisions on the borders, those at war
// attacking across them; and the path search across the map.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "bench/support/banded_world.hpp"
#include "sim/content.hpp"
#include "sim/geo.hpp"
#include "sim/military.hpp"
#include "sim/sim.hpp"
#include "sim/world.hpp"

namespace vardeck {
namespace {

constexpr std::uint32_t kBorderProvincesPerCountry = 20;

struct BenchWorld {
  std::shared_ptr<const Content> content = Content::base();
  const Geography& geo = bench::default_map();
  WorldState world = bench::banded_world(geo, {.province_population = 100000});

  // `stack` divisions stand in each border province taken.
  explicit BenchWorld(std::uint32_t stack) {
    for (Country& country : world.countries) country.military.templates = Template::defaults(*content);
    for (std::uint16_t c = 0; c + 1 < bench::kBandCountries; c += 2) {
      world.wars.push_back(War{CountryId(c), CountryId(static_cast<std::uint16_t>(c + 1)), world.date});
    }

    // Divisions on the borders; those facing an enemy march into its province.
    bench::place_per_province(geo, world, kBorderProvincesPerCountry,
                              [&](const ProvinceGeo& p, CountryId owner, std::uint32_t nth) {
                                std::optional<ProvinceId> foreign;
                                for (ProvinceId n : p.neighbors) {
                                  const auto other = world.provinces[n.index()].owner;
                                  if (!geo.province(n).sea && other && *other != owner) foreign = n;
                                }
                                if (!foreign) return false;
                                for (std::uint32_t k = 0; k < stack; ++k) {
                                  world.spawn_division(owner, (nth + k) % 3, p.id, 0);
                                  if (world.at_war(owner, *world.provinces[foreign->index()].owner)) {
                                    world.divisions.back().movement = Movement{{*foreign}, 0};
                                  }
                                }
                                return true;
                              });
  }
};

const BenchWorld& bench_world(std::uint32_t stack = 1) {
  static const BenchWorld one(1);
  static const BenchWorld two(2);
  static const BenchWorld four(4);
  return stack >= 4 ? four : stack == 2 ? two : one;
}

void BM_MilitaryHourly(benchmark::State& state) {
  const BenchWorld& w = bench_world(static_cast<std::uint32_t>(state.range(0)));
  std::size_t battles = 0;
  bench::time_on_copy(state, w.world, [&](WorldState& world) {
    TickReport report;
    military::hourly(w.geo, *w.content, world, report);
    battles = world.battles.size();
    benchmark::DoNotOptimize(report);
  });
  state.counters["divisions"] = static_cast<double>(w.world.divisions.size());
  state.counters["battles"] = static_cast<double>(battles);
}
// Divisions stacked 1, 2 and 4 deep on the same borders: the time should grow with them
// linearly.
BENCHMARK(BM_MilitaryHourly)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond);

// A day of hours on one world: battles wear on, attackers break off or break through.
void BM_MilitaryDayOfHours(benchmark::State& state) {
  const BenchWorld& w = bench_world();
  bench::time_on_copy(state, w.world, [&](WorldState& world) {
    for (int hour = 0; hour < 24; ++hour) {
      TickReport report;
      military::hourly(w.geo, *w.content, world, report);
      benchmark::DoNotOptimize(report);
    }
  });
}
BENCHMARK(BM_MilitaryDayOfHours)->Unit(benchmark::kMillisecond);

void BM_FindPathAcrossOwnLand(benchmark::State& state) {
  const BenchWorld& w = bench_world();
  // From one end of the largest country to the farthest of its provinces a path reaches.
  CountryId country(0);
  for (std::uint16_t c = 0; c < bench::kBandCountries; ++c) {
    if (w.world.owned_by(CountryId(c)).size() > w.world.owned_by(country).size()) country = CountryId(c);
  }
  std::vector<ProvinceId> own = w.world.owned_by(country);
  const ProvinceId from = own.front();
  std::sort(own.begin(), own.end(),
            [&](ProvinceId a, ProvinceId b) { return w.geo.nearness(from, a) > w.geo.nearness(from, b); });
  ProvinceId to = from;
  for (ProvinceId p : own) {
    if (military::find_path(w.geo, *w.content, w.world, country, from, p)) {
      to = p;
      break;
    }
  }
  std::size_t length = 0;
  for (auto _ : state) {
    const auto path = military::find_path(w.geo, *w.content, w.world, country, from, to);
    length = path ? path->size() : 0;
    benchmark::DoNotOptimize(path);
  }
  state.counters["steps"] = static_cast<double>(length);
}
BENCHMARK(BM_FindPathAcrossOwnLand)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vardeck
