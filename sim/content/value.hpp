#pragma once
// The content packs' own model of a TOML document. Every parsed file is converted into it at
// once, so merging and record reading never see the parser's types. Tables are ordered maps
// keyed by the bytes of the key, so walking a table is always in ascending byte order.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "sim/quoted.hpp"

namespace vardeck::content {

struct LocalDate {
  std::uint16_t year = 0;
  std::uint8_t month = 0;
  std::uint8_t day = 0;
  friend bool operator==(const LocalDate&, const LocalDate&) = default;
};

struct LocalTime {
  std::uint8_t hour = 0;
  std::uint8_t minute = 0;
  std::uint8_t second = 0;
  std::uint32_t nanosecond = 0;
  friend bool operator==(const LocalTime&, const LocalTime&) = default;
};

// Any of the TOML date-time forms: offset date-time, local date-time, local date, local time.
struct DateTime {
  std::optional<LocalDate> date;
  std::optional<LocalTime> time;
  std::optional<std::int16_t> offset_minutes;
  friend bool operator==(const DateTime&, const DateTime&) = default;
};

struct Value;
using Array = std::vector<Value>;
// std::string orders by char_traits<char>, which compares as unsigned bytes.
using Table = std::map<std::string, Value>;

enum class ValueKind : std::uint8_t { text, integer, floating, boolean, date_time, array, table };

struct Value {
  // Alternative order matches ValueKind.
  using Data = std::variant<std::string, std::int64_t, double, bool, DateTime, Array, Table>;
  Data data;

  Value() = default;
  Value(std::string s) : data(std::move(s)) {}
  Value(std::string_view s) : data(std::string(s)) {}
  Value(const char* s) : data(std::string(s)) {}
  Value(std::int64_t i) : data(i) {}
  Value(int i) : data(std::int64_t{i}) {}
  Value(double d) : data(d) {}
  Value(bool b) : data(b) {}
  Value(DateTime d) : data(std::move(d)) {}
  Value(Array a) : data(std::move(a)) {}
  Value(Table t) : data(std::move(t)) {}

  ValueKind kind() const { return static_cast<ValueKind>(data.index()); }

  template <class T>
  bool is() const {
    return std::holds_alternative<T>(data);
  }
  template <class T>
  T* get_if() {
    return std::get_if<T>(&data);
  }
  template <class T>
  const T* get_if() const {
    return std::get_if<T>(&data);
  }

  // Same kind and same value; floats compare numerically (a NaN equals nothing), arrays and
  // tables element by element. An integer never equals a float or a text.
  friend bool operator==(const Value& a, const Value& b);
};

using vardeck::quoted;

// How the record reader names a value it found: `string "x"`, "integer `5`",
// "floating point `1.5`", "boolean `true`", "datetime `1979-05-27`", "sequence", "map".
std::string describe(const Value& value);

}  // namespace vardeck::content
