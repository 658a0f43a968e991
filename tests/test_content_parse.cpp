// Pack text that the TOML parser cannot read safely is refused before it gets there: each case
// gives either a parse error at a known place with advice, or the same table as the form the
// advice leads to; and a load of the base pack with the text in an add-on gives the same.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "sim/content.hpp"
#include "sim/content/base.hpp"
#include "sim/content/load.hpp"

namespace vardeck::content {
namespace {

std::string utf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

std::string escape4(char32_t c) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(c));
  return buf;
}

struct Case {
  std::string text;
  std::optional<Table> table;  // the document reads as this table; none: refused
  std::string at;              // where a refusal points: "line L, column C"
  std::string advice;          // part of the refusal's description; empty: the parser's own error
};

Case reads(std::string text, Table table) { return Case{std::move(text), std::move(table), "", ""}; }
Case refused(std::string text, std::string at, std::string advice = "") {
  return Case{std::move(text), std::nullopt, std::move(at), std::move(advice)};
}

// The first and last code point of each range the parser's whitespace test cannot classify,
// and a neighbour of each range that it can.
const std::vector<char32_t> kFaulty = {0xA1, 0x499, 0x2C5E, 0x2FFF, 0x3001, 0x3057, 0xFB26, 0xFEFE};
const std::vector<char32_t> kNeighbours = {0x49A, 0x2C5D, 0x3058, 0xFB25};

const std::string kQuoteTheKey = "write a key that holds it in quotes";
const std::string kHeaderKey = "a table header needs a key after its opening bracket";
const std::string kTimeAfterT = "a date-time needs its time right after the 'T'";
const std::string kArrayBrace = "expected a value or ']' in an array, saw '}'";
const std::string kLoneDigit = "a date followed by a space and a lone digit";

std::vector<Case> cases() {
  std::vector<Case> out;
  for (const char32_t c : kFaulty) {
    const std::string ch = utf8(c);
    out.push_back(refused(ch + " = 1", "line 1, column 1", kQuoteTheKey));
    out.push_back(refused("key" + ch + " = 1", "line 1, column 4", kQuoteTheKey));
    out.push_back(reads("\"" + ch + "\" = 1", Table{{ch, Value(1)}}));
    out.push_back(refused("x = 1 " + ch, "line 1, column 7", kQuoteTheKey));
    out.push_back(refused("x = 1" + ch, "line 1, column 6", kQuoteTheKey));
    out.push_back(reads("x = \"1 " + ch + "\" # " + ch, Table{{"x", Value("1 " + ch)}}));
    // In a multi-line string the first character after a line-ending backslash, or right
    // after a backslash, is tested too; its escape reads the same.
    out.push_back(refused("x = \"\"\"\\\n  " + ch + "\"\"\"", "line 2, column 3", escape4(c)));
    out.push_back(refused("x = \"\"\"\\" + ch + "\"\"\"", "line 1, column 9", "is not an escape sequence"));
    out.push_back(reads("x = \"\"\"\\\n  " + escape4(c) + "\"\"\"", Table{{"x", Value(ch)}}));
    out.push_back(reads("x = \"\"\"" + ch + "\\\n  a" + ch + "\"\"\"", Table{{"x", Value(ch + "a" + ch)}}));
  }
  for (const char32_t c : kNeighbours) {
    const std::string ch = utf8(c);
    out.push_back(reads("x = \"\"\"\\\n  " + ch + "\"\"\"", Table{{"x", Value(ch)}}));
    out.push_back(refused(ch + " = 1", "line 1, column 1", kQuoteTheKey));
  }
  // Non-ASCII spaces, columns counted in code points, a byte order mark.
  out.push_back(refused("x =" + utf8(0xA0) + "1", "line 1, column 4", "write a plain space or tab"));
  out.push_back(refused("\"" + utf8(0xE9) + "\" = 1 " + utf8(0xE9), "line 1, column 9", kQuoteTheKey));
  out.push_back(reads("\xEF\xBB\xBF"
                      "x = 1",
                      Table{{"x", Value(1)}}));
  out.push_back(refused("\xEF\xBB\xBF" + utf8(0xE9) + " = 1", "line 1, column 1", kQuoteTheKey));
  out.push_back(refused("x = [" + utf8(0x2028) + "]", "line 1, column 6", ""));

  // A table header whose opening bracket is not followed by a key.
  const std::vector<std::pair<std::string, int>> headers = {{"[[[", 3}, {"[[=", 3},  {"[;", 2},    {"[{", 2},
                                                            {"[ ;", 3}, {"[[ }", 4}, {"[\na]", 2}, {"[#a]", 2}};
  for (const auto& [header, column] : headers) {
    out.push_back(refused(header, "line 1, column " + std::to_string(column), kHeaderKey));
  }
  out.push_back(reads("[\"[\"]\nk = 1", Table{{"[", Value(Table{{"k", Value(1)}})}}));
  out.push_back(reads("[[a]]\n[[ a ]]", Table{{"a", Value(Array{Value(Table{}), Value(Table{})})}}));
  // The same characters elsewhere are ordinary syntax errors.
  out.push_back(refused("t = {[[[}", "line 1, column 6"));
  out.push_back(refused("a = [[[ ]", "line 1, column 10"));

  // A date-time without its time after the 'T': as a value, in an inline table, in an array.
  out.push_back(refused("e=1979-05-27T:", "line 1, column 14", kTimeAfterT));
  out.push_back(refused("t = {e = 1979-05-27t_07:32}", "line 1, column 21", kTimeAfterT));
  out.push_back(refused("a = [1979-05-27T:00]", "line 1, column 17", kTimeAfterT));
  out.push_back(reads("e = 1979-05-27T07:32",
                      Table{{"e", Value(DateTime{LocalDate{1979, 5, 27}, LocalTime{7, 32, 0, 0}, std::nullopt})}}));
  // A key may look like one.
  out.push_back(
      reads("1979-05-27T_x = 1\n[1979-05-27Ta]", Table{{"1979-05-27T_x", Value(1)}, {"1979-05-27Ta", Value(Table{})}}));
  out.push_back(refused("e = 1979-05-27T", "line 1, column 5"));

  // An array item that is a '}'.
  out.push_back(refused("e=[{e=true},{e=true},}", "line 1, column 22", kArrayBrace));
  out.push_back(refused("a = [}", "line 1, column 6", kArrayBrace));
  out.push_back(refused("t = {a = [1, # c\n}]}", "line 2, column 1", kArrayBrace));
  out.push_back(
      reads("a = [1,]\nt = {a = 1,}", Table{{"a", Value(Array{Value(1)})}, {"t", Value(Table{{"a", Value(1)}})}}));

  // A date followed by a space and a lone digit, or a date with underscores before them.
  out.push_back(refused("e={d=1980-05-27T07:32:00,D=1979-05-2% 1}", "line 1, column 39", kLoneDigit));
  out.push_back(refused("e = 1979-05-27 1\n", "line 1, column 16", kLoneDigit));
  out.push_back(refused("e = 1979-05-27 1", "line 1, column 16"));  // at the end the parser copes
  out.push_back(refused("a = [1979-05-27 1,]", "line 1, column 17", kLoneDigit));
  for (const std::string after : {" 12", " \x06", " ", " 1", " x"}) {
    out.push_back(refused("a = 1" + std::string(117, '_') + "979-05-27" + after, "line 1, column 5", "underscores"));
  }
  out.push_back(refused("a = 1_979-05-27 07:32:00", "line 1, column 5", "underscores"));
  out.push_back(reads("e = 1979-05-27 07:32:00\nd = 1979-05-27 # 1",
                      Table{{"e", Value(DateTime{LocalDate{1979, 5, 27}, LocalTime{7, 32, 0, 0}, std::nullopt})},
                            {"d", Value(DateTime{LocalDate{1979, 5, 27}, std::nullopt, std::nullopt})}}));
  return out;
}

