/*
 * Turns single TOML values into typed fields and words the faults that pack authors see. A
 * read_value overload checks the kind of the value, then either writes out and returns an empty
 * Fault, or returns a ReadFault and leaves out as it was. The integer overloads share read_integer
 * and the enumerations share read_variant. The templates in the header call these overloads for
 * the fields of a record and put keys in front of the path as a fault travels outward.
 */
#include "sim/content/reader.hpp"

#include <array>
#include <limits>

namespace vardeck::content {
namespace {

// The kind names used where an enumeration's one-key table holds a value of the wrong kind.
std::string_view kind_name(const Value& v) {
  switch (v.kind()) {
    case ValueKind::text: return "string";
    case ValueKind::integer: return "integer";
    case ValueKind::floating: return "float";
    case ValueKind::boolean: return "boolean";
    case ValueKind::date_time: return "datetime";
    case ValueKind::array: return "array";
    case ValueKind::table: return "table";
  }
  return "value";
}

template <class T>
Fault read_integer(const Value& v, T& out, std::string_view width) {
  const std::int64_t* i = v.get_if<std::int64_t>();
  if (i == nullptr) return invalid_type(v, width);
  using Limits = std::numeric_limits<T>;
  // The signed branch compares as 64-bit signed numbers. The unsigned branch rules out negatives
  // before its cast, since -1 would turn into a huge number. For u8, 255 passes while 256 and -1
  // fail.
  const bool fits =
      std::is_signed_v<T>
          ? (*i >= static_cast<std::int64_t>(Limits::min()) && *i <= static_cast<std::int64_t>(Limits::max()))
          : (*i >= 0 && static_cast<std::uint64_t>(*i) <= static_cast<std::uint64_t>(Limits::max()));
  if (!fits) {
    return ReadFault{concat({"invalid value: ", describe(v), ", expected ", width}), {}};
  }
  out = static_cast<T>(*i);
  return std::nullopt;
}

// The index of a spelling in names is cast to E, so names must follow the enumerators' values from
// 0 upward without gaps. In the TemplateRole list, armored has index 2 and gives the enumerator of
// value 2. Matching is exact, letter case included.
template <class E, std::size_t N>
Fault read_variant(const Value& v, E& out, const std::array<std::string_view, N>& names) {
  const auto unknown = [&](const std::string& name) {
    std::string line = concat({"unknown variant `", name, "`, expected one of "});
    for (std::size_t i = 0; i < N; ++i) {
      if (i != 0) line += ", ";
      line += concat({"`", names[i], "`"});
    }
    return ReadFault{line, {}};
  };
  const auto find = [&](const std::string& name) -> std::optional<E> {
    for (std::size_t i = 0; i < N; ++i) {
      if (names[i] == name) return static_cast<E>(i);
    }
    return std::nullopt;
  };
  if (const std::string* s = v.get_if<std::string>()) {
    const auto e = find(*s);
    if (!e) return unknown(*s);
    out = *e;
    return std::nullopt;
  }
  if (const Table* t = v.get_if<Table>()) {
    // The general form of an enumeration value: one key, the spelling, over an empty value.
    if (t->empty()) return ReadFault{"wanted exactly 1 element, found 0 elements", {}};
    if (t->size() > 1) return ReadFault{"wanted exactly 1 element, more than 1 element", {}};
    // Exactly one entry is left here: for { armored = {} }, name is armored and inner is the empty
    // table. An unknown spelling is reported before the inner value is looked at.
    const auto& [name, inner] = *t->begin();
    const auto e = find(name);
    if (!e) return unknown(name);
    if (const Table* it = inner.get_if<Table>()) {
      if (!it->empty()) return ReadFault{"expected empty table", {}};
    } else if (const Array* ia = inner.get_if<Array>()) {
      if (!ia->empty()) return ReadFault{"expected empty array", {}};
    } else {
      return ReadFault{concat({"expected table, found ", kind_name(inner)}), {}};
    }
    out = *e;
    return std::nullopt;
  }
  return invalid_type(v, "string only");
}

}  // namespace

// A fault at key rifle inside the field equipment has a path of two parts and adds a second line
// naming equipment.rifle. With an empty path the first line stands alone.
std::string ReadFault::message() const {
  std::string out = concat({line, "\n"});
  if (!path.empty()) {
    out += "in `";
    for (std::size_t i = 0; i < path.size(); ++i) {
      if (i != 0) out += ".";
      out += path[i];
    }
    out += "`\n";
  }
  return out;
}

ReadFault invalid_type(const Value& found, std::string_view expected) {
  return ReadFault{concat({"invalid type: ", describe(found), ", expected ", expected}), {}};
}

Fault read_value(const Value& v, std::string& out) {
  const std::string* s = v.get_if<std::string>();
  if (s == nullptr) return invalid_type(v, "a string");
  out = *s;
  return std::nullopt;
}

Fault read_value(const Value& v, bool& out) {
  const bool* b = v.get_if<bool>();
  if (b == nullptr) return invalid_type(v, "a boolean");
  out = *b;
  return std::nullopt;
}

Fault read_value(const Value& v, std::uint8_t& out) { return read_integer(v, out, "u8"); }
Fault read_value(const Value& v, std::uint32_t& out) { return read_integer(v, out, "u32"); }
Fault read_value(const Value& v, std::uint64_t& out) { return read_integer(v, out, "u64"); }
Fault read_value(const Value& v, std::int32_t& out) { return read_integer(v, out, "i32"); }
Fault read_value(const Value& v, std::int64_t& out) { return read_integer(v, out, "i64"); }

// A value that is present must be a valid u8; no spelling stands for an empty optional.
Fault read_value(const Value& v, std::optional<std::uint8_t>& out) {
  std::uint8_t value = 0;
  if (Fault f = read_value(v, value)) return f;
  out = value;
  return std::nullopt;
}

Fault read_value(const Value& v, std::vector<std::string>& out) {
  const Array* items = v.get_if<Array>();
  if (items == nullptr) return invalid_type(v, "a sequence");
  // Items collect in a local list, so a bad item in the middle leaves out untouched. The item's
  // fault is passed on without its index, so the message does not tell which item failed.
  std::vector<std::string> result;
  result.reserve(items->size());
  for (const Value& item : *items) {
    std::string s;
    if (Fault f = read_value(item, s)) return f;
    result.push_back(std::move(s));
  }
  out = std::move(result);
  return std::nullopt;
}

Fault read_value(const Value& v, TemplateRole& out) {
  static constexpr std::array<std::string_view, 4> kNames = {"line", "mobile", "armored", "custom"};
  return read_variant(v, out, kNames);
}

Fault read_value(const Value& v, ConstructionEffect& out) {
  static constexpr std::array<std::string_view, 3> kNames = {"civilian_factory", "military_factory", "infrastructure"};
  return read_variant(v, out, kNames);
}

Result<PackInfo, ReadFault> read_pack_info(const Table& top) { return read_record_table<PackInfo>(top); }

}  // namespace vardeck::content
