#pragma once
// What the demonstrations share with their tests.
#include <cstdint>

namespace vardeck::ext {

// The ticks of a demonstration of this many days: none for 0 or fewer days, and a count past
// what 64 bits hold is held at the largest instead of wrapping round.
std::int64_t demo_ticks(std::int64_t days);

}  // namespace vardeck::ext
