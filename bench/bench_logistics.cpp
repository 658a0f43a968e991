// The daily supply and economy steps on a generated map of the default size, with 22
// countries holding bands of states, mixed infrastructure and 40 divisions each.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "bench/support/banded_world.hpp"
#include "sim/content.hpp"
#include "sim/economy.hpp"
#include "sim/geo.hpp"
#include "sim/logistics.hpp"
#include "sim/sim.hpp"
#include "sim/terrain.hpp"
#include "sim/world.hpp"

namespace vardeck {
namespace {

// Built by hand, so the figures do not move with the base pack. Ids are positions in these lists:
// ConstructionId(0), used by BenchWorld, is the civilian factory because it stands first.
Content bench_content() {
  Content c;
  c.resources = {ResourceDef{"steel", "Steel"}, ResourceDef{"oil", "Oil"}};
  // Index 1 of the resources above, oil; reordering them would change which one is burnt as fuel.
  c.fuel = ResourceId(1);
  // Read by terrain_index, so there must be an entry for every terrain in kAllTerrain; an index
  // above 7 would read past the end.
  const std::uint32_t movement[] = {10, 10, 15, 20, 35, 12, 25, 15};
  for (Terrain t : kAllTerrain) {
    TerrainDef def;
    def.id = std::string(terrain_name(t));
    def.movement = movement[terrain_index(t)];
    c.terrain.push_back(def);
  }
  EquipmentDef rifles;
  rifles.cost = 500;
  // Amounts follow the order of c.resources: a rifle takes 1 steel and no oil, a tank 2 steel and
  // 1 oil.
  rifles.resources = {1, 0};
  EquipmentDef tanks;
  tanks.cost = 8000;
  tanks.resources = {2, 1};
  c.equipment = {rifles, tanks};
  c.constructions = {ConstructionDef{"civ", "Civilian factory", ConstructionEffect::civilian_factory, 100000000},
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

// Members are initialised in the order declared, so geo must stay above world, which is built from
// it.
struct BenchWorld {
  Content content = bench_content();
  const Geography& geo = bench::default_map();
  WorldState world = bench::banded_world(geo);

  BenchWorld() {
    for (Country& country : world.countries) {
      country.economy = Economy::create(content);
      country.economy.stockpile = {1000000, 1000000};
      country.economy.lines[0].factories = 3;
      country.economy.lines[1].factories = 2;
    }
    // Mixed industry and deposits, and a civilian factory under construction in every state.
    for (std::size_t s = 0; s < geo.states.size(); ++s) {
      StateData& data = world.states[s];
      // The remainders spread the values over the map: state 7 gets 3 civilian and 1 military
      // factories, and deposits of 2 steel and 1 oil.
      data.civilian_factories = static_cast<std::uint32_t>(s % 4);
      data.military_factories = static_cast<std::uint32_t>(s % 3);
      data.deposits = {s % 5, s % 2};
      // banded_world gives an owner to every province listed in a state, so this holds as long as
      // the seat is one of them.
      const CountryId owner = *world.province(geo.states[s].seat).owner;
      world.country(owner).economy.construction.push_back(
          ConstructionProject{ConstructionId(0), StateId(static_cast<std::uint32_t>(s)), 0});
    }
    // 40 divisions per country, one in each of its first provinces.
    bench::place_per_province(geo, world, 40, [&](const ProvinceGeo& p, CountryId owner, std::uint32_t) {
      Division d;
      d.id = DivisionId(world.next_division++);
      d.owner = owner;
      d.location = p.id;
      d.template_.stats.supply = 8;
      // A third of the province ids carry a fuel need: a division in province 6 uses 4, one in
      // province 7 none.
      d.template_.stats.fuel = p.id.index() % 3 == 0 ? 4 : 0;
      world.divisions.push_back(d);
      // True counts the province towards the owner's 40, so a country with fewer provinces ends up
      // with fewer divisions.
      return true;
    });
  }
};

const BenchWorld& bench_world() {
  static const BenchWorld w;
  return w;
}

void BM_ProvinceSupply(benchmark::State& state) {
  const BenchWorld& w = bench_world();
  for (auto _ : state) {
    // Runs on the shared const world without a copy, so no pausing of the clock is needed.
    benchmark::DoNotOptimize(logistics::province_supply(w.geo, w.content, w.world));
  }
  state.counters["provinces"] = static_cast<double>(w.geo.provinces.size());
}
BENCHMARK(BM_ProvinceSupply)->Unit(benchmark::kMicrosecond);

void BM_LogisticsDaily(benchmark::State& state) {
  const BenchWorld& w = bench_world();
  // Every iteration starts again from the full supply banded_world sets, instead of from what the
  // step before it left.
  bench::time_on_copy(state, w.world, [&](WorldState& world) {
    TickReport report;
    logistics::daily(w.geo, w.content, world, report);
    benchmark::DoNotOptimize(report);
  });
  state.counters["divisions"] = static_cast<double>(w.world.divisions.size());
}
BENCHMARK(BM_LogisticsDaily)->Unit(benchmark::kMicrosecond);

void BM_EconomyDaily(benchmark::State& state) {
  const BenchWorld& w = bench_world();
  bench::time_on_copy(state, w.world, [&](WorldState& world) {
    TickReport report;
    economy::daily(w.geo, w.content, world, report);
    benchmark::DoNotOptimize(report);
  });
  state.counters["states"] = static_cast<double>(w.geo.states.size());
}
BENCHMARK(BM_EconomyDaily)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vardeck
