// VardeckGame's country labels on hand-made territories: the block a label follows, its
// origin, angle, curve, text stretch and font size, and who gets a label at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <godot_cpp/variant/variant.hpp>
#include <godot_cpp/variant/vector2.hpp>
#include <godot_cpp/variant/vector3.hpp>
#include <vardeck_host/host.hpp>

#include "support/ext_host.hpp"
#include "support/fixture.hpp"

namespace vardeck {
namespace {

using godot::Variant;

constexpr std::uint32_t kSea = 99;  // marks a sea cell in the territories below

// A territory from rows of cells: land provinces numbered from 0 in the grid, kSea for sea
// (one sea province, numbered after the land). All land in one state; two countries, Alpha
// and Beta, own nothing until set_owner.
fixture::World territory(std::vector<std::vector<std::uint32_t>> cells, std::uint32_t cell_size,
                         std::vector<std::string> names = {"Alpha", "Beta"}) {
  std::uint32_t land = 0;
  bool sea = false;
  for (const auto& row : cells) {
    for (std::uint32_t c : row) {
      if (c == kSea) {
        sea = true;
      } else {
        land = std::max(land, c + 1);
      }
    }
  }
  for (auto& row : cells) {
    for (std::uint32_t& c : row) c = c == kSea ? land : c;
  }
  fixture::MapLayout layout;
  layout.cell_size = cell_size;
  layout.cells = std::move(cells);
  layout.terrain.assign(land, Terrain::Plains);
  if (sea) layout.terrain.push_back(Terrain::Ocean);
  fixture::MapLayout::State state{"All", {}, 0};
  for (std::uint32_t p = 0; p < land; ++p) state.provinces.push_back(p);
  layout.states = {state};
  std::vector<fixture::CountrySetup> countries;
  for (const std::string& name : names) countries.push_back(fixture::CountrySetup{"X", name, {1, 2, 3}, {}, 0});
  fixture::World w = fixture::World::make(fixture::base_like_content(), layout, countries);
  for (ProvinceState& p : w.world.provinces) p.owner = p.controller = std::nullopt;
  return w;
}

void own(fixture::World& w, CountryId country, std::vector<std::uint32_t> provinces) {
  for (std::uint32_t p : provinces) w.set_owner(fixture::prov(p), country);
}

godot::Array labels(const test::Node& node, const fixture::World& w) {
  node->simulation() = w.simulation();
  const host::CallResult r = node.call("country_labels");
  EXPECT_TRUE(r.ok()) << (r.errors.empty() ? "" : r.errors[0]);
  return r.value;
}

godot::Dictionary only_label(const test::Node& node, const fixture::World& w) {
  const godot::Array all = labels(node, w);
  EXPECT_EQ(all.size(), 1);
  return all.size() == 1 ? godot::Dictionary(all[0]) : godot::Dictionary();
}

TEST(ExtLabels, AStraightRowOfProvinces) {
  test::Node node;
  fixture::World w = territory({{0, 1, 2, 3}}, 10);
  own(w, fixture::kAldoria, {0, 1, 2, 3});
  // Centres 4.5 to 34.5 along y 4.5, 100 pixels each: 40 long, 10 thick; the name's font
  // would be 4.5 and is raised to 6. The four points lie on a line: no bend.
  EXPECT_EQ(host::typed_text(labels(node, w)),
            "[{\"text\": \"Alpha\", \"origin\": Vector2(19.5, 4.5), \"angle\": 0.0, \"curve\": Vector3(0.0, 0.0, 0.0), "
            "\"u_from\": -16.0, \"u_to\": 16.0, \"font_size\": 6.0}]");
}

TEST(ExtLabels, TheBlockNeedsThreeHundredPixels) {
  test::Node node;
  fixture::World w = territory({{0, 1, 2}}, 10);
  own(w, fixture::kAldoria, {0, 1, 2});
  w.geo.provinces[2].area = 99;
  EXPECT_EQ(labels(node, w).size(), 0);
  w.geo.provinces[2].area = 100;
  const godot::Dictionary label = only_label(node, w);
  // One to three provinces: a straight baseline through the origin.
  EXPECT_EQ(host::typed_text(label["curve"]), "Vector3(0.0, 0.0, 0.0)");
  // A dead country gets none, whatever it owns.
  w.world.countries[0].alive = false;
  EXPECT_EQ(labels(node, w).size(), 0);
  // No provinces at all: nothing.
  w.world.provinces.clear();
  EXPECT_EQ(labels(node, w).size(), 0);
}

TEST(ExtLabels, ANorthSouthBlockIsTurnedNoFurtherThanTheLimit) {
  test::Node node;
  fixture::World w = territory({{0}, {1}, {2}, {3}}, 10);
  own(w, fixture::kAldoria, {0, 1, 2, 3});
  const godot::Dictionary label = only_label(node, w);
  EXPECT_EQ(std::fabs(double(label["angle"])), 1.05);
  EXPECT_EQ(host::typed_text(label["origin"]), "Vector2(4.5, 19.5)");
}

TEST(ExtLabels, TheLargestOwnedBlockWinsAndTheFirstAmongEquals) {
  test::Node node;
  // Alpha's land in two blocks of three provinces, Beta's province between them.
  fixture::World w = territory({{0, 1, 2, 3, 4, 5, 6}}, 10);
  own(w, fixture::kAldoria, {0, 1, 2, 4, 5, 6});
  own(w, fixture::kBorvia, {3});
  // Occupation changes nothing: Alpha's occupied land is still its own, and Beta's province
  // that Alpha holds neither joins Alpha's blocks nor counts for them.
  w.set_controller(fixture::prov(0), fixture::kBorvia);
  w.set_controller(fixture::prov(3), fixture::kAldoria);
  EXPECT_EQ(host::typed_text(only_label(node, w)["origin"]), "Vector2(14.5, 4.5)");
  // One pixel more on the second block and it wins.
  w.geo.provinces[6].area = 101;
  const godot::Dictionary second = only_label(node, w);
  const double origin_x = (54.5 * 100 + 64.5 * 101 + 44.5 * 100) / 301.0;
  EXPECT_FLOAT_EQ(godot::Vector2(second["origin"]).x, static_cast<float>(origin_x));
  // Ownership moves, the label follows: with province 3 Alpha's land is one block.
  own(w, fixture::kAldoria, {3});
  EXPECT_EQ(host::typed_text(only_label(node, w)["origin"]).substr(0, 12), "Vector2(34.5");
}

TEST(ExtLabels, ABentBlockGetsABoundedCurve) {
  test::Node node;
  // A U: two arms up from a bottom row. In the label's frame v grows downward, so the middle
  // lies below the ends: the parabola opens upward on the map, a < 0.
  fixture::World w = territory({{0, kSea, kSea, kSea, 1},  //
                                {2, kSea, kSea, kSea, 3},
                                {4, 5, 6, 7, 8}},
                               10);
  own(w, fixture::kAldoria, {0, 1, 2, 3, 4, 5, 6, 7, 8});
  const godot::Dictionary label = only_label(node, w);
  EXPECT_NEAR(double(label["angle"]), 0.0, 1e-12);  // symmetric but for rounding
  const godot::Vector3 curve = label["curve"];
  EXPECT_LT(curve.x, 0.0f);
  EXPECT_NEAR(curve.y, 0.0f, 1e-6);
  // Points from u -20 to 20 and v -13.3 to 6.7, each with radius 5: 50 long, 30 thick.
  const double length = double(label["u_to"]) - double(label["u_from"]);
  EXPECT_DOUBLE_EQ(length, 0.8 * 50.0);
  const double half = 0.4 * 50.0;
  EXPECT_LE(std::fabs(curve.x) * half * half, 30.0 / 3.0 + 1e-4);
  EXPECT_LE(std::fabs(curve.z), 30.0 / 4.0 + 1e-4);
}

TEST(ExtLabels, FontSizesFollowTheNameAndTheBlock) {
  test::Node node;
  struct Case {
    std::string name;
    std::uint32_t cell;
    double font;
  };
  // A row of four square provinces: 4 x cell long and cell thick.
  const std::vector<Case> cases = {
      {"Twenty Characters Xy", 100, 0.8 * 400 / (1.1 * 20)},  // the length decides
      {"\xC3\x85landia", 100, 0.8 * 400 / (1.1 * 7)},         // seven characters, eight bytes
      {"A", 10, 6.0},                                         // at least 6
      {"", 10, 6.0},                                          // an empty name counts as one letter
      {"A", 100, 45.0},                                       // the thickness decides
      {"Ab", 300, 90.0},                                      // at most 90
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fixture::World w = territory({{0, 1, 2, 3}}, c.cell, {c.name});
    own(w, fixture::kAldoria, {0, 1, 2, 3});
    const godot::Dictionary label = only_label(node, w);
    EXPECT_DOUBLE_EQ(double(label["font_size"]), c.font);
    EXPECT_EQ(host::typed_text(label["text"]), "\"" + c.name + "\"");
  }
}

TEST(ExtLabels, TheDefaultWorldLabelsItsCountriesInOrder) {
  test::Node node;
  const host::CallResult r = node.call("country_labels");
  ASSERT_TRUE(r.ok());
  const godot::Array all = r.value;
  const WorldState& world = node->simulation().world;
  ASSERT_GT(all.size(), 10);
  std::size_t next = 0;
  for (std::int64_t i = 0; i < all.size(); ++i) {
    const godot::Dictionary label = all[i];
    ASSERT_EQ(host::typed_text(label.keys()),
              "[\"text\", \"origin\", \"angle\", \"curve\", \"u_from\", \"u_to\", \"font_size\"]");
    // In country order, living countries only.
    while (next < world.countries.size() &&
           host::typed_text(label["text"]) != "\"" + world.countries[next].name + "\"") {
      ++next;
    }
    ASSERT_LT(next, world.countries.size()) << host::typed_text(label);
    EXPECT_TRUE(world.countries[next].alive);
    ++next;
    EXPECT_LE(std::fabs(double(label["angle"])), 1.05);
    EXPECT_GE(double(label["font_size"]), 6.0);
    EXPECT_LE(double(label["font_size"]), 90.0);
    EXPECT_LT(double(label["u_from"]), double(label["u_to"]));
    const godot::Vector2 origin = label["origin"];
    EXPECT_TRUE(origin.x >= 0 && origin.x < 1600 && origin.y >= 0 && origin.y < 800);
  }
}

}  // namespace
}  // namespace vardeck
