// The stand-in engine binding that the extension builds against: the value types behave as
// the engine's do where the extension and its tests rely on them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <godot_cpp/classes/image.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/method_ptrcall.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/variant.hpp>
#include <godot_cpp/variant/vector2.hpp>
#include <godot_cpp/variant/vector3.hpp>
#include <vardeck_host/host.hpp>

namespace vardeck {

// A class whose methods the tests hand to the engine themselves.
class RecordProbe : public godot::Object {
  GDCLASS(RecordProbe, godot::Object)

 public:
  std::int64_t calls = 0;

 protected:
  static void _bind_methods() {}
};

namespace {

using godot::Variant;

TEST(ExtEngine, IntegersAndFloatsAreDistinctKinds) {
  EXPECT_EQ(Variant(std::int64_t{5}).get_type(), Variant::INT);
  EXPECT_EQ(Variant(5u).get_type(), Variant::INT);
  EXPECT_EQ(Variant(5.0f).get_type(), Variant::FLOAT);
  EXPECT_EQ(host::typed_text(Variant(5)), "5");
  EXPECT_EQ(host::typed_text(Variant(5.0)), "5.0");
  EXPECT_EQ(host::typed_text(Variant(0.1f)), "0.10000000149011612");  // a 32-bit value widened
  EXPECT_EQ(host::typed_text(Variant(godot::Vector2(0.1f, -2.0f))), "Vector2(0.1, -2.0)");
  // Loose conversions as the engine makes them.
  EXPECT_EQ(static_cast<std::int64_t>(Variant(-2.9)), -2);
  EXPECT_EQ(static_cast<std::int64_t>(Variant(1e300)), INT64_MIN);
  EXPECT_EQ(static_cast<std::int64_t>(Variant(true)), 1);
}

TEST(ExtEngine, StrictConversionsOfMethodArguments) {
  struct Case {
    Variant::Type from;
    Variant::Type to;
    bool fits;
  };
  const std::vector<Case> cases = {
      {Variant::INT, Variant::INT, true},
      {Variant::FLOAT, Variant::INT, true},
      {Variant::BOOL, Variant::INT, true},
      {Variant::STRING, Variant::INT, false},
      {Variant::NIL, Variant::INT, false},
      {Variant::DICTIONARY, Variant::INT, false},
      {Variant::INT, Variant::FLOAT, true},
      {Variant::INT, Variant::BOOL, true},
      {Variant::STRING_NAME, Variant::STRING, true},
      {Variant::INT, Variant::STRING, false},
      {Variant::PACKED_INT32_ARRAY, Variant::ARRAY, true},
      {Variant::ARRAY, Variant::PACKED_INT64_ARRAY, true},
      {Variant::PACKED_INT32_ARRAY, Variant::PACKED_INT64_ARRAY, false},
      {Variant::DICTIONARY, Variant::ARRAY, false},
      {Variant::NIL, Variant::OBJECT, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Variant::can_convert_strict(c.from, c.to), c.fits)
        << godot::Variant::get_type_name(c.from).utf8().get_data() << " to "
        << godot::Variant::get_type_name(c.to).utf8().get_data();
  }
}

TEST(ExtEngine, DictionariesKeepTheOrderKeysWereFirstSet) {
  godot::Dictionary d;
  d["b"] = 1;
  d["a"] = 2;
  d[godot::StringName("b")] = 3;  // the same key as "b"
  d[1] = "int";
  d[1.0] = "float";  // another key
  EXPECT_EQ(host::typed_text(d), R"({"b": 3, "a": 2, 1: "int", 1.0: "float"})");
  // Copies share their entries, as the engine's do; duplicate() does not.
  godot::Dictionary shared = d;
  const godot::Dictionary copy = d.duplicate();
  shared["c"] = 4;
  EXPECT_EQ(d.size(), 5);
  EXPECT_EQ(copy.size(), 4);
}

// Keys that are one key and keys that are two. Equal keys must also hash alike, or the
// dictionary would find a key in one place and miss it in another.
TEST(ExtEngine, DictionaryKeyEquality) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  godot::Dictionary inner_a;
  inner_a["x"] = 1;
  godot::Dictionary inner_b;
  inner_b["x"] = 1;
  struct Case {
    const char* what;
    Variant a;
    Variant b;
    bool one_key;
  };
  const std::vector<Case> cases = {
      {"String and StringName", "pack.toml", godot::StringName("pack.toml"), true},
      {"texts that differ", "a", "b", false},
      {"int and float", 1, 1.0, false},
      {"bool and int", true, 1, false},
      {"nil and 0", Variant(), 0, false},
      {"nil and nil", Variant(), Variant(), true},
      {"0.0 and -0.0", 0.0, -0.0, true},
      {"NaN and NaN", nan, -nan, true},
      {"vectors with NaN", godot::Vector2(0.0f, std::nanf("")), godot::Vector2(-0.0f, std::nanf("")), true},
      {"Vector2i and Vector2", godot::Vector2i(1, 2), godot::Vector2(1, 2), false},
      {"equal arrays", godot::Array{Variant(1), Variant("a")}, godot::Array{Variant(1), Variant("a")}, true},
      {"int and float elements", godot::Array{Variant(1)}, godot::Array{Variant(1.0)}, false},
      {"packed arrays of two types", godot::PackedInt64Array{1, 2}, godot::PackedInt32Array{1, 2}, false},
      {"equal packed arrays", godot::PackedFloat32Array{1.0f, -0.0f}, godot::PackedFloat32Array{1.0f, 0.0f}, true},
      {"equal dictionaries", inner_a, inner_b, true},
  };
  for (const Case& c : cases) {
    godot::Dictionary d;
    d[c.a] = "first";
    d[c.b] = "second";
    EXPECT_EQ(d.size(), c.one_key ? 1 : 2) << c.what;
    EXPECT_TRUE(d.has(c.a) && d.has(c.b)) << c.what;
    EXPECT_EQ(host::typed_text(d[c.a]), c.one_key ? "\"second\"" : "\"first\"") << c.what;
    if (c.one_key) {
      EXPECT_EQ(c.a.hash(), c.b.hash()) << c.what;
      EXPECT_EQ(host::typed_text(d.keys()[0]), host::typed_text(c.a)) << c.what << ": the first key is kept";
    }
    EXPECT_TRUE(d.erase(c.b)) << c.what;
    EXPECT_EQ(d.size(), c.one_key ? 0 : 1) << c.what;
  }
}

// A long run of sets, overwrites, erases and lookups over keys of mixed types, checked after
// every step against a list of pairs in insertion order. It crosses the size at which the
// dictionary starts indexing its keys, grows the index, and compacts away erased entries.
TEST(ExtEngine, DictionaryMatchesAnOrderedListOfPairs) {
  // Key k is the text "k<k>" (as a String or a StringName, drawn anew each time), the int k
  // or the float k + 0.5.
  std::mt19937_64 rng(24);
  const auto key_of = [&](std::int64_t k) -> Variant {
    const godot::String text = godot::String("k") + godot::String::num_int64(k);
    switch (k % 3) {
      case 0: return rng() % 2 == 0 ? Variant(text) : Variant(godot::StringName(text));
      case 1: return k;
      default: return static_cast<double>(k) + 0.5;
    }
  };
  std::vector<std::pair<std::int64_t, std::int64_t>> model;
  const auto in_model = [&](std::int64_t k) {
    for (auto it = model.begin(); it != model.end(); ++it) {
      if (it->first == k) return it;
    }
    return model.end();
  };
  godot::Dictionary d;
  for (int step = 0; step < 6000; ++step) {
    // Grow for the first third, then hold the size around its middle.
    const std::int64_t k = static_cast<std::int64_t>(rng() % 64);
    const std::uint64_t op = rng() % 10;
    const bool erasing = step < 2000 ? op == 0 : op < 5;
    if (erasing) {
      const auto it = in_model(k);
      EXPECT_EQ(d.erase(key_of(k)), it != model.end()) << step;
      if (it != model.end()) model.erase(it);
    } else {
      d[key_of(k)] = step;
      const auto it = in_model(k);
      if (it == model.end()) {
        model.emplace_back(k, step);
      } else {
        it->second = step;
      }
    }
    const std::int64_t probe = static_cast<std::int64_t>(rng() % 64);
    const auto found = in_model(probe);
    ASSERT_EQ(d.has(key_of(probe)), found != model.end()) << step;
    ASSERT_EQ(host::typed_text(d.get(key_of(probe), -1)), std::to_string(found == model.end() ? -1 : found->second))
        << step;
    ASSERT_EQ(d.size(), static_cast<std::int64_t>(model.size())) << step;
  }
  ASSERT_GT(model.size(), 20u);
  const godot::Array keys = d.keys();
  const godot::Array values = d.values();
  ASSERT_EQ(keys.size(), static_cast<std::int64_t>(model.size()));
  for (std::size_t i = 0; i < model.size(); ++i) {
    const Variant want = key_of(model[i].first);
    // The stored key keeps the kind it was first set with; its text is the same either way.
    EXPECT_EQ(keys[static_cast<std::int64_t>(i)].stringify(), want.stringify()) << i;
    EXPECT_EQ(host::typed_text(values[static_cast<std::int64_t>(i)]), std::to_string(model[i].second)) << i;
  }
}

TEST(ExtEngine, DictionaryCopiesMergesAndComparisons) {
  godot::Dictionary d;
  for (int i = 0; i < 20; ++i) d[i] = i * 10;
  // A value's reference stays good while more keys go in, as the engine's does.
  Variant& first = d[0];
  for (int i = 20; i < 200; ++i) d[i] = i * 10;
  first = "kept";
  EXPECT_EQ(host::typed_text(d[0]), "\"kept\"");
  d[300] = d[1];
  EXPECT_EQ(host::typed_text(d[300]), "10");

  godot::Dictionary other;
  other[1] = "new";
  other["extra"] = true;
  godot::Dictionary kept = d.duplicate();
  kept.merge(other);
  godot::Dictionary overwritten = d.duplicate();
  overwritten.merge(other, true);
  EXPECT_EQ(host::typed_text(kept[1]), "10");
  EXPECT_EQ(host::typed_text(overwritten[1]), "\"new\"");
  EXPECT_EQ(host::typed_text(overwritten.keys()[overwritten.size() - 1]), "\"extra\"");
  EXPECT_EQ(d.size(), 201);
  kept.merge(kept);
  EXPECT_EQ(kept.size(), 202);

  // Equal whatever the order of their keys.
  godot::Dictionary ab;
  ab["a"] = 1;
  ab["b"] = 2;
  godot::Dictionary ba;
  ba[godot::StringName("b")] = 2;
  ba["a"] = 1;
  EXPECT_EQ(ab, ba);
  ba["a"] = 1.5;
  EXPECT_NE(ab, ba);
  ab.clear();
  EXPECT_TRUE(ab.is_empty());
  EXPECT_FALSE(ab.has("a"));
}

TEST(ExtEngine, ValuesPrintAsTheEngineDoes) {
  EXPECT_EQ(Variant(5).stringify().utf8().get_data(), std::string("5"));
  EXPECT_EQ(Variant(-1.5).stringify().utf8().get_data(), std::string("-1.5"));
  EXPECT_EQ(Variant(true).stringify().utf8().get_data(), std::string("true"));
  EXPECT_EQ(Variant(godot::StringName("units.toml")).stringify().utf8().get_data(), std::string("units.toml"));
  EXPECT_EQ(Variant(godot::Array{Variant(1), Variant("a")}).stringify().utf8().get_data(), std::string("[1, \"a\"]"));
  // Texts are code points; UTF-8 goes in and out unchanged.
  const char* text = "Łódź – 東京";
  const godot::String s = godot::String::utf8(text);
  EXPECT_EQ(s.length(), 9);
  EXPECT_EQ(std::string(s.utf8().get_data()), text);
}

// Floats as the engine's str() printed them: no exponent, 14 decimals less one per further
// integer digit, a trailing ".0" on whole numbers only, vectors and colours the same way.
TEST(ExtEngine, FloatsPrintAsTheEngineDoes) {
  const std::vector<std::pair<Variant, std::string>> cases = {
      {Variant(1e19), "10000000000000000000.0"},
      {Variant(9223372036854775808.0), "9223372036854775808.0"},
      {Variant(1e23), "99999999999999991611392.0"},
      {Variant(1e14 + 0.5), "100000000000000"},
      {Variant(99999.123456789), "99999.123456789"},
      {Variant(1.0 / 3.0), "0.33333333333333"},
      {Variant(1e-7), "0.0000001"},
      {Variant(2.5e-10), "0.00000000025"},
      {Variant(100.0), "100.0"},
      {Variant(-0.0), "0.0"},
      {Variant(godot::Vector2(1, 2.5)), "(1.0, 2.5)"},
      {Variant(godot::Vector3(1, 2, 3)), "(1.0, 2.0, 3.0)"},
      {Variant(godot::Color(1, 0, 0.5)), "(1.0, 0.0, 0.5, 1.0)"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(value.stringify().utf8().get_data(), text);
}

TEST(ExtEngine, HtmlColourCodes) {
  EXPECT_TRUE(godot::Color::html_is_valid("#ff8000"));
  EXPECT_TRUE(godot::Color::html_is_valid("F80"));
  EXPECT_TRUE(godot::Color::html_is_valid("#ff800080"));
  for (const char* bad : {"", "#", "red", "#ff80f", "#ff800", "ff80zz"}) {
    EXPECT_FALSE(godot::Color::html_is_valid(bad)) << bad;
  }
  EXPECT_EQ(godot::Color::html("#ff8000"), godot::Color(1.0f, 128.0f / 255.0f, 0.0f, 1.0f));
  EXPECT_EQ(godot::Color::html("f80c"), godot::Color(1.0f, 8.0f / 15.0f, 0.0f, 12.0f / 15.0f));
  host::ErrorCapture capture;
  EXPECT_EQ(godot::Color::html("red"), godot::Color());
  EXPECT_EQ(capture.take().size(), 1u);
}

TEST(ExtEngine, ImagesFromRawData) {
  struct Case {
    godot::Image::Format format;
    int bytes_per_pixel;
  };
  const std::vector<Case> cases = {{godot::Image::FORMAT_L8, 1},
                                   {godot::Image::FORMAT_RGB8, 3},
                                   {godot::Image::FORMAT_RGBA8, 4},
                                   {godot::Image::FORMAT_RF, 4},
                                   {godot::Image::FORMAT_RGBAF, 16}};
  for (const Case& c : cases) {
    godot::PackedByteArray bytes;
    bytes.resize(3 * 2 * c.bytes_per_pixel);
    bytes.fill(7);
    const godot::Ref<godot::Image> image = godot::Image::create_from_data(3, 2, false, c.format, bytes);
    ASSERT_TRUE(image.is_valid());
    EXPECT_EQ(image->get_width(), 3);
    EXPECT_EQ(image->get_height(), 2);
    EXPECT_EQ(image->get_format(), c.format);
    EXPECT_EQ(image->get_data(), bytes);
    // An image in a Variant stays alive with it.
    const Variant held = image;
    EXPECT_EQ(host::typed_text(held), "Image(3, 2, format " + std::to_string(c.format) + ")");
  }
  host::ErrorCapture capture;
  godot::PackedByteArray short_data;
  short_data.resize(5);
  // As in the engine, data that does not fit gives an empty image, not a null reference.
  for (const godot::Ref<godot::Image>& empty :
       {godot::Image::create_from_data(3, 2, false, godot::Image::FORMAT_L8, short_data),
        godot::Image::create_from_data(0, 2, false, godot::Image::FORMAT_L8, {})}) {
    ASSERT_TRUE(empty.is_valid());
    EXPECT_TRUE(empty->is_empty());
    EXPECT_EQ(empty->get_width(), 0);
  }
  EXPECT_EQ(capture.take().size(), 2u);
}

void probe_call(void* userdata, GDExtensionClassInstancePtr instance, const GDExtensionConstVariantPtr*,
                GDExtensionInt count, GDExtensionVariantPtr r_return, GDExtensionCallError* r_error) {
  auto* probe = static_cast<RecordProbe*>(static_cast<godot::Wrapped*>(instance));
  probe->calls += 1;
  *static_cast<Variant*>(r_return) = *static_cast<const std::int64_t*>(userdata) + count;
  *r_error = GDExtensionCallError{GDEXTENSION_CALL_OK, 0, 0};
}

void probe_ptrcall(void* userdata, GDExtensionClassInstancePtr instance, const GDExtensionConstTypePtr* args,
                   GDExtensionTypePtr r_return) {
  auto* probe = static_cast<RecordProbe*>(static_cast<godot::Wrapped*>(instance));
  probe->calls += 1;
  *static_cast<std::int64_t*>(r_return) =
      *static_cast<const std::int64_t*>(userdata) + *static_cast<const std::int64_t*>(args[0]);
}

// The engine keeps its own copy of a method record: what the record said comes back from the
// listing after the record and everything it pointed to are gone, and calls go through its
// entries with its userdata. A record from another library, for an unknown class or under a
// name taken already is refused.
TEST(ExtEngine, TheEngineKeepsACopyOfEachMethodRecord) {
  if (!godot::ClassDB::class_exists("RecordProbe")) godot::ClassDB::register_class<RecordProbe>();
  const auto register_method = reinterpret_cast<GDExtensionInterfaceClassdbRegisterExtensionClassMethod>(
      host::get_proc_address("classdb_register_extension_class_method"));
  ASSERT_NE(register_method, nullptr);
  static const std::int64_t kUserdata = 40;
  auto record = [&](const char* name, GDExtensionConstStringNamePtr class_name, GDExtensionClassLibraryPtr library) {
    auto method_name = std::make_unique<godot::StringName>(name);
    auto result_name = std::make_unique<godot::StringName>();
    auto parameter_name = std::make_unique<godot::StringName>("value");
    auto object_class = std::make_unique<godot::StringName>("Image");
    auto hint = std::make_unique<godot::String>("Image");
    auto no_hint = std::make_unique<godot::String>();
    GDExtensionPropertyInfo result{
        GDEXTENSION_VARIANT_TYPE_OBJECT,    result_name->_native_ptr(), object_class->_native_ptr(),
        godot::PROPERTY_HINT_RESOURCE_TYPE, hint->_native_ptr(),        godot::PROPERTY_USAGE_DEFAULT};
    GDExtensionPropertyInfo parameter{GDEXTENSION_VARIANT_TYPE_INT, parameter_name->_native_ptr(),
                                      result_name->_native_ptr(),   godot::PROPERTY_HINT_NONE,
                                      no_hint->_native_ptr(),       godot::PROPERTY_USAGE_DEFAULT};
    GDExtensionClassMethodArgumentMetadata metadata = GDEXTENSION_METHOD_ARGUMENT_METADATA_INT_IS_INT64;
    GDExtensionClassMethodInfo info{method_name->_native_ptr(),
                                    const_cast<std::int64_t*>(&kUserdata),
                                    &probe_call,
                                    &probe_ptrcall,
                                    GDEXTENSION_METHOD_FLAG_NORMAL | GDEXTENSION_METHOD_FLAG_CONST,
                                    true,
                                    &result,
                                    GDEXTENSION_METHOD_ARGUMENT_METADATA_NONE,
                                    1,
                                    &parameter,
                                    &metadata,
                                    0,
                                    nullptr};
    register_method(library, class_name, &info);
    // Everything the record pointed to goes now: the engine must have copied it.
  };
  const godot::StringName probe_class("RecordProbe");
  const godot::StringName unknown_class("NoSuchClass");
  host::ErrorCapture capture;
  record("first", probe_class._native_ptr(), host::library());
  record("first", probe_class._native_ptr(), host::library());
  record("second", unknown_class._native_ptr(), host::library());
  int other_library = 0;
  record("third", probe_class._native_ptr(), &other_library);
  EXPECT_EQ(capture.take().size(), 3u);

  const std::optional<host::Class> cls = host::class_info("RecordProbe");
  ASSERT_TRUE(cls.has_value());
  ASSERT_EQ(cls->methods.size(), 1u);
  const host::Method& method = cls->methods[0];
  EXPECT_EQ(method.name, "first");
  EXPECT_EQ(method.flags, GDEXTENSION_METHOD_FLAG_NORMAL | GDEXTENSION_METHOD_FLAG_CONST);
  EXPECT_EQ(method.default_arguments, 0u);
  ASSERT_TRUE(method.has_result);
  EXPECT_EQ(method.result.type, Variant::OBJECT);
  EXPECT_EQ(method.result.class_name, "Image");
  EXPECT_EQ(method.result.hint, static_cast<std::uint32_t>(godot::PROPERTY_HINT_RESOURCE_TYPE));
  EXPECT_EQ(method.result.hint_string, "Image");
  EXPECT_EQ(method.result.metadata, GDEXTENSION_METHOD_ARGUMENT_METADATA_NONE);
  ASSERT_EQ(method.parameters.size(), 1u);
  EXPECT_EQ(method.parameters[0].name, "value");
  EXPECT_EQ(method.parameters[0].type, Variant::INT);
  EXPECT_EQ(method.parameters[0].metadata, GDEXTENSION_METHOD_ARGUMENT_METADATA_INT_IS_INT64);

  host::Instance instance("RecordProbe");
  const host::CallResult called = host::call(instance.get(), "first", {Variant(1), Variant(2)});
  EXPECT_TRUE(called.ok());
  EXPECT_EQ(host::typed_text(called.value), "42");
  const std::int64_t argument = 5;
  std::int64_t result = 0;
  EXPECT_TRUE(host::ptrcall(instance.get(), "first", {&argument}, &result).empty());
  EXPECT_EQ(result, 45);
  EXPECT_EQ(instance.as<RecordProbe>()->calls, 2);
}

// Pointer-call values as the engine lays them out: a bool is one byte, every int 64 bits,
// every float a double; a counted object result is set into the engine's reference, which then
// holds it, and a null one leaves the engine's reference alone.
TEST(ExtEngine, PointerCallValuesLieAsTheEngineLaysThemOut) {
  const std::uint8_t yes = 1;
  EXPECT_TRUE(godot::PtrToArg<bool>::convert(&yes));
  std::uint8_t byte = 0;
  godot::PtrToArg<bool>::encode(true, &byte);
  EXPECT_EQ(byte, 1);
  const std::int64_t wide = (std::int64_t{1} << 40) + 3;
  EXPECT_EQ(godot::PtrToArg<std::int32_t>::convert(&wide), 3);
  EXPECT_EQ(godot::PtrToArg<std::int64_t>::convert(&wide), wide);
  double real = 0.0;
  godot::PtrToArg<float>::encode(0.5f, &real);
  EXPECT_EQ(real, 0.5);
  godot::String text = "kept";
  godot::PtrToArg<godot::String>::encode(godot::String("new"), &text);
  EXPECT_EQ(text, godot::String("new"));

  godot::PackedByteArray bytes;
  bytes.resize(4);
  godot::Ref<godot::Image> image = godot::Image::create_from_data(2, 2, false, godot::Image::FORMAT_L8, bytes);
  host::ObjectRef engine_ref;
  godot::PtrToArg<godot::Ref<godot::Image>>::encode(image, &engine_ref);
  EXPECT_EQ(engine_ref.ptr(), image.ptr());
  image = godot::Ref<godot::Image>();
  ASSERT_TRUE(engine_ref.is_valid());
  EXPECT_EQ(engine_ref->get_reference_count(), 1);
  EXPECT_EQ(godot::PtrToArg<godot::Ref<godot::Image>>::convert(&engine_ref)->get_width(), 2);
  godot::PtrToArg<godot::Ref<godot::Image>>::encode(godot::Ref<godot::Image>(), &engine_ref);
  EXPECT_TRUE(engine_ref.is_valid());
}

}  // namespace
}  // namespace vardeck
