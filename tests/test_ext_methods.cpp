// VardeckGame's registration and the road of every call: the method table as the engine sees
// it, the extension's own argument checks, the failing-call path, the node's access counter,
// the node's thread and the narrowing of script integers.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <godot_cpp/variant/variant.hpp>
#include <vardeck_host/host.hpp>

#include "ext/call.hpp"
#include "ext/ids.hpp"
#include "ext/method_table.hpp"
#include "support/ext_host.hpp"
#include "support/world_digest.hpp"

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
    // Every method is bound as a vararg method so that the extension sees the script's
    // arguments unconverted; the binding flags each of those const and vararg, whatever the
    // method record says.
    EXPECT_EQ(got.flags,
              GDEXTENSION_METHOD_FLAGS_DEFAULT | GDEXTENSION_METHOD_FLAG_CONST | GDEXTENSION_METHOD_FLAG_VARARG);
  }
  // The read-only flag lives in the data table the registration was made from (the compiler
  // checks it against each member's const qualifier), and decides the node's access.
  ASSERT_EQ(ext::kMethods.size(), kExpected.size());
  for (std::size_t i = 0; i < kExpected.size(); ++i) {
    EXPECT_EQ(ext::kMethods[i].name, kExpected[i].name);
    EXPECT_EQ(ext::kMethods[i].read_only, kExpected[i].read_only);
    read_only += ext::kMethods[i].read_only ? 1 : 0;
  }
  EXPECT_EQ(read_only, 29);
}

// What a refused call may not have touched: the game, its queue, its content and its clock.
struct GameSnapshot {
  std::uint64_t world = 0;
  std::vector<Command> pending;
  std::shared_ptr<const Content> content;
  double hour_accumulator = 0.0;

  explicit GameSnapshot(const VardeckGame& game)
      : world(testing::digest(game.simulation().world)),
        pending(game.simulation().pending),
        content(game.simulation().content),
        hour_accumulator(game.hour_accumulator()) {}

  void expect_same(const VardeckGame& game) const {
    EXPECT_EQ(testing::digest(game.simulation().world), world);
    EXPECT_TRUE(game.simulation().pending == pending);
    EXPECT_EQ(game.simulation().content, content);
    EXPECT_EQ(game.hour_accumulator(), hour_accumulator);
  }
};

godot::PackedInt64Array one_id(std::int64_t id) {
  godot::PackedInt64Array ids;
  ids.push_back(id);
  return ids;
}

