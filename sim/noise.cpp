/*
 * Computes value noise either at one point or along a row of points. Each octave blends the
 * lattice values at the four corners of the cell around the point, and the sum over octaves is
 * divided by the sum of their amplitudes. The row version repeats the single-point arithmetic
 * inline, so a change to either must keep the same operations in the same order in both, or their
 * results stop matching bit for bit.
 */
#include "sim/noise.hpp"

namespace vardeck::noise {

float octave(std::uint32_t h, float x, float y) {
  // Floor, not truncation, keeps the fraction from going negative left of zero: x = -0.25 gives
  // cell -1 and fx 0.75.
  const float floor_x = std::floor(x);
  const float floor_y = std::floor(y);
  const std::int32_t i = saturating_cast<std::int32_t>(floor_x);
  const std::int32_t j = saturating_cast<std::int32_t>(floor_y);
  const float fx = x - floor_x;
  const float fy = y - floor_y;
  // The fade is flat at both cell edges, so neighbouring cells join without a crease; fx = 0.25
  // gives 0.0625 * 2.5 = 0.15625. No product here feeds an add, so exact_mul is not needed.
  const float sx = (fx * fx) * (3.0f - (fx + fx));
  const float sy = (fy * fy) * (3.0f - (fy + fy));
  // i + 1 and j + 1 wrap in 32 bits, as the lattice is taken modulo 2^32.
  const auto i1 = static_cast<std::int32_t>(static_cast<std::uint32_t>(i) + 1u);
  const auto j1 = static_cast<std::int32_t>(static_cast<std::uint32_t>(j) + 1u);
  const float a = lattice_value(h, i, j);
  const float b = lattice_value(h, i1, j);
  const float c = lattice_value(h, i, j1);
  const float e = lattice_value(h, i1, j1);
  const float bottom = a + exact_mul(b - a, sx);
  const float top = c + exact_mul(e - c, sx);
  return bottom + exact_mul(top - bottom, sy);
}

float fbm(std::uint32_t seed, std::uint32_t octaves, float x, float y) {
  float amplitude = 1.0f;
  float frequency = 1.0f;
  float sum = 0.0f;
  float total = 0.0f;
  for (std::uint32_t o = 0; o < octaves; ++o) {
    // Without the term in o, all octaves would read the same lattice value at the origin.
    const std::uint32_t h = seed * 0x27d4eb2du + o * 0x9d869911u;
    const float v = octave(h, exact_mul(x, frequency), exact_mul(y, frequency));
    sum = sum + exact_mul(amplitude, v);
    total = total + amplitude;
    amplitude = amplitude * 0.5f;
    frequency = frequency + frequency;
  }
  return sum / total;
}

void fbm_row(std::uint32_t seed, std::uint32_t octaves, const float* xs, std::size_t count, float y, float* out) {
  // out accumulates across octaves while xs is reread in each, so the two must not overlap.
  for (std::size_t k = 0; k < count; ++k) out[k] = 0.0f;
  float amplitude = 1.0f;
  float frequency = 1.0f;
  float total = 0.0f;
  for (std::uint32_t o = 0; o < octaves; ++o) {
    const std::uint32_t h = seed * 0x27d4eb2du + o * 0x9d869911u;
    const float Y = exact_mul(y, frequency);
    const float floor_y = std::floor(Y);
    const std::int32_t j = saturating_cast<std::int32_t>(floor_y);
    const float fy = Y - floor_y;
    const float sy = (fy * fy) * (3.0f - (fy + fy));
    const auto j1 = static_cast<std::int32_t>(static_cast<std::uint32_t>(j) + 1u);
    bool cached = false;
    std::int32_t cached_i = 0;
    float a = 0.0f, b = 0.0f, c = 0.0f, e = 0.0f;
    for (std::size_t k = 0; k < count; ++k) {
      const float X = exact_mul(xs[k], frequency);
      const float floor_x = std::floor(X);
      const std::int32_t i = saturating_cast<std::int32_t>(floor_x);
      const float fx = X - floor_x;
      const float sx = (fx * fx) * (3.0f - (fx + fx));
      // h and j are fixed within an octave, so the column alone identifies the corners. Unsorted
      // xs only cost more hashing.
      if (!cached || i != cached_i) {
        const auto i1 = static_cast<std::int32_t>(static_cast<std::uint32_t>(i) + 1u);
        a = lattice_value(h, i, j);
        b = lattice_value(h, i1, j);
        c = lattice_value(h, i, j1);
        e = lattice_value(h, i1, j1);
        cached = true;
        cached_i = i;
      }
      const float bottom = a + exact_mul(b - a, sx);
      const float top = c + exact_mul(e - c, sx);
      const float v = bottom + exact_mul(top - bottom, sy);
      out[k] = out[k] + exact_mul(amplitude, v);
    }
    total = total + amplitude;
    amplitude = amplitude * 0.5f;
    frequency = frequency + frequency;
  }
  for (std::size_t k = 0; k < count; ++k) out[k] = out[k] / total;
}

}  // namespace vardeck::noise
