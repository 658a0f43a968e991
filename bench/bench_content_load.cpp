// Parsing and merging of content packs on tables of a realistic shape and a few times the
// base pack's size.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "sim/content/base.hpp"
#include "sim/content/load.hpp"

using namespace vardeck;
using namespace vardeck::content;

namespace {

std::string equipment_file(int entries, int first, const char* name) {
  std::string out = "# generated\n";
  for (int i = first; i < first + entries; ++i) {
    const std::string n = std::to_string(i);
    out += "[[equipment]]\nid = 'eq" + n + "'\nname = '" + name + " " + n +
           "'\nunit = 'units'\ncost = " + std::to_string(1000 + i) +
           "\nai_weight = 3\nresources = { steel = " + std::to_string(i % 7) + ", oil = 2, rubber = 1 }\n\n";
  }
  return out;
}

PackSource make_pack(int index, int entries) {
  const std::string id = "pack" + std::to_string(index);
  std::string manifest = "id = '" + id + "'\nname = 'Pack'\nversion = '1'\nrequires = [" +
                         (index == 0 ? std::string() : "'pack" + std::to_string(index - 1) + "'") +
                         "]\n[rules]\nfactory_output = " + std::to_string(4000 + index) + "\n";
  // Every pack changes half the entries of the one before it and adds as many new ones.
  return PackSource{{"pack.toml", manifest}, {"equipment.toml", equipment_file(entries, index * entries / 2, "Gear")}};
}

void BM_ParseEquipment(benchmark::State& state) {
  const std::string text = equipment_file(static_cast<int>(state.range(0)), 0, "Gear");
  for (auto _ : state) {
    auto table = parse("equipment.toml", text);
    benchmark::DoNotOptimize(table);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseEquipment)->Arg(50)->Arg(500);

void BM_MergeById(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Table base = parse("a", equipment_file(n, 0, "Old")).value();
  const Table patch = parse("b", equipment_file(n, n / 2, "New")).value();
  for (auto _ : state) {
    Table merged = base;
    merge_table(merged, patch);
    benchmark::DoNotOptimize(merged);
  }
}
BENCHMARK(BM_MergeById)->Arg(50)->Arg(500)->Arg(5000);

// A patch that removes every other entry, the last first, and appends as many new ones.
void BM_RemoveById(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Table base = parse("a", equipment_file(n, 0, "Old")).value();
  std::string text;
  for (int i = n - 1; i >= 0; i -= 2) text += "[[equipment]]\nid = 'eq" + std::to_string(i) + "'\nremove = true\n";
  const Table patch = parse("b", text + equipment_file(n / 2, n, "New")).value();
  for (auto _ : state) {
    Table merged = base;
    merge_table(merged, patch);
    benchmark::DoNotOptimize(merged);
  }
}
BENCHMARK(BM_RemoveById)->Arg(500)->Arg(5000);

void BM_ManifestsOrderAndMerge(benchmark::State& state) {
  std::vector<PackSource> packs;
  for (int i = static_cast<int>(state.range(0)) - 1; i >= 0; --i) packs.push_back(make_pack(i, 100));
  for (auto _ : state) {
    auto read = read_manifests(packs);
    auto ordered = order_packs(std::move(read).value());
    auto merged = merge_packs(ordered.value());
    benchmark::DoNotOptimize(merged);
  }
}
BENCHMARK(BM_ManifestsOrderAndMerge)->Arg(2)->Arg(10);

// The whole load of the built-in pack: parse, merge, resolution and fingerprint.
void BM_LoadBasePack(benchmark::State& state) {
  const std::vector<PackSource> packs = {base_source()};
  for (auto _ : state) {
    auto content = Content::load(packs);
    benchmark::DoNotOptimize(content);
  }
}
BENCHMARK(BM_LoadBasePack);

}  // namespace
