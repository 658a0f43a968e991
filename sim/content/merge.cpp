// Merging a later pack's file into the accumulated table of its name.
#include <algorithm>

#include "sim/content/load.hpp"

namespace vardeck::content {

namespace {

void merge_value(Value& base, Value patch);

// An array merges by id only when every item is a table with an `id`; an empty patch or any
// other item makes it a plain replacement.
bool is_entry_list(const Array& items) {
  return !items.empty() && std::all_of(items.begin(), items.end(), [](const Value& item) {
           const Table* table = item.get_if<Table>();
           return table != nullptr && table->count("id") > 0;
         });
}

void merge_by_id(Array& base, Array patch) {
  for (Value& item_value : patch) {
    Table& item = *item_value.get_if<Table>();
    // Search the base as it stands now: earlier items of this patch may have appended to it
    // or removed from it. The first entry with an equal id wins.
    const Value& id = item.at("id");
    auto match = std::find_if(base.begin(), base.end(), [&](const Value& entry) {
      const Table* table = entry.get_if<Table>();
      if (table == nullptr) return false;
      auto entry_id = table->find("id");
      return entry_id != table->end() && entry_id->second == id;
    });
    bool remove = false;
    if (auto removed = item.extract("remove")) {
      const bool* flag = removed.mapped().get_if<bool>();
      remove = flag != nullptr && *flag;
    }
    if (remove) {
      if (match != base.end()) base.erase(match);
    } else if (match != base.end()) {
      merge_table(*match->get_if<Table>(), std::move(item));
    } else {
      base.push_back(std::move(item_value));
    }
  }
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
