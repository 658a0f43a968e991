#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <set>
#include <utility>
#include <vector>

#include "sim/geo.hpp"
#include "sim/mapgen.hpp"
#include "sim/names.hpp"
#include "sim/noise.hpp"
#include "support/geo_digest.hpp"

namespace vardeck {
namespace {

std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

constexpr std::uint64_t kStreamSalt = 0x9e3779b97f4a7c15ull;

// The small reference map: default parameters on 64 x 32 pixels.
MapGenParams reference_params() {
  MapGenParams p = MapGenParams::defaults();
  p.width = 64;
  p.height = 32;
  return p;
}

std::size_t count_land(const std::vector<std::uint8_t>& mask) {
  return static_cast<std::size_t>(std::count(mask.begin(), mask.end(), std::uint8_t{1}));
}

std::vector<std::uint32_t> ids(const std::vector<ProvinceId>& list) {
  std::vector<std::uint32_t> out;
  for (ProvinceId p : list) out.push_back(p.value);
  return out;
}

std::vector<std::uint32_t> ids(const std::vector<StateId>& list) {
  std::vector<std::uint32_t> out;
  for (StateId s : list) out.push_back(s.value);
  return out;
}

TEST(MapgenReference, RasterSeaLevelAndLandMask) {
  const MapGenParams params = reference_params();
  Rng rng(params.seed ^ kStreamSalt);
  const mapgen::NoiseSeeds seeds = mapgen::draw_noise_seeds(rng);
  EXPECT_EQ(seeds.base, 0xa813cde1u);
  EXPECT_EQ(seeds.detail, 0x5892634au);
  EXPECT_EQ(seeds.moisture, 0x0d5d5164u);

  mapgen::Fields fields = mapgen::make_fields(params, seeds);
  EXPECT_EQ(bits(fields.sea_level), 0x3f005472u);
  EXPECT_EQ(bits(fields.peak), 0x3f3e0558u);
  // 293 samples, every seventh pixel: the peak is their maximum.
  float peak = fields.elevation[0];
  std::size_t samples = 0;
  for (std::size_t p = 0; p < fields.elevation.size(); p += 7, ++samples) peak = std::max(peak, fields.elevation[p]);
  EXPECT_EQ(samples, 293u);
  EXPECT_EQ(peak, fields.peak);
  EXPECT_EQ(count_land(fields.land), 905u);
  mapgen::clean_land_mask(fields.land, params.width, params.height);
  EXPECT_EQ(count_land(fields.land), 940u);

  const std::vector<std::uint32_t> province_seeds = mapgen::province_seeds(fields.land, params, rng);
  EXPECT_EQ(province_seeds.size(), 130u);
  EXPECT_EQ(rng.seed32(), 0x72cd9592u);
  EXPECT_EQ(rng.state, 0x8608d39e116c95d9ull);  // just before the first province name
}

TEST(MapgenReference, BorderPixelsSinkByExactlyTheEdgeTerm) {
  const MapGenParams params = reference_params();
  Rng rng(params.seed ^ kStreamSalt);
  const mapgen::NoiseSeeds seeds = mapgen::draw_noise_seeds(rng);
  const mapgen::Fields fields = mapgen::make_fields(params, seeds);
  const auto raw = [&](std::uint32_t x, std::uint32_t y) {
    const float scale = 64.0f / 1600.0f;
    const float xs = static_cast<float>(x) / scale;
    const float ys = static_cast<float>(y) / scale;
    return noise::fbm(seeds.base, 3, xs / 380.0f, ys / 380.0f) * 0.72f +
           noise::fbm(seeds.detail, 4, xs / 70.0f, ys / 70.0f) * 0.28f;
  };
  EXPECT_EQ(fields.elevation[0 * 64 + 17], raw(17, 0) + -0.35f);
  EXPECT_EQ(fields.elevation[10 * 64 + 63], raw(63, 10) + -0.35f);
  // Columns 7..56 lie at least a tenth of the width inside; rows 4..27 at least 12 % of the height.
  EXPECT_EQ(fields.elevation[16 * 64 + 30], raw(30, 16) + 0.0f);
}

// A map generated once per suite from the given parameters.
template <MapGenParams (*Params)()>
class GeneratedMap : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { geo_ = new Geography(mapgen::generate(Params())); }
  static void TearDownTestSuite() {
    delete geo_;
    geo_ = nullptr;
  }
  static const Geography& geo() { return *geo_; }

