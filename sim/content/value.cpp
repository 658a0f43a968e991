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

// Decimal, padded with leading zeros to at least `width` digits.
void append_padded(std::string& out, unsigned value, std::size_t width) {
  const std::string digits = std::to_string(value);
  if (digits.size() < width) out.append(width - digits.size(), '0');
  out += digits;
}

// The TOML spelling of a date-time: 1979-05-27T07:32:00.5-07:30, 1979-05-27, 07:32:00.
std::string date_time_text(const DateTime& dt) {
  std::string out;
  if (dt.date) {
    append_padded(out, dt.date->year, 4);
    out += '-';
    append_padded(out, dt.date->month, 2);
    out += '-';
    append_padded(out, dt.date->day, 2);
  }
  if (dt.time) {
    if (dt.date) out += 'T';
    append_padded(out, dt.time->hour, 2);
    out += ':';
    append_padded(out, dt.time->minute, 2);
    out += ':';
    append_padded(out, dt.time->second, 2);
    if (dt.time->nanosecond != 0) {
      std::string fraction;
      append_padded(fraction, dt.time->nanosecond, 9);
      while (fraction.back() == '0') fraction.pop_back();
      out += '.' + fraction;
    }
  }
  if (dt.offset_minutes) {
    const int total = *dt.offset_minutes;
    if (total == 0) {
      out += 'Z';
    } else {
      const auto magnitude = static_cast<unsigned>(total < 0 ? -total : total);
      out += total < 0 ? '-' : '+';
      append_padded(out, magnitude / 60, 2);
      out += ':';
      append_padded(out, magnitude % 60, 2);
    }
  }
  return out;
}

}  // namespace

std::string describe(const Value& value) {
  switch (value.kind()) {
    case ValueKind::text: return "string " + quoted(*value.get_if<std::string>());
    case ValueKind::integer: return "integer `" + std::to_string(*value.get_if<std::int64_t>()) + "`";
    case ValueKind::floating: return "floating point `" + float_text(*value.get_if<double>()) + "`";
    case ValueKind::boolean: return *value.get_if<bool>() ? "boolean `true`" : "boolean `false`";
    case ValueKind::date_time: return "datetime `" + date_time_text(*value.get_if<DateTime>()) + "`";
    case ValueKind::array: return "sequence";
    case ValueKind::table: return "map";
  }
  return "value";
}

}  // namespace vardeck::content
