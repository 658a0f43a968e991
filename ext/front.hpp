#pragma once
// The front suggestion: the provinces a country controls on its front, nearest to one of its
// armies first, in the form of a hold order's line. Shared by suggest_front and the
// demonstrations.
#include <vector>

#include "sim/sim.hpp"

namespace vardeck::ext {

// The land provinces the country controls that touch land another country controls (only an
// enemy's, once the country is at war at all), nearest to the army's first division first (to
// the country's capital when the army has none), at most max(3, 2 x its divisions). Fails the
// call when the country is past the end of the country table.
std::vector<ProvinceId> front_line(const Simulation& sim, CountryId country, ArmyId army);

}  // namespace vardeck::ext
