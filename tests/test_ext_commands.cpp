// The command methods of VardeckGame: what each queues for a script's arguments (countries to
// 16 bits, other ids to 32, negative as none only where the method says so), that nothing is
// checked before the queue is applied, move_divisions' counts and its route look-ups, and
// refusals reaching the scripts through advance.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/packed_int64_array.hpp>
#include <godot_cpp/variant/variant.hpp>
#include <vardeck_host/host.hpp>

#include "support/ext_host.hpp"
#include "support/fixture.hpp"

namespace vardeck {
namespace {

using fixture::kAldoria;
using fixture::kBorvia;
using fixture::prov;
using godot::Variant;

godot::PackedInt64Array ints(std::initializer_list<std::int64_t> values) {
  godot::PackedInt64Array out;
  for (std::int64_t v : values) out.push_back(v);
  return out;
}

godot::PackedInt32Array counts(std::initializer_list<std::int32_t> values) {
  godot::PackedInt32Array out;
  for (std::int32_t v : values) out.push_back(v);
  return out;
}

// The node playing the small hand-made world.
void play(test::Node& node, const fixture::World& world) { node->simulation() = world.simulation(); }

host::CallResult call_ok(const test::Node& node, const std::string& method, const std::vector<Variant>& args) {
  host::CallResult r = node.call(method, args);
  EXPECT_TRUE(r.ok()) << method << ": " << (r.errors.empty() ? "" : r.errors[0]);
  return r;
}

// The texts advance lists as rejected for the player.
std::string rejected_for(const test::Node& node, std::int64_t player) {
  const godot::Dictionary result =
      call_ok(node, "advance", {Variant(0.0), Variant(true), Variant(0), Variant(player)}).value;
  return host::typed_text(result["rejected"]);
}

struct Queued {
  std::string method;
  std::vector<Variant> args;
  std::vector<Command> commands;
};

TEST(ExtCommands, EachMethodQueuesItsCommandsWithTheArgumentsNarrowed) {
  const std::int64_t big = (std::int64_t{1} << 32) + 7;
  const std::vector<Queued> cases = {
      {"declare_war", {Variant(5 + 65536), Variant(-1)}, {DeclareWar{CountryId(5), CountryId(65535)}}},
      {"annex", {Variant(-1), Variant(65539)}, {SetOwner{ProvinceId(4294967295u), CountryId(3)}}},
      {"set_production", {Variant(2), Variant(-3), Variant(-7)}, {SetProduction{CountryId(2), EquipmentId(0), 0}}},
      {"set_production", {Variant(2), Variant(65537), Variant(big)}, {SetProduction{CountryId(2), EquipmentId(1), 7}}},
      {"queue_construction",
       {Variant(1), Variant(-1), Variant(-2)},
       {QueueConstruction{CountryId(1), StateId(4294967295u), ConstructionId(0)}}},
      {"cancel_construction", {Variant(1), Variant(big)}, {CancelConstruction{CountryId(1), 7}}},
      {"recruit", {Variant(0), Variant(-1), Variant(big)}, {RecruitDivision{CountryId(0), 4294967295u, ProvinceId(7)}}},
      // set_player hands the old country back first, then takes the new one; negatives skip.
      {"set_player", {Variant(3), Variant(3)}, {SetAi{CountryId(3), true}, SetAi{CountryId(3), false}}},
      {"set_player", {Variant(-1), Variant(5)}, {SetAi{CountryId(5), true}}},
      {"set_player", {Variant(4 + 65536), Variant(-1)}, {SetAi{CountryId(4), false}}},
      {"set_player", {Variant(-1), Variant(-1)}, {}},
      {"create_army", {Variant(-1)}, {CreateArmy{CountryId(65535)}}},
      {"disband_army", {Variant(1), Variant(-1)}, {DisbandArmy{CountryId(1), ArmyId(4294967295u)}}},
      // A negative army or commander means none; a negative army of assign_commander does not.
      {"assign_to_army",
       {Variant(1), Variant(-1), Variant(ints({4, -1, 4}))},
       {AssignToArmy{CountryId(1), std::nullopt, {DivisionId(4), DivisionId(4294967295u), DivisionId(4)}}}},
      {"assign_to_army", {Variant(1), Variant(big), Variant(ints({}))}, {AssignToArmy{CountryId(1), ArmyId(7), {}}}},
      {"assign_commander",
       {Variant(1), Variant(2), Variant(-1)},
       {AssignCommander{CountryId(1), ArmyId(2), std::nullopt}}},
      {"assign_commander",
       {Variant(1), Variant(-1), Variant(9)},
       {AssignCommander{CountryId(1), ArmyId(4294967295u), CommanderId(9)}}},
      {"stop_divisions",
       {Variant(1), Variant(ints({7, 7, 999}))},
       {StopDivision{CountryId(1), DivisionId(7)}, StopDivision{CountryId(1), DivisionId(7)},
        StopDivision{CountryId(1), DivisionId(999)}}},
      // The order's word is compared byte for byte; any other text clears the order.
      {"set_army_order",
       {Variant(1), Variant(2), Variant("hold"), Variant(ints({3, -1})), Variant(8)},
       {SetArmyOrder{CountryId(1), ArmyId(2), ArmyOrder(Hold{{ProvinceId(3), ProvinceId(4294967295u)}})}}},
      {"set_army_order",
       {Variant(1), Variant(2), Variant("hold"), Variant(ints({})), Variant(8)},
       {SetArmyOrder{CountryId(1), ArmyId(2), ArmyOrder(Hold{})}}},
      {"set_army_order",
       {Variant(1), Variant(2), Variant("advance"), Variant(ints({3})), Variant(-1)},
       {SetArmyOrder{CountryId(1), ArmyId(2), ArmyOrder(Advance{ProvinceId(4294967295u)})}}},
      {"set_army_order",
       {Variant(1), Variant(2), Variant("reserve"), Variant(ints({3})), Variant(8)},
       {SetArmyOrder{CountryId(1), ArmyId(2), ArmyOrder(Reserve{ProvinceId(8)})}}},
      {"set_army_order",
       {Variant(1), Variant(2), Variant("Hold"), Variant(ints({3})), Variant(8)},
       {SetArmyOrder{CountryId(1), ArmyId(2), std::nullopt}}},
      {"set_army_order",
       {Variant(1), Variant(2), Variant(" hold"), Variant(ints({3})), Variant(8)},
       {SetArmyOrder{CountryId(1), ArmyId(2), std::nullopt}}},
  };
  test::Node node;
  const WorldState before = node->simulation().world;
  for (const Queued& c : cases) {
    SCOPED_TRACE(c.method + " " + host::typed_text(c.args.front()));
    node->simulation().pending.clear();
    const host::CallResult r = call_ok(node, c.method, c.args);
    EXPECT_EQ(r.value.get_type(), Variant::NIL);
    EXPECT_TRUE(node->simulation().pending == c.commands);
    // Nothing is applied or checked before the queue is.
    EXPECT_TRUE(node->simulation().world == before);
  }
}

TEST(ExtCommands, AddTemplateFitsTheCountsToTheBattalionTableAndKeepsTheName) {
  struct Case {
    godot::PackedInt32Array given;
    std::vector<std::uint8_t> queued;  // the base pack has four battalion types
  };
  const std::vector<Case> cases = {
      {counts({}), {0, 0, 0, 0}},
      {counts({6, 1}), {6, 1, 0, 0}},
      {counts({300, -4}), {255, 0, 0, 0}},
      {counts({1, 2, 3, 4, 5, 6}), {1, 2, 3, 4}},
  };
  test::Node node;
  for (const Case& c : cases) {
    node->simulation().pending.clear();
    call_ok(node, "add_template",
            {Variant(65536 + 2), Variant(godot::String::utf8(" Gebirgs\xc3\xa4ger ")), Variant(c.given)});
    ASSERT_EQ(node->simulation().pending.size(), 1u);
    EXPECT_TRUE(node->simulation().pending[0] ==
                Command(SetTemplate{CountryId(2), std::nullopt, " Gebirgs\xc3\xa4ger ", c.queued}));
  }
}

TEST(ExtCommands, RefusalsComeBackThroughAdvanceForThePlayersCountry) {
  test::Node node;
  fixture::World w = fixture::World::small(fixture::base_content());
  play(node, w);
  // Applied in order, each seeing the ones before: the base pack's three templates come first,
  // so the one added is index 3 for recruit.
  call_ok(node, "add_template", {Variant(0), Variant("   "), Variant(counts({1}))});
  call_ok(node, "add_template", {Variant(0), Variant("Empty"), Variant(counts({0, 0}))});
  call_ok(node, "add_template", {Variant(0), Variant("Huge"), Variant(counts({20, 1}))});
  call_ok(node, "add_template", {Variant(0), Variant(" Light "), Variant(counts({2}))});
  call_ok(node, "recruit", {Variant(0), Variant(3), Variant(1)});
  call_ok(node, "declare_war", {Variant(0), Variant(0)});
  call_ok(node, "cancel_construction", {Variant(0), Variant(0)});
  call_ok(node, "queue_construction", {Variant(0), Variant(-1), Variant(0)});
  call_ok(node, "declare_war", {Variant(1), Variant(1)});  // another country's refusal
  call_ok(node, "annex", {Variant(10), Variant(0)});       // no issuing country: never listed
  EXPECT_EQ(rejected_for(node, 65536),
            "PackedStringArray[\"template needs a name\", \"template needs 1 to 20 battalions\", "
            "\"template needs 1 to 20 battalions\", \"cannot declare war on yourself\", "
            "\"no such construction project\", \"no such state\"]");
  const Country& aldoria = node->simulation().world.countries[0];
  ASSERT_EQ(aldoria.military.templates.size(), 4u);
  EXPECT_EQ(aldoria.military.templates[3].name, " Light ");
  ASSERT_EQ(node->simulation().world.divisions.size(), 1u);
  EXPECT_EQ(node->simulation().world.divisions[0].template_.name, " Light ");
  EXPECT_TRUE(node->simulation().pending.empty());
}

TEST(ExtCommands, SetPlayerHandsCountriesToAndFromTheAi) {
  test::Node node;
  call_ok(node, "set_player", {Variant(3), Variant(-1)});
  rejected_for(node, -1);
  EXPECT_FALSE(node->simulation().world.countries[3].ai);
  call_ok(node, "set_player", {Variant(4), Variant(3)});
  rejected_for(node, -1);
  EXPECT_TRUE(node->simulation().world.countries[3].ai);
  EXPECT_FALSE(node->simulation().world.countries[4].ai);
  call_ok(node, "set_player", {Variant(4), Variant(4)});
  rejected_for(node, -1);
  EXPECT_FALSE(node->simulation().world.countries[4].ai);
  // A country past the table is refused under its own number.
  call_ok(node, "set_player", {Variant(-1), Variant(500)});
  EXPECT_EQ(rejected_for(node, 500), "PackedStringArray[\"no such country\"]");
}

class ExtMoveDivisions : public ::testing::Test {
 protected:
  void SetUp() override {
    w = fixture::World::small(fixture::base_content());
    west = w.add_division(kAldoria, prov(0));
    front = w.add_division(kAldoria, prov(1));
    recruit = w.add_division(kAldoria, prov(4), 0, 100);
    borvian = w.add_division(kBorvia, prov(3));
  }
  godot::Dictionary move(std::initializer_list<std::int64_t> ids, std::int64_t target, std::int64_t country = 0) {
    play(node, w);
    return call_ok(node, "move_divisions", {Variant(country), Variant(ints(ids)), Variant(target)}).value;
  }
  std::string counted(const godot::Dictionary& d) { return host::typed_text(d); }

