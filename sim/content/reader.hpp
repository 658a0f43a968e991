#pragma once
// Reads content records out of TOML values, with the message texts pack authors see. Every
// record type is described once by a table of its fields; one engine reads any of them in
// both forms: a table by key names, or an array of the field values in declaration order.
#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sim/content.hpp"
#include "sim/content/value.hpp"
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

template <class R>
struct FieldSpec {
  std::string_view name;
  bool required;
  Fault (*read)(const Value&, R&);
};

template <class R>
struct RecordSpec {
  std::string_view type_name;  // as in "struct RawEquipment"
  std::span<const FieldSpec<R>> fields;
  R (*make_default)();  // the record with every optional field at its default
};

namespace detail {
template <class M>
struct MemberTraits;
template <class C, class T>
struct MemberTraits<T C::*> {
  using Record = C;
};
template <auto Member>
Fault read_member(const Value& v, typename MemberTraits<decltype(Member)>::Record& r) {
  return read_value(v, r.*Member);
}
}  // namespace detail

template <auto Member>
constexpr FieldSpec<typename detail::MemberTraits<decltype(Member)>::Record> field(std::string_view name,
                                                                                 bool required) {
  return {name, required, &detail::read_member<Member>};
}

// A record written as a table, by key names; keys that name no field are skipped unchecked.
template <class R>
Result<R, ReadFault> read_record_table(const Table& table, const RecordSpec<R>& spec) {
  const auto& fields = spec.fields;
  R record = spec.make_default();
  std::vector<bool> seen(fields.size(), false);
  // Keys come in ascending byte order, so among several bad values the smallest key is
  // reported; values are all read before any missing key is looked for.
  for (const auto& [key, item] : table) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (fields[i].name != key) continue;
      if (Fault f = fields[i].read(item, record)) {
        f->path.insert(f->path.begin(), key);
        return err(std::move(*f));
      }
      seen[i] = true;
      break;
    }
  }
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].required && !seen[i]) {
      return err(ReadFault{concat({"missing field `", fields[i].name, "`"}), {}});
    }
  }
  return record;
}

template <class R>
Result<R, ReadFault> read_record(const Value& v, const RecordSpec<R>& spec) {
  const auto& fields = spec.fields;
  if (const Table* table = v.get_if<Table>()) return read_record_table(*table, spec);
  if (const Array* items = v.get_if<Array>()) {
    std::size_t needed = 0;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (fields[i].required) needed = i + 1;
    }
    R record = spec.make_default();
    for (std::size_t i = 0; i < fields.size() && i < items->size(); ++i) {
      if (Fault f = fields[i].read((*items)[i], record)) {
        f->path.insert(f->path.begin(), std::string(fields[i].name));
        return err(std::move(*f));
      }
    }
    if (items->size() < needed) {
      return err(ReadFault{concat({"invalid length ", std::to_string(items->size()), ", expected struct ",
                                   spec.type_name, " with ", std::to_string(fields.size()), " elements"}),
                           {}});
    }
    if (items->size() > fields.size()) {
      return err(
          ReadFault{concat({"invalid length ", std::to_string(items->size()), ", expected fewer elements in array"}), {}});
    }
    return record;
  }
  return err(invalid_type(v, concat({"struct ", spec.type_name})));
}

// A list of records: the value must be an array; the first item that fails ends the read.
template <class R>
Result<std::vector<R>, ReadFault> read_records(const Value& v, const RecordSpec<R>& spec) {
  const Array* items = v.get_if<Array>();
  if (items == nullptr) return err(invalid_type(v, "a sequence"));
  std::vector<R> records;
  records.reserve(items->size());
  for (const Value& item : *items) {
    auto r = read_record(item, spec);
    if (!r) return err(std::move(r.error()));
    records.push_back(std::move(r).value());
  }
  return records;
}

// The manifest reader over a pack.toml's top-level table; keys other than the four manifest
// keys are skipped.
Result<PackInfo, ReadFault> read_pack_info(const Table& top);

}  // namespace vardeck::content
