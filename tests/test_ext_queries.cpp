// The province, state and country queries: their keys in order with the kinds of their
// values, none as -1, the flag design, at_war's sign test and can_build's refusal texts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/variant.hpp>
#include <vardeck_host/host.hpp>

#include "support/ext_host.hpp"
#include "support/ext_world.hpp"
#include "support/fixture.hpp"

namespace vardeck {
namespace {

using fixture::kAldoria;
using fixture::kBorvia;
using fixture::kCendra;
using fixture::prov;
using godot::Variant;

// The text carries the kind of a value as well as the value: a string comes out in quotes, an
// integer bare and a packed array with its type name. Comparing texts therefore catches a query
// that returns "9" where 9 is expected.
std::string text(const Variant& v) { return host::typed_text(v); }

// [a, b, c] as typed_text writes an Array.
std::string listed(const std::vector<std::string>& items) {
  std::string out(1, '[');
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += ", ";
    out += items[i];
  }
  out += ']';
  return out;
}

// Nothing is escaped, so this suits only texts without quotes or backslashes, such as the refusal
// texts of can_build.
std::string quoted(const std::string& s) {
  std::string out(1, '"');
  out += s;
  out += '"';
  return out;
}

// EXPECT_TRUE doesn't stop the test, so after a failed call the caller still gets r.value and goes
// on. The first error goes into the failure message, and the empty check keeps that lookup valid
// when there is none.
Variant call_ok(const test::Node& node, const std::string& method, const std::vector<Variant>& args = {}) {
  const host::CallResult r = node.call(method, args);
  EXPECT_TRUE(r.ok()) << method << ": " << (r.errors.empty() ? "" : r.errors[0]);
  return r.value;
}

std::string colour(float r, float g, float b) { return text(Variant(godot::Color(r, g, b, 1.0f))); }
// Country colours are stored as bytes while the queries answer in floats, so 60 is expected as 60
// / 255, about 0.235.
std::string byte_colour(int r, int g, int b) { return colour(r / 255.0f, g / 255.0f, b / 255.0f); }

// The tests make their changes to w first, then call play(), and only then query node.
class ExtQueries : public test::SmallWorldNode {};

TEST_F(ExtQueries, ProvinceInfoGivesItsKeysInOrder) {
  // Only the controller changes, so the answer for province 1 must tell owner 0 and controller 1
  // apart.
  w.set_controller(prov(1), kBorvia);  // occupied
  w.world.provinces[1].population = 1234567;
  w.world.supply[1] = 640;
  // Entries 0 to 2 remain. Provinces 7 and 11 lie past the end of the list and must be answered
  // with supply 0.
  w.world.supply.resize(3);  // no entry for province 3 and later
  play();
  EXPECT_EQ(text(call_ok(node, "province_info", {Variant(1)})),
            "{\"name\": \"" + w.geo.provinces[1].name +
                "\", \"land\": true, \"terrain\": 2, \"area\": 16, \"population\": 1234567, \"coastal\": false, "
                "\"neighbors\": 3, \"owner\": 0, \"controller\": 1, \"supply\": 640, \"state\": 0}");
  // Adding 2^32 leaves the low 32 bits at 7, so the answer must be that of province 7. A range
  // check on the full 64-bit number would refuse it.
  EXPECT_EQ(text(call_ok(node, "province_info", {Variant(7 + (std::int64_t{1} << 32))})),
            "{\"name\": \"" + w.geo.provinces[7].name +
                "\", \"land\": true, \"terrain\": 1, \"area\": 16, \"population\": 500000, \"coastal\": true, "
                "\"neighbors\": 4, \"owner\": 1, \"controller\": 1, \"supply\": 0, \"state\": 1}");
  // Sea: no terrain of land, no state, nobody's.
  EXPECT_EQ(text(call_ok(node, "province_info", {Variant(11)})),
            "{\"name\": \"" + w.geo.provinces[11].name +
                "\", \"land\": false, \"terrain\": 0, \"area\": 32, \"population\": 0, \"coastal\": false, "
                "\"neighbors\": 3, \"owner\": -1, \"controller\": -1, \"supply\": 0, \"state\": -1}");
  // The ids run from 0 to 11, which makes 12 the first one refused.
  const host::CallResult past = node.call("province_info", {Variant(12)});
  ASSERT_EQ(past.errors.size(), 1u);
  EXPECT_EQ(past.errors[0], "VardeckGame.province_info: province 12 does not exist: the map has 12 provinces");
}

TEST_F(ExtQueries, StateInfoCountsSlotsAndIncomeAndNamesTheSeatsOwner) {
  StateData& east = w.world.states[1];
  east.infrastructure = 2;
  east.deposits.assign(w.content->resources.size(), 0);
  east.deposits[0] = 10;                     // 10 * 700 / 1000 = 7
  east.deposits[1] = 1;                      // rounded down to 0
  // The largest deposit whose product with 1000 still fits in 64 unsigned bits. Times 700 it is
  // about 1.29e19, above the signed maximum of about 9.22e18, so the multiplication has to be done
  // unsigned.
  east.deposits.back() = UINT64_MAX / 1000;  // the amount goes bit for bit
  w.world.provinces[9].owner.reset();
  w.world.provinces[9].controller.reset();
  play();
  const std::string east_income =
      "PackedInt64Array[7, 0, 0, " + std::to_string(static_cast<std::int64_t>(UINT64_MAX / 1000 * 700 / 1000)) + "]";
  // The expected list has four amounts: deposits 0 and 1, the untouched deposit 2 and the large
  // one at the back. With another number of resources that text would no longer fit.
  ASSERT_EQ(w.content->resources.size(), 4u);
  EXPECT_EQ(text(call_ok(node, "state_info", {Variant(1)})),
            "{\"name\": \"" + w.geo.states[1].name +
                "\", \"provinces\": 4, \"infrastructure\": 2, \"max_infrastructure\": 5, \"civilian\": 4, "
                "\"military\": 2, \"slots\": 8, \"income\": " +
                east_income + ", \"owner\": 1}");
  // The seat of South (province 9) has no owner.
  const godot::Dictionary south = call_ok(node, "state_info", {Variant(2)});
  EXPECT_EQ(text(south["owner"]), "-1");
  EXPECT_EQ(text(south["slots"]), "7");
  EXPECT_EQ(node.call("state_info", {Variant(-1)}).errors.size(), 1u);
}

// Cendra is country 2. Its first war is with Borvia (1) and its second with Aldoria (0), hence [1,
// 0] and not the order of the ids. The third war doesn't involve Cendra and must not show up.
TEST_F(ExtQueries, CountryInfoListsEnemiesInWarOrderAndAnswersForDeadCountries) {
  w.declare_war(kCendra, kBorvia);
  w.declare_war(kAldoria, kCendra);
  w.declare_war(kBorvia, kAldoria);
  w.world.provinces[8].population = 7;
  play();
  // Country ids are cut to 16 bits, so 65538 is answered as country 2.
  const godot::Dictionary cendra = call_ok(node, "country_info", {Variant(2 + 65536)});
  const godot::Array keys = cendra.keys();
  EXPECT_EQ(text(keys), "[\"name\", \"tag\", \"color\", \"capital\", \"capital_name\", \"alive\", \"provinces\", "
                        "\"population\", \"enemies\", \"flag\"]");
  EXPECT_EQ(text(cendra["name"]), "\"Cendra\"");
  EXPECT_EQ(text(cendra["tag"]), "\"CEN\"");
  EXPECT_EQ(text(cendra["color"]), byte_colour(60, 160, 60));
  EXPECT_EQ(text(cendra["capital"]), "9");
  EXPECT_EQ(text(cendra["capital_name"]), "\"" + w.geo.provinces[9].name + "\"");
  EXPECT_EQ(text(cendra["alive"]), "true");
  EXPECT_EQ(text(cendra["provinces"]), "2");
  // The sum over Cendra's two provinces: 7 in province 8 and 500000 in province 9.
  EXPECT_EQ(text(cendra["population"]), "500007");
  EXPECT_EQ(text(cendra["enemies"]), "PackedInt32Array[1, 0]");

  // Cendra loses its land: it is answered all the same.
  call_ok(node, "annex", {Variant(8), Variant(1)});
  call_ok(node, "annex", {Variant(9), Variant(1)});
  // A paused advance of zero seconds still applies pending commands, so the country is looked at
  // after this call.
  call_ok(node, "advance", {Variant(0.0), Variant(true), Variant(0), Variant(-1)});
  const godot::Dictionary dead = call_ok(node, "country_info", {Variant(2)});
  EXPECT_EQ(text(dead["alive"]), "false");
  EXPECT_EQ(text(dead["provinces"]), "0");
  EXPECT_EQ(text(dead["population"]), "0");
  // The capital stays 9 although the province now belongs to another country, and the wars stay
  // listed too.
  EXPECT_EQ(text(dead["capital"]), "9");
  EXPECT_EQ(text(dead["enemies"]), "PackedInt32Array[1, 0]");

  const host::CallResult none = node.call("country_info", {Variant(-1)});
  ASSERT_EQ(none.errors.size(), 1u);
  // The message shows the id after narrowing: -1 in 16 unsigned bits is 65535.
  EXPECT_EQ(none.errors[0], "VardeckGame.country_info: country 65535 does not exist: the game has 3 countries");
}

TEST(ExtFlags, TheDesignFollowsFromTheSeedAndTheCountry) {
  test::Node node;
  // Written out as literals, not computed, so a change in how a pattern is derived from seed and
  // country fails here.
  const std::vector<int> patterns = {2, 6, 4, 1, 2, 3, 6, 1};
  for (std::size_t c = 0; c < patterns.size(); ++c) {
    const godot::Dictionary info = call_ok(node, "country_info", {Variant(static_cast<std::int64_t>(c))});
    const godot::Dictionary flag = info["flag"];
    EXPECT_EQ(text(flag.keys()), "[\"pattern\", \"colors\"]");
    EXPECT_EQ(text(flag["pattern"]), std::to_string(patterns[c])) << "country " << c;
  }
  // Seed 1936, country 0 in red: the scan starts at palette 2, too close to the red, and
  // takes 3 and 4.
  node->simulation().world.countries[0].color = {200, 40, 40};
  const godot::Dictionary red = static_cast<godot::Dictionary>(call_ok(node, "country_info", {Variant(0)}))["flag"];
  EXPECT_EQ(text(red["colors"]),
            listed({byte_colour(200, 40, 40), colour(0.90f, 0.72f, 0.15f), colour(0.10f, 0.18f, 0.45f)}));

  // Seed 0, country 0 in black: pattern 0; palette 1 is too close to black.
  call_ok(node, "new_game", {Variant(0)});
  // Set after new_game so that it applies to the world of the new game.
  node->simulation().world.countries[0].color = {0, 0, 0};
  const godot::Dictionary black = static_cast<godot::Dictionary>(call_ok(node, "country_info", {Variant(0)}))["flag"];
  EXPECT_EQ(text(black["pattern"]), "0");
  EXPECT_EQ(text(black["colors"]),
            listed({byte_colour(0, 0, 0), colour(0.95f, 0.94f, 0.90f), colour(0.75f, 0.12f, 0.12f)}));

  // Every flag has the country colour and two colours that stand apart from it and from each
  // other.
  const auto apart = [](const godot::Color& a, const godot::Color& b) {
    // The distance is the sum of the three channel differences; alpha is left out. Red (200, 40,
    // 40) and the first colour taken for it, (0.90, 0.72, 0.15), are about 0.69 apart, just over
    // the limit.
    return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b) > 0.6f;
  };
  const std::int64_t countries = call_ok(node, "country_count");
  EXPECT_EQ(countries, static_cast<std::int64_t>(node->simulation().world.countries.size()));
  for (std::int64_t c = 0; c < countries; ++c) {
    const godot::Dictionary info = call_ok(node, "country_info", {Variant(c)});
    const godot::Array colors = static_cast<godot::Dictionary>(info["flag"])["colors"];
    ASSERT_EQ(colors.size(), 3);
    const godot::Color own = colors[0];
    EXPECT_EQ(text(colors[0]), text(info["color"]));
    EXPECT_TRUE(apart(colors[1], own) && apart(colors[2], own) && apart(colors[1], colors[2])) << "country " << c;
  }
}

