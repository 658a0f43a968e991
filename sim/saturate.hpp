#pragma once
// Saturating integer arithmetic for numbers that come from content packs or hand-made worlds:
// an absurd input then gives a huge value, never a small wrong one that wrapped round.
#include <cstdint>
#include <limits>

namespace vardeck {

inline std::uint64_t add_sat(std::uint64_t a, std::uint64_t b) {
  std::uint64_t out = 0;
  return __builtin_add_overflow(a, b, &out) ? std::numeric_limits<std::uint64_t>::max() : out;
}

inline std::uint64_t mul_sat(std::uint64_t a, std::uint64_t b) {
  std::uint64_t out = 0;
  return __builtin_mul_overflow(a, b, &out) ? std::numeric_limits<std::uint64_t>::max() : out;
}

// a × b / c, exact in 128 bits, or the top value when the quotient passes 64 bits; c must not
// be 0.
inline std::uint64_t mul_div_sat(std::uint64_t a, std::uint64_t b, std::uint64_t c) {
  const unsigned __int128 q = static_cast<unsigned __int128>(a) * b / c;
  return q > std::numeric_limits<std::uint64_t>::max() ? std::numeric_limits<std::uint64_t>::max()
                                                       : static_cast<std::uint64_t>(q);
}

template <class Wide>
std::uint32_t to_u32_sat(Wide v) {
  return v > std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint32_t>::max()
                                                       : static_cast<std::uint32_t>(v);
}

}  // namespace vardeck
