#pragma once
// The identity of the content a game was saved with.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vardeck {

struct Content;

struct SavedContent {
  std::vector<std::pair<std::string, std::string>> packs;  // (id, version), in load order
  std::uint64_t fingerprint = 0;                           // the only part compared on load

  // The packs' ids and versions in the content's load order, and its fingerprint.
  static SavedContent of(const Content& content);

  friend bool operator==(const SavedContent&, const SavedContent&) = default;
};

}  // namespace vardeck
