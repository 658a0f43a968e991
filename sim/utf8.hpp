#pragma once
// Well-formed UTF-8, the one reading of it that content, saves and commands share: no overlong
// forms, no surrogates, nothing above U+10FFFF. A text that passes here reads back from a save.
#include <cstddef>
#include <string_view>

namespace vardeck::utf8 {

struct CodePoint {
  char32_t value = 0;
  std::size_t length = 1;  // in bytes; 1 for a byte that starts no valid sequence
  bool valid = false;
};

// The code point that starts at byte `at`; not valid at or past the end of the text.
CodePoint decode(std::string_view text, std::size_t at);

// The first byte from `from` on that starts no valid code point, or the text's size.
std::size_t first_invalid(std::string_view text, std::size_t from = 0);

bool valid(std::string_view text);

}  // namespace vardeck::utf8
