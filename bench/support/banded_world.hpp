#pragma once
// A benchmark world: the default generated map shared out among 22 countries in vertical
// bands. Each benchmark adds what its rules read (economies, templates, wars, divisions) on
// top, so their figures stay comparable with one another.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "sim/geo.hpp"
#include "sim/mapgen.hpp"
#include "sim/world.hpp"

namespace vardeck::bench {

constexpr std::uint16_t kBandCountries = 22;

// Generated once per process: a benchmark that builds several worlds builds them on one map.
inline const Geography& default_map() {
  static const Geography geo = mapgen::generate(MapGenParams::defaults());
  return geo;
}

struct BandedWorldParams {
  std::uint64_t province_population = 0;  // of every land province
};

// Each state goes, with all its provinces, to the country whose band holds its centre; a
// country's capital is the seat of its first state. State s has infrastructure s % 6, so every
// level from none to 5 occurs all over the map. Supply starts full everywhere; no wars, no
// divisions.
inline WorldState banded_world(const Geography& geo, BandedWorldParams params = {}) {
  WorldState world;
  world.provinces.resize(geo.provinces.size());
  world.states.resize(geo.states.size());
  world.supply.assign(geo.provinces.size(), 1000);
  for (std::uint16_t c = 0; c < kBandCountries; ++c) {
    Country country;
    country.id = CountryId(c);
    country.alive = false;
    world.countries.push_back(country);
  }
  for (std::size_t s = 0; s < geo.states.size(); ++s) {
    const StateGeo& state = geo.states[s];
    const float band = state.center.x / static_cast<float>(geo.width) * static_cast<float>(kBandCountries);
    const auto owner = CountryId(static_cast<std::uint16_t>(std::min<float>(band, kBandCountries - 1)));
    for (ProvinceId p : state.provinces) {
      ProvinceState& province = world.provinces[p.index()];
      province.owner = owner;
      province.controller = owner;
      province.population = params.province_population;
    }
    Country& country = world.countries[owner.index()];
    if (!country.alive) country.capital = state.seat;
    country.alive = true;
    world.states[s].infrastructure = static_cast<std::uint8_t>(s % 6);
  }
  return world;
}

// Offers the owned provinces, in id order, to `place(province, owner, nth)` until it has
// taken `per_country` of each owner's; `place` returns whether it put anything there, and
// `nth` is the position the province would have among its owner's taken ones, from 1.
template <class Place>
void place_per_province(const Geography& geo, WorldState& world, std::uint32_t per_country, Place place) {
  std::vector<std::uint32_t> taken(world.countries.size(), 0);
  for (const ProvinceGeo& p : geo.provinces) {
    const auto owner = world.provinces[p.id.index()].owner;
    if (!owner || taken[owner->index()] >= per_country) continue;
    if (place(p, *owner, taken[owner->index()] + 1)) ++taken[owner->index()];
  }
}

// Times `step(world)` on a fresh copy of `start` in every iteration. The copy is made with the
// clock stopped: a step changes the world, and only the step is to be measured.
template <class Step>
void time_on_copy(benchmark::State& state, const WorldState& start, Step step) {
  for (auto _ : state) {
    state.PauseTiming();
    WorldState world = start;
    state.ResumeTiming();
    step(world);
  }
}

}  // namespace vardeck::bench
