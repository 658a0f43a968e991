#pragma once
// The loading stages of content packs: parsing one file into the value model, ordering packs
// by their requirements and merging each pack's files into the accumulated tables.
#include <array>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sim/content.hpp"
#include "sim/content/value.hpp"
#include "sim/result.hpp"

namespace vardeck::content {

// The pack files that take part in loading, in the order each pack's files are merged.
inline constexpr std::array<std::string_view, 11> kPackFiles = {
    "pack.toml",    "resources.toml", "equipment.toml", "battalions.toml", "constructions.toml", "templates.toml",
    "terrain.toml", "deposits.toml",  "eras.toml",      "news.toml",       "illustrations.toml"};

// File name -> the accumulation of that file over all packs in load order.
using MergedTables = std::map<std::string, Table>;

// Deepest nesting of tables and arrays a document may have; deeper documents are refused as a
// parse error rather than risking the stack.
inline constexpr int kMaxDepth = 128;

// Parses one TOML document. `file` only labels the error.
Result<Table, ContentError> parse(std::string_view file, std::string_view text);

// Reads a manifest from the top-level table of a pack.toml; the error is the record reader's
// message text.
Result<PackInfo, std::string> read_manifest(const Table& top);

// A pack with its manifest, as ordered for loading.
struct ManifestedPack {
  PackInfo info;
  const PackSource* source = nullptr;
};

// Checks every requirement and returns the packs in load order: by passes (a pack is ready
// once all its requirements are placed), by id bytes within a pass.
Result<std::vector<ManifestedPack>, ContentError> order_packs(std::vector<ManifestedPack> packs);

// Reads every pack's manifest in input order, refusing a pack without pack.toml, a manifest
// that does not parse or read, and a second pack with an id already read.
Result<std::vector<ManifestedPack>, ContentError> read_manifests(const std::vector<PackSource>& packs);

// The manifests and merged files of packs already in load order.
struct MergedPacks {
  std::vector<PackInfo> manifests;
  MergedTables tables;
};

// Parses every pack's files (in kPackFiles order, labelled "{pack id}/{file}") and merges them
// pack by pack; the manifest keys of pack.toml are left out of the merge.
Result<MergedPacks, ContentError> merge_packs(const std::vector<ManifestedPack>& ordered);

// Merges one parsed file into the accumulated table of its name: tables key by key, lists of
// entries by `id` (with `remove = true` deleting), every other value replaced.
void merge_table(Table& base, Table patch);

}  // namespace vardeck::content
