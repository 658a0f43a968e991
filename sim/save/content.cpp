/*
 * Reduces content to a fingerprint, compared on load, and pack ids and versions, reported when the
 * fingerprints differ.
 */
#include "sim/save/content.hpp"

#include "sim/content.hpp"

namespace vardeck {

SavedContent SavedContent::of(const Content& content) {
  SavedContent saved;
  saved.packs.reserve(content.packs.size());
  for (const PackInfo& pack : content.packs) saved.packs.emplace_back(pack.id, pack.version);
  saved.fingerprint = content.fingerprint;
  return saved;
}

}  // namespace vardeck