 private:
  static inline Geography* geo_ = nullptr;
};

class ReferenceMap : public GeneratedMap<reference_params> {};

TEST_F(ReferenceMap, Provinces) {
  const Geography& g = geo();
  ASSERT_EQ(g.provinces.size(), 130u);
  std::size_t land = 0;
  std::size_t coastal = 0;
  std::array<int, kTerrainCount> terrain{};
  for (const ProvinceGeo& p : g.provinces) {
    land += p.sea ? 0 : 1;
    coastal += p.coastal ? 1 : 0;
    terrain[terrain_index(p.terrain)] += 1;
  }
  EXPECT_EQ(land, 58u);
  EXPECT_EQ(coastal, 38u);
  EXPECT_EQ(terrain, (std::array<int, kTerrainCount>{72, 11, 19, 18, 3, 2, 0, 5}));
  // Seeded land provinces come first, then seeded sea ones (no leftovers on this map).
  for (std::size_t k = 0; k < g.provinces.size(); ++k) EXPECT_EQ(g.provinces[k].sea, k >= 58) << k;

  const ProvinceGeo& p0 = g.provinces[0];
  EXPECT_EQ(p0.center, (PointF{9.083333f, 2.4166667f}));
  EXPECT_EQ(p0.bounds, (PixelBounds{5, 2, 12, 4}));
  EXPECT_EQ(p0.area, 12u);
  EXPECT_EQ(ids(p0.neighbors), (std::vector<std::uint32_t>{3, 4, 5, 59, 70}));
  EXPECT_EQ(p0.terrain, Terrain::Tundra);
  EXPECT_TRUE(p0.coastal);
  for (std::uint32_t x = 0; x < 16; ++x) EXPECT_EQ(g.province_at(x, 0).value, x < 7 ? 58u : 59u) << x;
}

TEST_F(ReferenceMap, States) {
  const Geography& g = geo();
  EXPECT_EQ(g.landmasses, 1u);
  ASSERT_EQ(g.states.size(), 9u);
  const std::vector<std::uint32_t> seats = {19, 3, 52, 41, 56, 8, 31, 34, 47};
  const std::vector<std::size_t> sizes = {11, 5, 3, 6, 7, 7, 2, 11, 6};
  for (std::size_t s = 0; s < 9; ++s) {
    EXPECT_EQ(g.states[s].seat.value, seats[s]) << s;
    EXPECT_EQ(g.states[s].provinces.size(), sizes[s]) << s;
  }
  EXPECT_EQ(ids(g.states[0].neighbors), (std::vector<std::uint32_t>{3, 4, 5, 7, 8}));
  EXPECT_EQ(g.provinces[0].state, StateId(1));
}

TEST_F(ReferenceMap, NamesFollowProvinceIdsThenOneSeatDrawPerLandmassThenStateIds) {
  // From the stream state just before the first province name: every province name in id
  // order, the single first-seat draw of the one landmass (its 58 members are the provinces
  // 0 to 57, so the drawn position is the seat), then every state name in id order.
  const Geography& g = geo();
  Rng rng(0x8608d39e116c95d9ull);
  NameGen names;
  for (const ProvinceGeo& p : g.provinces) ASSERT_EQ(p.name, names.place(rng)) << p.id.value;
  EXPECT_EQ(rng.below(58), g.states[0].seat.value);
  for (const StateGeo& s : g.states) ASSERT_EQ(s.name, names.place(rng)) << s.id.value;
}

// A mask drawn in text: '#' is 1, '.' is 0.
struct Mask {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> cells;
};

Mask filled(std::uint32_t width, std::uint32_t height, std::uint8_t value) {
  return Mask{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height, value)};
}

void fill_rect(Mask& m, std::uint32_t x0, std::uint32_t y0, std::uint32_t w, std::uint32_t h, std::uint8_t v) {
  for (std::uint32_t y = y0; y < y0 + h; ++y)
    for (std::uint32_t x = x0; x < x0 + w; ++x) m.cells[static_cast<std::size_t>(y) * m.width + x] = v;
}

