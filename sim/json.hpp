#pragma once
// A compact JSON writer: no whitespace between tokens, members in the order they are written,
// exact 64-bit integers and shortest round-trip floats. A record with a field list is written
// as an object of its fields. It writes the text the content fingerprint hashes, so its output
// form must not drift.
#include <concepts>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/fields.hpp"
#include "sim/id.hpp"
#include "sim/terrain.hpp"

namespace vardeck {
enum class TemplateRole : std::uint8_t;
enum class ConstructionEffect : std::uint8_t;
}  // namespace vardeck

namespace vardeck::json {

// Appends `text` as a JSON string: quote and backslash escaped, the control characters
// 0x08, 0x09, 0x0A, 0x0C, 0x0D as \b \t \n \f \r, every other byte below 0x20 as \u00xx
// (lowercase hex); all other bytes (slash, 0x7F, UTF-8 sequences) unchanged.
void append_string(std::string& out, std::string_view text);

// Appends a finite double in its shortest form that reads back to the same value; a value
// that would read back as an integer gets ".0". Returns false, appending nothing, for NaN and
// infinities, which JSON cannot hold.
bool append_double(std::string& out, double value);
// The same for a 32-bit float: shortest among the texts that read back to the same 32-bit
// value (0.42f is "0.42", not the digits of its 64-bit widening), read back as a double and
// then narrowed, the way save files are read.
bool append_float(std::string& out, float value);

class Writer {
 public:
  // Values. Inside an array each value is preceded by a comma unless it is the first; inside
  // an object a value must follow `key`.
  Writer& begin_object();
  Writer& end_object();
  Writer& begin_array();
  Writer& end_array();
  Writer& string(std::string_view text);
  Writer& integer(std::int64_t v);
  Writer& unsigned_integer(std::uint64_t v);
  Writer& boolean(bool v);
  Writer& null();
  // A non-finite value is written as null and marks the writer as failed.
  Writer& number(double v);
  Writer& number(float v);

  // The formatter of clang 14 would join the requires-clause onto the declaration.
  // clang-format off
  template <std::integral T>
    requires(!std::same_as<T, bool>)
  Writer& value(T v) {
    // clang-format on
    if constexpr (std::is_signed_v<T>) {
      return integer(static_cast<std::int64_t>(v));
    } else {
      return unsigned_integer(static_cast<std::uint64_t>(v));
    }
  }
  Writer& value(bool v) { return boolean(v); }
  Writer& value(std::string_view v) { return string(v); }
  Writer& value(const std::string& v) { return string(v); }
  Writer& value(const char* v) { return string(v); }
  Writer& value(double v) { return number(v); }
  Writer& value(float v) { return number(v); }
  // A dense content id (ResourceId, EquipmentId, ConstructionId) as its plain position.
  template <class Tag>
  Writer& value(Id<Tag, std::uint16_t> id) {
    return unsigned_integer(id.value);
  }
  // A template role as its content spelling: "line", "mobile", "armored" or "custom".
  Writer& value(TemplateRole role);
  // A construction effect as its content spelling: "civilian_factory", "military_factory" or
  // "infrastructure".
  Writer& value(ConstructionEffect effect);
  // A terrain class as its name with a capital first letter ("Mountains"), not its content id.
  Writer& value(Terrain terrain);
  // An optional value: null when absent.
  template <class T>
  Writer& value(const std::optional<T>& v) {
    return v ? value(*v) : null();
  }
  // A list as an array of its items in order.
  template <class T>
  Writer& value(const std::vector<T>& items) {
    begin_array();
    for (const auto& item : items) value(item);
    return end_array();
  }
  // An ordered map as an object whose member names are its keys, in ascending byte order.
  template <class T>
  Writer& value(const std::map<std::string, T>& items) {
    begin_object();
    for (const auto& [name, item] : items) member(name, item);
    return end_object();
  }
  // A record as an object with one member per field, named and ordered as its field list; no
  // member is left out, whatever its value.
  template <Described R>
  Writer& value(const R& record) {
    begin_object();
    for_each_field<R>([&](const auto& f) { member(f.name, f.of(record)); });
    return end_object();
  }

  // A member name: a comma unless it is the object's first member, the name, a colon.
  Writer& key(std::string_view name);

  template <class T>
  Writer& member(std::string_view name, const T& v) {
    key(name);
    return value(v);
  }

  // False once a value without a JSON form (a non-finite number) was written.
  bool ok() const { return ok_; }
  // True when every object and array begun has been ended.
  bool complete() const { return stack_.empty() && !out_.empty(); }

  const std::string& str() const { return out_; }
  std::string take() { return std::move(out_); }

 private:
  struct Level {
    bool object;
    bool first;
  };
  void before_value();

  std::string out_;
  std::vector<Level> stack_;
  bool after_key_ = false;
  bool ok_ = true;
};

std::string_view template_role_name(TemplateRole role);
std::string_view construction_effect_name(ConstructionEffect effect);

}  // namespace vardeck::json
