#pragma once
// Army orders: the standing order an army carries out once a day.
#include <variant>
#include <vector>

#include "sim/ids.hpp"

namespace vardeck {

// Hold a line of provinces, in the order given.
struct Hold {
  std::vector<ProvinceId> provinces;
  friend bool operator==(const Hold&, const Hold&) = default;
};

// Advance on an objective.
struct Advance {
  ProvinceId target;
  friend bool operator==(const Advance&, const Advance&) = default;
};

// Gather in a province.
struct Reserve {
  ProvinceId province;
  friend bool operator==(const Reserve&, const Reserve&) = default;
};

// Variant names and fields are also written so in save files; the order is fixed.
using ArmyOrder = std::variant<Hold, Advance, Reserve>;

}  // namespace vardeck
