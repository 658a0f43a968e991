#pragma once
// Screens pack text before the TOML parser sees it. The parser we build on misbehaves on a few
// constructs (failed assertions, undefined behaviour) and recurses on deep nesting; those are
// refused here with the place and a description that says what to write instead.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vardeck::content {

struct Refusal {
  std::uint32_t line = 1;
  std::uint32_t column = 1;  // in code points, as the parser counts
  std::string description;
};

// The description of a document nested deeper than kMaxDepth levels.
std::string nesting_message();

// The first construct of the document the parser must not be given, or none.
std::optional<Refusal> screen(std::string_view text);

}  // namespace vardeck::content
