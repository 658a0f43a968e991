// VardeckGame's registration and the road of every call: the method table as the engine sees
// it, the extension's own argument checks, the failing-call path, the node's access counter,
// the node's thread and the narrowing of script integers.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include <godot_cpp/classes/image.hpp>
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

// One row of the expected table, compared with the engine's record at the same position. The
// parameter pairs hold name and type in call order, so renaming or reordering a parameter of the
// class breaks the test just as a changed type does.
struct ExpectedMethod {
  std::string name;
  std::vector<std::pair<std::string, Type>> parameters;
  std::optional<Type> result;  // none: the method returns nothing
  // True where the engine must list the method as const. It speaks of the game held by the node,
  // not of the outside world: save_game writes to a path and still counts as read-only.
  bool read_only;
};

// Short names keep the table rows on one line. They have to stay constexpr because the switches in
// PointerArguments and PointerResult use them as case labels.
constexpr Type INT = Type::INT;
constexpr Type FLOAT = Type::FLOAT;
constexpr Type BOOL = Type::BOOL;
constexpr Type STRING = Type::STRING;
constexpr Type ARRAY = Type::ARRAY;
constexpr Type DICTIONARY = Type::DICTIONARY;
constexpr Type INT32S = Type::PACKED_INT32_ARRAY;
constexpr Type INT64S = Type::PACKED_INT64_ARRAY;
constexpr Type VECTOR2S = Type::PACKED_VECTOR2_ARRAY;
// A Variant type says no more than "object", so the class behind it is checked separately: the
// registration test wants the class name "Image" wherever this type is the result.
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

// What the engine is told of an int or a float: its C++ width; nothing for other types.
GDExtensionClassMethodArgumentMetadata metadata_of(Type type) {
  // For advance this gives REAL_IS_DOUBLE for delta, NONE for paused and INT_IS_INT64 for speed
  // and player. Packed integer arrays get NONE as well, since the width mark belongs to plain
  // numbers.
  if (type == INT) return GDEXTENSION_METHOD_ARGUMENT_METADATA_INT_IS_INT64;
  if (type == FLOAT) return GDEXTENSION_METHOD_ARGUMENT_METADATA_REAL_IS_DOUBLE;
  return GDEXTENSION_METHOD_ARGUMENT_METADATA_NONE;
}

// The class as the engine lists it from the method records the library handed over.
TEST(ExtRegistration, TheClassHasExactlyTheTableMethodsInOrder) {
  test::loaded_extension();
  const std::optional<host::Class> cls = host::class_info("VardeckGame");
  ASSERT_TRUE(cls.has_value());
  EXPECT_EQ(cls->parent, "Node");
  // The loop below indexes the listed methods by the table's positions, so a difference in length
  // has to end the test here: going on with a shorter list would read past its end. The parameter
  // count inside the loop is asserted for the same reason.
  ASSERT_EQ(cls->methods.size(), kExpected.size());
  std::vector<std::string> const_methods;
  std::vector<std::string> read_only_methods;
  for (std::size_t i = 0; i < kExpected.size(); ++i) {
    const host::Method& got = cls->methods[i];
    const ExpectedMethod& want = kExpected[i];
    SCOPED_TRACE(want.name);
    EXPECT_EQ(got.name, want.name);
    ASSERT_EQ(got.parameters.size(), want.parameters.size());
    for (std::size_t p = 0; p < want.parameters.size(); ++p) {
      EXPECT_EQ(got.parameters[p].name, want.parameters[p].first);
      EXPECT_EQ(got.parameters[p].type, want.parameters[p].second);
      EXPECT_EQ(got.parameters[p].metadata, metadata_of(want.parameters[p].second));
    }
    EXPECT_EQ(got.has_result, want.result.has_value());
    // The expected type is read out of the optional only when there is one. For a method without a
    // result the has_result flag is the whole check.
    if (want.result) {
      EXPECT_EQ(got.result.type, *want.result);
      // Every object result in the table is an image, so the name must be "Image" there and empty
      // for every other type. A result registered as a bare object would fail here although its
      // type matches.
      EXPECT_EQ(got.result.class_name, *want.result == IMAGE ? "Image" : "");
      EXPECT_EQ(got.result.metadata, metadata_of(*want.result));
    }
    // A normal method with a fixed parameter count and no defaults; const when it only reads.
    EXPECT_EQ(got.flags, GDEXTENSION_METHOD_FLAG_NORMAL | (want.read_only ? GDEXTENSION_METHOD_FLAG_CONST : 0));
    EXPECT_EQ(got.flags & GDEXTENSION_METHOD_FLAG_VARARG, 0u);
    EXPECT_EQ(got.default_arguments, 0u);
    if (got.flags & GDEXTENSION_METHOD_FLAG_CONST) const_methods.push_back(got.name);
    if (want.read_only) read_only_methods.push_back(want.name);
  }
  // The number is written out on purpose as a second check: changing a read_only flag in the table
  // together with the class keeps the two lists equal but still fails here until the count is
  // adjusted. Of the 50 rows, 29 are marked read-only and 21 are not.
  EXPECT_EQ(const_methods.size(), 29u);
  EXPECT_EQ(const_methods, read_only_methods);
}

