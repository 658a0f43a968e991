// The daily supply and economy steps on a generated map of the default size, with 22
// countries holding bands of states, mixed infrastructure and 40 divisions each.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>

#include "sim/economy.hpp"
#include "sim/geo.hpp"
#include "sim/logistics.hpp"
#include "sim/mapgen.hpp"
#include "sim/sim.hpp"
#include "sim/world.hpp"

namespace vardeck {
namespace {

constexpr std::uint16_t kCountries = 22;

Content bench_content() {
  Content c;
  c.resources = {ResourceDef{"steel", "Steel"}, ResourceDef{"oil", "Oil"}};
  c.fuel = ResourceId(1);
  const std::uint32_t movement[] = {10, 10, 15, 20, 35, 12, 25, 15};
  for (Terrain t : kAllTerrain) {
    TerrainDef def;
    def.id = std::string(terrain_name(t));
    def.movement = movement[terrain_index(t)];
    c.terrain.push_back(def);
  }
  EquipmentDef rifles;
  rifles.cost = 500;
  rifles.resources = {1, 0};
  EquipmentDef tanks;
  tanks.cost = 8000;
  tanks.resources = {2, 1};
  c.equipment = {rifles, tanks};
  c.constructions = {
      ConstructionDef{"civ", "Civilian factory", ConstructionEffect::civilian_factory, 100000000},
      ConstructionDef{"infra", "Infrastructure", ConstructionEffect::infrastructure, 100000000}};
  c.rules.factory_output = 4500;
  c.rules.construction_output = 5000;
  c.rules.max_factories_per_project = 15;
  c.rules.consumer_goods_permille = 300;
  c.rules.efficiency_start = 300;
  c.rules.efficiency_cap = 1000;
  c.rules.max_infrastructure = 5;
  c.rules.supply_range = 200000;
  c.rules.supply_falloff = 150000;
  c.rules.supply_per_infrastructure = 15;
  c.rules.attrition_below = 300;
  return c;
}

struct BenchWorld {
  Content content = bench_content();
  Geography geo = mapgen::generate(MapGenParams::defaults());
  WorldState world;

  BenchWorld() {
    world.provinces.resize(geo.provinces.size());
    world.states.resize(geo.states.size());
    world.supply.assign(geo.provinces.size(), 1000);
    for (std::uint16_t c = 0; c < kCountries; ++c) {
      Country country;
      country.id = CountryId(c);
      country.alive = false;
      country.economy = Economy::create(content);
      world.countries.push_back(country);
    }
    // Countries hold vertical bands of the map by their states' seats.
    for (std::size_t s = 0; s < geo.states.size(); ++s) {
      const StateGeo& state = geo.states[s];
      const float band = state.center.x / static_cast<float>(geo.width) * static_cast<float>(kCountries);
      const auto owner = CountryId(static_cast<std::uint16_t>(std::min<float>(band, kCountries - 1)));
      for (ProvinceId p : state.provinces) {
        world.provinces[p.index()].owner = owner;
        world.provinces[p.index()].controller = owner;
      }
      Country& country = world.countries[owner.index()];
      if (!country.alive) country.capital = state.seat;
      country.alive = true;
      StateData& data = world.states[s];
      data.infrastructure = static_cast<std::uint8_t>(s % 6);
      data.civilian_factories = static_cast<std::uint32_t>(s % 4);
      data.military_factories = static_cast<std::uint32_t>(s % 3);
      data.deposits = {s % 5, s % 2};
      country.economy.construction.push_back(ConstructionProject{ConstructionId(0), StateId(static_cast<std::uint32_t>(s)), 0});
    }
    for (Country& country : world.countries) {
      country.economy.stockpile = {1000000, 1000000};
      country.economy.lines[0].factories = 3;
      country.economy.lines[1].factories = 2;
    }
    // 40 divisions per country, spread over its land.
    std::vector<std::uint32_t> placed(kCountries, 0);
    for (std::size_t p = 0; p < geo.provinces.size(); ++p) {
      const auto owner = world.provinces[p].owner;
      if (!owner || placed[owner->index()] >= 40) continue;
      ++placed[owner->index()];
      Division d;
      d.id = DivisionId(world.next_division++);
      d.owner = *owner;
      d.location = ProvinceId(static_cast<std::uint32_t>(p));
      d.template_.stats.supply = 8;
      d.template_.stats.fuel = p % 3 == 0 ? 4 : 0;
      world.divisions.push_back(d);
    }
  }
};

const BenchWorld& bench_world() {
  static const BenchWorld w;
  return w;
}

void BM_ProvinceSupply(benchmark::State& state) {
  const BenchWorld& w = bench_world();
  for (auto _ : state) {
    benchmark::DoNotOptimize(logistics::province_supply(w.geo, w.content, w.world));
  }
  state.counters["provinces"] = static_cast<double>(w.geo.provinces.size());
}
BENCHMARK(BM_ProvinceSupply)->Unit(benchmark::kMicrosecond);

void BM_LogisticsDaily(benchmark::State& state) {
  const BenchWorld& w = bench_world();
  for (auto _ : state) {
    state.PauseTiming();
    WorldState world = w.world;
    TickReport report;
    state.ResumeTiming();
    logistics::daily(w.geo, w.content, world, report);
    benchmark::DoNotOptimize(report);
  }
  state.counters["divisions"] = static_cast<double>(w.world.divisions.size());
}
BENCHMARK(BM_LogisticsDaily)->Unit(benchmark::kMicrosecond);

void BM_EconomyDaily(benchmark::State& state) {
  const BenchWorld& w = bench_world();
  for (auto _ : state) {
    state.PauseTiming();
    WorldState world = w.world;
    TickReport report;
    state.ResumeTiming();
    economy::daily(w.geo, w.content, world, report);
    benchmark::DoNotOptimize(report);
  }
  state.counters["states"] = static_cast<double>(w.geo.states.size());
}
BENCHMARK(BM_EconomyDaily)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vardeck
