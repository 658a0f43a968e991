// The hourly military step on a generated map of the default size: 22 countries holding bands
// of states, neighbours pairwise at war, a few hundred divisions on the borders, those at war
// attacking across them; and the path search across the map.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "sim/content.hpp"
#include "sim/geo.hpp"
#include "sim/mapgen.hpp"
#include "sim/military.hpp"
#include "sim/sim.hpp"
#include "sim/world.hpp"

namespace vardeck {
namespace {

constexpr std::uint16_t kCountries = 22;
constexpr std::uint32_t kBorderProvincesPerCountry = 20;

const Geography& bench_map() {
  static const Geography geo = mapgen::generate(MapGenParams::defaults());
  return geo;
}

struct BenchWorld {
  std::shared_ptr<const Content> content = Content::base();
  const Geography& geo = bench_map();
  WorldState world;

  // `stack` divisions stand in each border province taken.
  explicit BenchWorld(std::uint32_t stack) {
    world.provinces.resize(geo.provinces.size());
    world.states.resize(geo.states.size());
    world.supply.assign(geo.provinces.size(), 1000);
    for (std::uint16_t c = 0; c < kCountries; ++c) {
      Country country;
      country.id = CountryId(c);
      country.alive = false;
      country.military.templates = Template::defaults(*content);
      world.countries.push_back(country);
    }
    for (std::size_t s = 0; s < geo.states.size(); ++s) {
      const StateGeo& state = geo.states[s];
      const float band = state.center.x / static_cast<float>(geo.width) * static_cast<float>(kCountries);
      const auto owner = CountryId(static_cast<std::uint16_t>(std::min<float>(band, kCountries - 1)));
      for (ProvinceId p : state.provinces) {
        world.provinces[p.index()].owner = owner;
        world.provinces[p.index()].controller = owner;
        world.provinces[p.index()].population = 100000;
      }
      Country& country = world.countries[owner.index()];
      if (!country.alive) country.capital = state.seat;
      country.alive = true;
      world.states[s].infrastructure = static_cast<std::uint8_t>(s % 6);
    }
    for (std::uint16_t c = 0; c + 1 < kCountries; c += 2) {
      world.wars.push_back(War{CountryId(c), CountryId(static_cast<std::uint16_t>(c + 1)), world.date});
    }

    // Divisions on the borders; those facing an enemy march into its province.
    std::vector<std::uint32_t> placed(kCountries, 0);
    for (const ProvinceGeo& p : geo.provinces) {
      const auto owner = world.provinces[p.id.index()].owner;
      if (p.sea || !owner || placed[owner->index()] >= kBorderProvincesPerCountry) continue;
      std::optional<ProvinceId> foreign;
      for (ProvinceId n : p.neighbors) {
        const auto other = world.provinces[n.index()].owner;
        if (!geo.province(n).sea && other && *other != *owner) foreign = n;
      }
      if (!foreign) continue;
      ++placed[owner->index()];
      for (std::uint32_t k = 0; k < stack; ++k) {
        world.spawn_division(*owner, (placed[owner->index()] + k) % 3, p.id, 0);
        if (world.at_war(*owner, *world.provinces[foreign->index()].owner)) {
          world.divisions.back().movement = Movement{{*foreign}, 0};
        }
      }
    }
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
  for (auto _ : state) {
    state.PauseTiming();
    WorldState world = w.world;
    TickReport report;
    state.ResumeTiming();
    military::hourly(w.geo, *w.content, world, report);
    battles = world.battles.size();
    benchmark::DoNotOptimize(report);
  }
  state.counters["divisions"] = static_cast<double>(w.world.divisions.size());
  state.counters["battles"] = static_cast<double>(battles);
}
// Divisions stacked 1, 2 and 4 deep on the same borders: the time should grow with them
// linearly.
BENCHMARK(BM_MilitaryHourly)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond);

// A day of hours on one world: battles wear on, attackers break off or break through.
void BM_MilitaryDayOfHours(benchmark::State& state) {
  const BenchWorld& w = bench_world();
  for (auto _ : state) {
    state.PauseTiming();
    WorldState world = w.world;
    state.ResumeTiming();
    for (int hour = 0; hour < 24; ++hour) {
      TickReport report;
      military::hourly(w.geo, *w.content, world, report);
      benchmark::DoNotOptimize(report);
    }
  }
}
BENCHMARK(BM_MilitaryDayOfHours)->Unit(benchmark::kMillisecond);

void BM_FindPathAcrossOwnLand(benchmark::State& state) {
  const BenchWorld& w = bench_world();
  // From one end of the largest country to the farthest of its provinces a path reaches.
  CountryId country(0);
  for (std::uint16_t c = 0; c < kCountries; ++c) {
    if (w.world.owned_by(CountryId(c)).size() > w.world.owned_by(country).size()) country = CountryId(c);
  }
  std::vector<ProvinceId> own = w.world.owned_by(country);
  const ProvinceId from = own.front();
  std::sort(own.begin(), own.end(), [&](ProvinceId a, ProvinceId b) {
    return w.geo.nearness(from, a) > w.geo.nearness(from, b);
  });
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