// What a refused call may not have touched: the game, its queue, its content and its clock.
struct GameSnapshot {
  // A digest stands in for a full copy of the world, so a mismatch tells that something changed
  // but not what. The pending commands are copied whole and compared by value.
  std::uint64_t world = 0;
  std::vector<Command> pending;
  // Compared by address, so reloading equal content would count as a change too. Holding a share
  // keeps the old content alive, which means a new one cannot turn up at the same address and pass
  // for it.
  std::shared_ptr<const Content> content;
  double hour_accumulator = 0.0;

  // Take the snapshot after the test's own setup calls and before the calls that must be refused;
  // whatever happened earlier becomes part of the state to keep.
  explicit GameSnapshot(const VardeckGame& game)
      : world(testing::digest(game.simulation().world)),
        pending(game.simulation().pending),
        content(game.simulation().content),
        hour_accumulator(game.hour_accumulator()) {}

  // The clock is compared for exact equality, without a tolerance. That is right here because an
  // untouched double keeps its value, while even a tiny advance has to be noticed.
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
  // The range for a float is half open: 2^63 is refused in this test, while -2^63 is accepted in
  // the next one, because the first does not fit an int64_t and the second is its lowest value.
  const double inf = std::numeric_limits<double>::infinity();
  godot::Array typed;
  // The array gets an element type but no elements. Its refusal therefore rests on the type alone;
  // an untyped empty array would have nothing wrong with it.
  typed.set_typed(Variant::DICTIONARY, godot::StringName(), Variant());
  // The argument field counts from 0, as the engine's error record does, while the message counts
  // from 1: a bad target of declare_war is argument 1 in the record and "argument 2" in the text.
  // When the number of arguments is wrong the field stays 0 and expected holds the parameter
  // count.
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
      // A float for an int parameter must be a finite number within the 64-bit range.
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
  // All cases run on the same node and are measured against the same snapshot, so a refusal that
  // changed something shows at its own case. A case added here must be one that is refused, or
  // every later comparison fails with it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const host::CallResult r = node.call(c.method, c.args);
    EXPECT_EQ(r.error.error, c.error);
    EXPECT_EQ(r.error.argument, c.argument);
    EXPECT_EQ(r.error.expected, c.expected);
    // The whole list is compared, so a second message fails the case as well. With several
    // arguments given, one refusal still has to print exactly one line.
    EXPECT_EQ(r.errors, std::vector<std::string>{c.message});
    EXPECT_EQ(r.value.get_type(), Variant::NIL);
    before.expect_same(node.game());
  }
}

TEST(ExtCalls, StrictConversionsAreAccepted) {
  // The float 2.9 separates truncating from rounding: cut off it is speed 2, rounded it would be
  // speed 3 and the date checked below would rest on another speed.
  test::Node node;
  // A float for the int speed (truncated), an int for the float delta, an int for the bool.
  const host::CallResult r = node.call("advance", {Variant(1), Variant(0), Variant(2.9), Variant(-1)});
  ASSERT_TRUE(r.ok()) << (r.errors.empty() ? "" : r.errors[0]);
  // 1 second at speed 2 (24 hours per second) is one game day.
  EXPECT_EQ(host::typed_text(node.call("date").value), "PackedInt32Array[1936, 1, 2, 0]");
  // The largest float below 2^63 still has an int value; a StringName is taken for a String.
  EXPECT_TRUE(node.call("at_war", {Variant(9223372036854774784.0), Variant(-9223372036854775808.0)}).ok());
  EXPECT_TRUE(node.call("can_build", {Variant(0), Variant(0), Variant(0)}).ok());
  // The path leads to no save, so the method's own answer is left unread. What counts is the error
  // code: the StringName got through the argument check and the call itself was carried out.
  EXPECT_EQ(node.call("load_game", {Variant(godot::StringName("/nonexistent-dir/x.json"))}).error.error,
            GDEXTENSION_CALL_OK);
  // An unknown method is refused by the engine.
  const host::CallResult unknown = node.call("no_such_method");
  // The same code marks a known method that failed while running, so the code alone does not tell
  // the two apart. The text does: the engine's own message lacks the "VardeckGame.method: " start.
  EXPECT_EQ(unknown.error.error, GDEXTENSION_CALL_ERROR_INVALID_METHOD);
  EXPECT_EQ(unknown.errors,
            std::vector<std::string>{"Invalid call. Nonexistent function 'no_such_method' in base 'VardeckGame'."});
}

