#pragma once
// Saturating integer arithmetic for numbers that come from content packs or hand-made worlds:
// an absurd input then gives a huge value, never a small wrong one that wrapped round. An
// expression whose steps are later divided, subtracted from or compared is worked out whole in
// 128 bits and narrowed once, where its result is stored, so that an exact result that fits in
// 64 bits is never replaced by a saturated intermediate's.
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

template <class Wide>
std::uint32_t to_u32_sat(Wide v) {
  return v > std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint32_t>::max()
                                                       : static_cast<std::uint32_t>(v);
}

inline std::uint64_t to_u64_sat(unsigned __int128 v) {
  return v > std::numeric_limits<std::uint64_t>::max() ? std::numeric_limits<std::uint64_t>::max()
                                                       : static_cast<std::uint64_t>(v);
}

// a × b / c, exact in 128 bits, or the top value when the quotient passes 64 bits; c must not
// be 0.
inline std::uint64_t mul_div_sat(std::uint64_t a, std::uint64_t b, std::uint64_t c) {
  return to_u64_sat(static_cast<unsigned __int128>(a) * b / c);
}

// a × b / c for a b that is itself 128 bits wide (an exact sum of 64-bit values), or the top
// value when the quotient passes 64 bits; c must not be 0. A product past 128 bits gives the
// top value too: divided by a 64-bit c its quotient is past 64 bits all the same.
inline std::uint64_t mul_wide_div_sat(std::uint64_t a, unsigned __int128 b, std::uint64_t c) {
  const unsigned __int128 top = ~static_cast<unsigned __int128>(0);
  if (a != 0 && b > top / a) return std::numeric_limits<std::uint64_t>::max();
  return to_u64_sat(a * b / c);
}

}  // namespace vardeck
