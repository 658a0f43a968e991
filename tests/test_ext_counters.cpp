// VardeckGame's map symbols: unit counters by province and by state (grouping, order, place,
// path, means and symbol kind), the capitals and the battle markers.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <godot_cpp/variant/variant.hpp>
#include <vardeck_host/host.hpp>

#include "sim/military.hpp"
#include "support/ext_host.hpp"
#include "support/fixture.hpp"

namespace vardeck {
namespace {

using fixture::prov;
using godot::Variant;

std::string call_text(const test::Node& node, const std::string& method, const std::vector<Variant>& args = {}) {
  const host::CallResult r = node.call(method, args);
  EXPECT_TRUE(r.ok()) << method << ": " << (r.errors.empty() ? "" : r.errors[0]);
  return host::typed_text(r.value);
}

// The flag picks the grouping: false gives counters by province, true gathers them by state.
std::string stacks(const test::Node& node, bool per_state) {
  return call_text(node, "unit_stacks", {Variant(per_state)});
}

// The path leaves out the province the division stands in: its front is the next province, and
// progress counts towards the cost of that one step. Any movement already set is replaced.
void start_marching(fixture::World& w, DivisionId id, std::vector<ProvinceId> path, std::uint64_t progress) {
  w.division(id).movement = Movement{std::move(path), progress};
}

TEST(ExtCounters, NothingToShow) {
  fixture::World w = fixture::World::small();
  w.add_division(fixture::kAldoria, prov(0), 0, 5);  // still training
  // Capitals are listed for living countries, so all of them must be dead for that list to come
  // back empty.
  for (Country& c : w.world.countries) c.alive = false;
  test::Node node;
  node->simulation() = w.simulation();
  EXPECT_EQ(stacks(node, false), "[]");
  EXPECT_EQ(stacks(node, true), "[]");
  EXPECT_EQ(call_text(node, "capitals"), "[]");
  EXPECT_EQ(call_text(node, "battle_markers"), "PackedVector2Array[]");
}

TEST(ExtCounters, ProvinceStacksByPlaceOwnerAndStep) {
  fixture::World w = fixture::World::small();
  const std::uint64_t cost = military::step_cost(w.geo, *w.content, w.world, prov(0), prov(1));
  // The cost must be even for cost / 2 to be exactly half the step. The expected x of 3.5, midway
  // between 1.5 and 5.5, depends on it.
  ASSERT_EQ(cost % 2, 0u);
  // Ids follow the order of the add_division calls, and the expected text relies on that: standing
  // is 0, halfway 1, the one in training 2, borvian 3, arrived 4 and second 5.
  const DivisionId standing = w.add_division(fixture::kAldoria, prov(0));
  const DivisionId halfway = w.add_division(fixture::kAldoria, prov(0));
  w.add_division(fixture::kAldoria, prov(0), 0, 1);                      // training: no counter
  const DivisionId borvian = w.add_division(fixture::kBorvia, prov(1));  // in Aldoria's land
  const DivisionId arrived = w.add_division(fixture::kAldoria, prov(0));
  const DivisionId second = w.add_division(fixture::kAldoria, prov(0));
  start_marching(w, halfway, {prov(1), prov(2)}, cost / 2);
  // Progress at or past the step's cost: the counter stands on the next province's centre.
  start_marching(w, arrived, {prov(4)}, std::uint64_t{1} << 40);
  // These values give the standing pair means that show the rounding: organization (500 + 333) / 2
  // = 416.5 becomes 416, strength (901 + 1000) / 2 = 950.5 becomes 950, and supply (1000 + 0) / 2
  // is 500.
  w.division(second).organization = 333;
  w.division(standing).organization = 500;
  w.division(standing).strength = 901;
  w.division(second).supply = 0;
  test::Node node;
  node->simulation() = w.simulation();

  // Within province 0 the marching groups come first, by next province (1 before 4), and the
  // standing group follows. A marching counter's path starts at its current position, so the
  // arrived one repeats the centre of province 4.
  const std::string want =
      "[{\"owner\": 0, \"province\": 0, \"ids\": PackedInt64Array[1], \"pos\": Vector2(3.5, 1.5), \"moving\": true, "
      "\"path\": PackedVector2Array[Vector2(3.5, 1.5), Vector2(5.5, 1.5), Vector2(9.5, 1.5)], \"organization\": 1000, "
      "\"strength\": 1000, \"supply\": 1000, \"kind\": 0}, "
      "{\"owner\": 0, \"province\": 0, \"ids\": PackedInt64Array[4], \"pos\": Vector2(1.5, 5.5), \"moving\": true, "
      "\"path\": PackedVector2Array[Vector2(1.5, 5.5), Vector2(1.5, 5.5)], \"organization\": 1000, "
      "\"strength\": 1000, \"supply\": 1000, \"kind\": 0}, "
      "{\"owner\": 0, \"province\": 0, \"ids\": PackedInt64Array[0, 5], \"pos\": Vector2(1.5, 1.5), \"moving\": false, "
      "\"path\": PackedVector2Array[], \"organization\": 416, \"strength\": 950, \"supply\": 500, \"kind\": 0}, "
      "{\"owner\": 1, \"province\": 1, \"ids\": PackedInt64Array[3], \"pos\": Vector2(5.5, 1.5), \"moving\": false, "
      "\"path\": PackedVector2Array[], \"organization\": 1000, \"strength\": 1000, \"supply\": 1000, \"kind\": 0}]";
  EXPECT_EQ(stacks(node, false), want);
  EXPECT_EQ(borvian.value, 3u);

  // Two groups marching from one province to the same next one stay apart unless their
  // progress is equal.
  fixture::World twins = w;
  // This path ends at province 1 while halfway's goes on to 2, yet the two share a counter: what
  // comes after the next province does not split a group. The division one unit of progress
  // further on gets its own counter, placed after theirs.
  start_marching(twins, standing, {prov(1)}, cost / 2);
  start_marching(twins, second, {prov(1)}, cost / 2 + 1);
  node->simulation() = twins.simulation();
  const godot::Array counters = node.call("unit_stacks", {Variant(false)}).value;
  // Guards the indexing below. The fourth counter is Borvia's, unchanged from the first part.
  ASSERT_EQ(counters.size(), 4);
  EXPECT_EQ(host::typed_text(godot::Dictionary(counters[0])["ids"]), "PackedInt64Array[0, 1]");
  EXPECT_EQ(host::typed_text(godot::Dictionary(counters[1])["ids"]), "PackedInt64Array[5]");
  EXPECT_EQ(host::typed_text(godot::Dictionary(counters[2])["ids"]), "PackedInt64Array[4]");
}

TEST(ExtCounters, StateStacksStandOnTheSeat) {
  fixture::World w = fixture::World::small();
  const DivisionId in_p5 = w.add_division(fixture::kAldoria, prov(5));
  w.add_division(fixture::kAldoria, prov(0));
  w.add_division(fixture::kBorvia, prov(6));
  const DivisionId at_sea = w.add_division(fixture::kBorvia, prov(10));  // no state
  w.add_division(fixture::kCendra, prov(1));                             // in Aldoria's state: a counter of its own
  // Both marches should leave no trace in the state view, where the expected counters have moving
  // false and an empty path.
  start_marching(w, in_p5, {prov(4)}, 1);
  start_marching(w, at_sea, {prov(3)}, 0);
  test::Node node;
  node->simulation() = w.simulation();
  // The negative province is -1 minus a province id: -6 comes from province 5, where the group's
  // first division stands, although its counter is drawn at province 0. Counters are ordered by
  // state and then owner, which puts owner 2 before owner 1. The division at sea comes last, on
  // its own province's centre.
  const std::string want =
      "[{\"owner\": 0, \"province\": -6, \"ids\": PackedInt64Array[0, 1], \"pos\": Vector2(1.5, 1.5), "
      "\"moving\": false, \"path\": PackedVector2Array[], \"organization\": 1000, \"strength\": 1000, "
      "\"supply\": 1000, \"kind\": 0}, "
      "{\"owner\": 2, \"province\": -2, \"ids\": PackedInt64Array[4], \"pos\": Vector2(1.5, 1.5), "
      "\"moving\": false, \"path\": PackedVector2Array[], \"organization\": 1000, \"strength\": 1000, "
      "\"supply\": 1000, \"kind\": 0}, "
      "{\"owner\": 1, \"province\": -7, \"ids\": PackedInt64Array[2], \"pos\": Vector2(13.5, 1.5), "
      "\"moving\": false, \"path\": PackedVector2Array[], \"organization\": 1000, \"strength\": 1000, "
      "\"supply\": 1000, \"kind\": 0}, "
      "{\"owner\": 1, \"province\": -11, \"ids\": PackedInt64Array[3], \"pos\": Vector2(17.5, 5.5), "
      "\"moving\": false, \"path\": PackedVector2Array[], \"organization\": 1000, \"strength\": 1000, "
      "\"supply\": 1000, \"kind\": 0}]";
  EXPECT_EQ(stacks(node, true), want);
}

TEST(ExtCounters, TheSymbolKindFollowsTheBattalionShares) {
  // Base content battalion order: infantry, artillery, motorized, armor.
  struct Case {
    // The outer list holds divisions, the inner one a division's battalion counts by type.
    std::vector<std::vector<std::uint8_t>> templates;  // one division each, all in one counter
    std::int64_t kind;
  };
  // Counts are summed over the counter's divisions. Kind 2 needs armor * 10 >= total * 3, kind 1
  // needs motorized * 2 >= total, and kind 3 needs more artillery than infantry; anything else is
  // 0. For {2, 3, 0, 0}, 3 > 2 gives 3, while the tie in {2, 2, 0, 0} gives 0. A total of zero is
  // also 0, though 0 >= 0 would meet the first test.
  const std::vector<Case> cases = {
      {{{6, 1, 0, 0}}, 0},                // Infantry Division
      {{{0, 0, 4, 0}}, 1},                // Motorized Division
      {{{0, 0, 2, 3}}, 2},                // Armored Division: 30 >= 15
      {{{6, 1, 0, 0}, {0, 0, 2, 3}}, 0},  // together: 30 < 36, 4 < 12, 1 <= 6
      {{{2, 3, 0, 0}}, 3},
      {{{2, 2, 0, 0}}, 0},
      {{{0, 0, 0, 0}}, 0},
      {{{7, 0, 0, 3}}, 2},  // exactly 30 %
      {{{1, 0, 1, 0}}, 1},  // exactly 50 %
      {{{0, 0}}, 0},        // shorter lists count what they hold
  };
  test::Node node;
  for (const Case& c : cases) {
    fixture::World w = fixture::World::small();
    for (const std::vector<std::uint8_t>& counts : c.templates) {
      // Same owner, same province and no movement put every division of the case into one counter,
      // which the size check below confirms.
      w.division(w.add_division(fixture::kAldoria, prov(0))).template_.battalions = counts;
    }
    node->simulation() = w.simulation();
    const godot::Array counters = node.call("unit_stacks", {Variant(false)}).value;
    ASSERT_EQ(counters.size(), 1);
    EXPECT_EQ(host::typed_text(godot::Dictionary(counters[0])["kind"]), std::to_string(c.kind))
        << testing::PrintToString(c.templates);
  }
  // More counts than the content has battalion types: the call fails.
  fixture::World w = fixture::World::small();
  // The fifth count has no battalion type to belong to. The call below asks for the state view, so
  // the check is seen to apply there too.
  w.division(w.add_division(fixture::kAldoria, prov(0))).template_.battalions = {1, 0, 0, 0, 1};
  node->simulation() = w.simulation();
  const host::CallResult r = node.call("unit_stacks", {Variant(true)});
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(r.errors[0],
            "VardeckGame.unit_stacks: division 0 has 5 battalion counts: the content has 4 battalion types");
}

TEST(ExtCounters, CapitalsOfTheLivingWhoeverHoldsThem) {
  fixture::World w = fixture::World::small();
  // Occupation changes the controller, not whose capital it is: Borvia's entry stays at province
  // 3's centre, (13.5, 1.5).
  w.set_controller(prov(3), fixture::kAldoria);  // Borvia's capital occupied
  w.world.countries[2].alive = false;
  test::Node node;
  node->simulation() = w.simulation();
  EXPECT_EQ(call_text(node, "capitals"),
            "[{\"owner\": 0, \"pos\": Vector2(1.5, 1.5)}, {\"owner\": 1, \"pos\": Vector2(13.5, 1.5)}]");
  // This changes the node's own simulation, which was assigned from w above. Province ids run from
  // 0 to 11, so 12 is the first one out of range.
  node->simulation().world.countries[0].capital = prov(12);
  const host::CallResult r = node.call("capitals");
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(r.errors[0], "VardeckGame.capitals: province 12 does not exist: the map has 12 provinces");
}

TEST(ExtCounters, BattleMarkersHalfwayToTheFirstAttacker) {
  fixture::World w = fixture::World::small();
  const DivisionId attacker = w.add_division(fixture::kAldoria, prov(1));
  const DivisionId defender = w.add_division(fixture::kBorvia, prov(2));
  // The first marker lies midway between province 2 at (9.5, 1.5) and the attacker's province 1 at
  // (5.5, 1.5), giving (7.5, 1.5). When the first attacker no longer exists, the marker stays on
  // the battle's province: falling back to the second attacker would have given (7.5, 3.5), not
  // (9.5, 5.5). A battle without attackers is also marked at its province's centre.
  w.world.battles = {
      Battle{prov(2), {attacker}, {defender}},
      Battle{prov(6), {DivisionId(99), attacker}, {}},  // the first attacker is gone
      Battle{prov(7), {}, {}},
  };
  test::Node node;
  node->simulation() = w.simulation();
  EXPECT_EQ(call_text(node, "battle_markers"),
            "PackedVector2Array[Vector2(7.5, 1.5), Vector2(9.5, 5.5), Vector2(13.5, 5.5)]");
}

}  // namespace
}  // namespace vardeck