TEST(ExtCalls, AFailedCallPrintsOneErrorReturnsNilAndLeavesTheNodeUsable) {
  test::Node node;
  // Ids past the end of their tables: one error naming the class, the method and the reason.
  for (const char* method : {"province_info", "state_info", "country_info", "army_info"}) {
    // As an int, -1 passes the argument check, so the failure comes from inside the method.
    // Narrowed to a province id, for instance, it becomes 4294967295, far past the end of the
    // table.
    const host::CallResult r = node.call(method, {Variant(-1)});
    EXPECT_EQ(r.error.error, GDEXTENSION_CALL_ERROR_INVALID_METHOD);
    EXPECT_EQ(r.value.get_type(), Variant::NIL);
    // The next line reads the first message, so an empty list must end the test here.
    ASSERT_EQ(r.errors.size(), 1u);
    // Searching backwards from position 0 can match at position 0 alone, so this is a "starts
    // with" test. The reason after the prefix differs per method and is left open.
    EXPECT_EQ(r.errors[0].rfind(std::string("VardeckGame.") + method + ": ", 0), 0u) << r.errors[0];
  }
  // A changing method fails the same way: a route search toward a province past the map.
  const Division& division = node->simulation().world.divisions.front();
  // The owner and the division are real and belong together, which leaves the target as the one
  // wrong argument. Otherwise the call might fail or do nothing for another reason.
  const host::CallResult changing =
      node.call("move_divisions", {Variant(division.owner.value), Variant(one_id(division.id.value)), Variant(-1)});
  EXPECT_EQ(changing.error.error, GDEXTENSION_CALL_ERROR_INVALID_METHOD);
  EXPECT_EQ(changing.value.get_type(), Variant::NIL);
  ASSERT_EQ(changing.errors.size(), 1u);
  EXPECT_EQ(changing.errors[0].rfind("VardeckGame.move_divisions: ", 0), 0u);
  // The access was given back: read-only and changing calls both run normally afterwards.
  EXPECT_TRUE(node.call("date").ok());
  // Half a second at speed 0 brings the clock from hour 0 to hour 1, which is the last number of
  // the date checked below. So the call did its work and did not merely report success.
  const host::CallResult advanced = node.call("advance", {Variant(0.5), Variant(false), Variant(0), Variant(-1)});
  EXPECT_TRUE(advanced.ok());
  EXPECT_EQ(advanced.value.get_type(), Variant::DICTIONARY);
  EXPECT_EQ(host::typed_text(node.call("date").value), "PackedInt32Array[1936, 1, 1, 1]");
  // A method without a result answers nil when it succeeds, too.
  const host::CallResult queued = node.call("declare_war", {Variant(1), Variant(2)});
  EXPECT_TRUE(queued.ok());
  EXPECT_EQ(queued.value.get_type(), Variant::NIL);
}

// The values of a pointer call, made from the Variants of the same variant call: each as the
// engine lays out its parameter's type (an int as int64_t, a float as double, a bool as one
// byte, the engine's value types as themselves).
class PointerArguments {
 public:
  PointerArguments(const host::Method& method, const std::vector<Variant>& args) {
    EXPECT_EQ(method.parameters.size(), args.size()) << method.name;
    // The loop stops at the shorter of the two lists. A wrong row in a test is then reported by
    // the size check above and nothing is read out of bounds.
    for (std::size_t i = 0; i < args.size() && i < method.parameters.size(); ++i) {
      const Variant& arg = args[i];
      // The parameter's listed type decides the layout, not the type the Variant happens to hold.
      // An int given for a float parameter is thus written as a double, as the callee will read
      // raw memory and cannot convert it.
      switch (method.parameters[i].type) {
        case INT: keep(static_cast<std::int64_t>(arg)); break;
        case FLOAT: keep(static_cast<double>(arg)); break;
        case BOOL: keep(static_cast<std::uint8_t>(static_cast<bool>(arg) ? 1 : 0)); break;
        case STRING: keep(static_cast<godot::String>(arg)); break;
        case ARRAY: keep(static_cast<godot::Array>(arg)); break;
        case INT32S: keep(static_cast<godot::PackedInt32Array>(arg)); break;
        case INT64S: keep(static_cast<godot::PackedInt64Array>(arg)); break;
        // A method with a new kind of parameter needs its own case above. Without one, pointers_
        // gets no entry for it and every later argument moves up one place.
        default: ADD_FAILURE() << method.name << ": no pointer value for parameter " << i;
      }
    }
  }
  // The pointers lead into values owned by this object, so it has to outlive the pointer call. The
  // test keeps it in a named variable for that reason.
  const std::vector<const void*>& pointers() const { return pointers_; }

