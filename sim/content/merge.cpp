// Merging a later pack's file into the accumulated table of its name.
#include <algorithm>
#include <cstddef>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

#include "sim/content/load.hpp"

namespace vardeck::content {

namespace {

// A value that holds a NaN anywhere equals nothing, itself included, so it can never be the id
// of a match and stays out of the index.
bool has_nan(const Value& value) {
  switch (value.kind()) {
    case ValueKind::floating: {
      const double d = *value.get_if<double>();
      return d != d;
    }
    case ValueKind::array: return std::any_of(value.get_if<Array>()->begin(), value.get_if<Array>()->end(), has_nan);
    case ValueKind::table:
      return std::any_of(value.get_if<Table>()->begin(), value.get_if<Table>()->end(),
                         [](const auto& entry) { return has_nan(entry.second); });
    default: return false;
  }
}

template <class T>
int three_way(const T& a, const T& b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

template <class T>
int compare_optional(const std::optional<T>& a, const std::optional<T>& b, int (*compare)(const T&, const T&)) {
  if (a.has_value() != b.has_value()) return a.has_value() ? 1 : -1;
  return a.has_value() ? compare(*a, *b) : 0;
}

int compare_date(const LocalDate& a, const LocalDate& b) {
  return three_way(std::tie(a.year, a.month, a.day), std::tie(b.year, b.month, b.day));
}

int compare_time(const LocalTime& a, const LocalTime& b) {
  return three_way(std::tie(a.hour, a.minute, a.second, a.nanosecond),
                   std::tie(b.hour, b.minute, b.second, b.nanosecond));
}

int compare_offset(const std::int16_t& a, const std::int16_t& b) { return three_way(a, b); }

// A total order on NaN-free values whose "neither is less" is exactly Value's equality: kinds
// first, then the value, floats numerically (0.0 and -0.0 are one id), arrays and tables
// element by element.
int compare(const Value& a, const Value& b) {
  if (a.kind() != b.kind()) return a.kind() < b.kind() ? -1 : 1;
  switch (a.kind()) {
    case ValueKind::text: {
      const int c = a.get_if<std::string>()->compare(*b.get_if<std::string>());
      return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    case ValueKind::integer: return three_way(*a.get_if<std::int64_t>(), *b.get_if<std::int64_t>());
    case ValueKind::floating: return three_way(*a.get_if<double>(), *b.get_if<double>());
    case ValueKind::boolean: return three_way(*a.get_if<bool>(), *b.get_if<bool>());
    case ValueKind::date_time: {
      const DateTime& x = *a.get_if<DateTime>();
      const DateTime& y = *b.get_if<DateTime>();
      if (int c = compare_optional(x.date, y.date, compare_date)) return c;
      if (int c = compare_optional(x.time, y.time, compare_time)) return c;
      return compare_optional(x.offset_minutes, y.offset_minutes, compare_offset);
    }
    case ValueKind::array: {
      const Array& x = *a.get_if<Array>();
      const Array& y = *b.get_if<Array>();
      for (std::size_t i = 0; i < x.size() && i < y.size(); ++i) {
        if (int c = compare(x[i], y[i])) return c;
      }
      return three_way(x.size(), y.size());
    }
    case ValueKind::table: {
      const Table& x = *a.get_if<Table>();
      const Table& y = *b.get_if<Table>();
      auto i = x.begin();
      auto j = y.begin();
      for (; i != x.end() && j != y.end(); ++i, ++j) {
        if (int c = i->first.compare(j->first)) return c < 0 ? -1 : 1;
        if (int c = compare(i->second, j->second)) return c;
      }
      return three_way(x.size(), y.size());
    }
  }
  return 0;
}

struct IdLess {
  bool operator()(const Value& a, const Value& b) const { return compare(a, b) < 0; }
};

// The base positions of the entries with one id, ascending; those before `head` are gone.
struct Positions {
  std::vector<std::size_t> at;
  std::size_t head = 0;

  bool empty() const { return head == at.size(); }
  std::size_t first() const { return at[head]; }
  void drop_first() { ++head; }
  void insert(std::size_t position) {
    at.insert(std::upper_bound(at.begin() + static_cast<std::ptrdiff_t>(head), at.end(), position), position);
  }
};

const Value* entry_id(const Value& entry) {
  const Table* table = entry.get_if<Table>();
  if (table == nullptr) return nullptr;
  auto id = table->find("id");
  return id == table->end() ? nullptr : &id->second;
}

// An array merges by id only when every item is a table with an `id`; an empty patch or any
// other item makes it a plain replacement.
bool is_entry_list(const Array& items) {
  return !items.empty() && std::all_of(items.begin(), items.end(), [](const Value& item) {
    const Table* table = item.get_if<Table>();
    return table != nullptr && table->count("id") > 0;
  });
}

// Each patch item matches the first base entry, in the base's current order, whose id equals
// its own. The entries are indexed by id so a large list merges in n log n. Removed entries
// are only marked while the patch is applied, which keeps every position stable: appends go
// to the end and live entries never change their relative order, so the first live position
// under an id is the first match a scan would find. The marked entries go at the end.
void merge_by_id(Array& base, Array patch) {
  using Index = std::map<Value, Positions, IdLess>;
  Index index;
  auto add = [&index](const Value& id, std::size_t position) {
    if (has_nan(id)) return;
    auto slot = index.find(id);
    if (slot == index.end()) slot = index.emplace(id, Positions{}).first;
    slot->second.insert(position);
  };
  for (std::size_t i = 0; i < base.size(); ++i) {
    if (const Value* id = entry_id(base[i])) add(*id, i);
  }
  std::vector<bool> removed(base.size(), false);

  for (Value& item_value : patch) {
    Table& item = *item_value.get_if<Table>();
    const Value& id = item.at("id");
    auto slot = has_nan(id) ? index.end() : index.find(id);
    const bool matched = slot != index.end() && !slot->second.empty();
    bool remove = false;
    if (auto flag_node = item.extract("remove")) {
      const bool* flag = flag_node.mapped().get_if<bool>();
      remove = flag != nullptr && *flag;
    }
    if (remove) {
      if (matched) {
        removed[slot->second.first()] = true;
        slot->second.drop_first();
      }
    } else if (matched) {
      const std::size_t position = slot->second.first();
      merge_table(*base[position].get_if<Table>(), std::move(item));
      // Merging equal ids normally leaves the id as it was, but a `remove` nested inside an id
      // that is itself a list of entries can change it; the entry then moves to its new id.
      const Value& merged_id = *entry_id(base[position]);
      if (!(merged_id == slot->first)) {
        slot->second.drop_first();
        add(merged_id, position);
      }
    } else {
      const std::size_t position = base.size();
      base.push_back(std::move(item_value));
      removed.push_back(false);
      add(*entry_id(base[position]), position);
    }
  }

  if (std::find(removed.begin(), removed.end(), true) == removed.end()) return;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < base.size(); ++i) {
    if (removed[i]) continue;
    if (kept != i) base[kept] = std::move(base[i]);
    ++kept;
  }
  base.resize(kept);
}

void merge_value(Value& base, Value patch) {
  if (Table* base_table = base.get_if<Table>()) {
    if (Table* patch_table = patch.get_if<Table>()) {
      merge_table(*base_table, std::move(*patch_table));
      return;
    }
  } else if (Array* base_array = base.get_if<Array>()) {
    Array* patch_array = patch.get_if<Array>();
    if (patch_array != nullptr && is_entry_list(*patch_array)) {
      merge_by_id(*base_array, std::move(*patch_array));
      return;
    }
  }
  base = std::move(patch);
}

}  // namespace

void merge_table(Table& base, Table patch) {
  for (auto& [key, value] : patch) {
    auto it = base.find(key);
    if (it == base.end()) {
      // Inserted whole: no rule applies inside a value the base did not have.
      base.emplace(key, std::move(value));
    } else {
      merge_value(it->second, std::move(value));
    }
  }
}

}  // namespace vardeck::content
