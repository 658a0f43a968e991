/*
 * Each method advances the state by exactly one step, whatever its arguments or result, so an
 * added or dropped call shifts all later draws.
 */
#include "sim/rng.hpp"

namespace vardeck {

std::uint64_t Rng::next_u64() {
  state += 0x9e3779b97f4a7c15ULL;
  std::uint64_t z = state;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

std::uint32_t Rng::below(std::uint32_t n) {
  // Scales by multiplying instead of taking a remainder: upper bits of 0x80000000 with n = 6 give
  // 3.
  return static_cast<std::uint32_t>(((next_u64() >> 32) * static_cast<std::uint64_t>(n)) >> 32);
}

float Rng::next_f32() {
  // 24 bits fit a float's mantissa exactly, so the division is exact.
  return static_cast<float>(next_u64() >> 40) / 16777216.0f;
}

// The threshold is 64 bits wide because certainty needs 2^32, which every 32-bit value is below.
bool Rng::chance_below(std::uint64_t threshold) { return (next_u64() >> 32) < threshold; }

bool Rng::chance(std::uint32_t numerator, std::uint32_t denominator) {
  return chance_below(chance_threshold(numerator, denominator));
}

bool Rng::coin() { return (next_u64() >> 63) != 0; }

std::uint32_t Rng::seed32() { return static_cast<std::uint32_t>(next_u64() >> 32); }

}  // namespace vardeck