TEST(RemoveSmallComponents, ThresholdsAreStrictAndCornersDoNotConnect) {
  struct Case {
    const char* what;
    bool value;
    std::uint32_t w, h;  // the component's rectangle, minus `minus` pixels from its last row
    std::uint32_t minus;
    std::uint32_t min_size;
    bool survives;
  };
  const Case cases[] = {
      {"land of 79", true, 10, 8, 1, 80, false},
      {"land of 80", true, 10, 8, 0, 80, true},
      {"water of 399", false, 20, 20, 1, 400, false},
      {"water of 400", false, 20, 20, 0, 400, true},
  };
  for (const Case& c : cases) {
    const std::uint8_t on = c.value ? 1 : 0;
    Mask m = filled(40, 30, static_cast<std::uint8_t>(1 - on));
    fill_rect(m, 5, 5, c.w, c.h, on);
    if (c.minus) fill_rect(m, 5, 5 + c.h - 1, c.minus, 1, static_cast<std::uint8_t>(1 - on));
    mapgen::remove_small_components(m.cells, m.width, m.height, c.value, c.min_size);
    const std::size_t left = static_cast<std::size_t>(std::count(m.cells.begin(), m.cells.end(), on));
    EXPECT_EQ(left, c.survives ? c.w * c.h - c.minus : 0u) << c.what;
  }

  // Two 50-pixel squares meeting only at a corner are two small components, not one of 100.
  Mask m = filled(30, 30, 0);
  fill_rect(m, 2, 2, 5, 10, 1);
  fill_rect(m, 7, 12, 10, 5, 1);
  mapgen::remove_small_components(m.cells, m.width, m.height, true, 80);
  EXPECT_EQ(count_land(m.cells), 0u);
  // Joined along a side they survive.
  fill_rect(m, 2, 2, 5, 10, 1);
  fill_rect(m, 7, 11, 10, 5, 1);
  mapgen::remove_small_components(m.cells, m.width, m.height, true, 80);
  EXPECT_EQ(count_land(m.cells), 100u);
}

TEST(EncodeElevation, LandAndWaterBytesAndTheirEnds) {
  mapgen::Fields f;
  f.sea_level = 0.5f;
  f.peak = 0.9f;
  struct Pixel {
    float elevation;
    bool land;
    std::uint8_t expected;
  };
  const Pixel pixels[] = {
      {0.1f, false, 0},                           // the lowest elevation of the map
      {0.5f, false, 127},                         // water right at sea level
      {0.6f, false, 127},                         // a removed land speck, above sea level
      {0.45f, true, 128},                         // a filled-in lake, below sea level
      {0.5f, true, 128},      {0.9f, true, 255},  // the peak
      {1.3f, true, 255},                          // above the largest sample
      {0.7f, true, 128 + 63}, {0.3f, false, 127 - 63},
  };
  for (const Pixel& p : pixels) {
    f.elevation.push_back(p.elevation);
    f.land.push_back(p.land ? 1 : 0);
  }
  const std::vector<std::uint8_t> bytes = mapgen::encode_elevation(f);
  for (std::size_t i = 0; i < bytes.size(); ++i) EXPECT_EQ(bytes[i], pixels[i].expected) << i;
}

TEST(GrowProvinces, TiesGoToTheLowerPixelThenTheLowerProvince) {
  // A row of five pixels of equal cost with seeds at both ends: the middle pixel is the same
  // distance from both. The entry for pixel 1 leaves before the one for pixel 3, so the seed at
  // the left end claims the middle whatever its id.
  const std::vector<std::uint32_t> costs(5, 6);
  const std::vector<std::uint8_t> land(5, 1);
  for (const auto& [left, right] : {std::pair{0u, 4u}, std::pair{4u, 0u}}) {
    std::vector<std::uint32_t> seeds(2);
    seeds[left == 0 ? 0 : 1] = 0;
    seeds[left == 0 ? 1 : 0] = 4;
    const std::vector<std::uint32_t> owners = mapgen::grow_provinces(costs, land, 5, 1, seeds);
    const std::uint32_t left_id = left == 0 ? 0u : 1u;
    EXPECT_EQ(owners[2], left_id);
    EXPECT_EQ(owners[0], left_id);
    EXPECT_EQ(owners[4], 1 - left_id);
  }
}