 private:
  template <class T>
  void keep(T value) {
    auto held = std::make_shared<T>(std::move(value));
    // The address is taken before the next line moves the owner away, since a moved-from
    // shared_ptr is null. The value itself stays where it is on the heap.
    pointers_.push_back(held.get());
    values_.push_back(std::move(held));
  }
  // One owner for values of many types: a shared_ptr<void> made from a shared_ptr<T> still
  // destroys its value as a T. When the vector grows it moves the owners and not the values, so
  // the addresses in pointers_ stay good.
  std::vector<std::shared_ptr<void>> values_;
  std::vector<const void*> pointers_;
};

// The result place of a pointer call, prepared as the engine prepares it (a default value of
// the result's type, an unset reference for an object), read back as a Variant.
class PointerResult {
 public:
  explicit PointerResult(const host::Method& method) {
    // Nothing is prepared for a method without a result: place() is then null and value() is nil,
    // which matches the nil of the variant call it is compared with.
    if (!method.has_result) return;
    switch (method.result.type) {
      case INT: make<std::int64_t>(); break;
      // The byte has to be turned into a bool first. Made directly into a Variant it would be an
      // int, and its text would differ from the true or false of the variant call.
      case BOOL: make<std::uint8_t>([](const std::uint8_t& b) { return Variant(b != 0); }); break;
      case STRING: make<godot::String>(); break;
      case ARRAY: make<godot::Array>(); break;
      case DICTIONARY: make<godot::Dictionary>(); break;
      case Type::VECTOR2: make<godot::Vector2>(); break;
      case Type::VECTOR2I: make<godot::Vector2i>(); break;
      case INT32S: make<godot::PackedInt32Array>(); break;
      case INT64S: make<godot::PackedInt64Array>(); break;
      case VECTOR2S: make<godot::PackedVector2Array>(); break;
      case IMAGE: make<host::ObjectRef>(); break;
      // No method in the table returns a float, so that type has no case. A method that starts to
      // do so needs one here before it can be used in a row.
      default: ADD_FAILURE() << method.name << ": no pointer place for the result";
    }
  }
  void* place() const { return storage_.get(); }
  Variant value() const { return read_ ? read_() : Variant(); }
  // Null unless the result is an object. It shows the reference as the call left it, without
  // making a Variant first, which would hold the image too and raise the count under test.
  const host::ObjectRef* object() const { return object_; }

 private:
  template <class T>
  void make(Variant (*as_variant)(const T&) = [](const T& v) { return Variant(v); }) {
    auto held = std::make_shared<T>();
    if constexpr (std::is_same_v<T, host::ObjectRef>) object_ = held.get();
    // The reader keeps its own share of the place that storage_ owns, so it sees whatever the call
    // writes there later. It must copy held before the next line moves it; value() then reads the
    // place anew each time.
    read_ = [held, as_variant] { return as_variant(*held); };
    storage_ = std::move(held);
  }
  std::shared_ptr<void> storage_;
  std::function<Variant()> read_;
  const host::ObjectRef* object_ = nullptr;
};

const host::Method& listed_method(const host::Class& cls, const std::string& name) {
  for (const host::Method& method : cls.methods) {
    if (method.name == name) return method;
  }
  // After reporting the failure the first method is returned, because a reference has to refer to
  // something. This needs a class with at least one method, and the result is good for as long as
  // cls is.
  ADD_FAILURE() << "no method " << name;
  return cls.methods.front();
}

// The image inside a result, or null.
const godot::Image* image_in(const Variant& value) {
  // The cast gives null for an object of another class. The pointer holds no reference of its own,
  // so something else must keep the image alive while it is used.
  return godot::Object::cast_to<godot::Image>(static_cast<godot::Object*>(value));
}