TEST(ExtCalls, BadArgumentsFailTheCallBeforeTheMethodRuns) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  godot::Array typed;
  typed.set_typed(Variant::DICTIONARY, godot::StringName(), Variant());
  struct Case {
    std::string method;
    std::vector<Variant> args;
    GDExtensionCallErrorType error;
    std::int32_t argument;
    std::int32_t expected;  // the parameter count, or the type of the refused argument
    std::string message;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"province_info", {}, GDEXTENSION_CALL_ERROR_TOO_FEW_ARGUMENTS, 0, 1,
       "VardeckGame.province_info: expected 1 argument(s), got 0"},
      {"declare_war", {}, GDEXTENSION_CALL_ERROR_TOO_FEW_ARGUMENTS, 0, 2,
       "VardeckGame.declare_war: expected 2 argument(s), got 0"},
      {"declare_war", {Variant(1), Variant(2), Variant(3)}, GDEXTENSION_CALL_ERROR_TOO_MANY_ARGUMENTS, 0, 2,
       "VardeckGame.declare_war: expected 2 argument(s), got 3"},
      {"date", {Variant(1)}, GDEXTENSION_CALL_ERROR_TOO_MANY_ARGUMENTS, 0, 0,
       "VardeckGame.date: expected 0 argument(s), got 1"},
      // int: a text that reads as a number, a Dictionary, nil.
      {"new_game", {Variant("7")}, GDEXTENSION_CALL_ERROR_INVALID_ARGUMENT, 0, Variant::INT,
       "VardeckGame.new_game: argument 1 (seed): cannot convert it from String to int"},
      {"declare_war", {Variant(godot::Dictionary()), Variant(3)}, GDEXTENSION_CALL_ERROR_INVALID_ARGUMENT, 0,
       Variant::INT, "VardeckGame.declare_war: argument 1 (country): cannot convert it from Dictionary to int"},
      {"declare_war", {Variant(1), Variant()}, GDEXTENSION_CALL_ERROR_INVALID_ARGUMENT, 1, Variant::INT,
       "VardeckGame.declare_war: argument 2 (target): cannot convert it from Nil to int"},
      // float, bool, String.
      {"advance", {Variant("1"), Variant(false), Variant(0), Variant(-1)}, GDEXTENSION_CALL_ERROR_INVALID_ARGUMENT,
       0, Variant::FLOAT, "VardeckGame.advance: argument 1 (delta): cannot convert it from String to float"},
      {"advance", {Variant(10.0), Variant("no"), Variant(0), Variant(-1)}, GDEXTENSION_CALL_ERROR_INVALID_ARGUMENT,
       1, Variant::BOOL, "VardeckGame.advance: argument 2 (paused): cannot convert it from String to bool"},
      {"advance", {Variant(10.0), Variant(false), Variant("fast"), Variant(-1)},
       GDEXTENSION_CALL_ERROR_INVALID_ARGUMENT, 2, Variant::INT,
       "VardeckGame.advance: argument 3 (speed): cannot convert it from String to int"},
      {"load_game", {Variant(5)}, GDEXTENSION_CALL_ERROR_INVALID_ARGUMENT, 0, Variant::STRING,
       "VardeckGame.load_game: argument 1 (path): cannot convert it from int to String"},
      // Array: another kind, and a typed array.
      {"load_content", {Variant(godot::Dictionary()), Variant(1)}, GDEXTENSION_CALL_ERROR_INVALID_ARGUMENT, 0,
       Variant::ARRAY, "VardeckGame.load_content: argument 1 (packs): cannot convert it from Dictionary to Array"},
      {"load_content", {Variant(typed), Variant(1)}, GDEXTENSION_CALL_ERROR_INVALID_ARGUMENT, 0, Variant::ARRAY,
       "VardeckGame.load_content: argument 1 (packs): a typed Array is given where an untyped one is taken"},
      // Packed arrays.
      {"add_template", {Variant(0), Variant("t"), Variant("1, 2")}, GDEXTENSION_CALL_ERROR_INVALID_ARGUMENT, 2,
       Variant::PACKED_INT32_ARRAY,
       "VardeckGame.add_template: argument 3 (battalions): cannot convert it from String to PackedInt32Array"},
      {"assign_to_army", {Variant(0), Variant(0), Variant(5)}, GDEXTENSION_CALL_ERROR_INVALID_ARGUMENT, 2,
       Variant::PACKED_INT64_ARRAY,
       "VardeckGame.assign_to_army: argument 3 (ids): cannot convert it from int to PackedInt64Array"},
      {"set_army_order", {Variant(0), Variant(0), Variant("hold"), Variant(godot::Dictionary()), Variant(1.5)},
       GDEXTENSION_CALL_ERROR_INVALID_ARGUMENT, 3, Variant::PACKED_INT64_ARRAY,
       "VardeckGame.set_army_order: argument 4 (provinces): cannot convert it from Dictionary to PackedInt64Array"},
      // A float that an int parameter takes must have an integer value.
      {"advance", {Variant(1.0), Variant(false), Variant(nan), Variant(-1)}, GDEXTENSION_CALL_ERROR_INVALID_ARGUMENT,
       2, Variant::INT, "VardeckGame.advance: argument 3 (speed): the float nan has no int value"},
      {"declare_war", {Variant(inf), Variant(3)}, GDEXTENSION_CALL_ERROR_INVALID_ARGUMENT, 0, Variant::INT,
       "VardeckGame.declare_war: argument 1 (country): the float inf has no int value"},
      {"new_game", {Variant(-inf)}, GDEXTENSION_CALL_ERROR_INVALID_ARGUMENT, 0, Variant::INT,
       "VardeckGame.new_game: argument 1 (seed): the float -inf has no int value"},
      {"new_game", {Variant(9223372036854775808.0)}, GDEXTENSION_CALL_ERROR_INVALID_ARGUMENT, 0, Variant::INT,
       "VardeckGame.new_game: argument 1 (seed): the float 9223372036854775808.0 has no int value"},
  };
  // clang-format on
  test::Node node;
  // Something queued already, so that a queue left alone is not merely empty.
  ASSERT_TRUE(node.call("declare_war", {Variant(1), Variant(2)}).ok());
  const GameSnapshot before(node.game());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const host::CallResult r = node.call(c.method, c.args);
    EXPECT_EQ(r.error.error, c.error);
    EXPECT_EQ(r.error.argument, c.argument);
    EXPECT_EQ(r.error.expected, c.expected);
    EXPECT_EQ(r.errors, std::vector<std::string>{c.message});
    EXPECT_EQ(r.value.get_type(), Variant::NIL);
    before.expect_same(node.game());
  }
}