  fixture::World w;
  test::Node node;
  DivisionId west, front, recruit, borvian;
};

TEST_F(ExtMoveDivisions, CountsSentAndUnreachableAndSubmitsOneMovePerSent) {
  // Unknown ids, another country's division and one already on the target count in neither.
  EXPECT_EQ(counted(move({999, borvian.value, front.value, west.value, west.value, recruit.value}, 1)),
            "{\"sent\": 3, \"unreachable\": 0}");
  EXPECT_EQ(counted(move({999, borvian.value, front.value, west.value, west.value, recruit.value}, 5)),
            "{\"sent\": 4, \"unreachable\": 0}");
  // Listed twice: looked up and submitted twice; the training division is sent too.
  EXPECT_TRUE(node->simulation().pending ==
              (std::vector<Command>{MoveDivision{kAldoria, front, prov(5)}, MoveDivision{kAldoria, west, prov(5)},
                                    MoveDivision{kAldoria, west, prov(5)}, MoveDivision{kAldoria, recruit, prov(5)}}));
  // When applied, the training one is refused under the mover's country.
  EXPECT_EQ(rejected_for(node, 0), "PackedStringArray[\"division is still training\"]");
  ASSERT_TRUE(node->simulation().world.division(west)->movement.has_value());
  EXPECT_EQ(node->simulation().world.division(west)->movement->path.back(), prov(5));
}

TEST_F(ExtMoveDivisions, TargetsAtSeaOrHeldByACountryAtPeaceAreUnreachable) {
  EXPECT_EQ(counted(move({west.value, front.value}, 10)), "{\"sent\": 0, \"unreachable\": 2}");
  EXPECT_EQ(counted(move({west.value, front.value}, 2)), "{\"sent\": 0, \"unreachable\": 2}");
  EXPECT_TRUE(node->simulation().pending.empty());
  // A declaration still waiting in the queue opens no route yet.
  play(node, w);
  call_ok(node, "declare_war", {Variant(0), Variant(1)});
  EXPECT_EQ(counted(call_ok(node, "move_divisions", {Variant(0), Variant(ints({west.value})), Variant(2)}).value),
            "{\"sent\": 0, \"unreachable\": 1}");
  // At war the enemy's land can be reached across the mover's land and the enemy's.
  w.declare_war(kAldoria, kBorvia);
  EXPECT_EQ(counted(move({west.value, front.value}, 7)), "{\"sent\": 2, \"unreachable\": 0}");
  // Cendra does not border Aldoria and is at peace with it.
  EXPECT_EQ(counted(move({west.value}, 8)), "{\"sent\": 0, \"unreachable\": 1}");
}

TEST_F(ExtMoveDivisions, ATargetPastTheMapFailsOnlyOnceADivisionQualifies) {
  EXPECT_EQ(counted(move({}, -1)), "{\"sent\": 0, \"unreachable\": 0}");
  EXPECT_EQ(counted(move({999, borvian.value}, -1)), "{\"sent\": 0, \"unreachable\": 0}");
  play(node, w);
  call_ok(node, "create_army", {Variant(0)});
  const host::CallResult r = node.call("move_divisions", {Variant(0), Variant(ints({west.value})), Variant(-1)});
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(r.errors[0], "VardeckGame.move_divisions: province 4294967295 does not exist: the map has 12 provinces");
  // Nothing was submitted; what was queued before stays.
  EXPECT_TRUE(node->simulation().pending == std::vector<Command>{CreateArmy{kAldoria}});
}

TEST_F(ExtMoveDivisions, AMoveReplacesARouteUnderWay) {
  Division& d = w.division(west);
  d.movement = Movement{{prov(1), prov(5)}, 1500};
  EXPECT_EQ(counted(move({west.value}, 4)), "{\"sent\": 1, \"unreachable\": 0}");
  rejected_for(node, 0);
  const Division& moved = *node->simulation().world.division(west);
  ASSERT_TRUE(moved.movement.has_value());
  EXPECT_EQ(moved.movement->path, std::vector<ProvinceId>{prov(4)});
  EXPECT_EQ(moved.movement->progress, 0u);
}

}  // namespace
}  // namespace vardeck
