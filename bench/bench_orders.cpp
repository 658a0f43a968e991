#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "sim/armies.hpp"
#include "sim/orders.hpp"
#include "sim/sim.hpp"

namespace {

using namespace vardeck;

// The default generated world, each country at war with the next, and every army under an
// order: advance on the enemy's capital, hold the border facing it, or gather at home.
const Simulation& ordered_world() {
  static const Simulation sim = [] {
    Simulation s = Simulation::create(MapGenParams::defaults());
    WorldState& w = s.world;
    // Starting armies, should the start scenario not have formed them.
    if (w.armies.empty()) {
      for (const Country& c : w.countries) command::organize(s.geo, *s.content, w, c.id);
    }
    const auto n = static_cast<std::uint16_t>(w.countries.size());
    for (std::uint16_t c = 0; c + 1 < n; c += 2) {
      w.wars.push_back(War{CountryId(c), CountryId(static_cast<std::uint16_t>(c + 1)), w.date});
    }
    std::vector<std::uint32_t> per_country(n, 0);
    for (Army& army : w.armies) {
      const std::vector<CountryId> enemies = w.enemies_of(army.owner);
      const std::uint32_t k = per_country[army.owner.index()]++;
      if (enemies.empty() || k % 3 == 2) {
        army.order = Reserve{w.country(army.owner).capital};
      } else if (k % 3 == 0) {
        army.order = Advance{w.country(enemies.front()).capital};
      } else {
        Hold line;
        for (const ProvinceId p : w.owned_by(army.owner)) {
          const auto& near = s.geo.province(p).neighbors;
          const bool border = std::any_of(near.begin(), near.end(),
                                          [&](ProvinceId q) { return w.province(q).controller == enemies.front(); });
          if (border && line.provinces.size() < 8) line.provinces.push_back(p);
        }
        if (line.provinces.empty()) line.provinces.push_back(w.country(army.owner).capital);
        army.order = line;
      }
    }
    return s;
  }();
  return sim;
}

void BM_OrdersDaily(benchmark::State& state) {
  const Simulation& sim = ordered_world();
  std::size_t commands = 0;
  for (auto _ : state) {
    const std::vector<Command> out = orders::daily(sim.geo, *sim.content, sim.world);
    commands = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["armies"] = static_cast<double>(sim.world.armies.size());
  state.counters["divisions"] = static_cast<double>(sim.world.divisions.size());
  state.counters["commands"] = static_cast<double>(commands);
}
BENCHMARK(BM_OrdersDaily)->Unit(benchmark::kMicrosecond);

// One full game day: 23 quiet hours and the tick that runs the daily rules, the orders'
// commands applied.
void BM_TickOneDay(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Simulation sim = ordered_world();
    state.ResumeTiming();
    for (int h = 0; h < 24; ++h) benchmark::DoNotOptimize(sim.tick());
  }
}
BENCHMARK(BM_TickOneDay)->Unit(benchmark::kMillisecond);

}  // namespace
