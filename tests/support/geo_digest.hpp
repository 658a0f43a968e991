#pragma once
// A 64-bit digest of every field of a generated map, for determinism checks: two maps with
// the same digest are, for all practical purposes, the same map.
#include <cstdint>

#include "sim/geo.hpp"

namespace vardeck::testing {

std::uint64_t digest(const Geography& geo);

}  // namespace vardeck::testing
