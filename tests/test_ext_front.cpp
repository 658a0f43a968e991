// The front suggestion: which provinces are on a country's front at peace and at war, their
// order by distance from the army (or the capital) with ties to the lower id, and the length
// that grows with the army.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <godot_cpp/variant/variant.hpp>
#include <vardeck_host/host.hpp>

#include "support/ext_world.hpp"
#include "support/fixture.hpp"

namespace vardeck {
namespace {

using fixture::kAldoria;
using fixture::kBorvia;
using fixture::kCendra;
using fixture::prov;
using godot::Variant;

class ExtFront : public test::SmallWorldNode {
 protected:
  std::string front(std::int64_t country, std::int64_t army) {
    play();
    const host::CallResult r = node.call("suggest_front", {Variant(country), Variant(army)});
    EXPECT_TRUE(r.ok()) << (r.errors.empty() ? "" : r.errors[0]);
    return host::typed_text(r.value);
  }
};

TEST_F(ExtFront, AtPeaceEveryBorderCountsNearestToTheCapitalFirst) {
  // Borvia (capital 3) borders Aldoria at 2 and 6 and Cendra at 6 and 7. Provinces 2 and 7
  // are equally far from 3: the lower id first.
  EXPECT_EQ(front(1, -1), "PackedInt64Array[2, 7, 6]");
  // Aldoria borders only Borvia: 1 and 5, from capital 0.
  EXPECT_EQ(front(0, -1), "PackedInt64Array[1, 5]");
}

TEST_F(ExtFront, AtWarOnlyTheEnemysBorderCounts) {
  w.declare_war(kCendra, kBorvia);
  EXPECT_EQ(front(1, -1), "PackedInt64Array[7, 6]");
  // At war with a country it does not border: no front, though it borders Borvia.
  w.declare_war(kAldoria, kCendra);
  EXPECT_EQ(front(0, -1), "PackedInt64Array[]");
}

TEST_F(ExtFront, ControlDecidesNotOwnership) {
  // Aldoria occupies Borvia's province 2: it is on Aldoria's front, no longer on Borvia's,
  // and Borvia's capital now borders it.
  w.set_controller(prov(2), kAldoria);
  EXPECT_EQ(front(1, -1), "PackedInt64Array[3, 7, 6]");
  EXPECT_EQ(front(0, -1), "PackedInt64Array[5, 2]");
  // Land nobody controls is no front.
  w.set_controller(prov(6), std::nullopt);
  EXPECT_EQ(front(0, -1), "PackedInt64Array[2]");
}

TEST_F(ExtFront, TheArmyGivesTheReferenceAndTheLengthWhoeverOwnsIt) {
  const ArmyId army = w.add_army(kAldoria);
  w.assign(army, {w.add_division(kAldoria, prov(7)), w.add_division(kAldoria, prov(0))});
  // The first division stands in 7: nearest 7, then 6 (4 away), then 2.
  EXPECT_EQ(front(1, army.value), "PackedInt64Array[7, 6, 2]");
  // Aldoria's own line from the same army: from 7, province 5 is nearer than 1.
  EXPECT_EQ(front(0, army.value), "PackedInt64Array[5, 1]");
}

TEST_F(ExtFront, ACountryPastTheTableFailsTheCall) {
  const ArmyId army = w.add_army(kBorvia);
  w.assign(army, {w.add_division(kBorvia, prov(3))});
  node->simulation() = w.simulation();
  for (const std::int64_t country : {std::int64_t{-1}, std::int64_t{3}}) {
    const host::CallResult r = node.call("suggest_front", {Variant(country), Variant(army.value)});
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.errors[0].rfind("VardeckGame.suggest_front: country ", 0), 0u) << r.errors[0];
  }
}

// A strip two provinces wide: West holds the left column, East the right one, so every one of
// West's six provinces is on its front.
TEST(ExtFrontLength, TwiceTheArmysDivisionsAndAtLeastThree) {
  fixture::MapLayout map;
  map.cells = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {8, 9}, {10, 11}};
  map.terrain.assign(12, Terrain::Plains);
  map.states = {{"Left", {0, 2, 4, 6, 8, 10}, 0}, {"Right", {1, 3, 5, 7, 9, 11}, 1}};
  fixture::World w = fixture::World::make(fixture::base_content(), map,
                                          {{"WST", "West", {200, 0, 0}, {0}, 0}, {"EST", "East", {0, 0, 200}, {1}, 1}});
  const ArmyId one = w.add_army(kAldoria);
  const ArmyId two = w.add_army(kAldoria);
  const ArmyId four = w.add_army(kAldoria);
  w.assign(one, {w.add_division(kAldoria, prov(4))});
  w.assign(two, {w.add_division(kAldoria, prov(4)), w.add_division(kAldoria, prov(10))});
  for (int i = 0; i < 4; ++i) w.assign(four, {w.add_division(kAldoria, prov(10))});
  test::Node node;
  node->simulation() = w.simulation();
  const auto front = [&](std::int64_t army) {
    return host::typed_text(node.call("suggest_front", {Variant(0), Variant(army)}).value);
  };
  EXPECT_EQ(front(-1), "PackedInt64Array[0, 2, 4]");
  EXPECT_EQ(front(one.value), "PackedInt64Array[4, 2, 6]");
  EXPECT_EQ(front(two.value), "PackedInt64Array[4, 2, 6, 0]");
  // Eight asked for, six there: all of them.
  EXPECT_EQ(front(four.value), "PackedInt64Array[10, 8, 6, 4, 2, 0]");
}

}  // namespace
}  // namespace vardeck
