/*
 * Checks the JSON text that the writer builds, from single strings and numbers up to whole
 * records. Most tests feed a writer through chained calls and compare its text exactly; several
 * also parse that text with nlohmann::json, so that an independent reader confirms it. Records are
 * written through their Fields lists, which two small types here supply. A number JSON cannot
 * express is written as null and makes ok() false.
 */
#include "sim/json.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "sim/content.hpp"

namespace vardeck {
namespace {

// append_string adds to what the string already holds, so starting from an empty one leaves just
// the quoted literal.
std::string as_json_string(std::string_view text) {
  std::string out;
  json::append_string(out, text);
  return out;
}

TEST(JsonString, EscapesExactlyQuoteBackslashAndControlBytes) {
  struct Case {
    std::string in;
    std::string out;
  };
  const std::vector<Case> cases = {
      {"", R"("")"},
      {"plain text", R"("plain text")"},
      {"say \"hi\"", R"("say \"hi\"")"},
      {"a\\b", R"("a\\b")"},
      {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
      {std::string("\x00\x01\x0b\x1f", 4), R"("\u0000\u0001\u000b\u001f")"},
      // Slash, DEL and UTF-8 pass through unchanged.
      {"a/b\x7f", "\"a/b\x7f\""},
      {"Zürich \xe2\x80\x94 東京", "\"Zürich \xe2\x80\x94 東京\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(as_json_string(c.in), c.out) << c.in;
    EXPECT_EQ(nlohmann::json::parse(c.out).get<std::string>(), c.in) << c.out;
  }
}

TEST(JsonWriter, WritesCompactStructuresWithCommasInPlace) {
  json::Writer w;
  // Each key is followed by exactly one value, which may be a whole array or object. Empty
  // containers sit next to each other and before a filled one to show that closing a container
  // still leaves the comma due before its next sibling.
  w.begin_object();
  w.member("a", std::uint32_t{1});
  w.key("list").begin_array();
  w.value(std::int8_t{-3}).value(true).null().string("x");
  w.begin_array().end_array();
  w.begin_object().end_object();
  w.begin_object().member("k", false).end_object();
  w.end_array();
  w.key("empty").begin_object().end_object();
  w.member("last", "text");
  w.end_object();
  EXPECT_TRUE(w.complete());
  EXPECT_TRUE(w.ok());
  EXPECT_EQ(w.str(), R"({"a":1,"list":[-3,true,null,"x",[],{},{"k":false}],"empty":{},"last":"text"})");
  EXPECT_TRUE(nlohmann::json::accept(w.str()));
}

TEST(JsonWriter, IntegersAreExactAtEveryWidth) {
  json::Writer w;
  w.begin_array();
  w.value(std::numeric_limits<std::int64_t>::min());
  w.value(std::numeric_limits<std::int64_t>::max());
  w.value(std::numeric_limits<std::uint64_t>::max());
  w.value(std::uint8_t{0});
  w.value(std::int32_t{-1});
  w.end_array();
  EXPECT_EQ(w.str(), "[-9223372036854775808,9223372036854775807,18446744073709551615,0,-1]");
  const auto parsed = nlohmann::json::parse(w.str());
  EXPECT_EQ(parsed[0].get<std::int64_t>(), std::numeric_limits<std::int64_t>::min());
  // This value is above the signed 64-bit maximum, so it has to be read back as unsigned.
  EXPECT_EQ(parsed[2].get<std::uint64_t>(), std::numeric_limits<std::uint64_t>::max());
}

TEST(JsonWriter, FloatsAreShortestAndReadBackExactly) {
  // The list reaches the edges of double: 5e-324 is the smallest positive value and max() the
  // largest finite one.
  const std::vector<double> values = {
      0.1, 1.0 / 3.0, 1e300, 5e-324, -0.0, 1.0, 123456789.0, -2.5, 1e21, 0.72, std::numeric_limits<double>::max()};
  for (const double v : values) {
    json::Writer w;
    w.value(v);
    const double back = nlohmann::json::parse(w.str()).get<double>();
    EXPECT_EQ(back, v) << w.str();
    // Negative zero equals zero under ==, so the sign is compared separately.
    EXPECT_EQ(std::signbit(back), std::signbit(v)) << w.str();
  }
  json::Writer w;
  w.begin_array().value(0.1).value(1.0).value(-0.0).value(1e21).end_array();
  // Whole numbers keep a fraction or an exponent. Written as plain -0, negative zero would be
  // parsed as an integer and lose its sign.
  EXPECT_EQ(w.str(), "[0.1,1.0,-0.0,1e+21]");
}

TEST(JsonWriter, SinglePrecisionFloatsAreShortestForTheirOwnWidth) {
  struct Case {
    float value;
    std::string text;
  };
  // The float overload must not widen first: 0.42f as a double is about 0.41999998688697815, and
  // its shortest text would be that long number instead of 0.42.
  const std::vector<Case> cases = {
      {0.42f, "0.42"}, {1.0f, "1.0"}, {0.1f, "0.1"}, {-2.5f, "-2.5"}, {16777216.0f, "16777216.0"}, {1e-7f, "1e-07"},
  };
  for (const Case& c : cases) {
    json::Writer w;
    w.value(c.value);
    EXPECT_EQ(w.str(), c.text);
    // Parsing gives a double, which is narrowed to float before comparing, since 0.42 read as a
    // double differs from 0.42f.
    EXPECT_EQ(static_cast<float>(nlohmann::json::parse(w.str()).get<double>()), c.value) << w.str();
  }
  json::Writer w;
  w.begin_array().value(std::numeric_limits<float>::infinity()).end_array();
  EXPECT_FALSE(w.ok());
  EXPECT_EQ(w.str(), "[null]");
}

TEST(JsonWriter, NonFiniteNumbersFailTheWriter) {
  for (const double v : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                         -std::numeric_limits<double>::infinity()}) {
    json::Writer w;
    // The failure outlasts the bad value: ok() is still false after the array is closed, though
    // the text is well-formed.
    w.begin_array().value(v).end_array();
    EXPECT_FALSE(w.ok());
    EXPECT_EQ(w.str(), "[null]");
  }
}

TEST(JsonWriter, ContentIdRoleAndOptionalMembers) {
  json::Writer w;
  w.begin_object();
  w.member("resource", ResourceId{0});
  w.member("equipment", EquipmentId{65535});
  w.member("construction", ConstructionId{7});
  w.member("r1", TemplateRole::line);
  w.member("r2", TemplateRole::mobile);
  w.member("r3", TemplateRole::armored);
  w.member("r4", TemplateRole::custom);
  // An empty optional keeps its key and writes null, while one holding 0 writes 0, so a reader can
  // tell the two apart.
  w.member("fuel", std::optional<ResourceId>{});
  w.member("fuel2", std::optional<ResourceId>{ResourceId{1}});
  w.member("level", std::optional<std::uint8_t>{0});
  w.end_object();
  EXPECT_EQ(
      w.str(),
      R"({"resource":0,"equipment":65535,"construction":7,"r1":"line","r2":"mobile","r3":"armored","r4":"custom",)"
      R"("fuel":null,"fuel2":1,"level":0})");
}

struct Point {
  std::int32_t x = 0;
  std::int32_t y = 0;
};

// Mixes the kinds of member a record can nest: a list of records, an optional record, a map,
// enumerations and a vector<bool>, whose elements are proxies and not real bools.
struct Route {
  std::string name;
  std::vector<Point> stops;
  std::optional<Point> detour;
  std::map<std::string, std::uint8_t> tolls;
  Terrain ground = Terrain::Ocean;
  ConstructionEffect builds = ConstructionEffect::civilian_factory;
  std::vector<bool> lit;
};

}  // namespace

// A specialization must stand in a namespace enclosing its template, so the unnamed namespace is
// closed before these two and reopened after them.
template <>
struct Fields<Point> {
  [[maybe_unused]] static constexpr std::string_view name = "Point";
  static constexpr auto list = std::tuple{field("x", &Point::x), field("y", &Point::y)};
};

// Out of declaration order on purpose: the list, not the struct, sets the member order.
template <>
struct Fields<Route> {
  [[maybe_unused]] static constexpr std::string_view name = "Route";
  static constexpr auto list = std::tuple{
      field("stops", &Route::stops), field("name", &Route::name),     field("detour", &Route::detour),
      field("tolls", &Route::tolls), field("ground", &Route::ground), field("builds", &Route::builds),
      field("lit", &Route::lit),
  };
};

namespace {

TEST(JsonWriter, RecordIsAnObjectOfItsFieldListWithNothingLeftOut) {
  Route empty;
  json::Writer a;
  a.value(empty);
  EXPECT_EQ(a.str(),
            R"({"stops":[],"name":"","detour":null,"tolls":{},"ground":"Ocean","builds":"civilian_factory","lit":[]})");

  // These initializers follow the struct's order, name first, while the expected text starts with
  // stops. The tolls are given as z then a, but std::map sorts its keys, so a is written first.
  Route full{"north",
             {{1, -2}, {3, 4}},
             Point{5, 6},
             {{"z", 9}, {"a", 1}},
             Terrain::Mountains,
             ConstructionEffect::infrastructure,
             {true, false}};
  json::Writer b;
  // The second record shows that records in an array are separated like other values.
  b.begin_array().value(full).value(Point{}).end_array();
  EXPECT_TRUE(b.complete());
  EXPECT_EQ(b.str(), R"([{"stops":[{"x":1,"y":-2},{"x":3,"y":4}],"name":"north","detour":{"x":5,"y":6},)"
                     R"("tolls":{"a":1,"z":9},"ground":"Mountains","builds":"infrastructure","lit":[true,false]},)"
                     R"({"x":0,"y":0}])");
  EXPECT_TRUE(nlohmann::json::accept(b.str()));
}

TEST(JsonWriter, EnumerationsAsTheirTextForms) {
  json::Writer w;
  w.begin_array();
  // The expected text depends on the order of kAllTerrain, so reordering that list changes this
  // result.
  for (const Terrain t : kAllTerrain) w.value(t);
  w.value(ConstructionEffect::civilian_factory).value(ConstructionEffect::military_factory);
  w.value(ConstructionEffect::infrastructure);
  w.end_array();
  EXPECT_EQ(w.str(), R"(["Ocean","Plains","Forest","Hills","Mountains","Desert","Marsh","Tundra",)"
                     R"("civilian_factory","military_factory","infrastructure"])");
}

}  // namespace
}  // namespace vardeck
