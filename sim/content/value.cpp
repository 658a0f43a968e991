#include "sim/content/value.hpp"

#include <array>
#include <charconv>
#include <cmath>

namespace vardeck::content {

bool operator==(const Value& a, const Value& b) {
  // std::variant compares the alternative first and then with the alternative's ==, which for
  // double is numeric (NaN unequal to itself) and recurses into arrays and tables.
  return a.data == b.data;
}

std::string quoted(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  for (char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    switch (ch) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default:
        if (byte < 0x20 || byte == 0x7f) {
          out += "\\u{";
          if (byte >= 0x10) out += kHex[byte >> 4];
          out += kHex[byte & 0xf];
          out += '}';
        } else {
          out += ch;
        }
    }
  }
  out += '"';
  return out;
}

namespace {

std::string float_text(double d) {
  if (std::isnan(d)) return "NaN";
  if (std::isinf(d)) return d < 0 ? "-inf" : "inf";
  std::array<char, 64> buf{};
  auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), d);
  std::string s(buf.data(), ec == std::errc{} ? end : buf.data());
  // Keep a float recognisable as one: 1.0 rather than 1.
  if (s.find_first_of(".eE") == std::string::npos) s += ".0";
  return s;
}

}  // namespace

std::string describe(const Value& value) {
  switch (value.kind()) {
    case ValueKind::text: return "string " + quoted(*value.get_if<std::string>());
    case ValueKind::integer: return "integer `" + std::to_string(*value.get_if<std::int64_t>()) + "`";
    case ValueKind::floating: return "floating point `" + float_text(*value.get_if<double>()) + "`";
    case ValueKind::boolean: return *value.get_if<bool>() ? "boolean `true`" : "boolean `false`";
    case ValueKind::date_time: return "datetime";
    case ValueKind::array: return "sequence";
    case ValueKind::table: return "map";
  }
  return "value";
}

}  // namespace vardeck::content
