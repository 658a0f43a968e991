#pragma once
// Resolution of the merged tables into Content, and the content fingerprint.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sim/content.hpp"
#include "sim/content/load.hpp"
#include "sim/content/reader.hpp"
#include "sim/json.hpp"
#include "sim/result.hpp"
#include "sim/terrain.hpp"

namespace vardeck::content {

// Content ids of the terrain classes, in Terrain order.
inline constexpr std::array<std::pair<std::string_view, Terrain>, kTerrainCount> kTerrainIds = {{
    {"ocean", Terrain::Ocean},
    {"plains", Terrain::Plains},
    {"forest", Terrain::Forest},
    {"hills", Terrain::Hills},
    {"mountains", Terrain::Mountains},
    {"desert", Terrain::Desert},
    {"marsh", Terrain::Marsh},
    {"tundra", Terrain::Tundra},
}};

// Builds the content records from the merged tables; `packs` (load order) becomes
// Content::packs. The fingerprint of the result is left 0.
Result<Content, ContentError> resolve(const MergedTables& merged, std::vector<PackInfo> packs);

// Fails on an empty list ("no {kind} defined") or the first id equal to an earlier one.
Result<Unit, ContentError> check_unique(const std::vector<std::string>& ids, std::string_view kind);

// One amount per entry of `ids` (0 where the map names none). A key that is no id fails,
// naming `owner`; keys are tried in ascending byte order.
template <class T>
Result<std::vector<T>, ContentError> dense(const std::map<std::string, T>& amounts, const std::vector<std::string>& ids,
                                           std::string_view owner, std::string_view kind) {
  std::vector<T> out(ids.size(), T{0});
  for (const auto& [key, amount] : amounts) {
    std::size_t i = 0;
    while (i < ids.size() && ids[i] != key) ++i;
    if (i == ids.size()) {
      return err(ContentError{ContentError::Invalid{concat({owner, " refers to unknown ", kind, " '", key, "'"})}});
    }
    out[i] = amount;
  }
  return out;
}

// The content as compact JSON, every record as an object of its field list; the fingerprint
// field is not written.
void write_json(json::Writer& w, const Content& content);

// The text the fingerprint hashes: the content without its presentation data, as JSON.
std::string fingerprint_text(const Content& content);

// FNV-1a over the compact JSON form of the content without its presentation data.
std::uint64_t fingerprint(const Content& content);

}  // namespace vardeck::content