// A typed call takes the pointer call: it gives the same result and leaves the same game as the
// script's variant call, for every kind of parameter and result the methods have.
TEST(ExtCalls, PointerCallsMatchVariantCalls) {
  // The two nodes start alike and get the same calls in the same order, one through each road.
  // Each comparison relies on this, so a call made to one node must be made to the other.
  test::Node by_variant;
  test::Node by_pointer;
  const std::optional<host::Class> cls = host::class_info("VardeckGame");
  ASSERT_TRUE(cls.has_value());
  // The reference points into a world that the calls below change. Its numbers go into the rows
  // before the first call, and it is not used after that.
  const Division& division = by_variant->simulation().world.divisions.front();
  const std::int64_t owner = division.owner.value;
  // A neighbour of the division's own province gives the move a destination one step away,
  // whatever the map looks like.
  const std::int64_t target = by_variant->simulation().geo.provinces[division.location.value].neighbors.front().value;
  godot::Dictionary bad_pack;
  // The table header is not closed, so the text is not valid TOML. A bad pack is expected to come
  // back as a String result and not as a failed call: the loop demands ok() for this row, and the
  // two texts must agree.
  bad_pack["pack.toml"] = "[unclosed";
  // The kind appears only in the trace and says which type of parameter or result the row is there
  // for. The order of the rows matters, as each one runs on the game the earlier ones left behind.
  struct Row {
    const char* kind;
    std::string method;
    std::vector<Variant> args;
  };
  // clang-format off
  const std::vector<Row> rows = {
      {"int parameters, int result", "province_at", {Variant(800), Variant(400)}},
      {"no parameter", "country_count", {}},
      {"float and bool parameters, Dictionary result", "advance",
       {Variant(0.75), Variant(false), Variant(1), Variant(owner)}},
      {"bool parameter, Array result", "unit_stacks", {Variant(true)}},
      {"bool result", "at_war", {Variant(0), Variant(1)}},
      {"String result", "can_build", {Variant(owner), Variant(0), Variant(0)}},
      {"Array parameter", "load_content", {Variant(godot::Array{Variant(bad_pack)}), Variant(5)}},
      {"String and PackedInt32Array parameters, no result", "add_template",
       {Variant(owner), Variant("Probe"), Variant(godot::PackedInt32Array{1, 1})}},
      {"PackedInt32Array parameter", "template_preview", {Variant(godot::PackedInt32Array{2, 1})}},
      {"PackedInt64Array parameter", "move_divisions",
       {Variant(owner), Variant(one_id(division.id.value)), Variant(target)}},
      {"PackedInt64Array result", "unassigned_divisions", {Variant(owner)}},
      {"Vector2 result", "province_center", {Variant(3)}},
      {"Vector2i result", "map_size", {}},
      {"PackedInt32Array result", "date", {}},
      {"PackedVector2Array result", "battle_markers", {}},
      {"Image result", "news_map_image", {Variant(5), Variant(48), Variant(32)}},
      {"a map-sized Image result", "province_map_image", {}},
      {"no result", "declare_war", {Variant(owner), Variant(owner == 1 ? 2 : 1)}},
      {"queued commands applied", "advance", {Variant(1.0), Variant(false), Variant(2), Variant(owner)}},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.kind) + ": " + row.method);
    const host::Method& method = listed_method(*cls, row.method);
    const host::CallResult by_call = by_variant.call(row.method, row.args);
    // A failed variant call ends the test, since the games would no longer be in step and later
    // rows would report differences that mean nothing. The first message is shown if there is one.
    ASSERT_TRUE(by_call.ok()) << (by_call.errors.empty() ? "" : by_call.errors[0]);

    const PointerArguments arguments(method, row.args);
    const PointerResult result(method);
    EXPECT_EQ(host::ptrcall(by_pointer.object(), row.method, arguments.pointers(), result.place()),
              std::vector<std::string>{});
    // The text names the type along with the values, as in PackedInt32Array[1936, 1, 2, 0], so
    // equal numbers in a different kind of array do not pass.
    EXPECT_EQ(host::typed_text(result.value()), host::typed_text(by_call.value));
    if (result.object() != nullptr) {
      // The image was handed over to the engine's reference, which alone holds it now.
      ASSERT_TRUE(result.object()->is_valid());
      EXPECT_EQ((*result.object())->get_reference_count(), 1);
      // The Variant made here is gone at the end of the statement, and the image lives on because
      // result still holds its reference. The count was checked before this so that no extra
      // holder could blur it.
      const godot::Image* image = image_in(result.value());
      ASSERT_NE(image, nullptr);
      ASSERT_NE(image_in(by_call.value), nullptr);
      // Two empty images would have equal data, so this check gives the comparison on the next
      // line its meaning.
      EXPECT_FALSE(image->is_empty());
      EXPECT_EQ(image->get_data(), image_in(by_call.value)->get_data());
    }
    // The games are compared after each row, read-only calls included, so a difference is reported
    // at the call that caused it.
    EXPECT_EQ(testing::digest(by_pointer->simulation().world), testing::digest(by_variant->simulation().world));
    EXPECT_TRUE(by_pointer->simulation().pending == by_variant->simulation().pending);
    EXPECT_EQ(by_pointer->hour_accumulator(), by_variant->hour_accumulator());
  }
  // The rows did change the games.
  EXPECT_NE(testing::digest(by_pointer->simulation().world), testing::digest(test::Node()->simulation().world));
}

