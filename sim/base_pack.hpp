#pragma once
// The base content pack's files as compiled into the library (generated from content/base).
#include <string_view>
#include <utility>
#include <vector>

namespace vardeck {

// (file name, file text) pairs sorted by file name.
const std::vector<std::pair<std::string_view, std::string_view>>& base_pack_files();

}  // namespace vardeck