TEST(ExtCalls, StrictConversionsAreAccepted) {
  test::Node node;
  // A float for the int speed (truncated), an int for the float delta, an int for the bool.
  const host::CallResult r = node.call("advance", {Variant(1), Variant(0), Variant(2.9), Variant(-1)});
  ASSERT_TRUE(r.ok()) << (r.errors.empty() ? "" : r.errors[0]);
  // 1 second at speed 2 (24 hours per second) is one game day.
  EXPECT_EQ(host::typed_text(node.call("date").value), "PackedInt32Array[1936, 1, 2, 0]");
  // The largest float below 2^63 still has an int value; a StringName is taken for a String.
  EXPECT_TRUE(node.call("at_war", {Variant(9223372036854774784.0), Variant(-9223372036854775808.0)}).ok());
  EXPECT_TRUE(node.call("can_build", {Variant(0), Variant(0), Variant(0)}).ok());
  EXPECT_EQ(node.call("load_game", {Variant(godot::StringName("/nonexistent-dir/x.json"))}).error.error,
            GDEXTENSION_CALL_OK);
  // An unknown method is refused by the engine.
  const host::CallResult unknown = node.call("no_such_method");
  EXPECT_EQ(unknown.error.error, GDEXTENSION_CALL_ERROR_INVALID_METHOD);
  EXPECT_EQ(unknown.errors,
            std::vector<std::string>{"Invalid call. Nonexistent function 'no_such_method' in base 'VardeckGame'."});
}