// A pointer call that fails prints its one error and leaves the result place as the engine
// prepared it; the game is untouched and the next call runs normally.
TEST(ExtCalls, AFailedPointerCallLeavesTheResultPlaceAlone) {
  test::Node node;
  ASSERT_TRUE(node.call("declare_war", {Variant(1), Variant(2)}).ok());
  const GameSnapshot before(node.game());
  // The size of the table is the lowest id that does not exist, so an off-by-one in the range
  // check would show. It is also why the same number stands twice in the expected message.
  const std::int64_t past = static_cast<std::int64_t>(node->simulation().geo.provinces.size());
  const std::string provinces = std::to_string(past);
  godot::Dictionary place;
  // The mark tells an untouched place from one that was overwritten with an empty Dictionary,
  // which would otherwise look the same.
  place["prepared"] = true;
  EXPECT_EQ(host::ptrcall(node.object(), "province_info", {&past}, &place),
            std::vector<std::string>{"VardeckGame.province_info: province " + provinces +
                                     " does not exist: the map has " + provinces + " provinces"});
  EXPECT_EQ(host::typed_text(place), R"({"prepared": true})");
  // An object result place stays unset.
  const std::int64_t width = 48;
  const std::int64_t height = 32;
  host::ObjectRef image;
  // Width and height are ordinary values, the same as in the comparison above, so the province is
  // what makes the call fail.
  EXPECT_EQ(host::ptrcall(node.object(), "news_map_image", {&past, &width, &height}, &image).size(), 1u);
  EXPECT_TRUE(image.is_null());
  before.expect_same(node.game());

  const std::int64_t first = 0;
  EXPECT_TRUE(host::ptrcall(node.object(), "province_info", {&first}, &place).empty());
  // The same place is used again: the result of the successful call has replaced the mark, and it
  // equals what the variant call returns for province 0.
  EXPECT_EQ(host::typed_text(place), host::typed_text(node.call("province_info", {Variant(0)}).value));
  // The variables need exactly the types of the engine's layout, because the call reads them
  // through untyped pointers. An int or a float in their place would compile and be read wrongly.
  const double delta = 1.0;
  const std::uint8_t paused = 0;
  const std::int64_t speed = 2;
  const std::int64_t player = -1;
  godot::Dictionary report;
  EXPECT_TRUE(host::ptrcall(node.object(), "advance", {&delta, &paused, &speed, &player}, &report).empty());
  EXPECT_TRUE(report.has("new_day"));
  // The declaration of war queued at the start outlived the failed calls, as the snapshot showed,
  // and was taken from the queue by this advance.
  EXPECT_TRUE(node->simulation().pending.empty());
}

TEST(ExtCalls, TheAccessCounterRefusesOverlappingCalls) {
  test::loaded_extension();  // this thread is the engine's main thread
  // The counter belongs to no node here. The test drives guarded_call directly, so it can nest
  // calls in ways a single script call cannot.
  ext::AccessCounter counter;
  host::ErrorCapture capture;
  // A changing call that the engine re-enters: every inner call fails at once, the outer one
  // completes. Each refusal fails the engine's call that ran into it, and only that one.
  const ext::CallScope outer_call;
  const int outer = ext::guarded_call(counter, ext::Access::exclusive, "outer", [&] {
    const ext::CallScope read_call;
    const int inner_read = ext::guarded_call(counter, ext::Access::shared, "inner_read", [] { return 7; });
    EXPECT_TRUE(read_call.failed());
    const ext::CallScope write_call;
    const int inner_write = ext::guarded_call(counter, ext::Access::exclusive, "inner_write", [] { return 8; });
    EXPECT_TRUE(write_call.failed());
    // A refused call returns the zero value of its result type. The bodies would return 7 and 8,
    // so a 0 shows that neither was run.
    EXPECT_EQ(inner_read, 0);
    EXPECT_EQ(inner_write, 0);
    return 1;
  });
  EXPECT_EQ(outer, 1);
  EXPECT_FALSE(outer_call.failed());
  // Shared calls overlap; a changing call inside one is refused.
  const int reader = ext::guarded_call(counter, ext::Access::shared, "reader", [&] {
    EXPECT_EQ(ext::guarded_call(counter, ext::Access::shared, "nested_reader", [] { return 2; }), 2);
    // This refusal has no CallScope of its own; it is seen in the 0 returned and in the captured
    // message. The outer scope was checked before this point.
    EXPECT_EQ(ext::guarded_call(counter, ext::Access::exclusive, "nested_writer", [] { return 3; }), 0);
    return 4;
  });
  EXPECT_EQ(reader, 4);
  // A failure inside gives the access back as well, and fails its own call.
  {
    const ext::CallScope failing_call;
    // The return type is written out because the body ends in a failure and has no return
    // statement to deduce it from. guarded_call needs it to know which zero value to give back.
    ext::guarded_call(counter, ext::Access::exclusive, "failing", []() -> int { ext::fail("broken"); });
    EXPECT_TRUE(failing_call.failed());
  }
  const ext::CallScope after_call;
  // Exclusive access is the strictest test of the counter: it would be refused if any call above,
  // the failing one included, had kept its access.
  EXPECT_EQ(ext::guarded_call(counter, ext::Access::exclusive, "after", [] { return 5; }), 5);
  EXPECT_FALSE(after_call.failed());

  EXPECT_EQ(capture.take(), (std::vector<std::string>{
                                "VardeckGame.inner_read: the node is busy with another call",
                                "VardeckGame.inner_write: the node is busy with another call",
                                "VardeckGame.nested_writer: the node is busy with another call",
                                "VardeckGame.failing: broken",
                            }));
}

