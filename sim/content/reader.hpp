#pragma once
// Reads content records out of TOML values, with the message texts pack authors see. One
// engine reads any record with a field list (sim/fields.hpp) in both forms: a table by key
// names, or an array of the field values in field order.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/content.hpp"
#include "sim/content/value.hpp"
#include "sim/fields.hpp"
#include "sim/result.hpp"

namespace vardeck::content {

// Joins message pieces.
inline std::string concat(std::initializer_list<std::string_view> parts) {
  std::size_t size = 0;
  for (const std::string_view p : parts) size += p.size();
  std::string out;
  out.reserve(size);
  for (const std::string_view p : parts) out += p;
  return out;
}

// Why a value did not read: the first line of the message (without its line break) and the
// key path from the record's field inward.
struct ReadFault {
  std::string line;
  std::vector<std::string> path;

  // "line\n", followed by "in `a.b`\n" when the fault lies inside a field's value.
  std::string message() const;
};
using Fault = std::optional<ReadFault>;

ReadFault invalid_type(const Value& found, std::string_view expected);

// Readers of one field value by its type.
Fault read_value(const Value& v, std::string& out);
Fault read_value(const Value& v, bool& out);
Fault read_value(const Value& v, std::uint8_t& out);
Fault read_value(const Value& v, std::uint32_t& out);
Fault read_value(const Value& v, std::uint64_t& out);
Fault read_value(const Value& v, std::int32_t& out);
Fault read_value(const Value& v, std::int64_t& out);
Fault read_value(const Value& v, std::optional<std::uint8_t>& out);
Fault read_value(const Value& v, std::vector<std::string>& out);
Fault read_value(const Value& v, TemplateRole& out);
Fault read_value(const Value& v, ConstructionEffect& out);

// A table whose every value reads as T; a faulty value adds its key to the path.
template <class T>
Fault read_value(const Value& v, std::map<std::string, T>& out) {
  const Table* table = v.get_if<Table>();
  if (table == nullptr) return invalid_type(v, "a map");
  std::map<std::string, T> result;
  for (const auto& [key, item] : *table) {
    T value{};
    if (Fault f = read_value(item, value)) {
      f->path.insert(f->path.begin(), key);
      return f;
    }
    result.emplace_hint(result.end(), key, std::move(value));
  }
  out = std::move(result);
  return std::nullopt;
}

// A record written as a table, by key names; keys that name no field are skipped unchecked.
template <Described R>
Result<R, ReadFault> read_record_table(const Table& table) {
  R record{};
  std::array<bool, field_count<R>()> seen{};
  // Keys come in ascending byte order, so among several bad values the smallest key is
  // reported; values are all read before any missing key is looked for.
  for (const auto& entry : table) {
    const std::string& key = entry.first;
    const Value& item = entry.second;
    Fault fault;
    std::size_t i = 0;
    any_field<R>([&](const auto& f) {
      if (f.name != key) {
        ++i;
        return false;
      }
      fault = read_value(item, f.of(record));
      seen[i] = true;
      return true;
    });
    if (fault) {
      fault->path.insert(fault->path.begin(), key);
      return err(std::move(*fault));
    }
  }
  std::string_view missing;
  std::size_t i = 0;
  const bool any_missing = any_field<R>([&](const auto& f) {
    if (f.required && !seen[i]) {
      missing = f.name;
      return true;
    }
    ++i;
    return false;
  });
  if (any_missing) return err(ReadFault{concat({"missing field `", missing, "`"}), {}});
  return record;
}

// A record written as a table by key names, or as an array of its field values in field order
// (trailing optional values may be left out).
template <Described R>
Result<R, ReadFault> read_record(const Value& v) {
  constexpr std::size_t count = field_count<R>();
  const std::string_view type_name = Fields<R>::name;
  if (const Table* table = v.get_if<Table>()) return read_record_table<R>(*table);
  if (const Array* items = v.get_if<Array>()) {
    std::size_t needed = 0;
    std::size_t i = 0;
    for_each_field<R>([&](const auto& f) {
      ++i;
      if (f.required) needed = i;
    });
    R record{};
    Fault fault;
    i = 0;
    any_field<R>([&](const auto& f) {
      if (i == items->size()) return true;
      fault = read_value((*items)[i], f.of(record));
      if (fault) {
        fault->path.insert(fault->path.begin(), std::string(f.name));
        return true;
      }
      ++i;
      return false;
    });
    if (fault) return err(std::move(*fault));
    if (items->size() < needed) {
      return err(ReadFault{concat({"invalid length ", std::to_string(items->size()), ", expected struct ", type_name,
                                   " with ", std::to_string(count), " elements"}),
                           {}});
    }
    if (items->size() > count) {
      return err(ReadFault{
          concat({"invalid length ", std::to_string(items->size()), ", expected fewer elements in array"}), {}});
    }
    return record;
  }
  return err(invalid_type(v, concat({"struct ", type_name})));
}

// A list of records: the value must be an array; the first item that fails ends the read.
template <Described R>
Result<std::vector<R>, ReadFault> read_records(const Value& v) {
  const Array* items = v.get_if<Array>();
  if (items == nullptr) return err(invalid_type(v, "a sequence"));
  std::vector<R> records;
  records.reserve(items->size());
  for (const Value& item : *items) {
    auto r = read_record<R>(item);
    if (!r) return err(std::move(r.error()));
    records.push_back(std::move(r).value());
  }
  return records;
}

// The manifest reader over a pack.toml's top-level table; keys other than the four manifest
// keys are skipped.
Result<PackInfo, ReadFault> read_pack_info(const Table& top);

}  // namespace vardeck::content
