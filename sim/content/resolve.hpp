#pragma once
// Resolution of the merged tables into Content, and the content fingerprint.
#include <cstdint>
#include <vector>

#include "sim/content.hpp"
#include "sim/content/load.hpp"
#include "sim/result.hpp"

namespace vardeck::content {

// Builds the content records from the merged tables; `packs` (load order) becomes
// Content::packs. The fingerprint of the result is left 0.
Result<Content, ContentError> resolve(const MergedTables& merged, std::vector<PackInfo> packs);

// FNV-1a over the compact JSON form of the content without its presentation data.
std::uint64_t fingerprint(const Content& content);

}  // namespace vardeck::content