TEST(ExtCalls, ExceptionsNeverLeaveTheCall) {
  test::loaded_extension();
  ext::AccessCounter counter;
  host::ErrorCapture capture;
  EXPECT_EQ(ext::guarded_call(counter, ext::Access::shared, "m", []() -> int { throw std::runtime_error("x"); }), 0);
  // std::bad_alloc is itself a std::exception, so its own message appears only if it is caught
  // ahead of the general case. The thrown int below is no std::exception at all and has no text to
  // add.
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
  std::vector<std::string> pointer_errors;
  std::vector<std::string> direct_errors;
  godot::Dictionary place;
  place["prepared"] = true;
  // The thread is joined at once, so nothing runs beside it and the vectors need no lock. It
  // collects what the calls return, and most of the checks follow on the main thread.
  std::thread([&] {
    // Changing and read-only calls through the engine (bad arguments are not even looked at)...
    results.push_back(node.call("advance", {Variant(100.0), Variant(false), Variant(3), Variant(-1)}));
    results.push_back(node.call("declare_war", {Variant(3), Variant(4)}));
    results.push_back(node.call("province_info", {Variant()}));
    // ...a pointer call, whose result place stays as it was...
    const std::int64_t seed = 7;
    const std::int64_t province = 0;
    auto more = host::ptrcall(node.object(), "new_game", {&seed}, nullptr);
    pointer_errors.insert(pointer_errors.end(), more.begin(), more.end());
    more = host::ptrcall(node.object(), "province_info", {&province}, &place);
    pointer_errors.insert(pointer_errors.end(), more.begin(), more.end());
    // ...and a C++ caller of the member.
    host::ErrorCapture capture;
    // This goes past the engine's call road, so the refusal has to come from the member itself.
    // There is no CallResult to look at, which is why the printed error is captured.
    node->new_game(7);
    direct_errors = capture.take();
  }).join();
  const std::string refused = ": called from a thread other than the engine's main thread";
  const std::vector<std::string> methods = {"advance", "declare_war", "province_info"};
  ASSERT_EQ(results.size(), methods.size());
  for (std::size_t i = 0; i < results.size(); ++i) {
    SCOPED_TRACE(methods[i]);
    // The third call passed nil for an int, which on the main thread would be an invalid argument.
    // Getting the same code and text as the others shows that the thread is checked first.
    EXPECT_EQ(results[i].error.error, GDEXTENSION_CALL_ERROR_INVALID_METHOD);
    EXPECT_EQ(results[i].value.get_type(), Variant::NIL);
    EXPECT_EQ(results[i].errors, std::vector<std::string>{"VardeckGame." + methods[i] + refused});
  }
  EXPECT_EQ(pointer_errors,
            (std::vector<std::string>{"VardeckGame.new_game" + refused, "VardeckGame.province_info" + refused}));
  EXPECT_EQ(host::typed_text(place), R"({"prepared": true})");
  EXPECT_EQ(direct_errors, std::vector<std::string>{"VardeckGame.new_game" + refused});
  before.expect_same(node.game());
  // The main thread is still served, so the refused calls left no access behind.
  EXPECT_TRUE(node.call("date").ok());
}

