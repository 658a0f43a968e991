#pragma once
// The game's random generator (SplitMix64). The world's generator is part of the world state,
// so a copy of a world draws exactly the numbers the original would have.
#include <cstdint>

namespace vardeck {

struct Rng {
  std::uint64_t state = 0;

  constexpr Rng() = default;
  constexpr explicit Rng(std::uint64_t seed) : state(seed) {}

  // One SplitMix64 step.
  std::uint64_t next_u64();
  // 0 to n - 1 from the upper 32 bits of one draw; n = 0 yields 0 (and still draws).
  std::uint32_t below(std::uint32_t n);
  // [0, 1) from the upper 24 bits of one draw.
  float next_f32();
  // One draw: true when its upper 32 bits are below the threshold T = ceil(p * 2^32).
  bool chance_below(std::uint64_t threshold);
  // One draw: true with probability numerator / denominator (T computed exactly);
  // a denominator of 0 counts as probability 0.
  bool chance(std::uint32_t numerator, std::uint32_t denominator);
  // The top bit of one draw.
  bool coin();
  // The upper 32 bits of one draw.
  std::uint32_t seed32();

  friend bool operator==(const Rng&, const Rng&) = default;
};

// T = ceil(numerator * 2^32 / denominator), the threshold of chance_below; 0 for a
// denominator of 0.
constexpr std::uint64_t chance_threshold(std::uint32_t numerator, std::uint32_t denominator) {
  if (denominator == 0) return 0;
  const std::uint64_t scaled = static_cast<std::uint64_t>(numerator) << 32;
  return scaled / denominator + (scaled % denominator != 0 ? 1 : 0);
}

}  // namespace vardeck
