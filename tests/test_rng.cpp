/*
 * Pins the generator's raw draws for two seeds, then checks the helpers built on it against the
 * same draws. Many expected values follow from the first draw of seed 1936, so a changed generator
 * breaks the helper tests along with the first one.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "sim/rng.hpp"

namespace vardeck {
namespace {

TEST(Rng, FirstOutputsOfKnownSeeds) {
  Rng zero(0);
  EXPECT_EQ(zero.next_u64(), 0xe220a8397b1dcdafULL);
  EXPECT_EQ(zero.next_u64(), 0x6e789e6aa1b965f4ULL);
  EXPECT_EQ(zero.next_u64(), 0x06c45d188009454fULL);
  // Three draws from seed 0 leave three times the constant, wrapped modulo 2^64.
  EXPECT_EQ(zero.state, 3 * 0x9e3779b97f4a7c15ULL);

  Rng seeded(1936);
  EXPECT_EQ(seeded.next_u64(), 0x269ec08550b50d1cULL);
  EXPECT_EQ(seeded.next_u64(), 0x6f04c6271a942badULL);
  EXPECT_EQ(seeded.next_u64(), 0x2977d735e08ed4d8ULL);
}

// The first draw of seed 1936 is 0x269ec08550b50d1c; below scales its upper 32 bits.
TEST(Rng, BelowScalesTheUpperBitsOfOneDraw) {
  struct Case {
    std::uint32_t n;
    std::uint32_t expected;
  };
  // The upper half is 0x269ec085 = 647938181, about 0.15086 of 2^32. Times 24 that is 3.62, cut to
  // 3; times 1000 it is 150.86, cut to 150.
  const std::vector<Case> cases = {
      {0, 0}, {1, 0}, {2, 0}, {4, 0}, {7, 1}, {24, 3}, {101, 15}, {1000, 150}, {0xFFFFFFFFu, 647938180}};
  for (const Case& c : cases) {
    Rng rng(1936);
    EXPECT_EQ(rng.below(c.n), c.expected) << c.n;
    Rng stepped(1936);
    stepped.next_u64();
    EXPECT_EQ(rng, stepped) << "below(" << c.n << ") must advance the state by one draw";
  }
  Rng rng(7);
  for (int i = 0; i < 1000; ++i) ASSERT_LT(rng.below(3), 3u);
}

TEST(Rng, FloatAndBitDraws) {
  Rng rng(1936);
  // The numerator is 0x269ec0, the upper 24 bits of the draw.
  EXPECT_EQ(rng.next_f32(), 2531008.0f / 16777216.0f);
  Rng top(1936);
  EXPECT_FALSE(top.coin());  // 0x269e... has a clear top bit
  Rng seed(1936);
  EXPECT_EQ(seed.seed32(), 0x269ec085u);
  Rng many(99);
  for (int i = 0; i < 1000; ++i) {
    const float f = many.next_f32();
    ASSERT_GE(f, 0.0f);
    ASSERT_LT(f, 1.0f);
  }
}

TEST(Rng, ChanceThresholdsAreExactCeilings) {
  EXPECT_EQ(chance_threshold(15, 100), 0x26666667u);
  // 2^32 / 3 is 1431655765.33, rounded up to 0x55555556.
  EXPECT_EQ(chance_threshold(1, 3), 0x55555556u);
  EXPECT_EQ(chance_threshold(30, 100), 0x4CCCCCCDu);
  EXPECT_EQ(chance_threshold(1, 2), 0x80000000u);
  // 2^32 lies above every 32-bit value, so a certain chance never fails; the threshold needs more
  // than 32 bits.
  EXPECT_EQ(chance_threshold(1, 1), 0x100000000u);
  EXPECT_EQ(chance_threshold(0, 5), 0u);
  EXPECT_EQ(chance_threshold(1, 0), 0u);

  // Upper bits of the first draw of seed 1936 are 0x269ec085: just above 15 %.
  Rng a(1936);
  EXPECT_FALSE(a.chance(15, 100));
  Rng b(1936);
  EXPECT_TRUE(b.chance(16, 100));
  Rng always(5);
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(always.chance(1, 1));
  Rng never(5);
  for (int i = 0; i < 100; ++i) ASSERT_FALSE(never.chance(0, 1));
}

}  // namespace
}  // namespace vardeck