// A scene may be built on a worker thread and handed to the main thread: calls belong to the
// engine's main thread, not to the thread that made the node.
TEST(ExtCalls, ANodeBuiltOnAWorkerThreadAnswersTheMainThread) {
  test::loaded_extension();  // the engine's main thread initialises the Scene level
  // The node is made inside the thread but has to outlive it, hence the pointer. The join makes it
  // visible here, and it is destroyed on the main thread at the end of the test.
  std::unique_ptr<test::Node> node;
  std::thread([&] { node = std::make_unique<test::Node>(); }).join();
  ASSERT_TRUE(node && node->object() != nullptr);
  const std::string countries = std::to_string((*node)->simulation().world.countries.size());
  const host::CallResult counted = node->call("country_count");
  EXPECT_TRUE(counted.ok());
  EXPECT_EQ(host::typed_text(counted.value), countries);
  // A count cannot be -1, so a place the call did not write would be noticed.
  std::int64_t count = -1;
  EXPECT_TRUE(host::ptrcall(node->object(), "country_count", {}, &count).empty());
  EXPECT_EQ(std::to_string(count), countries);
  // A changing call, too.
  EXPECT_TRUE(node->call("advance", {Variant(1.0), Variant(false), Variant(2), Variant(-1)}).ok());
  EXPECT_EQ(host::typed_text(node->call("date").value), "PackedInt32Array[1936, 1, 2, 0]");
}

TEST(ExtCalls, TheAccessCounterHoldsAcrossThreads) {
  // A caller that ignores the thread rule still cannot get an access that conflicts with one
  // held elsewhere.
  ext::AccessCounter counter;
  // acquire answers at once with true or false and does not wait; each true needs one release of
  // the same kind.
  ASSERT_TRUE(counter.acquire(ext::Access::exclusive));
  // Both start as true so that the false expected below must have been written by the thread.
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
    // The share taken in this thread has to be given back as well, or the exclusive access at the
    // end of the test would be refused.
    if (shared) counter.release(ext::Access::shared);
  }).join();
  EXPECT_TRUE(shared);
  EXPECT_FALSE(exclusive);
  counter.release(ext::Access::shared);
  // This succeeds only once both shares, the one of this thread and the one of the other, are
  // back.
  EXPECT_TRUE(counter.acquire(ext::Access::exclusive));
}

TEST(ExtNarrowing, ScriptIntegersKeepTheirLowBits) {
  // Country ids keep the low 16 bits and the other ids the low 32, negative values included: 65541
  // is country 5 but id 65541, and -1 becomes 65535 and 4294967295. Content indices and counts
  // turn a negative value into 0 first and then keep 16 and 32 bits, so 65539 is index 3 and 2^32
  // + 7 is count 7.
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
    // A seed loses nothing: all 64 bits are kept and merely read as unsigned.
    EXPECT_EQ(ext::seed_arg(c.value), static_cast<std::uint64_t>(c.value));
  }
  EXPECT_EQ(ext::seed_arg(-1), UINT64_MAX);
  // For a player, -1 means that there is none, so it must not be narrowed to country 65535 as
  // country_arg would do. Other values follow the country rule, as 65539 shows.
  EXPECT_EQ(ext::player_arg(-1), std::nullopt);
  EXPECT_EQ(ext::player_arg(65539), CountryId(3));
}

TEST(ExtNarrowing, TableLookupsFailPastTheEnd) {
  test::Node node;
  const Simulation& sim = node->simulation();
  // Addresses are compared, not values, so the lookup has to return the table's own entry and not
  // a copy. The id 65541 narrows to 5 before the lookup.
  EXPECT_EQ(&ext::country(sim, ext::country_arg(5 + 65536)), &sim.world.countries[5]);
  EXPECT_EQ(&ext::province_geo(sim, ext::province_arg(0)), &sim.geo.provinces[0]);
  const std::string provinces = std::to_string(sim.geo.provinces.size());
  try {
    ext::province_geo(sim, ext::province_arg(-1));
    // Reached only if the lookup returns. The try block is used in place of EXPECT_THROW because
    // the text of the failure is checked as well, and it names the narrowed id 4294967295, not the
    // -1 that was passed.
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
  // Each id equals the size of the table its lookup reads, the first one past the end. The map's
  // states and the world's states are separate tables, so each size is taken from its own.
  EXPECT_THROW(ext::state_geo(sim, StateId(static_cast<std::uint32_t>(sim.geo.states.size()))), ext::CallFailure);
  EXPECT_THROW(ext::state_data(sim, StateId(static_cast<std::uint32_t>(sim.world.states.size()))), ext::CallFailure);
  EXPECT_THROW(ext::province_state(sim, ProvinceId(static_cast<std::uint32_t>(sim.world.provinces.size()))),
               ext::CallFailure);
}

}  // namespace
}  // namespace vardeck
