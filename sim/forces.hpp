#pragma once
// What the rules of the hour and the day share about the forces on the map: records found by
// id, who is at war with whom, which provinces a division may enter, and the clearing away of
// destroyed divisions. Below the war, army, military, supply and order rules, which all call
// it and none of which it calls.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "sim/geo.hpp"
#include "sim/ids.hpp"
#include "sim/military_records.hpp"
#include "sim/world.hpp"

namespace vardeck {

struct TickReport;

namespace forces {

// Positions in a list of records (divisions, armies, commanders) by their id, built once per
// step so that looking records up by id stays linear in their number. Valid only while the
// list is not changed.
template <class Record>
class IdIndex {
 public:
  explicit IdIndex(const std::vector<Record>& records) {
    by_id_.reserve(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
      by_id_.emplace_back(records[i].id.value, static_cast<std::uint32_t>(i));
    }
    // Records get their ids in list order, so the list is normally sorted already; a loaded
    // list that is not still gives the first match in list order.
    if (!std::is_sorted(by_id_.begin(), by_id_.end())) std::sort(by_id_.begin(), by_id_.end());
  }

  // The position of the first record with the id, or none.
  std::optional<std::size_t> find(decltype(Record::id) id) const {
    const auto it = std::lower_bound(by_id_.begin(), by_id_.end(), std::make_pair(id.value, std::uint32_t{0}));
    if (it == by_id_.end() || it->first != id.value) return std::nullopt;
    return it->second;
  }

 private:
  std::vector<std::pair<std::uint32_t, std::uint32_t>> by_id_;  // (id, position), sorted
};

using DivisionIndex = IdIndex<Division>;

// Who is at war with whom: both orders of every warring pair, sorted, built once per step so
// that asking stays cheap however many divisions ask. Its size follows the wars, not the
// square of the countries, so a world with very many countries cannot blow it up. Ids outside
// the country list are at war with nobody.
class WarTable {
 public:
  explicit WarTable(const WorldState& world);
  bool at_war(CountryId a, CountryId b) const;

 private:
  std::size_t countries_ = 0;
  std::vector<std::uint32_t> pairs_;
};

// Whether a division of `country` may enter `province`: land with a controller that is the
// country itself or at war with it. Ids outside the tables are never passable.
bool passable(const Geography& geo, const WorldState& world, const WarTable& wars, CountryId country,
              ProvinceId province);

// Removes every division whose strength is 0, keeping the order of the rest, and appends one
// "division_destroyed" event per removed division, in division order. Shared by the battle
// and attrition rules.
void remove_destroyed(WorldState& world, TickReport& report);

}  // namespace forces

}  // namespace vardeck
