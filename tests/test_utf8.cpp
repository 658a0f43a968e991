/*
 * Checks UTF-8 validation and decoding against literal byte strings. One table drives both
 * first_invalid and valid, so the two must agree on every row; the second test decodes at chosen
 * offsets, where a failed decode gives value 0 and length 1.
 */
#include "sim/utf8.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace vardeck {
namespace {

TEST(Utf8, WellFormedOnlyWithTheFirstBadByteFound) {
  struct Case {
    const char* what;
    std::string text;
    std::size_t first_invalid;  // the text's size when it is valid
  };
  // The ASCII row passes its length because a string built from a plain literal would stop at the
  // NUL. The last row splits its literal because a hex escape takes in every hex digit after it,
  // the a included.
  const std::vector<Case> cases = {
      {"empty", "", 0},
      {"ASCII with a NUL and DEL", std::string("a\0\x7f", 3), 3},
      {"two, three and four bytes", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", 9},
      {"the last code point, U+10FFFF", "\xf4\x8f\xbf\xbf", 4},
      {"just below the surrogates, U+D7FF", "\xed\x9f\xbf", 3},
      {"just above them, U+E000", "\xee\x80\x80", 3},
      {"a byte that starts nothing", "Bad\xff name", 3},
      {"a lone continuation byte", "ok\x80", 2},
      {"overlong NUL", "\xc0\x80", 0},
      {"overlong two bytes", "\xc1\xbf", 0},
      {"overlong three bytes", "a\xe0\x9f\xbf", 1},
      {"overlong four bytes", "\xf0\x8f\xbf\xbf", 0},
      {"a surrogate, U+D800", "\xed\xa0\x80", 0},
      {"above U+10FFFF", "\xf4\x90\x80\x80", 0},
      {"a lead above F4", "\xf5\x80\x80\x80", 0},
      {"cut short at the end", "ab\xe2\x82", 2},
      {"a continuation missing before ASCII",
       "\xc3"
       "a",
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(utf8::first_invalid(c.text), c.first_invalid);
    EXPECT_EQ(utf8::valid(c.text), c.first_invalid == c.text.size());
  }
}

TEST(Utf8, DecodesCodePointsAndNothingPastTheEnd) {
  const std::string text = "a\xc3\xa9\xf0\x9f\x98\x80";
  const auto cp = [&](std::size_t at) {
    const utf8::CodePoint p = utf8::decode(text, at);
    return std::vector<std::size_t>{p.value, p.length, p.valid};
  };
  EXPECT_EQ(cp(0), (std::vector<std::size_t>{'a', 1, 1}));
  EXPECT_EQ(cp(1), (std::vector<std::size_t>{0xe9, 2, 1}));
  EXPECT_EQ(cp(3), (std::vector<std::size_t>{0x1f600, 4, 1}));
  EXPECT_EQ(cp(2), (std::vector<std::size_t>{0, 1, 0}));  // inside a sequence
  EXPECT_EQ(cp(text.size()), (std::vector<std::size_t>{0, 1, 0}));
  // The result counts from the start of the text, not from the offset: 7 here, not 4.
  EXPECT_EQ(utf8::first_invalid(text, 3), text.size());
}

}  // namespace
}  // namespace vardeck
