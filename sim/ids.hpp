#pragma once
// The ids of the map's and the world's tables. Kept apart from geo.hpp and world.hpp so that
// the records of every module can name them without pulling in the whole world.
#include <cstdint>

#include "sim/id.hpp"

namespace vardeck {

// Dense indices: into the map's and the world's province and state lists (sea provinces
// included; states hold land provinces only) and into the world's country list.
using ProvinceId = Id<struct ProvinceTag, std::uint32_t>;
using StateId = Id<struct StateTag, std::uint32_t>;
using CountryId = Id<struct CountryTag, std::uint16_t>;

// Stable counters taken from the world's next_* fields: never reused, not indices.
using DivisionId = Id<struct DivisionTag, std::uint32_t>;
using ArmyId = Id<struct ArmyTag, std::uint32_t>;
using CommanderId = Id<struct CommanderTag, std::uint32_t>;

}  // namespace vardeck