TEST(GrowProvinces, FreeStepsStillLeaveInPixelOrder) {
  // With a cost of 0 every entry has distance 0 and the pixel index alone orders them: the
  // left seed walks the whole row before the right seed's own entry leaves.
  const std::vector<std::uint32_t> costs(5, 0);
  const std::vector<std::uint8_t> land(5, 1);
  std::vector<std::uint32_t> seeds = {0, 4};
  EXPECT_EQ(mapgen::grow_provinces(costs, land, 5, 1, seeds), (std::vector<std::uint32_t>{0, 0, 0, 0, 1}));
}

TEST(GrowProvinces, UnreachedRegionsBecomeLeftoverProvincesInScanOrder) {
  // Land with two lakes and one seed on land: each lake is a leftover province, numbered in
  // the order the scan finds them; growth never crosses between land and water.
  Mask m = filled(20, 10, 1);
  fill_rect(m, 12, 1, 3, 2, 0);
  fill_rect(m, 2, 6, 2, 2, 0);
  const std::vector<std::uint32_t> costs(m.cells.size(), 9);
  std::vector<std::uint32_t> seeds = {5 * 20 + 10};
  const std::vector<std::uint32_t> owners = mapgen::grow_provinces(costs, m.cells, 20, 10, seeds);
  EXPECT_EQ(seeds, (std::vector<std::uint32_t>{5 * 20 + 10, 1 * 20 + 12, 6 * 20 + 2}));
  for (std::size_t p = 0; p < owners.size(); ++p) {
    const std::uint32_t expected = m.cells[p] ? 0u : (p / 20 < 4 ? 1u : 2u);
    ASSERT_EQ(owners[p], expected) << p;
  }
}

TEST(GrowProvinces, BucketAndHeapFrontiersClaimAlike) {
  // Costs of 6 to 18 take the bucket frontier; one seed pixel priced far beyond the bucket
  // ring sends the same growth through the heap. A seed's own cost is never paid (it is claimed
  // at distance 0 before any neighbour can reach it), so both must give the same owners.
  const std::uint32_t w = 61;
  const std::uint32_t h = 47;
  Rng rng(99);
  std::vector<std::uint32_t> costs(static_cast<std::size_t>(w) * h);
  std::vector<std::uint8_t> land(costs.size());
  for (std::size_t p = 0; p < costs.size(); ++p) {
    costs[p] = 6 + rng.below(13);
    land[p] = (p / w + p % w / 9) % 5 != 0 ? 1 : 0;  // diagonal bands of water split the land
  }
  std::vector<std::uint32_t> seeds;
  for (std::uint32_t k = 0; k < 40; ++k) {
    const std::uint32_t p = rng.below(w * h);
    if (std::find(seeds.begin(), seeds.end(), p) == seeds.end()) seeds.push_back(p);
  }
  std::vector<std::uint32_t> bucket_seeds = seeds;
  const std::vector<std::uint32_t> by_bucket = mapgen::grow_provinces(costs, land, w, h, bucket_seeds);
  costs[seeds[0]] = 1u << 20;
  std::vector<std::uint32_t> heap_seeds = seeds;
  const std::vector<std::uint32_t> by_heap = mapgen::grow_provinces(costs, land, w, h, heap_seeds);
  ASSERT_EQ(by_bucket.size(), costs.size());
  EXPECT_GT(bucket_seeds.size(), seeds.size());  // some bands got no seed: leftovers too
  EXPECT_EQ(bucket_seeds, heap_seeds);
  EXPECT_EQ(by_bucket, by_heap);
}

