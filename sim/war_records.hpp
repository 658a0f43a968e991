#pragma once
// Wars and the battles of the current hour.
#include <vector>

#include "sim/date.hpp"
#include "sim/ids.hpp"

namespace vardeck {

struct War {
  CountryId attacker;  // the declaring country
  CountryId defender;
  GameDate since;
  friend bool operator==(const War&, const War&) = default;
};

// A battle of the current hour.
struct Battle {
  ProvinceId province;
  std::vector<DivisionId> attackers;
  std::vector<DivisionId> defenders;
  friend bool operator==(const Battle&, const Battle&) = default;
};

}  // namespace vardeck
