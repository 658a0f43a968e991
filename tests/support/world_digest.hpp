#pragma once
// A 64-bit digest of every field of a world, for determinism checks: two worlds with the same
// digest are, for all practical purposes, the same world.
#include <cstdint>

#include "sim/world.hpp"

namespace vardeck::testing {

std::uint64_t digest(const WorldState& world);

}  // namespace vardeck::testing
