// Saving and loading the default world after a game year: encoding the save, parsing it,
// the checks of a loaded world, and writing and reading the file. Map generation, which a load
// also pays for, is measured in bench_mapgen.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "sim/content.hpp"
#include "sim/save.hpp"
#include "sim/sim.hpp"

namespace vardeck {
namespace {

// The default game after a year played by the country AI, with wars of our own on top: each
// even-numbered country declares war on a neighbour at the start and sends its divisions that
// are in no army at the enemy's capital every week.
const Simulation& year_game() {
  static const Simulation game = [] {
    Simulation sim = Simulation::create(MapGenParams::defaults());
    std::vector<std::pair<CountryId, CountryId>> wars;
    for (const Country& c : sim.world.countries) {
      std::optional<CountryId> enemy;
      for (const ProvinceGeo& p : sim.geo.provinces) {
        if (p.sea || sim.world.province(p.id).owner != c.id) continue;
        for (const ProvinceId q : p.neighbors) {
          const std::optional<CountryId> other = sim.world.province(q).owner;
          if (other && *other != c.id) enemy = other;
        }
        if (enemy) break;
      }
      if (enemy && c.id.value % 2 == 0) {
        wars.emplace_back(c.id, *enemy);
        sim.submit(DeclareWar{c.id, *enemy});
      }
    }
    for (int day = 0; day < 365; ++day) {
      if (day % 7 == 0) {
        for (const auto& [from, to] : wars) {
          const ProvinceId target = sim.world.country(to).capital;
          for (const Division& d : sim.world.divisions) {
            if (d.owner == from && !d.movement && !d.army) sim.submit(MoveDivision{from, d.id, target});
          }
        }
      }
      for (int hour = 0; hour < 24; ++hour) sim.tick();
    }
    return sim;
  }();
  return game;
}

const std::string& year_text() {
  static const std::string text = save::encode(year_game().to_save());
  return text;
}

void BM_SaveEncode(benchmark::State& state) {
  const Simulation& game = year_game();
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string text = save::encode(game.to_save());
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_SaveEncode)->Unit(benchmark::kMillisecond);

void BM_SaveParse(benchmark::State& state) {
  const std::string& text = year_text();
  for (auto _ : state) {
    auto save = save::parse_save(text);
    if (!save) state.SkipWithError(save.error().text().c_str());
    benchmark::DoNotOptimize(save);
  }
  state.counters["bytes"] = static_cast<double>(text.size());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_SaveParse)->Unit(benchmark::kMillisecond);

void BM_CheckLoadedWorld(benchmark::State& state) {
  const Simulation& game = year_game();
  for (auto _ : state) {
    benchmark::DoNotOptimize(save::check_world(game.geo, *game.content, game.world));
  }
}
BENCHMARK(BM_CheckLoadedWorld)->Unit(benchmark::kMillisecond);

std::string scratch_file() {
  return (std::filesystem::temp_directory_path() / ("vardeck_bench_save_" + std::to_string(::getpid()) + ".json"))
      .string();
}

// The whole of SaveGame::write: encoding, a temporary file, flushing it to disk, the rename.
void BM_SaveWriteFile(benchmark::State& state) {
  const Simulation& game = year_game();
  const std::string path = scratch_file();
  for (auto _ : state) {
    if (!game.to_save().write(path)) state.SkipWithError("write failed");
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_SaveWriteFile)->Unit(benchmark::kMillisecond);

void BM_SaveReadFile(benchmark::State& state) {
  const std::string path = scratch_file();
  if (!year_game().to_save().write(path)) state.SkipWithError("write failed");
  for (auto _ : state) {
    auto save = SaveGame::read(path);
    if (!save) state.SkipWithError(save.error().display().c_str());
    benchmark::DoNotOptimize(save);
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_SaveReadFile)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vardeck