// Both -65536 and 65536 have 0 as their low 16 bits, and country 0 is at war with 1. Only a sign
// test made before the cut can answer false for the first and true for the second. Ids without a
// country, such as 500, give false and no error.
TEST_F(ExtQueries, AtWarTestsTheSignBeforeNarrowing) {
  w.declare_war(kBorvia, kAldoria);
  play();
  struct Case {
    std::int64_t a, b;
    bool expected;
  };
  const std::vector<Case> cases = {
      {0, 1, true},   {1, 0, true},   {65536, 1, true},   {0, 0, false},   {0, 2, false},
      {-1, 0, false}, {0, -1, false}, {-65536, 1, false}, {500, 1, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(static_cast<bool>(call_ok(node, "at_war", {Variant(c.a), Variant(c.b)})), c.expected)
        << c.a << " " << c.b;
  }
}

TEST_F(ExtQueries, CanBuildAnswersWithTheConstructionChecksTexts) {
  // State 0: 4 provinces and infrastructure 3 give 9 factory slots, 6 of them built. Queued
  // projects count by what they yield: three factories fill the slots, two infrastructure
  // levels reach the maximum of 5.
  std::vector<ConstructionProject>& queue = w.world.countries[0].economy.construction;
  // Kinds 0 and 1 are the factories and 2 is infrastructure: 6 built + 3 queued = 9 slots, and
  // level 3 + 2 queued = 5.
  for (std::uint16_t kind : {0, 1, 0, 2, 2}) queue.push_back({ConstructionId(kind), StateId(0), 0});
  w.set_controller(prov(3), kAldoria);  // Borvia's seat occupied
  play();
  struct Case {
    std::int64_t country, state, kind;
    std::string expected;
  };
  // Some rows fix the order of the checks: state -1 with kind 99 must report the state, not the
  // kind. An unknown country such as 500 gets the ownership text, and an empty text means the
  // project may be built.
  const std::vector<Case> cases = {
      {0, 0, 1, "no free factory slots"},
      {0, 0, 2, "infrastructure already at maximum"},
      {0, 3, 0, "no such state"},
      {0, -1, 99, "no such state"},
      {0, 0, 3, "no such construction"},
      {0, 0, 65536, "no free factory slots"},  // kind 0 after narrowing
      {0, 1, 0, "state is not owned by this country"},
      {500, 0, 0, "state is not owned by this country"},
      {1, 1, 0, "state is occupied"},
      {2, 2, -5, ""},  // a negative kind is kind 0
      {65536 + 2, 2, 2, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text(call_ok(node, "can_build", {Variant(c.country), Variant(c.state), Variant(c.kind)})),
              quoted(c.expected))
        << c.country << " " << c.state << " " << c.kind;
  }
}

}  // namespace
}  // namespace vardeck