TEST(ExtCalls, AFailedCallPrintsOneErrorReturnsNilAndLeavesTheNodeUsable) {
  test::Node node;
  // Ids past the end of their tables: one error naming the class, the method and the reason.
  for (const char* method : {"province_info", "state_info", "country_info", "army_info"}) {
    const host::CallResult r = node.call(method, {Variant(-1)});
    EXPECT_EQ(r.error.error, GDEXTENSION_CALL_ERROR_INVALID_METHOD);
    EXPECT_EQ(r.value.get_type(), Variant::NIL);
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.errors[0].rfind(std::string("VardeckGame.") + method + ": ", 0), 0u) << r.errors[0];
  }
  // A changing method fails the same way: a route search toward a province past the map.
  const Division& division = node->simulation().world.divisions.front();
  const host::CallResult changing =
      node.call("move_divisions", {Variant(division.owner.value), Variant(one_id(division.id.value)), Variant(-1)});
  EXPECT_EQ(changing.error.error, GDEXTENSION_CALL_ERROR_INVALID_METHOD);
  EXPECT_EQ(changing.value.get_type(), Variant::NIL);
  ASSERT_EQ(changing.errors.size(), 1u);
  EXPECT_EQ(changing.errors[0].rfind("VardeckGame.move_divisions: ", 0), 0u);
  // The access was given back: read-only and changing calls both run normally afterwards.
  EXPECT_TRUE(node.call("date").ok());
  const host::CallResult advanced = node.call("advance", {Variant(0.5), Variant(false), Variant(0), Variant(-1)});
  EXPECT_TRUE(advanced.ok());
  EXPECT_EQ(advanced.value.get_type(), Variant::DICTIONARY);
  EXPECT_EQ(host::typed_text(node.call("date").value), "PackedInt32Array[1936, 1, 1, 1]");
  // A method without a result answers nil when it succeeds, too.
  const host::CallResult queued = node.call("declare_war", {Variant(1), Variant(2)});
  EXPECT_TRUE(queued.ok());
  EXPECT_EQ(queued.value.get_type(), Variant::NIL);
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
  // Each refused access and each failed body is counted, so the engine's entry can tell the
  // engine that the call failed.
  EXPECT_EQ(counter.failures(), 4u);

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
  ASSERT_TRUE(node.call("declare_war", {Variant(1), Variant(2)}).ok());
  const GameSnapshot before(node.game());
  std::vector<host::CallResult> results;
  std::vector<std::string> direct_errors;
  std::thread([&] {
    // Changing and read-only calls through the engine (bad arguments are not even looked at)...
    results.push_back(node.call("advance", {Variant(100.0), Variant(false), Variant(3), Variant(-1)}));
    results.push_back(node.call("declare_war", {Variant(3), Variant(4)}));
    results.push_back(node.call("province_info", {Variant()}));
    // ...and a C++ caller of the member.
    host::ErrorCapture capture;
    node->new_game(7);
    direct_errors = capture.take();
  }).join();
  const std::string refused = ": called from a thread other than the one that created the node";
  const std::vector<std::string> methods = {"advance", "declare_war", "province_info"};
  ASSERT_EQ(results.size(), methods.size());
  for (std::size_t i = 0; i < results.size(); ++i) {
    SCOPED_TRACE(methods[i]);
    EXPECT_EQ(results[i].error.error, GDEXTENSION_CALL_ERROR_INVALID_METHOD);
    EXPECT_EQ(results[i].value.get_type(), Variant::NIL);
    EXPECT_EQ(results[i].errors, std::vector<std::string>{"VardeckGame." + methods[i] + refused});
  }
  EXPECT_EQ(direct_errors, std::vector<std::string>{"VardeckGame.new_game" + refused});
  before.expect_same(node.game());
  EXPECT_TRUE(node.call("date").ok());
}

TEST(ExtCalls, TheAccessCounterHoldsAcrossThreads) {
  // A caller that ignores the thread rule still cannot get an access that conflicts with one
  // held elsewhere.
  ext::AccessCounter counter;
  ASSERT_TRUE(counter.acquire(ext::Access::exclusive));
  bool shared = true;
  bool exclusive = true;
  std::thread([&] {
    shared = counter.acquire(ext::Access::shared);
    exclusive = counter.acquire(ext::Access::exclusive);
  }).join();
  EXPECT_FALSE(shared);
  EXPECT_FALSE(exclusive);
  counter.release(ext::Access::exclusive);
  ASSERT_TRUE(counter.acquire(ext::Access::shared));
  std::thread([&] {
    shared = counter.acquire(ext::Access::shared);
    exclusive = counter.acquire(ext::Access::exclusive);
    if (shared) counter.release(ext::Access::shared);
  }).join();
  EXPECT_TRUE(shared);
  EXPECT_FALSE(exclusive);
  counter.release(ext::Access::shared);
  EXPECT_TRUE(counter.acquire(ext::Access::exclusive));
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
