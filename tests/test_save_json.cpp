// The save files' JSON machinery: the pull reader's messages and positions, the record forms
// and defaults, the value kinds at their extremes, and the writer's output checked against an
// independent JSON library.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "sim/save/codec.hpp"
#include "sim/save/reader.hpp"
#include "sim/save/records.hpp"

namespace vardeck {

// A record with every way a field can be settled, only for these tests.
struct Sample {
  // Left out of an object, `a` gives "missing field `a`"; the array form must hold it too.
  std::uint32_t a = 0;             // required
  // Settled differently by the two forms: an object may leave it out, giving none, but an array
  // must reach it. `{"a":1}` reads while `[1]` fails with "invalid length 1", and `[1,null]` is
  // the shortest array that reads.
  std::optional<std::uint32_t> b;  // none when left out of an object
  std::uint32_t c = 7;             // default 7
  std::optional<std::uint32_t> d;  // default none, also at the end of the array form
  // The form tests compare whole samples, so a field that is read wrongly or given the wrong
  // default fails the case even when reading itself succeeds.
  friend bool operator==(const Sample&, const Sample&) = default;
};

// The specialization has to come before the first use of Sample with the JSON functions, since a
// template cannot be specialized after it has been instantiated.
template <>
struct Fields<Sample> {
  // This text appears in messages, as in "expected struct Sample with 4 elements", so renaming it
  // changes the expected errors below.
  static constexpr std::string_view name = "Sample";
  // The order is the order of the array form and of the written text. A third argument of false
  // lets a field be absent from both forms and keep its member initializer: `[1,null]` leaves `c`
  // at 7 and `d` none.
  static constexpr auto list = std::tuple{
      field("a", &Sample::a),
      field("b", &Sample::b),
      field("c", &Sample::c, false),
      field("d", &Sample::d, false),
  };
};

// A record that nests without end, to reach the nesting limit.
struct Nest {
  // A vector may be declared with the still incomplete Nest as its element. In array form each
  // Nest costs two brackets, one for the record and one for this list, so odd brackets open
  // records and even ones open lists.
  std::vector<Nest> inner;
  friend bool operator==(const Nest&, const Nest&) = default;
};

template <>
struct Fields<Nest> {
  static constexpr std::string_view name = "Nest";
  static constexpr auto list = std::tuple{field("inner", &Nest::inner)};
};

namespace {

// The error text of reading the text as a T, or "read" when it reads.
template <class T>
std::string fault(std::string_view text) {
  // T cannot be deduced from the text, so callers name it. The value read is dropped; only success
  // or the error text matters here.
  const auto result = save::from_json<T>(text);
  return result ? std::string("read") : result.error().text();
}

// Inputs given as plain literals end at the first zero byte, so an input holding one would need a
// std::string built with an explicit length.
struct Case {
  std::string input;
  std::string error;
};

template <class T>
void expect_faults(const std::vector<Case>& cases) {
  // EXPECT lets the remaining cases run after a mismatch, and the streamed input tells which case
  // failed. An input that reads by mistake shows up as "read" against the expected message.
  for (const Case& c : cases) EXPECT_EQ(fault<T>(c.input), c.error) << c.input;
}

TEST(SaveJsonReader, SyntaxFaultsWithTheirPositions) {
  // Columns count bytes from 1, and a syntax fault is placed on the byte that breaks the rule: in
  // `{"state" 1}` the key ends at column 8, the space is 9 and the unexpected `1` is 10. Bad UTF-8
  // is the exception, noticed only once the string closes: `{"a\xff"` has the bad byte at column 4
  // but reports the closing quote at 5.
  expect_faults<Rng>({
      {"", "EOF while parsing a value at line 1 column 0"},
      {"   ", "EOF while parsing a value at line 1 column 3"},
      {"\xEF\xBB\xBF{\"state\":1}", "expected value at line 1 column 1"},
      {R"({"state" 1})", "expected `:` at line 1 column 10"},
      {R"({"state":1 "x":2})", "expected `,` or `}` at line 1 column 12"},
      {R"({"state":1,})", "trailing comma at line 1 column 12"},
      {R"({1:2})", "key must be a string at line 1 column 2"},
      {R"({"s\x":1})", "invalid escape at line 1 column 5"},
      {R"({"s\u12x":1})", "unexpected end of hex escape at line 1 column 8"},
      {R"({"\ud800x":1})", "lone leading surrogate in hex escape at line 1 column 9"},
      {R"({"\ud800\u0041":1})", "lone leading surrogate in hex escape at line 1 column 14"},
      {R"({"\udc00":1})", "invalid unicode code point at line 1 column 8"},
      {"{\"a\xff\":1}", "invalid unicode code point at line 1 column 5"},
      {"{\"a\xc0\xaf\":1}", "invalid unicode code point at line 1 column 6"},
      {"{\"a\x01\":1}", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 4"},
      {"{\"a\n\":1}", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 4"},
      {R"({"state":tru})", "expected ident at line 1 column 13"},
      {R"({"state":nulL})", "expected ident at line 1 column 13"},
      {R"({"state":01})", "invalid number at line 1 column 11"},
      {R"({"state":-})", "invalid number at line 1 column 11"},
      {R"({"state":-x})", "invalid number at line 1 column 11"},
      {R"({"state":1.})", "invalid number at line 1 column 12"},
      {R"({"state":1.e5})", "invalid number at line 1 column 12"},
      {R"({"state":1e})", "invalid number at line 1 column 12"},
      {R"({"state":1e+})", "invalid number at line 1 column 13"},
      {R"({"state":+1})", "expected value at line 1 column 10"},
      {R"({"state":.5})", "expected value at line 1 column 10"},
      {R"({"state":1} x)", "trailing characters at line 1 column 13"},
      {R"({"state":1}{})", "trailing characters at line 1 column 12"},
      {"[1,2]", "trailing characters at line 1 column 4"},
      {"[1 2]", "trailing characters at line 1 column 4"},
      {"[1,]", "trailing comma at line 1 column 4"},
      {"{\n  \"state\":\n  x}", "expected value at line 3 column 3"},
      {"{\r\n\"state\":\r\n[]}", "invalid type: sequence, expected u64 at line 2 column 10"},
  });
  // Rng in array form has one element, so anything but a closing bracket after it counts as
  // trailing characters. The attackers list can have any length, so the same slip asks for a comma
  // or bracket instead. In `[1,,2]` the first comma promises a value, and the second comma, at
  // column 30, is what fails.
  expect_faults<Battle>({
      {R"({"province":1,"attackers":[1 2])", "expected `,` or `]` at line 1 column 30"},
      {R"({"province":1,"attackers":[1,,2])", "expected value at line 1 column 30"},
      {R"({"province":1,"attackers":[,1])", "expected value at line 1 column 28"},
      {R"({"province":1,"attackers":[1,]})", "trailing comma at line 1 column 30"},
  });
  // The range that counts is that of a double, even for a float target: 1e400 is refused, while
  // 1e39 reads as infinity in the float test below. The column is that of the number's last
  // character.
  EXPECT_EQ(fault<float>("1e400"), "number out of range at line 1 column 5");
  EXPECT_EQ(fault<float>("-1e400"), "number out of range at line 1 column 6");
  EXPECT_EQ(fault<float>("2e308"), "number out of range at line 1 column 5");
  // The range check also has to catch a number without an exponent. These 309 digits lie just
  // above the largest double, about 1.7976931348623157e308, and the column is again the last
  // digit.
  EXPECT_EQ(
      fault<float>(
          "179769313486231580793728971405303415079934132710037826936173778980444968292764750946649017977587207096330286416692887910946555547851940402630657488671505820681908902000708383676273854845817711531764475730270069855571366959622842914819860834936475292719074168444365510704342711559699508093042880177904174497792"),
      "number out of range at line 1 column 309");
}

TEST(SaveJsonReader, EndOfInputInsideEachConstruct) {
  // The message names what was left open at the end. After a colon or a comma it is "a value",
  // even inside an object where a key would follow: `{"state":1` is an unfinished object,
  // `{"state":1,` an unfinished value. Half a literal or number also counts as a value, and half
  // an escape as a string. A final newline moves the position to column 0 of the next line.
  expect_faults<Rng>({
      {"{", "EOF while parsing an object at line 1 column 1"},
      {R"({"state")", "EOF while parsing an object at line 1 column 8"},
      {R"({"state":)", "EOF while parsing a value at line 1 column 9"},
      {R"({"state":1)", "EOF while parsing an object at line 1 column 10"},
      {R"({"state":1,)", "EOF while parsing a value at line 1 column 11"},
      {R"({"sta)", "EOF while parsing a string at line 1 column 5"},
      {R"({"s\)", "EOF while parsing a string at line 1 column 4"},
      {R"({"s\u12)", "EOF while parsing a string at line 1 column 7"},
      {R"({"\ud800)", "EOF while parsing a string at line 1 column 8"},
      {R"({"\ud800\)", "EOF while parsing a string at line 1 column 9"},
      {R"({"state":nu)", "EOF while parsing a value at line 1 column 11"},
      {R"({"state":-)", "EOF while parsing a value at line 1 column 10"},
      {R"({"state":1.)", "EOF while parsing a value at line 1 column 11"},
      {R"({"state":1e-)", "EOF while parsing a value at line 1 column 12"},
      {"[", "EOF while parsing a list at line 1 column 1"},
      {"[1", "EOF while parsing a list at line 1 column 2"},
      {"[1,", "EOF while parsing a value at line 1 column 3"},
      {"{\"state\":1\n", "EOF while parsing an object at line 2 column 0"},
  });
  // The last two cases break off under the unknown key `x`, so they show that the skipping code
  // tells an open object from an awaited value just as the record code does.
  expect_faults<Battle>({
      {R"({"province":1,"attackers":[)", "EOF while parsing a list at line 1 column 27"},
      {R"({"province":1,"attackers":[1,)", "EOF while parsing a value at line 1 column 29"},
      {R"({"province":1,"x":[{"a":[1,{)", "EOF while parsing an object at line 1 column 28"},
      {R"({"province":1,"x":[{"a":[1,)", "EOF while parsing a value at line 1 column 27"},
  });
}

TEST(SaveJsonReader, DataFaultsWithTheirPositions) {
  // The column tells how much was consumed before the fault was raised. Scalars are read first, so
  // `"5"` at columns 10 to 12 reports 12; a bracket or brace of the wrong kind is not consumed, so
  // `{"state":[]}` reports 9. A missing field is known only after the closing brace. Keys match by
  // exact case: `State` is skipped as unknown, leaving `state` missing.
  expect_faults<Rng>({
      {"{}", "missing field `state` at line 1 column 2"},
      {"[]", "invalid length 0, expected struct Rng with 1 element at line 1 column 2"},
      {"null", "invalid type: null, expected struct Rng at line 1 column 4"},
      {"7", "invalid type: integer `7`, expected struct Rng at line 1 column 1"},
      {R"({"state":"5"})", "invalid type: string \"5\", expected u64 at line 1 column 12"},
      {R"({"state":null})", "invalid type: null, expected u64 at line 1 column 13"},
      {R"({"state":true})", "invalid type: boolean `true`, expected u64 at line 1 column 13"},
      {R"({"state":[]})", "invalid type: sequence, expected u64 at line 1 column 9"},
      {R"({"state": {}})", "invalid type: map, expected u64 at line 1 column 10"},
      {R"({"state":-1})", "invalid value: integer `-1`, expected u64 at line 1 column 11"},
      {R"({"state":1.5})", "invalid type: floating point `1.5`, expected u64 at line 1 column 12"},
      {R"({"state":5e0})", "invalid type: floating point `5.0`, expected u64 at line 1 column 12"},
      {R"({"state":18446744073709551616})",
       "invalid type: floating point `18446744073709551616.0`, expected u64 at line 1 column 29"},
      {R"({"State":1})", "missing field `state` at line 1 column 11"},
  });
  // A repeated key is refused before its colon and value are read: the second `hours` ends at
  // column 18, and two spaces after it move the report to 20. The number 9223372036854775808 still
  // fits an unsigned 64-bit integer, so it is an integer out of range for i64 and not a floating
  // point value.
  expect_faults<GameDate>({
      {R"({"hours":1,"hours":1})", "duplicate field `hours` at line 1 column 18"},
      {R"({"hours":1,"hours"  :1})", "duplicate field `hours` at line 1 column 20"},
      {R"({"hours":9223372036854775808})",
       "invalid value: integer `9223372036854775808`, expected i64 at line 1 column 28"},
  });
  // Errors from a nested record name that record: a null `since` expects struct GameDate, not War.
  // A short array reports the length found and the number of elements, and a long one stops at the
  // first extra element, here the 3 at column 18.
  expect_faults<War>({
      {R"({"attacker":1,"since":{"hours":0}})", "missing field `defender` at line 1 column 34"},
      {R"({"attacker":70000})", "invalid value: integer `70000`, expected u16 at line 1 column 17"},
      {"[1]", "invalid length 1, expected struct War with 3 elements at line 1 column 3"},
      {"[1,2,{\"hours\":0},3]", "trailing characters at line 1 column 18"},
      {R"("x\"y")", "invalid type: string \"x\\\"y\", expected struct War at line 1 column 6"},
      {R"({"attacker":1,"defender":2,"since":null})",
       "invalid type: null, expected struct GameDate at line 1 column 39"},
  });
  // Numbers are not converted between kinds: `1600.0` is refused for a u32 though it has no
  // fraction, and a quoted number stays a string. A null is refused for a float too, which decides
  // what becomes of a NaN that was saved.
  expect_faults<MapGenParams>({
      {R"({"seed":1,"width":1600.0})", "invalid type: floating point `1600.0`, expected u32 at line 1 column 24"},
      {R"({"seed":"1936"})", "invalid type: string \"1936\", expected u64 at line 1 column 14"},
      {R"({"seed":1,"width":1,"height":1,"land_ratio":null})", "invalid type: null, expected f32 at line 1 column 48"},
  });
  // Each pack is a pair written as an array of exactly two strings. One element is noticed at the
  // inner closing bracket, column 18, and a third at its opening quote, column 20.
  expect_faults<SavedContent>({
      {R"({"packs":[["base"]],"fingerprint":1})", "invalid length 1, expected a tuple of size 2 at line 1 column 18"},
      {R"({"packs":[["a","b","c"]],"fingerprint":1})", "trailing characters at line 1 column 20"},
      {R"({"packs":[["a",1]],"fingerprint":1})", "invalid type: integer `1`, expected a string at line 1 column 16"},
      {R"({"packs":null,"fingerprint":1})", "invalid type: null, expected a sequence at line 1 column 13"},
      {R"({"packs":[{}],"fingerprint":1})", "invalid type: map, expected a tuple of size 2 at line 1 column 10"},
  });
}

TEST(SaveJsonReader, IntegersAreExactAtTheirExtremes) {
  // The largest u64 is also the last integer that stays one: the next number,
  // 18446744073709551616, is treated as floating point in the data faults above and refused.
  EXPECT_EQ(save::from_json<Rng>(R"({"state":18446744073709551615})").value().state,
            std::numeric_limits<std::uint64_t>::max());
  // This is 2^53 + 1, which a double cannot hold. A reader that went through double would return
  // 9007199254740992.
  EXPECT_EQ(save::from_json<Rng>(R"({"state":9007199254740993})").value().state, 9007199254740993u);
  EXPECT_EQ(save::from_json<GameDate>(R"({"hours":-9223372036854775808})").value().hours,
            std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(save::from_json<GameDate>(R"({"hours":9223372036854775807})").value().hours,
            std::numeric_limits<std::int64_t>::max());
  // "-0" is the integer zero for every integer kind; as a float it keeps its sign.
  EXPECT_EQ(save::from_json<Rng>(R"({"state":-0})").value().state, 0u);
  EXPECT_EQ(save::from_json<GameDate>(R"({"hours":-0})").value().hours, 0);
  // Zero and minus zero compare equal, so only the signbit check would notice a lost sign.
  const float negative_zero = save::from_json<float>("-0").value();
  EXPECT_EQ(negative_zero, 0.0f);
  EXPECT_TRUE(std::signbit(negative_zero));
  // Narrow integers are range-checked, not wrapped: 256 would otherwise become 0 in a u8. The
  // message quotes the number as written and names the target type.
  EXPECT_EQ(save::from_json<std::uint8_t>("255").value(), 255);
  EXPECT_EQ(fault<std::uint8_t>("256"), "invalid value: integer `256`, expected u8 at line 1 column 3");
  EXPECT_EQ(fault<std::uint16_t>("65536"), "invalid value: integer `65536`, expected u16 at line 1 column 5");
  EXPECT_EQ(fault<std::uint32_t>("4294967296"),
            "invalid value: integer `4294967296`, expected u32 at line 1 column 10");
  EXPECT_EQ(fault<std::uint32_t>("-1"), "invalid value: integer `-1`, expected u32 at line 1 column 2");
  // One below the smallest i64 no longer fits any 64-bit integer, so it is held as a double. The
  // nearest double is the minimum itself, hence the message ends in 808.0 where the input ended in
  // 809.
  EXPECT_EQ(fault<std::int64_t>("-9223372036854775809"),
            "invalid type: floating point `-9223372036854775808.0`, expected i64 at line 1 column 20");

  // Written exactly, read back exactly.
  const std::vector<std::uint64_t> states = {0, 1, (std::uint64_t{1} << 53) + 1,
                                             std::numeric_limits<std::uint64_t>::max()};
  // The exact text is checked first, then both readers. A writer and reader sharing the same
  // mistake would still agree with each other, so the independent library has to find the same
  // number.
  for (const std::uint64_t s : states) {
    const std::string text = save::to_json(Rng(s));
    EXPECT_EQ(text, "{\"state\":" + std::to_string(s) + "}");
    EXPECT_EQ(save::from_json<Rng>(text).value().state, s);
    EXPECT_EQ(nlohmann::json::parse(text)["state"].get<std::uint64_t>(), s);
  }
  // The same check for signed values, where the minimum matters because its magnitude,
  // 9223372036854775808, has no positive i64 counterpart.
  for (const std::int64_t h : {std::numeric_limits<std::int64_t>::min(), std::int64_t{-298056}, std::int64_t{0},
                               std::numeric_limits<std::int64_t>::max()}) {
    const std::string text = save::to_json(GameDate{h});
    EXPECT_EQ(text, "{\"hours\":" + std::to_string(h) + "}");
    EXPECT_EQ(save::from_json<GameDate>(text).value().hours, h);
    EXPECT_EQ(nlohmann::json::parse(text)["hours"].get<std::int64_t>(), h);
  }
}

TEST(SaveJsonReader, FloatsReadAsDoublesThenNarrowed) {
  struct FloatCase {
    float value;
    std::string text;
  };
  // Each text is both what the writer must produce and what the reader must turn back into the
  // value. Whole numbers keep `.0`, which marks them as floating point, and a positive exponent
  // carries its plus sign. The sign is compared separately because -0.0 equals 0.0.
  const std::vector<FloatCase> cases = {
      {0.42f, "0.42"},
      {1.0f, "1.0"},
      {0.1f, "0.1"},
      {0.05f, "0.05"},
      {-2.5f, "-2.5"},
      {3.4028235e38f, "3.4028235e+38"},
      {1e-45f, "1e-45"},
      {0.0f, "0.0"},
      {-0.0f, "-0.0"},
      // Its own shortest text, 7.038531e-26, would round twice on the way back; the fewest
      // digits that read back through a double are eight, not the double's sixteen.
      {std::bit_cast<float>(std::uint32_t{0x15ae43fd}), "7.0385307e-26"},
  };
  for (const FloatCase& c : cases) {
    EXPECT_EQ(save::to_json(c.value), c.text);
    const float back = save::from_json<float>(c.text).value();
    EXPECT_EQ(back, c.value) << c.text;
    EXPECT_EQ(std::signbit(back), std::signbit(c.value)) << c.text;
  }
  // Integers and exponents read too; beyond the 32-bit range is infinite, below it zero.
  EXPECT_EQ(save::from_json<float>("1").value(), 1.0f);
  EXPECT_EQ(save::from_json<float>("42e-2").value(), 0.42f);
  // 1e39 is finite as a double and so passes the range check; only the narrowing to float makes it
  // infinite.
  EXPECT_EQ(save::from_json<float>("1e39").value(), std::numeric_limits<float>::infinity());
  EXPECT_EQ(save::from_json<float>("-1e39").value(), -std::numeric_limits<float>::infinity());
  EXPECT_EQ(save::from_json<float>("3.4028235e38").value(), std::numeric_limits<float>::max());
  // Too small is no error, unlike too large: 1e-400 is below the smallest double and reads as
  // zero.
  EXPECT_EQ(save::from_json<float>("1e-400").value(), 0.0f);
  // Thirty digits exceed every 64-bit integer, so the number is read as floating point. For a
  // float that is welcome, where an integer target would refuse it.
  EXPECT_EQ(save::from_json<float>("123456789012345678901234567890").value(), 1.2345679e29f);
  // Not finite: written as null, which reads as no number at all.
  MapGenParams params = MapGenParams::defaults();
  // A NaN is written without an error, but the resulting text cannot be loaded: `land_ratio` is a
  // required float and null is no float. The fault shows up on reading, not on saving.
  params.land_ratio = std::numeric_limits<float>::quiet_NaN();
  const std::string text = save::to_json(params);
  EXPECT_NE(text.find("\"land_ratio\":null"), std::string::npos);
  EXPECT_FALSE(save::from_json<MapGenParams>(text));
}

TEST(SaveJsonReader, BothRecordFormsWithDefaultsAndLengthErrors) {
  const Sample all{1, 2, 3, 4};
  const Sample only_a{1, std::nullopt, 7, std::nullopt};
  // A set value means the input must read as exactly that sample; none means it must fail with the
  // given error. The error is left empty, and is not looked at, for inputs that read.
  struct FormCase {
    std::string input;
    std::optional<Sample> value;
    std::string error;
  };
  // Skipped values are still checked for syntax, but not for meaning: a lone surrogate, invalid
  // UTF-8 bytes and the overflowing -1.5e999 pass under `x`, while `\q`, `01` and `nil` fail.
  // Duplicates are tracked apart from the value, so a second `d` is refused even when the first
  // one was null and left the field none.
  const std::vector<FormCase> cases = {
      {R"({"a":1,"b":2,"c":3,"d":4})", all, ""},
      {R"({"d":4,"c":3,"b":2,"a":1})", all, ""},
      {" { \"a\" :\t1 ,\n\"b\":2,\"c\":3,\"d\":4 } ", all, ""},
      {R"({"a":1})", only_a, ""},
      {R"({"a":1,"b":null,"d":null})", only_a, ""},
      {R"({"b":2})", std::nullopt, "missing field `a` at line 1 column 7"},
      {"[1,2,3,4]", all, ""},
      {"[1,null,7,null]", only_a, ""},
      {"[1,null]", only_a, ""},
      {"[1,2,3]", Sample{1, 2, 3, std::nullopt}, ""},
      {"[1]", std::nullopt, "invalid length 1, expected struct Sample with 4 elements at line 1 column 3"},
      {"[]", std::nullopt, "invalid length 0, expected struct Sample with 4 elements at line 1 column 2"},
      {"[1,2,3,4,5]", std::nullopt, "trailing characters at line 1 column 10"},
      {"[1,2,3,4,]", std::nullopt, "trailing comma at line 1 column 10"},
      {"[1,2,3,4,", std::nullopt, "EOF while parsing a value at line 1 column 9"},
      // Keys the record does not have are skipped whatever they hold, and may repeat.
      {R"({"x":{"y":[1,{"z":null}],"w":"\ud800"},"a":1,"x":-1.5e999,"X":"\u00e9"})", only_a, ""},
      {"{\"x\":\"\xff\xfe\",\"a\":1}", only_a, ""},
      {R"({"x":[1 2],"a":1})", std::nullopt, "expected `,` or `]` at line 1 column 9"},
      {R"({"x":{"y" 1},"a":1})", std::nullopt, "expected `:` at line 1 column 11"},
      {R"({"x":{"y":1,},"a":1})", std::nullopt, "trailing comma at line 1 column 13"},
      {R"({"x":{1:1},"a":1})", std::nullopt, "key must be a string at line 1 column 7"},
      {R"({"x":[01],"a":1})", std::nullopt, "invalid number at line 1 column 8"},
      {R"({"x":"\q","a":1})", std::nullopt, "invalid escape at line 1 column 8"},
      {R"({"x":nil,"a":1})", std::nullopt, "expected ident at line 1 column 7"},
      {R"({"a":1,"a":1})", std::nullopt, "duplicate field `a` at line 1 column 10"},
      {R"({"a":1,"d":null,"d":4})", std::nullopt, "duplicate field `d` at line 1 column 19"},
  };
  for (const FormCase& c : cases) {
    const auto result = save::from_json<Sample>(c.input);
    if (c.value) {
      // ASSERT leaves the test at this point, because the next line takes the value and the other
      // branch takes the error, and each exists only for its own outcome.
      ASSERT_TRUE(result) << c.input << ": " << result.error().text();
      EXPECT_EQ(result.value(), *c.value) << c.input;
    } else {
      ASSERT_FALSE(result) << c.input;
      EXPECT_EQ(result.error().text(), c.error) << c.input;
    }
  }
  // The writer writes every field, none as null, in declaration order.
  EXPECT_EQ(save::to_json(only_a), R"({"a":1,"b":null,"c":7,"d":null})");
}

TEST(SaveJsonReader, NestingIsLimitedAndSkippingNeverRecurses) {
  // Records and lists nest one level each: the 128th open bracket fails, at that bracket.
  std::string deep(127, '[');
  deep += std::string(127, ']');
  // The 127th bracket is odd and so opens a Nest record, the 64th. The first closing bracket,
  // column 128, ends it without its one element, which gives a length error: 127 levels are
  // accepted and only the content is wrong.
  EXPECT_EQ(fault<Nest>(deep), "invalid length 0, expected struct Nest with 1 element at line 1 column 128");
  EXPECT_EQ(fault<Nest>(std::string(128, '[')), "recursion limit exceeded at line 1 column 128");

  // A million brackets under a key the record does not have: skipped with a stack of their
  // own, not counted toward the limit.
  const std::size_t million = 1'000'000;
  // `state` comes first and is complete, so the record is already satisfied and the outcome
  // depends only on how the value of `deep` is skipped.
  const std::string prefix = R"({"state":1,"deep":)";
  const std::string open = prefix + std::string(million, '[');
  // Reaching the end of the input, and not a recursion error, proves that all million brackets
  // were walked. The column is therefore the full length of the text.
  EXPECT_EQ(fault<Rng>(open), "EOF while parsing a list at line 1 column " + std::to_string(open.size()));
  EXPECT_EQ(fault<Rng>(open + std::string(million, ']') + "}"), "read");
  std::string objects = prefix;
  // Each round opens an object and stops after a colon, so the input ends where a value is due,
  // not inside a list as above. Objects and lists both have to be skipped without recursion.
  for (std::size_t i = 0; i < million; ++i) objects += R"({"a":)";
  EXPECT_EQ(fault<Rng>(objects), "EOF while parsing a value at line 1 column " + std::to_string(objects.size()));
  // Where a record is due, the first bracket is already the wrong kind of value.
  EXPECT_EQ(fault<Rng>(std::string(million, '[')), "invalid type: sequence, expected u64 at line 1 column 1");
}

TEST(SaveJsonReader, StringsDecodeEscapesAndReadBackUnchanged) {
  // A surrogate pair becomes one code point: d83d and de00 give 0x10000 + 0x3d * 0x400 + 0x200 =
  // 0x1F600, stored as four UTF-8 bytes. The expected zero byte needs the counted constructor,
  // because a plain literal would end before it and be an empty string.
  const std::vector<std::pair<std::string, std::string>> decoded = {
      {R"("plain")", "plain"},
      {R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
      {R"("\u00e9\u20AC\ud83d\ude00")", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"},
      {R"("\u0000")", std::string(1, '\0')},
      {"\"Z\xc3\xbcrich\"", "Z\xc3\xbcrich"},
  };
  for (const auto& [text, value] : decoded) EXPECT_EQ(save::from_json<std::string>(text).value(), value) << text;
  const std::vector<std::string> names = {
      "", "Say \"hi\"", "back\\slash", "line\nbreak", "tab\tand\x1f", "Zürich \xe2\x80\x94 東京", "a/b\x7f"};
  for (const std::string& name : names) {
    // JSON forbids raw characters below 0x20 inside strings, so the newline, tab and `\x1f` must
    // leave the writer escaped or the independent parser would refuse the text. The non-ASCII name
    // shows that UTF-8 comes back byte for byte.
    const std::string text = save::to_json(name);
    EXPECT_EQ(save::from_json<std::string>(text).value(), name);
    EXPECT_EQ(nlohmann::json::parse(text).get<std::string>(), name);
  }
  // A string where another kind is due is shown with its quotes and controls escaped.
  EXPECT_EQ(fault<std::uint32_t>(R"("a\"b\\c\n\u0001")"),
            "invalid type: string \"a\\\"b\\\\c\\n\\u{1}\", expected u32 at line 1 column 17");
}

TEST(SaveJsonRecords, SmallRecordsBothWaysAndValidJson) {
  // The quotes in the second pack name force escaping inside a pair, and the fingerprint is above
  // the largest i64, so it comes out right only if it stays unsigned all the way.
  const SavedContent content{{{"base", "0.1.0"}, {"extra \"x\"", "1.0"}}, 0xfedcba9876543210u};
  const MapGenParams params = MapGenParams::defaults();
  // Ids are written as bare numbers and the date as an object of its own. 65535 is the largest
  // country id a u16 can carry, and the hours are negative to cover the sign.
  const War war{CountryId(3), CountryId(65535), GameDate{-298056}};
  // The empty defenders list must be written as `[]`, not left out or written as null.
  const Battle battle{ProvinceId(4294967295u), {DivisionId(1), DivisionId(2)}, {}};

  const std::string content_text = save::to_json(content);
  EXPECT_EQ(content_text, R"({"packs":[["base","0.1.0"],["extra \"x\"","1.0"]],"fingerprint":18364758544493064720})");
  EXPECT_EQ(save::from_json<SavedContent>(content_text).value(), content);

  const std::string params_text = save::to_json(params);
  // The text spells out the values of MapGenParams::defaults(), so a change to a default, to a
  // field name or to the field order has to be repeated here and in the array form below.
  EXPECT_EQ(params_text, R"({"seed":1936,"width":1600,"height":800,"land_ratio":0.42,"land_provinces":1100,)"
                         R"("sea_provinces":140,"countries":22})");
  EXPECT_EQ(save::from_json<MapGenParams>(params_text).value(), params);
  // The array form carries no names, so each value is matched by position alone. Reordering the
  // fields of a record would change the meaning of such texts.
  EXPECT_EQ(save::from_json<MapGenParams>("[1936,1600,800,0.42,1100,140,22]").value(), params);

  const std::string war_text = save::to_json(war);
  EXPECT_EQ(war_text, R"({"attacker":3,"defender":65535,"since":{"hours":-298056}})");
  EXPECT_EQ(save::from_json<War>(war_text).value(), war);
  // Inside an array form the nested date may use its array form too, so `[-298056]` stands for
  // `{"hours":-298056}`.
  EXPECT_EQ(save::from_json<War>("[3,65535,[-298056]]").value(), war);

  const std::string battle_text = save::to_json(battle);
  EXPECT_EQ(battle_text, R"({"province":4294967295,"attackers":[1,2],"defenders":[]})");
  EXPECT_EQ(save::from_json<Battle>(battle_text).value(), battle);

  // The independent reader sees the same values.
  const auto p = nlohmann::json::parse(params_text);
  EXPECT_EQ(p["seed"].get<std::uint64_t>(), 1936u);
  // Fetched as a double and then narrowed, the same route the reader takes; the double 0.42 itself
  // does not equal 0.42f.
  EXPECT_EQ(static_cast<float>(p["land_ratio"].get<double>()), 0.42f);
  EXPECT_EQ(nlohmann::json::parse(content_text)["fingerprint"].get<std::uint64_t>(), content.fingerprint);
  // Index 1 is the second pack and 0 its first string, which shows that pairs are plain arrays to
  // other JSON readers and that the escaped quotes decode to the original name.
  EXPECT_EQ(nlohmann::json::parse(content_text)["packs"][1][0].get<std::string>(), "extra \"x\"");
  EXPECT_EQ(nlohmann::json::parse(war_text)["since"]["hours"].get<std::int64_t>(), -298056);
  EXPECT_EQ(nlohmann::json::parse(battle_text)["province"].get<std::uint32_t>(), 4294967295u);
}

}  // namespace
}  // namespace vardeck
