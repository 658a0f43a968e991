// Content::load on the base pack plus add-on packs built from the input: the load gives a
// content that keeps every promise the rules index by, or a ContentError; never undefined
// behaviour, a failed assertion or a crash.
//
// The input is the add-on's files: text up to the first marker line is appended to the
// add-on's manifest (so it can patch [rules] and [scenario]); each line "#% <file name>"
// starts the text of that file, up to the next marker. A line "#%%" starts a further add-on,
// which requires the one before it, so that patches meet entries of earlier add-ons.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "sim/content.hpp"
#include "sim/content/base.hpp"

namespace {

using namespace vardeck;

void require(bool ok) {
  if (!ok) std::abort();
}

std::string manifest(std::size_t k) {
  const std::string id = "addon" + std::to_string(k);
  const std::string required = k == 0 ? "base" : "addon" + std::to_string(k - 1);
  return "id = \"" + id + "\"\nname = \"Add-on\"\nversion = \"1\"\nrequires = [\"" + required + "\"]\n";
}

std::vector<PackSource> addons_from(std::string_view input) {
  std::vector<PackSource> packs(1);
  std::string* file = &(packs.back()["pack.toml"] = manifest(0));
  std::size_t at = 0;
  while (at < input.size()) {
    std::size_t end = input.find('\n', at);
    end = end == std::string_view::npos ? input.size() : end + 1;
    const std::string_view line = input.substr(at, end - at);
    if (line.substr(0, 3) == "#%%") {
      packs.emplace_back();
      file = &(packs.back()["pack.toml"] = manifest(packs.size() - 1));
    } else if (line.substr(0, 3) == "#% ") {
      std::string_view name = line.substr(3);
      while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.remove_suffix(1);
      file = &packs.back()[std::string(name)];
    } else {
      file->append(line);
    }
    at = end;
  }
  return packs;
}

void check_invariants(const Content& c, std::size_t addons) {
  require(c.packs.size() == 1 + addons && c.packs[0].id == "base");
  for (std::size_t k = 0; k < addons; ++k) require(c.packs[1 + k].id == "addon" + std::to_string(k));
  require(c.terrain.size() == kTerrainCount);
  for (std::size_t t = 0; t < kTerrainCount; ++t) {
    std::string id(terrain_name(kAllTerrain[t]));
    id[0] = static_cast<char>(id[0] - 'A' + 'a');
    require(c.terrain[t].id == id);
  }
  require(!c.resources.empty() && !c.equipment.empty() && !c.battalions.empty());
  require(!c.constructions.empty() && !c.templates.empty());
  for (const EquipmentDef& e : c.equipment) {
    require(e.cost >= 1);
    require(e.resources.size() == c.resources.size());
  }
  for (const BattalionDef& b : c.battalions) require(b.equipment.size() == c.equipment.size());
  for (const ConstructionDef& k : c.constructions) require(k.cost >= 1);
  bool usable = false;
  for (const TemplateDef& t : c.templates) {
    require(t.battalions.size() == c.battalions.size());
    for (const auto count : t.battalions) usable = usable || count > 0;
  }
  require(usable);
  for (const DepositRule& d : c.deposits) {
    require(d.resource.index() < c.resources.size());
    require(terrain_index(d.terrain) < kTerrainCount);
    require(d.min <= d.max);
  }
  if (c.fuel) require(c.fuel->index() < c.resources.size());
  for (std::size_t i = 1; i < c.eras.size(); ++i) require(c.eras[i - 1].start <= c.eras[i].start);
  require(c.fingerprint != 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const PackSource base = content::base_source();
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<PackSource> packs = addons_from(input);
  const std::size_t addons = packs.size();
  packs.insert(packs.begin(), base);
  Result<Content, ContentError> loaded = Content::load(packs);
  if (loaded.ok()) {
    check_invariants(loaded.value(), addons);
  } else {
    require(!loaded.error().display().empty());
    require(!loaded.error().debug().empty());
  }
  return 0;
}