TEST(MapgenSteps, InconsistentInputsGiveEmptyResultsNotOutOfRangeAccess) {
  const std::vector<std::uint32_t> costs(6, 7);
  const std::vector<std::uint8_t> land(6, 1);
  std::vector<std::uint32_t> far_seed = {6};
  EXPECT_TRUE(mapgen::grow_provinces(costs, land, 3, 2, far_seed).empty());
  std::vector<std::uint32_t> seed = {0};
  EXPECT_TRUE(mapgen::grow_provinces(costs, land, 3, 3, seed).empty());  // tables too short

  mapgen::Fields fields;
  fields.elevation.assign(6, 0.7f);
  fields.moisture.assign(6, 0.5f);
  fields.land.assign(6, 1);
  Rng rng(1);
  NameGen names;
  const std::vector<std::uint32_t> owners = {0, 0, 1, 1, 1, 2};
  EXPECT_TRUE(mapgen::build_provinces(fields, owners, 2, 3, 2, rng, names).empty());
  EXPECT_EQ(mapgen::build_provinces(fields, owners, 3, 3, 2, rng, names).size(), 3u);

  std::vector<std::uint8_t> mask(5, 1);
  mapgen::remove_small_components(mask, 3, 2, true, 80);
  EXPECT_EQ(mask, std::vector<std::uint8_t>(5, 1));
}

TEST(SpreadPicks, TotalOrderKeyOrdersLikeTheIeeeTotalOrder) {
  const std::vector<float> ascending = {
      -std::numeric_limits<float>::infinity(), -2.5f, -1.0f, -1e-30f, -0.0f, 0.0f, 1e-30f, 0.75f, 3.0f,
      std::numeric_limits<float>::infinity()};
  for (std::size_t i = 1; i < ascending.size(); ++i) {
    EXPECT_LT(mapgen::total_order_key(ascending[i - 1]), mapgen::total_order_key(ascending[i])) << i;
  }
}

TEST(SpreadPicks, FirstPickIsRandomThenFarthestWithTiesToTheLowerPosition) {
  // Points on a line: 0 at x=0, then x=10, x=-10, x=5. From item 0, items 1 and 2 tie.
  const std::vector<float> xs = {0.0f, 10.0f, -10.0f, 5.0f};
  const std::vector<std::uint32_t> items = {100, 101, 102, 103};
  const auto dist = [&](std::uint32_t a, std::uint32_t b) {
    const float d = xs[a - 100] - xs[b - 100];
    return d * d;
  };
  // A stream whose first below(4) draw is 0, so the first pick is item 0.
  Rng start(0);
  for (std::uint64_t s = 0;; ++s) {
    Rng probe(s);
    if (probe.below(4) == 0) {
      start = Rng(s);
      break;
    }
  }
  Rng rng = start;
  EXPECT_EQ(mapgen::spread_picks(items, 1, rng, dist), (std::vector<std::uint32_t>{100}));
  Rng once = start;
  once.next_u64();
  EXPECT_EQ(rng, once);  // exactly one draw
  rng = start;
  EXPECT_EQ(mapgen::spread_picks(items, 3, rng, dist), (std::vector<std::uint32_t>{100, 101, 102}));
  rng = start;
  EXPECT_EQ(mapgen::spread_picks(items, 10, rng, dist), (std::vector<std::uint32_t>{100, 101, 102, 103}));
  rng = start;
  EXPECT_TRUE(mapgen::spread_picks(std::vector<std::uint32_t>{}, 3, rng, dist).empty());
  EXPECT_EQ(rng, start);
}

TEST(Mapgen, LandRatioIsClampedAndProvinceRequestsHaveAFloor) {
  struct Case {
    float ratio;
    float same_as;
  };
  for (const Case& c : {Case{1.0f, 0.95f}, Case{0.0f, 0.05f}, Case{-3.0f, 0.05f}}) {
    MapGenParams a = reference_params();
    MapGenParams b = reference_params();
    a.land_ratio = c.ratio;
    b.land_ratio = c.same_as;
    Geography ga = mapgen::generate(a);
    ga.params = b;  // only the recorded parameters may differ
    EXPECT_EQ(testing::digest(ga), testing::digest(mapgen::generate(b))) << c.ratio;
  }
  MapGenParams zero = reference_params();
  MapGenParams one = reference_params();
  zero.land_provinces = 0;
  zero.sea_provinces = 0;
  one.land_provinces = 1;
  one.sea_provinces = 1;
  Geography gz = mapgen::generate(zero);
  gz.params = one;
  EXPECT_EQ(testing::digest(gz), testing::digest(mapgen::generate(one)));
}

