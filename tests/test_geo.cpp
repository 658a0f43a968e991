#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "sim/geo.hpp"
#include "support/fixture.hpp"

namespace vardeck {
namespace {

using fixture::prov;

class GeoFixture : public ::testing::Test {
 protected:
  Geography geo = fixture::build_geography(fixture::small_map_layout());
};

TEST_F(GeoFixture, DistanceIsZeroToItselfAndSymmetric) {
  for (const ProvinceGeo& a : geo.provinces) {
    EXPECT_EQ(geo.distance(a.id, a.id), 0u);
    for (const ProvinceGeo& b : geo.provinces) {
      ASSERT_EQ(geo.distance(a.id, b.id), geo.distance(b.id, a.id));
      ASSERT_EQ(geo.nearness(a.id, b.id), geo.nearness(b.id, a.id));
    }
  }
}

TEST_F(GeoFixture, DistanceBetweenCentresInMilliPixels) {
  // Centres of the 4 x 4 cells: P0 (1.5, 1.5), P3 (13.5, 1.5), P5 (5.5, 5.5).
  EXPECT_EQ(geo.province(prov(0)).center, (PointF{1.5f, 1.5f}));
  EXPECT_EQ(geo.distance(prov(0), prov(3)), 12000u);
  EXPECT_EQ(geo.nearness(prov(0), prov(5)), 32000000);
  EXPECT_EQ(geo.distance(prov(0), prov(5)), 5656u);  // 5656.85 rounded down
}

TEST_F(GeoFixture, MapDerivedFromTheGrid) {
  EXPECT_EQ(geo.width, 20u);
  EXPECT_EQ(geo.height, 12u);
  EXPECT_EQ(geo.province_at(17, 5), prov(10));
  EXPECT_EQ(geo.province_at(0, 11), prov(11));
  EXPECT_EQ(geo.province(prov(5)).neighbors, (std::vector<ProvinceId>{prov(1), prov(4), prov(6), prov(11)}));
  EXPECT_EQ(geo.province(prov(6)).neighbors, (std::vector<ProvinceId>{prov(2), prov(5), prov(7), prov(8)}));
  EXPECT_EQ(geo.province(prov(2)).bounds, (PixelBounds{8, 0, 11, 3}));
  EXPECT_EQ(geo.province(prov(11)).area, 32u);

  std::vector<std::uint32_t> coastal;
  for (const ProvinceGeo& p : geo.provinces) {
    if (p.coastal) coastal.push_back(p.id.value);
  }
  EXPECT_EQ(coastal, (std::vector<std::uint32_t>{3, 4, 5, 7, 8, 9}));

  std::vector<ProvinceId> land;
  for (std::uint32_t i = 0; i < 10; ++i) land.push_back(prov(i));
  EXPECT_EQ(geo.land_provinces(), land);
  EXPECT_EQ(geo.landmasses, 1u);
  EXPECT_FALSE(geo.province(prov(10)).landmass.has_value());
  EXPECT_FALSE(geo.province(prov(10)).state.has_value());
  EXPECT_EQ(geo.province(prov(7)).state, StateId(1));
  EXPECT_EQ(geo.state(StateId(1)).neighbors, (std::vector<StateId>{StateId(0), StateId(2)}));
  EXPECT_EQ(geo.state(StateId(2)).center, (PointF{11.5f, 9.5f}));
}

// Coordinates are scaled in f32 before rounding, and halves go away from zero: 0.0025f is a
// little below 0.0025, but 0.0025f * 1000 in f32 is exactly 2.5.
TEST(GeoRounding, MilliPixelsRoundHalvesAwayFromZeroAfterF32Scaling) {
  struct Case {
    float v;
    std::int64_t milli;
  };
  const std::vector<Case> cases = {{0.0f, 0},          {0.0025f, 3},       {-0.0035f, -4},    {1.0015f, 1002},
                                   {2.5005f, 2501},    {0.0005f, 1},       {-1.0025f, -1003}, {1.5f, 1500},
                                   {1e30f, INT64_MAX}, {-1e30f, INT64_MIN}};
  for (const Case& c : cases) EXPECT_EQ(geo::to_milli(c.v), c.milli) << c.v;
}

TEST(GeoRounding, IntegerSquareRootIsExact) {
  struct Case {
    std::uint64_t n;
    std::uint64_t root;
  };
  const std::vector<Case> cases = {
      {0, 0},
      {1, 1},
      {3, 1},
      {4, 2},
      {15, 3},
      {16, 4},
      {999999999999999999ULL, 999999999},
      {1000000000000000000ULL, 1000000000},
      {9007199515875288ULL, 94906266},  // one below a square, beyond double precision
      {9007199515875289ULL, 94906267},
      {18446744065119617024ULL, 4294967294},
      {18446744065119617025ULL, 4294967295},
      {18446744073709551615ULL, 4294967295},
  };
  for (const Case& c : cases) EXPECT_EQ(geo::isqrt(c.n), c.root) << c.n;
}

TEST(FarthestPicks, SpreadsFromTheFirstPickAndNeverPicksTwice) {
  // Items 10 to 15 on a line; 12 and 13 stand at the same place, as do 14 and 15.
  const std::vector<std::int64_t> xs = {0, 3, 9, 9, 4, 4};
  const std::vector<std::uint32_t> items = {10, 11, 12, 13, 14, 15};
  const auto distance = [&](std::uint32_t a, std::uint32_t b) {
    const std::int64_t d = xs[a - 10] - xs[b - 10];
    return d * d;
  };
  const auto key = [](std::int64_t d) { return d; };
  struct Case {
    std::size_t first;
    std::size_t count;
    std::vector<std::uint32_t> picks;
  };
  const std::vector<Case> cases = {
      {0, 1, {10}},
      {0, 0, {10}},          // the first pick is always made
      {0, 3, {10, 12, 14}},  // 12 before 13: the lower position wins a tie
      {3, 3, {13, 10, 14}},
      // Once every item left stands where a pick stands, the rest come in position order
      // instead of a pick being made again.
      {0, 6, {10, 12, 14, 11, 13, 15}},
      {0, 99, {10, 12, 14, 11, 13, 15}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(geo::farthest_picks(items, c.first, c.count, distance, key), c.picks) << c.first << " " << c.count;
  }
  EXPECT_TRUE(geo::farthest_picks(std::vector<std::uint32_t>{}, 0, 3, distance, key).empty());
}

}  // namespace
}  // namespace vardeck
