// VardeckGame's registration and the road of every call: the method table as the engine sees
// it, the binding's argument checks, the failing-call path, the node's access counter, the
// main-thread rule and the narrowing of script integers.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include <godot_cpp/variant/variant.hpp>
#include <vardeck_host/host.hpp>

#include "ext/call.hpp"
#include "ext/ids.hpp"
#include "ext/method_table.hpp"
#include "support/ext_host.hpp"

namespace vardeck {
namespace {

using godot::Variant;
using Type = godot::Variant::Type;

struct ExpectedMethod {
  std::string name;
  std::vector<std::pair<std::string, Type>> parameters;
  std::optional<Type> result;  // none: the method returns nothing
  bool read_only;
};

constexpr Type INT = Type::INT;
constexpr Type FLOAT = Type::FLOAT;
constexpr Type BOOL = Type::BOOL;
constexpr Type STRING = Type::STRING;
constexpr Type ARRAY = Type::ARRAY;
constexpr Type DICTIONARY = Type::DICTIONARY;
constexpr Type INT32S = Type::PACKED_INT32_ARRAY;
constexpr Type INT64S = Type::PACKED_INT64_ARRAY;
constexpr Type VECTOR2S = Type::PACKED_VECTOR2_ARRAY;
constexpr Type IMAGE = Type::OBJECT;
constexpr std::nullopt_t NONE = std::nullopt;

// The class's script interface, in registration order.
const std::vector<ExpectedMethod> kExpected = {
    {"load_content", {{"packs", ARRAY}, {"seed", INT}}, STRING, false},
    {"new_game", {{"seed", INT}}, NONE, false},
    {"content_info", {}, DICTIONARY, true},
    {"save_game", {{"path", STRING}}, STRING, true},
    {"load_game", {{"path", STRING}}, STRING, false},
    {"map_size", {}, Type::VECTOR2I, true},
    {"province_map_image", {}, IMAGE, true},
    {"elevation_image", {}, IMAGE, true},
    {"info_images", {{"mode", INT}, {"selected", INT}, {"player", INT}}, ARRAY, true},
    {"province_at", {{"x", INT}, {"y", INT}}, INT, true},
    {"country_labels", {}, ARRAY, true},
    {"capitals", {}, ARRAY, true},
    {"news_map_image", {{"province", INT}, {"width", INT}, {"height", INT}}, IMAGE, true},
    {"province_center", {{"id", INT}}, Type::VECTOR2, true},
    {"advance", {{"delta", FLOAT}, {"paused", BOOL}, {"speed", INT}, {"player", INT}}, DICTIONARY, false},
    {"date", {}, INT32S, true},
    {"country_count", {}, INT, true},
    {"province_info", {{"id", INT}}, DICTIONARY, true},
    {"state_info", {{"id", INT}}, DICTIONARY, true},
    {"country_info", {{"id", INT}}, DICTIONARY, true},
    {"at_war", {{"a", INT}, {"b", INT}}, BOOL, true},
    {"economy_info", {{"id", INT}}, DICTIONARY, true},
    {"can_build", {{"country", INT}, {"state", INT}, {"kind", INT}}, STRING, true},
    {"army_info", {{"id", INT}}, DICTIONARY, true},
    {"template_preview", {{"battalions", INT32S}}, DICTIONARY, true},
    {"unit_stacks", {{"per_state", BOOL}}, ARRAY, true},
    {"battle_markers", {}, VECTOR2S, true},
    {"division_info", {{"id", INT}}, DICTIONARY, true},
    {"armies_info", {{"country", INT}}, ARRAY, true},
    {"set_army_order",
     {{"country", INT}, {"army", INT}, {"kind", STRING}, {"provinces", INT64S}, {"province", INT}},
     NONE,
     false},
    {"suggest_front", {{"country", INT}, {"army", INT}}, INT64S, true},
    {"commanders_info", {{"country", INT}}, ARRAY, true},
    {"unassigned_divisions", {{"country", INT}}, INT64S, true},
    {"create_army", {{"country", INT}}, NONE, false},
    {"disband_army", {{"country", INT}, {"army", INT}}, NONE, false},
    {"assign_to_army", {{"country", INT}, {"army", INT}, {"ids", INT64S}}, NONE, false},
    {"assign_commander", {{"country", INT}, {"army", INT}, {"commander", INT}}, NONE, false},
    {"division_exists", {{"id", INT}}, BOOL, true},
    {"set_player", {{"new", INT}, {"old", INT}}, NONE, false},
    {"declare_war", {{"country", INT}, {"target", INT}}, NONE, false},
    {"annex", {{"province", INT}, {"country", INT}}, NONE, false},
    {"set_production", {{"country", INT}, {"equipment", INT}, {"factories", INT}}, NONE, false},
    {"queue_construction", {{"country", INT}, {"state", INT}, {"kind", INT}}, NONE, false},
    {"cancel_construction", {{"country", INT}, {"index", INT}}, NONE, false},
    {"recruit", {{"country", INT}, {"template", INT}, {"province", INT}}, NONE, false},
    {"add_template", {{"country", INT}, {"name", STRING}, {"battalions", INT32S}}, NONE, false},
    {"move_divisions", {{"country", INT}, {"ids", INT64S}, {"target", INT}}, DICTIONARY, false},
    {"stop_divisions", {{"country", INT}, {"ids", INT64S}}, NONE, false},
    {"demo_orders", {{"player", INT}, {"days", INT}}, ARRAY, false},
    {"demo_war", {{"player", INT}}, ARRAY, false},
};

TEST(ExtRegistration, TheClassHasExactlyTheTableMethodsInOrder) {
  test::loaded_extension();
  const std::optional<host::Class> cls = host::class_info("VardeckGame");
  ASSERT_TRUE(cls.has_value());
  EXPECT_EQ(cls->parent, "Node");
  ASSERT_EQ(cls->methods.size(), kExpected.size());
  int read_only = 0;
  for (std::size_t i = 0; i < kExpected.size(); ++i) {
    const host::Method& got = cls->methods[i];
    const ExpectedMethod& want = kExpected[i];
    SCOPED_TRACE(want.name);
    EXPECT_EQ(got.name, want.name);
    ASSERT_EQ(got.parameters.size(), want.parameters.size());
    for (std::size_t p = 0; p < want.parameters.size(); ++p) {
      EXPECT_EQ(got.parameters[p].name, want.parameters[p].first);
      EXPECT_EQ(got.parameters[p].type, want.parameters[p].second);
    }
    EXPECT_EQ(got.has_result, want.result.has_value());
    if (want.result) {
      EXPECT_EQ(got.result.type, *want.result);
      EXPECT_EQ(got.result.class_name, *want.result == IMAGE ? "Image" : "");
    }
    const bool is_const = (got.flags & GDEXTENSION_METHOD_FLAG_CONST) != 0;
    EXPECT_EQ(is_const, want.read_only);
    // A normal method: neither static, virtual nor variadic.
    EXPECT_EQ(got.flags & ~GDEXTENSION_METHOD_FLAG_CONST, GDEXTENSION_METHOD_FLAGS_DEFAULT);
    read_only += is_const ? 1 : 0;
  }
  EXPECT_EQ(read_only, 29);
  // The data table the registration was made from says the same.
  ASSERT_EQ(ext::kMethods.size(), kExpected.size());
  for (std::size_t i = 0; i < kExpected.size(); ++i) {
    EXPECT_EQ(ext::kMethods[i].name, kExpected[i].name);
    EXPECT_EQ(ext::kMethods[i].read_only, kExpected[i].read_only);
  }
}

// A refused variant call: one error naming the class and the method, and the reason.
void expect_refused(const host::CallResult& r, GDExtensionCallErrorType error, const std::string& method) {
  EXPECT_EQ(r.error.error, error);
  ASSERT_EQ(r.errors.size(), 1u) << method;
  EXPECT_NE(r.errors[0].find("'" + method + "'"), std::string::npos) << r.errors[0];
  EXPECT_NE(r.errors[0].find("VardeckGame"), std::string::npos) << r.errors[0];
  EXPECT_EQ(r.value.get_type(), Variant::NIL);
}

TEST(ExtCalls, ArgumentCountAndTypesAreCheckedBeforeTheMethodRuns) {
  test::Node node;
  // Too few, too many, and a Dictionary where an int belongs.
  expect_refused(node.call("province_info"), GDEXTENSION_CALL_ERROR_TOO_FEW_ARGUMENTS, "province_info");
  expect_refused(node.call("province_info", {Variant(1), Variant(2)}), GDEXTENSION_CALL_ERROR_TOO_MANY_ARGUMENTS,
                 "province_info");
  const host::CallResult wrong = node.call("province_info", {Variant(godot::Dictionary())});
  expect_refused(wrong, GDEXTENSION_CALL_ERROR_INVALID_ARGUMENT, "province_info");
  EXPECT_EQ(wrong.error.argument, 0);
  EXPECT_EQ(wrong.error.expected, Variant::INT);
  EXPECT_NE(wrong.errors[0].find("argument 1 from Dictionary to int"), std::string::npos) << wrong.errors[0];

  // The first argument that does not convert stops the call: advance runs no tick.
  const host::CallResult bad_speed =
      node.call("advance", {Variant(10.0), Variant(false), Variant("fast"), Variant(-1)});
  expect_refused(bad_speed, GDEXTENSION_CALL_ERROR_INVALID_ARGUMENT, "advance");
  EXPECT_EQ(bad_speed.error.argument, 2);
  EXPECT_EQ(node->simulation().world.date, GameDate::from_ymd(1936, 1, 1));

  // An Array parameter refuses a typed array; an untyped one goes through.
  godot::Array typed;
  typed.set_typed(Variant::DICTIONARY, godot::StringName(), Variant());
  expect_refused(node.call("load_content", {Variant(typed), Variant(1)}), GDEXTENSION_CALL_ERROR_INVALID_ARGUMENT,
                 "load_content");
}

TEST(ExtCalls, StrictConversionsAreAccepted) {
  test::Node node;
  // A float for the int speed (truncated), an int for the float delta, an int for the bool.
  const host::CallResult r = node.call("advance", {Variant(1), Variant(0), Variant(2.9), Variant(-1)});
  ASSERT_TRUE(r.ok()) << (r.errors.empty() ? "" : r.errors[0]);
  // 1 second at speed 2 (24 hours per second) is one game day.
  EXPECT_EQ(host::typed_text(node.call("date").value), "PackedInt32Array[1936, 1, 2, 0]");
  // An unknown method is refused by the engine.
  expect_refused(node.call("no_such_method"), GDEXTENSION_CALL_ERROR_INVALID_METHOD, "no_such_method");
}

TEST(ExtCalls, AFailedCallPrintsOneErrorAndLeavesTheNodeUsable) {
  test::Node node;
  // Ids past the end of their tables: one error naming the class, the method and the reason.
  for (const char* method : {"province_info", "state_info", "country_info", "army_info"}) {
    const host::CallResult r = node.call(method, {Variant(-1)});
    EXPECT_EQ(r.error.error, GDEXTENSION_CALL_OK);
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.errors[0].rfind(std::string("VardeckGame.") + method + ": ", 0), 0u) << r.errors[0];
  }
  // A changing method fails the same way: a route search toward a province past the map.
  const Division& division = node->simulation().world.divisions.front();
  godot::PackedInt64Array ids;
  ids.push_back(division.id.value);
  const host::CallResult changing =
      node.call("move_divisions", {Variant(division.owner.value), Variant(ids), Variant(-1)});
  ASSERT_EQ(changing.errors.size(), 1u);
  EXPECT_EQ(changing.errors[0].rfind("VardeckGame.move_divisions: ", 0), 0u);
  // The access was given back: read-only and changing calls both run normally afterwards.
  EXPECT_TRUE(node.call("date").ok());
  const host::CallResult advanced = node.call("advance", {Variant(0.5), Variant(false), Variant(0), Variant(-1)});
  EXPECT_TRUE(advanced.ok());
  EXPECT_EQ(host::typed_text(node.call("date").value), "PackedInt32Array[1936, 1, 1, 1]");
}

TEST(ExtCalls, TheAccessCounterRefusesOverlappingCalls) {
  ext::AccessCounter counter;
  host::ErrorCapture capture;
  std::vector<std::string> inner_results;
  // A changing call that the engine re-enters: every inner call fails at once, the outer one
  // completes.
  const int outer = ext::guarded_call(counter, ext::Access::exclusive, "outer", [&] {
    const int inner_read = ext::guarded_call(counter, ext::Access::shared, "inner_read", [] { return 7; });
    const int inner_write = ext::guarded_call(counter, ext::Access::exclusive, "inner_write", [] { return 8; });
    EXPECT_EQ(inner_read, 0);
    EXPECT_EQ(inner_write, 0);
    return 1;
  });
  EXPECT_EQ(outer, 1);
  // Shared calls overlap; a changing call inside one is refused.
  const int reader = ext::guarded_call(counter, ext::Access::shared, "reader", [&] {
    EXPECT_EQ(ext::guarded_call(counter, ext::Access::shared, "nested_reader", [] { return 2; }), 2);
    EXPECT_EQ(ext::guarded_call(counter, ext::Access::exclusive, "nested_writer", [] { return 3; }), 0);
    return 4;
  });
  EXPECT_EQ(reader, 4);
  // A failure inside gives the access back as well.
  ext::guarded_call(counter, ext::Access::exclusive, "failing", []() -> int { ext::fail("broken"); });
  EXPECT_EQ(ext::guarded_call(counter, ext::Access::exclusive, "after", [] { return 5; }), 5);

  EXPECT_EQ(capture.take(), (std::vector<std::string>{
                                "VardeckGame.inner_read: the node is busy with another call",
                                "VardeckGame.inner_write: the node is busy with another call",
                                "VardeckGame.nested_writer: the node is busy with another call",
                                "VardeckGame.failing: broken",
                            }));
}

TEST(ExtCalls, ExceptionsNeverLeaveTheCall) {
  ext::AccessCounter counter;
  host::ErrorCapture capture;
  EXPECT_EQ(ext::guarded_call(counter, ext::Access::shared, "m", []() -> int { throw std::runtime_error("x"); }), 0);
  EXPECT_EQ(ext::guarded_call(counter, ext::Access::shared, "m", []() -> int { throw std::bad_alloc(); }), 0);
  EXPECT_EQ(ext::guarded_call(counter, ext::Access::shared, "m", []() -> int { throw 3; }), 0);
  EXPECT_EQ(capture.take(),
            (std::vector<std::string>{"VardeckGame.m: internal error: x", "VardeckGame.m: out of memory",
                                      "VardeckGame.m: internal error"}));
}

TEST(ExtCalls, CallsFromAnotherThreadAreRefused) {
  test::Node node;
  host::CallResult result;
  std::thread([&] { result = node.call("date"); }).join();
  EXPECT_EQ(result.error.error, GDEXTENSION_CALL_ERROR_INVALID_METHOD);
  ASSERT_EQ(result.errors.size(), 1u);
  EXPECT_NE(result.errors[0].find("main thread"), std::string::npos);
  EXPECT_NE(result.errors[0].find("'date' in base 'VardeckGame'"), std::string::npos);
  EXPECT_TRUE(node.call("date").ok());
}

TEST(ExtNarrowing, ScriptIntegersKeepTheirLowBits) {
  struct Case {
    std::int64_t value;
    std::uint16_t country;
    std::uint32_t id;
    std::uint16_t content_index;
    std::uint32_t count;
  };
  const std::vector<Case> cases = {
      {0, 0, 0, 0, 0},
      {5, 5, 5, 5, 5},
      {5 + 65536, 5, 65541, 5, 65541},
      {-1, 65535, 4294967295u, 0, 0},
      {-3, 65533, 4294967293u, 0, 0},
      {65539, 3, 65539, 3, 65539},
      {(std::int64_t{1} << 32) + 7, 7, 7, 7, 7},
      {INT64_MIN, 0, 0, 0, 0},
      {INT64_MAX, 65535, 4294967295u, 65535, 4294967295u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(ext::country_arg(c.value), CountryId(c.country));
    EXPECT_EQ(ext::province_arg(c.value), ProvinceId(c.id));
    EXPECT_EQ(ext::state_arg(c.value), StateId(c.id));
    EXPECT_EQ(ext::division_arg(c.value), DivisionId(c.id));
    EXPECT_EQ(ext::army_arg(c.value), ArmyId(c.id));
    EXPECT_EQ(ext::commander_arg(c.value), CommanderId(c.id));
    EXPECT_EQ(ext::equipment_arg(c.value), EquipmentId(c.content_index));
    EXPECT_EQ(ext::construction_arg(c.value), ConstructionId(c.content_index));
    EXPECT_EQ(ext::count_arg(c.value), c.count);
    EXPECT_EQ(ext::seed_arg(c.value), static_cast<std::uint64_t>(c.value));
  }
  EXPECT_EQ(ext::seed_arg(-1), UINT64_MAX);
  EXPECT_EQ(ext::player_arg(-1), std::nullopt);
  EXPECT_EQ(ext::player_arg(65539), CountryId(3));
}

TEST(ExtNarrowing, TableLookupsFailPastTheEnd) {
  test::Node node;
  const Simulation& sim = node->simulation();
  EXPECT_EQ(&ext::country(sim, ext::country_arg(5 + 65536)), &sim.world.countries[5]);
  EXPECT_EQ(&ext::province_geo(sim, ext::province_arg(0)), &sim.geo.provinces[0]);
  const std::string provinces = std::to_string(sim.geo.provinces.size());
  try {
    ext::province_geo(sim, ext::province_arg(-1));
    ADD_FAILURE() << "no failure";
  } catch (const ext::CallFailure& f) {
    EXPECT_EQ(std::string(f.what()), "province 4294967295 does not exist: the map has " + provinces + " provinces");
  }
  try {
    ext::country(sim, ext::country_arg(-1));
    ADD_FAILURE() << "no failure";
  } catch (const ext::CallFailure& f) {
    EXPECT_EQ(std::string(f.what()), "country 65535 does not exist: the game has " +
                                         std::to_string(sim.world.countries.size()) + " countries");
  }
  EXPECT_THROW(ext::state_geo(sim, StateId(static_cast<std::uint32_t>(sim.geo.states.size()))), ext::CallFailure);
  EXPECT_THROW(ext::state_data(sim, StateId(static_cast<std::uint32_t>(sim.world.states.size()))), ext::CallFailure);
  EXPECT_THROW(ext::province_state(sim, ProvinceId(static_cast<std::uint32_t>(sim.world.provinces.size()))),
               ext::CallFailure);
}

}  // namespace
}  // namespace vardeck