TEST(Mapgen, EmptyRasterGivesAnEmptyMap) {
  for (auto [w, h] : {std::pair{0u, 32u}, std::pair{64u, 0u}, std::pair{0u, 0u}, std::pair{70000u, 70000u}}) {
    MapGenParams p = reference_params();
    p.width = w;
    p.height = h;
    const Geography g = mapgen::generate(p);
    EXPECT_TRUE(g.pixels.empty());
    EXPECT_TRUE(g.provinces.empty());
    EXPECT_TRUE(g.states.empty());
    EXPECT_EQ(g.width, w);
    EXPECT_EQ(g.params, p);
  }
}

TEST(Mapgen, NotANumberLandRatioStillMakesAMap) {
  MapGenParams p = reference_params();
  p.land_ratio = std::numeric_limits<float>::quiet_NaN();
  const Geography g = mapgen::generate(p);
  EXPECT_EQ(g.pixels.size(), 64u * 32u);
  EXPECT_FALSE(g.provinces.empty());
}

TEST(Mapgen, DegenerateShapesStillCoverEveryPixel) {
  // A single-pixel map and a thin strip exercise the borders of every step.
  for (auto [w, h] : {std::pair{1u, 1u}, std::pair{200u, 3u}, std::pair{3u, 90u}}) {
    MapGenParams p = reference_params();
    p.width = w;
    p.height = h;
    const Geography g = mapgen::generate(p);
    ASSERT_EQ(g.pixels.size(), static_cast<std::size_t>(w) * h);
    for (ProvinceId id : g.pixels) ASSERT_LT(id.index(), g.provinces.size());
  }
}

// The default map, built once for the invariants below.
class DefaultMap : public GeneratedMap<MapGenParams::defaults> {};

TEST_F(DefaultMap, EveryPixelNamesOneProvinceOfOneKindInOneConnectedRegion) {
  const Geography& g = geo();
  ASSERT_EQ(g.width, 1600u);
  ASSERT_EQ(g.height, 800u);
  ASSERT_EQ(g.pixels.size(), 1600u * 800u);
  ASSERT_EQ(g.elevation.size(), g.pixels.size());
  std::vector<std::uint32_t> area(g.provinces.size(), 0);
  for (std::size_t p = 0; p < g.pixels.size(); ++p) {
    const std::size_t k = g.pixels[p].index();
    ASSERT_LT(k, g.provinces.size());
    area[k] += 1;
    const ProvinceGeo& prov = g.provinces[k];
    // Land pixels are encoded 128 and up, water below.
    ASSERT_EQ(g.elevation[p] >= 128, !prov.sea) << p;
    const auto x = static_cast<std::uint32_t>(p % g.width);
    const auto y = static_cast<std::uint32_t>(p / g.width);
    ASSERT_TRUE(x >= prov.bounds.min_x && x <= prov.bounds.max_x && y >= prov.bounds.min_y && y <= prov.bounds.max_y);
  }
  // 8-connected flood from each province's first pixel reaches all of its pixels.
  std::vector<std::uint8_t> seen(g.pixels.size(), 0);
  std::vector<std::size_t> stack;
  std::vector<std::uint8_t> started(g.provinces.size(), 0);
  for (std::size_t p = 0; p < g.pixels.size(); ++p) {
    const std::size_t k = g.pixels[p].index();
    if (started[k]) continue;
    started[k] = 1;
    std::uint32_t reached = 0;
    seen[p] = 1;
    stack.push_back(p);
    while (!stack.empty()) {
      const std::size_t q = stack.back();
      stack.pop_back();
      ++reached;
      const auto x = static_cast<std::int64_t>(q % g.width);
      const auto y = static_cast<std::int64_t>(q / g.width);
      for (std::int64_t dy = -1; dy <= 1; ++dy) {
        for (std::int64_t dx = -1; dx <= 1; ++dx) {
          const std::int64_t nx = x + dx;
          const std::int64_t ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= g.width || ny >= g.height) continue;
          const auto r = static_cast<std::size_t>(ny * g.width + nx);
          if (!seen[r] && g.pixels[r].index() == k) {
            seen[r] = 1;
            stack.push_back(r);
          }
        }
      }
    }
    EXPECT_EQ(reached, g.provinces[k].area) << "province " << k;
  }
  for (std::size_t k = 0; k < g.provinces.size(); ++k) {
    const ProvinceGeo& p = g.provinces[k];
    EXPECT_EQ(p.id.index(), k);
    EXPECT_EQ(p.area, area[k]);
    EXPECT_GT(p.area, 0u);
    EXPECT_EQ(p.terrain == Terrain::Ocean, p.sea) << k;
  }
}