const Table* table_of(const Result<Table, ContentError>& r) { return r.ok() ? &r.value() : nullptr; }

std::string message_of(const ContentError& e) {
  const auto* p = std::get_if<ContentError::Parse>(&e.kind);
  return p ? p->message : "not a parse error: " + e.display();
}

TEST(ContentParse, UnsafeConstructsAreRefusedOrReadAsTheirSafeForm) {
  const PackSource base = base_source();
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.text);
    const auto parsed = parse("x.toml", c.text);
    PackSource addon = {{"pack.toml", "id = 'addon'\nname = 'A'\nversion = '1'\nrequires = ['base']\n"},
                        {"news.toml", c.text}};
    const auto loaded = Content::load({base, addon});
    if (c.table) {
      ASSERT_TRUE(parsed.ok()) << parsed.error().display();
      EXPECT_EQ(*table_of(parsed), *c.table);
      EXPECT_TRUE(loaded.ok()) << loaded.error().display();
      continue;
    }
    ASSERT_FALSE(parsed.ok());
    const std::string message = message_of(parsed.error());
    EXPECT_EQ(message.rfind("TOML parse error at " + c.at + "\n", 0), 0u) << message;
    if (!c.advice.empty()) {
      EXPECT_NE(message.find(c.advice), std::string::npos) << message;
    }
    ASSERT_FALSE(loaded.ok());
    EXPECT_EQ(loaded.error(), ContentError(ContentError::Parse{"addon/news.toml", message}));
  }
}

TEST(ContentParse, RefusalReportShowsTheLineAndAdvice) {
  const auto parsed = parse("x.toml", "ok = 1\ncafé = 1\n");
  ASSERT_FALSE(parsed.ok());
  EXPECT_EQ(message_of(parsed.error()),
            "TOML parse error at line 2, column 4\n"
            "  |\n"
            "2 | café = 1\n"
            "  |    ^\n"
            "'é' (U+00E9) may stand only inside a string or a comment: a bare key holds only ASCII letters, "
            "digits, '_' and '-', so write a key that holds it in quotes (\"café\")\n");
}

TEST(ContentParse, TextAfterInvalidUtf8IsLeftToTheParser) {
  // The parser stops at the bytes it cannot decode; nothing after them is screened.
  for (const std::string text : {"a = '\xff'\n[[[\n", "\xff = 1\n", "a = 1\n\xc3\x28 = 2\n"}) {
    const auto parsed = parse("x.toml", text);
    ASSERT_FALSE(parsed.ok()) << text;
    const std::string message = message_of(parsed.error());
    EXPECT_NE(message.find("utf-8"), std::string::npos) << message;
  }
}

}  // namespace
}  // namespace vardeck::content
