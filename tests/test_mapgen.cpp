#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "sim/geo.hpp"
#include "sim/mapgen.hpp"
#include "sim/names.hpp"

namespace vardeck {
namespace {

std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

MapGenParams reference_params() {
  MapGenParams p = MapGenParams::defaults();
  p.width = 64;
  p.height = 32;
  return p;
}

TEST(MapgenReference, Raster) {
  const MapGenParams params = reference_params();
  Rng rng(params.seed ^ 0x9e3779b97f4a7c15ull);
  const mapgen::NoiseSeeds seeds = mapgen::draw_noise_seeds(rng);
  EXPECT_EQ(seeds.base, 0xa813cde1u);
  EXPECT_EQ(seeds.detail, 0x5892634au);
  EXPECT_EQ(seeds.moisture, 0x0d5d5164u);
  mapgen::Fields fields = mapgen::make_fields(params, seeds);
  EXPECT_EQ(bits(fields.sea_level), 0x3f005472u);
  EXPECT_EQ(bits(fields.peak), 0x3f3e0558u);
  int land = 0;
  for (auto l : fields.land) land += l;
  EXPECT_EQ(land, 905);
  mapgen::clean_land_mask(fields.land, params.width, params.height);
  land = 0;
  for (auto l : fields.land) land += l;
  EXPECT_EQ(land, 940);
  std::vector<std::uint32_t> s = mapgen::province_seeds(fields.land, params, rng);
  EXPECT_EQ(s.size(), 130u);
  const std::uint32_t cost_seed = rng.seed32();
  EXPECT_EQ(cost_seed, 0x72cd9592u);
  EXPECT_EQ(rng.state, 0x8608d39e116c95d9ull);
}

TEST(MapgenReference, Map) {
  const Geography g = mapgen::generate(reference_params());
  EXPECT_EQ(g.provinces.size(), 130u);
  const ProvinceGeo& p0 = g.provinces[0];
  EXPECT_EQ(p0.center.x, 9.083333f);
  EXPECT_EQ(p0.center.y, 2.4166667f);
  EXPECT_EQ(p0.area, 12u);
  EXPECT_EQ(p0.terrain, Terrain::Tundra);
  int coastal = 0;
  int terr[8] = {};
  for (auto& p : g.provinces) { coastal += p.coastal; terr[terrain_index(p.terrain)]++; }
  EXPECT_EQ(coastal, 38);
  for (int t : terr) std::printf("%d ", t);
  std::printf("\nlandmasses %u states %zu\n", g.landmasses, g.states.size());
  for (auto& s : g.states) std::printf("seat %u size %zu\n", s.seat.value, s.provinces.size());
}

}  // namespace
}  // namespace vardeck