TEST_F(DefaultMap, NeighboursAreExactlyTheSideContactsSortedAndSymmetric) {
  const Geography& g = geo();
  std::set<std::pair<std::uint32_t, std::uint32_t>> touching;
  for (std::uint32_t y = 0; y < g.height; ++y) {
    for (std::uint32_t x = 0; x < g.width; ++x) {
      const std::uint32_t a = g.province_at(x, y).value;
      if (x + 1 < g.width && g.province_at(x + 1, y).value != a) {
        touching.insert({a, g.province_at(x + 1, y).value});
        touching.insert({g.province_at(x + 1, y).value, a});
      }
      if (y + 1 < g.height && g.province_at(x, y + 1).value != a) {
        touching.insert({a, g.province_at(x, y + 1).value});
        touching.insert({g.province_at(x, y + 1).value, a});
      }
    }
  }
  std::set<std::pair<std::uint32_t, std::uint32_t>> listed;
  for (const ProvinceGeo& p : g.provinces) {
    EXPECT_TRUE(std::is_sorted(p.neighbors.begin(), p.neighbors.end()));
    EXPECT_EQ(std::adjacent_find(p.neighbors.begin(), p.neighbors.end()), p.neighbors.end());
    bool sea_neighbour = false;
    for (ProvinceId q : p.neighbors) {
      listed.insert({p.id.value, q.value});
      sea_neighbour = sea_neighbour || g.provinces[q.index()].sea;
    }
    EXPECT_EQ(p.coastal, !p.sea && sea_neighbour) << p.id.value;
  }
  EXPECT_EQ(listed, touching);
}

TEST_F(DefaultMap, LandProvincesFormStatesOnTheirOwnLandmass) {
  const Geography& g = geo();
  EXPECT_GT(g.landmasses, 0u);
  std::vector<int> memberships(g.provinces.size(), 0);
  std::uint32_t last_landmass = 0;
  std::set<std::string> names;
  for (const StateGeo& s : g.states) {
    EXPECT_EQ(s.id.index(), static_cast<std::size_t>(&s - g.states.data()));
    ASSERT_FALSE(s.provinces.empty());
    EXPECT_TRUE(std::is_sorted(s.provinces.begin(), s.provinces.end()));
    EXPECT_TRUE(std::binary_search(s.provinces.begin(), s.provinces.end(), s.seat));
    // States are numbered landmass by landmass.
    EXPECT_GE(s.landmass, last_landmass);
    last_landmass = s.landmass;
    EXPECT_TRUE(names.insert(s.name).second) << s.name;
    for (ProvinceId m : s.provinces) {
      const ProvinceGeo& p = g.provinces[m.index()];
      memberships[m.index()] += 1;
      EXPECT_FALSE(p.sea);
      EXPECT_EQ(p.state, s.id);
      EXPECT_EQ(p.landmass, s.landmass);
    }
    EXPECT_TRUE(std::is_sorted(s.neighbors.begin(), s.neighbors.end()));
    EXPECT_EQ(std::adjacent_find(s.neighbors.begin(), s.neighbors.end()), s.neighbors.end());
    for (StateId t : s.neighbors) {
      EXPECT_NE(t, s.id);
      const auto& back = g.states[t.index()].neighbors;
      EXPECT_TRUE(std::binary_search(back.begin(), back.end(), s.id));
    }
  }
  EXPECT_EQ(last_landmass + 1, g.landmasses);
  for (const ProvinceGeo& p : g.provinces) {
    EXPECT_TRUE(names.insert(p.name).second) << p.name;
    EXPECT_EQ(memberships[p.id.index()], p.sea ? 0 : 1) << p.id.value;
    EXPECT_EQ(p.state.has_value(), !p.sea);
    EXPECT_EQ(p.landmass.has_value(), !p.sea);
    for (ProvinceId q : p.neighbors) {
      const ProvinceGeo& other = g.provinces[q.index()];
      if (!p.sea && !other.sea) {
        EXPECT_EQ(p.landmass, other.landmass);
      }
    }
  }
}

