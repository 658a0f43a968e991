// Content::load: manifests, requirements and order, then the merge of every pack's files and
// resolution of the merged tables. The first failure ends the load.
#include <string>

#include "sim/content/load.hpp"
#include "sim/content/reader.hpp"
#include "sim/content/resolve.hpp"

namespace vardeck {

namespace content {

Result<PackInfo, std::string> read_manifest(const Table& top) {
  auto info = read_pack_info(top);
  if (!info.ok()) return err(info.error().message());
  return std::move(info).value();
}

Result<std::vector<ManifestedPack>, ContentError> read_manifests(const std::vector<PackSource>& packs) {
  std::vector<ManifestedPack> read;
  read.reserve(packs.size());
  for (const PackSource& pack : packs) {
    auto manifest_file = pack.find("pack.toml");
    if (manifest_file == pack.end()) return err(ContentError{ContentError::MissingManifest{}});
    // The pack's id is not known until its manifest is read, so the label is the bare name.
    auto top = parse("pack.toml", manifest_file->second);
    if (!top.ok()) return err(std::move(top.error()));
    auto info = read_manifest(top.value());
    if (!info.ok()) return err(ContentError{ContentError::Parse{"pack.toml", std::move(info.error())}});
    for (const ManifestedPack& earlier : read) {
      if (earlier.info.id == info.value().id) {
        return err(ContentError{ContentError::DuplicatePack{info.value().id}});
      }
    }
    read.push_back(ManifestedPack{std::move(info).value(), &pack});
  }
  return read;
}

Result<MergedPacks, ContentError> merge_packs(const std::vector<ManifestedPack>& ordered) {
  MergedPacks merged;
  merged.manifests.reserve(ordered.size());
  for (const ManifestedPack& pack : ordered) {
    merged.manifests.push_back(pack.info);
    for (std::string_view name : kPackFiles) {
      auto file = pack.source->find(std::string(name));
      if (file == pack.source->end()) continue;
      auto table = parse(pack.info.id + "/" + std::string(name), file->second);
      if (!table.ok()) return err(std::move(table.error()));
      if (name == "pack.toml") {
        // The manifest never takes part in merging: no pack can change another's.
        for (const char* key : {"id", "name", "version", "requires"}) table.value().erase(key);
      }
      merge_table(merged.tables[std::string(name)], std::move(table).value());
    }
  }
  return merged;
}

}  // namespace content

Result<Content, ContentError> Content::load(const std::vector<PackSource>& packs) {
  auto read = content::read_manifests(packs);
  if (!read.ok()) return err(std::move(read.error()));
  auto ordered = content::order_packs(std::move(read).value());
  if (!ordered.ok()) return err(std::move(ordered.error()));
  auto merged = content::merge_packs(ordered.value());
  if (!merged.ok()) return err(std::move(merged.error()));
  auto resolved = content::resolve(merged.value().tables, std::move(merged.value().manifests));
  if (!resolved.ok()) return err(std::move(resolved.error()));
  Content loaded = std::move(resolved).value();
  loaded.fingerprint = content::fingerprint(loaded);
  return loaded;
}

}  // namespace vardeck
