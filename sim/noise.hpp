#pragma once
// Value noise for world generation: a fixed integer lattice hash, bilinear octaves with a
// smoothstep fade and their fractal sum. Every step is a single f32 operation so that the
// same seed gives the same map bit for bit, whatever the compiler flags.
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace vardeck::noise {

// Float to integer conversion for world generation: truncates toward zero and saturates at
// the target type's range; NaN gives 0. The only such conversion the generator uses, so a
// value out of range can never be undefined behaviour.
template <class Int>
constexpr Int saturating_cast(double v) {
  static_assert(std::numeric_limits<Int>::is_integer);
  if (v != v) return 0;
  const double t = std::trunc(v);
  // Both limits are exact doubles: the minimum is 0 or -2^(digits), the bound past the maximum
  // 2^digits.
  const double lowest = static_cast<double>(std::numeric_limits<Int>::min());
  const double past_max = std::ldexp(1.0, std::numeric_limits<Int>::digits);
  if (t <= lowest) return std::numeric_limits<Int>::min();
  if (t >= past_max) return std::numeric_limits<Int>::max();
  return static_cast<Int>(t);
}

// A product rounded on its own. The compiler may otherwise fuse a product with the add or
// subtraction that uses it into one multiply-add (GNU dialects do so by default on hardware
// that has one), which rounds once instead of twice and would change the map. The empty asm
// makes the rounded product a value the optimiser cannot see through.
inline float exact_mul(float a, float b) {
  float r = a * b;
#if defined(__GNUC__) && defined(__x86_64__)
  asm("" : "+x"(r));
#elif defined(__GNUC__) && defined(__aarch64__)
  asm("" : "+w"(r));
#else
  volatile float v = r;
  r = v;
#endif
  return r;
}

inline double exact_mul(double a, double b) {
  double r = a * b;
#if defined(__GNUC__) && defined(__x86_64__)
  asm("" : "+x"(r));
#elif defined(__GNUC__) && defined(__aarch64__)
  asm("" : "+w"(r));
#else
  volatile double v = r;
  r = v;
#endif
  return r;
}

// The lattice hash of an octave seed and integer lattice coordinates (taken as their u32 bit
// patterns); all arithmetic wraps modulo 2^32.
constexpr std::uint32_t lattice_hash(std::uint32_t h, std::int32_t i, std::int32_t j) {
  std::uint32_t k = h ^ (static_cast<std::uint32_t>(i) * 0x85ebca6bu) ^ (static_cast<std::uint32_t>(j) * 0xc2b2ae35u);
  k ^= k >> 15;
  k *= 0x2c1b3c6du;
  k ^= k >> 12;
  k *= 0x297a2d39u;
  k ^= k >> 15;
  return k;
}

// The lattice value in [0, 1]: k rounded to f32 and scaled by 2^-32 (a k near 2^32 gives 1).
inline float lattice_value(std::uint32_t h, std::int32_t i, std::int32_t j) {
  return static_cast<float>(lattice_hash(h, i, j)) * 0x1p-32f;
}

// One octave of value noise at (x, y) for an octave seed.
float octave(std::uint32_t h, float x, float y);

// Fractal value noise: `octaves` octaves, each of half the amplitude and twice the frequency of
// the one before, normalised by the total amplitude. In [0, 1] for one or more octaves; NaN
// for none.
float fbm(std::uint32_t seed, std::uint32_t octaves, float x, float y);

// fbm for a run of points on one row: out[k] = fbm(seed, octaves, xs[k], y), bit for bit. Along
// a row neighbouring points share lattice cells, so their corner hashes are computed once.
void fbm_row(std::uint32_t seed, std::uint32_t octaves, const float* xs, std::size_t count, float y, float* out);

}  // namespace vardeck::noise