TEST_F(DefaultMap, RecordsAgreeWithThePixelTable) {
  // Areas, tight bounds and centres rebuilt from the pixels; state centres and neighbours from
  // their members; landmasses numbered in the order of their lowest province id.
  const Geography& g = geo();
  struct Sums {
    double x = 0.0;
    double y = 0.0;
    std::uint32_t count = 0;
    PixelBounds bounds{std::numeric_limits<std::uint32_t>::max(), std::numeric_limits<std::uint32_t>::max(), 0, 0};
  };
  std::vector<Sums> sums(g.provinces.size());
  for (std::uint32_t y = 0; y < g.height; ++y) {
    for (std::uint32_t x = 0; x < g.width; ++x) {
      Sums& s = sums[g.province_at(x, y).index()];
      s.x += x;
      s.y += y;
      s.count += 1;
      s.bounds = {std::min(s.bounds.min_x, x), std::min(s.bounds.min_y, y), std::max(s.bounds.max_x, x),
                  std::max(s.bounds.max_y, y)};
    }
  }
  std::uint32_t next_landmass = 0;
  for (const ProvinceGeo& p : g.provinces) {
    const Sums& s = sums[p.id.index()];
    EXPECT_EQ(p.area, s.count) << p.id.value;
    EXPECT_EQ(p.bounds, s.bounds) << p.id.value;
    EXPECT_EQ(p.center, (PointF{static_cast<float>(s.x / s.count), static_cast<float>(s.y / s.count)})) << p.id.value;
    if (p.sea) {
      EXPECT_FALSE(p.coastal);
      EXPECT_FALSE(p.state.has_value());
      EXPECT_FALSE(p.landmass.has_value());
    } else if (*p.landmass == next_landmass) {
      ++next_landmass;  // the lowest province of the next landmass
    } else {
      EXPECT_LT(*p.landmass, next_landmass) << p.id.value;
    }
  }
  EXPECT_EQ(next_landmass, g.landmasses);

  for (const StateGeo& s : g.states) {
    double x = 0.0;
    double y = 0.0;
    double area = 0.0;
    std::set<std::uint32_t> bordering;
    for (ProvinceId m : s.provinces) {
      const ProvinceGeo& p = g.provinces[m.index()];
      x += noise::exact_mul(static_cast<double>(p.center.x), static_cast<double>(p.area));
      y += noise::exact_mul(static_cast<double>(p.center.y), static_cast<double>(p.area));
      area += p.area;
      for (ProvinceId q : p.neighbors) {
        const std::optional<StateId>& t = g.provinces[q.index()].state;
        if (t && *t != s.id) bordering.insert(t->value);
      }
    }
    EXPECT_EQ(s.center, (PointF{static_cast<float>(x / area), static_cast<float>(y / area)})) << s.id.value;
    EXPECT_EQ(ids(s.neighbors), std::vector<std::uint32_t>(bordering.begin(), bordering.end())) << s.id.value;
    EXPECT_EQ(s.landmass, g.provinces[s.seat.index()].landmass) << s.id.value;
  }
}

TEST_F(DefaultMap, SameParametersGiveTheSameMapAndAnotherSeedAnotherMap) {
  const Geography again = mapgen::generate(MapGenParams::defaults());
  EXPECT_EQ(testing::digest(again), testing::digest(geo()));
  // The default map as this generator makes it: any change to the result, however small, shows
  // here (a game refers to provinces and states by index).
  EXPECT_EQ(testing::digest(geo()), 0x56937bba684ea052ull);
  EXPECT_EQ(geo().provinces.size(), 1248u);
  EXPECT_EQ(geo().states.size(), 164u);
  EXPECT_EQ(geo().landmasses, 11u);
  EXPECT_TRUE(again == geo());

  MapGenParams other = reference_params();
  other.seed = 1937;
  const Geography a = mapgen::generate(reference_params());
  const Geography b = mapgen::generate(other);
  EXPECT_EQ(b.pixels.size(), a.pixels.size());
  EXPECT_NE(testing::digest(a), testing::digest(b));
}

}  // namespace
}  // namespace vardeck
