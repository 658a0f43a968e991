#include "ext/variant_call.hpp"

#include <godot_cpp/variant/array.hpp>

#include "ext/convert.hpp"

namespace vardeck::ext {

namespace {

std::string type_name(godot::Variant::Type type) { return to_std(godot::Variant::get_type_name(type)); }

}  // namespace

bool argument_fits(const godot::Variant& value, godot::Variant::Type type, std::string& reason) {
  const godot::Variant::Type given = value.get_type();
  if (!godot::Variant::can_convert_strict(given, type)) {
    reason = "cannot convert it from " + type_name(given) + " to " + type_name(type);
    return false;
  }
  if (type == godot::Variant::ARRAY && given == godot::Variant::ARRAY && static_cast<godot::Array>(value).is_typed()) {
    reason = "a typed Array is given where an untyped one is taken";
    return false;
  }
  if (type == godot::Variant::INT && given == godot::Variant::FLOAT) {
    // Not a number, an infinity or a value beyond the 64-bit range has no integer to truncate
    // to; machines disagree on what the conversion gives, so the game never sees one.
    const double number = static_cast<double>(value);
    if (!(number >= -9223372036854775808.0 && number < 9223372036854775808.0)) {
      reason = "the float " + to_std(value.stringify()) + " has no int value";
      return false;
    }
  }
  return true;
}

std::string count_reason(std::size_t expected, std::int64_t got) {
  return "expected " + std::to_string(expected) + " argument(s), got " + std::to_string(got);
}

std::string argument_reason(std::size_t index, std::string_view name, const std::string& detail) {
  return "argument " + std::to_string(index + 1) + " (" + std::string(name) + "): " + detail;
}

}  // namespace vardeck::ext
