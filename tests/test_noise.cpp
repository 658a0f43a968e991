/*
 * Holds the noise functions to fixed bit patterns, to a value range and to identities between
 * them. Results that must be exact are compared as bits, so a change in rounding shows even where
 * two floats would print alike. The last test ties the row form to the point form, which extends
 * the reference values for single points to rows.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "sim/noise.hpp"

namespace vardeck {
namespace {

// Equal bits are stricter than equal floats: 0.0f and -0.0f differ here, and two NaNs of one
// pattern match.
std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

TEST(Noise, ReferenceValuesAreBitExact) {
  struct Case {
    std::uint32_t seed, octaves;
    float x, y;
    std::uint32_t expected;
  };
  const Case cases[] = {
      {1, 4, 0.5f, 0.5f, 0x3ef6c61fu},
      {1936, 3, 10.25f, 3.75f, 0x3f63d0e0u},
      {12345, 2, 100.5f, -7.25f, 0x3ed41e90u},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bits(noise::fbm(c.seed, c.octaves, c.x, c.y)), c.expected) << "seed " << c.seed;
  }
  EXPECT_EQ(noise::lattice_hash(0x27d4eb2du, 1, 2), 0xdaa66bb6u);
}

TEST(Noise, FbmStaysInUnitRangeAndIsNanWithoutOctaves) {
  for (std::uint32_t octaves = 1; octaves <= 5; ++octaves) {
    for (int k = 0; k < 2000; ++k) {
      // The samples run from x = -300 to about 439.6, and y from 50 down to about -133.4, so cells
      // on both sides of zero are met.
      const float x = static_cast<float>(k) * 0.37f - 300.0f;
      const float y = static_cast<float>(k % 97) * -1.91f + 50.0f;
      const float v = noise::fbm(static_cast<std::uint32_t>(k) * 7919u, octaves, x, y);
      ASSERT_GE(v, 0.0f);
      ASSERT_LE(v, 1.0f);
    }
  }
  EXPECT_TRUE(std::isnan(noise::fbm(1, 0, 0.5f, 0.5f)));
}

TEST(Noise, LatticePointsGiveTheirHashValue) {
  // At integer coordinates the fade weights vanish and the octave is the corner value.
  EXPECT_EQ(noise::octave(99, 3.0f, -4.0f), noise::lattice_value(99, 3, -4));
  // Coordinates past the i32 range saturate rather than overflow.
  EXPECT_TRUE(std::isfinite(noise::octave(7, 1e30f, -1e30f)));
}

TEST(Noise, SaturatingCastTruncatesAndClamps) {
  EXPECT_EQ(noise::saturating_cast<std::uint32_t>(-0.9), 0u);
  EXPECT_EQ(noise::saturating_cast<std::uint32_t>(-5.0), 0u);
  EXPECT_EQ(noise::saturating_cast<std::uint32_t>(17.99), 17u);
  // 4294967296 is one above the largest u32, so it clamps and does not wrap to 0.
  EXPECT_EQ(noise::saturating_cast<std::uint32_t>(4294967296.0), 4294967295u);
  EXPECT_EQ(noise::saturating_cast<std::int32_t>(-2147483649.0), std::numeric_limits<std::int32_t>::min());
  // Truncation goes towards zero: -3.7 gives -3, where rounding down would give -4.
  EXPECT_EQ(noise::saturating_cast<std::int32_t>(-3.7), -3);
  EXPECT_EQ(noise::saturating_cast<std::uint8_t>(300.0), 255u);
  EXPECT_EQ(noise::saturating_cast<std::uint64_t>(1e30), std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(noise::saturating_cast<std::uint32_t>(std::nan("")), 0u);
}

TEST(Noise, RowEvaluationMatchesPointEvaluationBitForBit) {
  std::vector<float> xs;
  for (int k = 0; k < 700; ++k) xs.push_back(static_cast<float>(k) * 0.0137f - 3.3f);
  xs.push_back(1e30f);
  xs.push_back(-0.0f);
  std::vector<float> row(xs.size());
  for (std::uint32_t octaves : {1u, 2u, 3u, 4u}) {
    for (float y : {-7.25f, 0.0f, 0.4375f, 123.9f}) {
      noise::fbm_row(1936u * octaves, octaves, xs.data(), xs.size(), y, row.data());
      for (std::size_t k = 0; k < xs.size(); ++k) {
        ASSERT_EQ(bits(row[k]), bits(noise::fbm(1936u * octaves, octaves, xs[k], y))) << xs[k] << " " << y;
      }
    }
  }
}

}  // namespace
}  // namespace vardeck
