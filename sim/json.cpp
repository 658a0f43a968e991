/*
 * Builds JSON text by appending to one string, while a stack of open objects and arrays decides
 * where commas go. Every value, scalar or container, first passes through before_value, which
 * places the comma between array items; key places the one between object members. A correct order
 * of calls is the caller's duty, checked by assert alone. A non-finite number is instead recorded
 * in ok_, and writing goes on.
 */
#include "sim/json.hpp"

#include <array>
#include <bit>
#include <cassert>
#include <charconv>
#include <cmath>

#include "sim/content.hpp"

namespace vardeck::json {

void append_string(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  for (const char c : text) {
    // Unsigned, because where char is signed the bytes of a UTF-8 sequence would be negative and
    // pass the test for control characters below.
    const auto byte = static_cast<unsigned char>(c);
    switch (byte) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case 0x08: out += "\\b"; break;
      case 0x09: out += "\\t"; break;
      case 0x0A: out += "\\n"; break;
      case 0x0C: out += "\\f"; break;
      case 0x0D: out += "\\r"; break;
      default:
        if (byte < 0x20) {
          out += "\\u00";
          out.push_back(kHex[byte >> 4]);
          out.push_back(kHex[byte & 0x0F]);
        } else {
          out.push_back(c);
        }
    }
  }
  out.push_back('"');
}

namespace {

template <class F>
bool append_floating(std::string& out, F value) {
  // to_chars would spell these values as inf or nan, which are not JSON tokens.
  if (!std::isfinite(value)) return false;
  std::array<char, 32> buf{};
  const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value);
  assert(res.ec == std::errc{});
  const std::string_view text(buf.data(), static_cast<std::size_t>(res.ptr - buf.data()));
  out += text;
  // Keep the token a float for readers that tell integers and floats apart.
  if (text.find_first_of(".e") == std::string_view::npos) out += ".0";
  return true;
}

}  // namespace

bool append_double(std::string& out, double value) { return append_floating(out, value); }
bool append_float(std::string& out, float value) {
  if (!std::isfinite(value)) return false;
  // Readers take a number as a double and narrow it. For one 32-bit value in billions (such as
  // 7.038531e-26) the float's shortest text, read that way, rounds twice and lands on the
  // neighbouring float; the widened value's shortest text reads back exactly.
  std::string text;
  append_floating(text, value);
  double back = 0.0;
  std::from_chars(text.data(), text.data() + text.size(), back);
  // Comparing bits instead of values also tells -0.0 from 0.0, which == treats as equal.
  if (std::bit_cast<std::uint32_t>(static_cast<float>(back)) != std::bit_cast<std::uint32_t>(value)) {
    text.clear();
    // Widening a float to double is exact, so this longer text reads back to the same double and
    // narrows without a second rounding.
    append_floating(text, static_cast<double>(value));
  }
  out += text;
  return true;
}

void Writer::before_value() {
  if (stack_.empty()) {
    assert(out_.empty() && "a JSON text holds one top-level value");
    return;
  }
  Level& top = stack_.back();
  if (top.object) {
    assert(after_key_ && "an object member needs its key first");
    after_key_ = false;
    // The comma and the level's first flag were already handled by key, so a member's value adds
    // nothing here.
    return;
  }
  if (!top.first) out_.push_back(',');
  top.first = false;
}

Writer& Writer::key(std::string_view name) {
  assert(!stack_.empty() && stack_.back().object && !after_key_);
  Level& top = stack_.back();
  if (!top.first) out_.push_back(',');
  top.first = false;
  append_string(out_, name);
  out_.push_back(':');
  after_key_ = true;
  return *this;
}

Writer& Writer::begin_object() {
  // Must run before the push: the comma belongs to the enclosing level. For a second object in an
  // array it writes the comma there, then the new level starts with its own first flag set.
  before_value();
  out_.push_back('{');
  stack_.push_back({true, true});
  return *this;
}

Writer& Writer::end_object() {
  assert(!stack_.empty() && stack_.back().object && !after_key_);
  stack_.pop_back();
  out_.push_back('}');
  return *this;
}

Writer& Writer::begin_array() {
  before_value();
  out_.push_back('[');
  stack_.push_back({false, true});
  return *this;
}

Writer& Writer::end_array() {
  assert(!stack_.empty() && !stack_.back().object);
  stack_.pop_back();
  out_.push_back(']');
  return *this;
}

Writer& Writer::string(std::string_view text) {
  before_value();
  append_string(out_, text);
  return *this;
}

Writer& Writer::integer(std::int64_t v) {
  before_value();
  // The longest 64-bit value, signed or unsigned, takes 20 characters, so the conversion cannot
  // run out of room.
  std::array<char, 24> buf{};
  const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), v);
  out_.append(buf.data(), res.ptr);
  return *this;
}

Writer& Writer::unsigned_integer(std::uint64_t v) {
  before_value();
  std::array<char, 24> buf{};
  const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), v);
  out_.append(buf.data(), res.ptr);
  return *this;
}

Writer& Writer::boolean(bool v) {
  before_value();
  out_ += v ? "true" : "false";
  return *this;
}

Writer& Writer::null() {
  before_value();
  out_ += "null";
  return *this;
}

Writer& Writer::number(double v) {
  before_value();
  if (!append_double(out_, v)) {
    // The comma or key is already out, so null keeps the text well formed; ok_ then stays false
    // for the writer's lifetime.
    out_ += "null";
    ok_ = false;
  }
  return *this;
}

Writer& Writer::number(float v) {
  before_value();
  if (!append_float(out_, v)) {
    out_ += "null";
    ok_ = false;
  }
  return *this;
}

std::string_view template_role_name(TemplateRole role) {
  switch (role) {
    case TemplateRole::line: return "line";
    case TemplateRole::mobile: return "mobile";
    case TemplateRole::armored: return "armored";
    case TemplateRole::custom: return "custom";
  }
  // Reached only by a value outside the enumerators, such as one cast from an integer.
  return "custom";
}

std::string_view construction_effect_name(ConstructionEffect effect) {
  switch (effect) {
    case ConstructionEffect::civilian_factory: return "civilian_factory";
    case ConstructionEffect::military_factory: return "military_factory";
    case ConstructionEffect::infrastructure: return "infrastructure";
  }
  return "civilian_factory";
}

Writer& Writer::value(TemplateRole role) { return string(template_role_name(role)); }
Writer& Writer::value(ConstructionEffect effect) { return string(construction_effect_name(effect)); }
Writer& Writer::value(Terrain terrain) { return string(terrain_name(terrain)); }

}  // namespace vardeck::json
