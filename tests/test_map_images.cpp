// The map's pictures as raw pixels: the colour scales, the province colours of every map mode,
// the info images' layout, the political map's borders and the newspaper crop, and the size
// bound that every image is checked against before its buffer is made.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

#include "sim/map_images.hpp"
#include "support/fixture.hpp"

namespace vardeck {
namespace {

using fixture::prov;
using map_images::Rgb;

constexpr Rgb kAldoria{200, 60, 60};
constexpr Rgb kBorvia{60, 60, 200};

std::vector<Rgb> colors(const fixture::World& w, map_images::Mode mode,
                        std::optional<CountryId> player = std::nullopt) {
  auto result = map_images::province_colors(w.geo, w.world, mode, player);
  EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error().what);
  return result.ok() ? result.value() : std::vector<Rgb>{};
}

Rgb rgb_at(const map_images::Pixels& p, std::uint32_t x, std::uint32_t y) {
  const std::size_t i = (std::size_t{y} * p.width + x) * 3;
  return {p.bytes[i], p.bytes[i + 1], p.bytes[i + 2]};
}

float float_at(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
  const std::uint32_t bits = std::uint32_t{bytes[offset]} | std::uint32_t{bytes[offset + 1]} << 8 |
                             std::uint32_t{bytes[offset + 2]} << 16 | std::uint32_t{bytes[offset + 3]} << 24;
  return std::bit_cast<float>(bits);
}

TEST(MapImages, ColourScalesRunThroughTheirThreeStops) {
  struct Case {
    float t;
    Rgb ramp;
    Rgb supply;
  };
  const std::vector<Case> cases = {
      {0.0f, {255, 245, 200}, {190, 50, 40}},
      {0.25f, {247, 197, 130}, {205, 120, 55}},  // halfway to the middle, truncated
      {0.5f, {240, 150, 60}, {220, 190, 70}},
      {0.75f, {190, 85, 45}, {150, 180, 75}},
      {1.0f, {140, 20, 30}, {80, 170, 80}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    EXPECT_EQ(map_images::ramp(c.t), c.ramp);
    EXPECT_EQ(map_images::supply_color(c.t), c.supply);
  }
}

TEST(MapImages, StateColoursComeFromTheStateHash) {
  EXPECT_EQ(map_images::state_color(StateId(0)), (Rgb{190, 211, 226}));
  EXPECT_EQ(map_images::state_color(StateId(1)), (Rgb{186, 213, 195}));
  EXPECT_EQ(map_images::state_color(StateId(41)), (Rgb{211, 157, 216}));
  for (std::uint32_t s = 0; s < 2000; ++s) {
    for (std::uint8_t channel : map_images::state_color(StateId(s * 7919u))) {
      ASSERT_GE(channel, 110);
      ASSERT_LE(channel, 237);
    }
  }
}

TEST(MapImages, SizesAreBoundedBeforeAnythingIsAllocated) {
  struct Case {
    std::int64_t width;
    std::int64_t height;
    bool fits;
  };
  const std::int64_t side = static_cast<std::int64_t>(map_images::kMaxSide);
  const std::int64_t max = std::numeric_limits<std::int64_t>::max();
  const std::vector<Case> cases = {
      {1, 1, true},         {side, 1, true},      {1, side, true},
      {0, 5, false},        {5, 0, false},        {-1, 5, false},
      {side + 1, 1, false}, {1, side + 1, false}, {side, 17, false},  // past the pixel count
      {max, max, false},    {max, 1, false},      {std::numeric_limits<std::int64_t>::min(), 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    auto made = map_images::blank(c.width, c.height, map_images::Format::L8);
    ASSERT_EQ(made.ok(), c.fits);
    if (c.fits) {
      EXPECT_EQ(made.value().bytes.size(), static_cast<std::size_t>(c.width * c.height));
    } else {
      EXPECT_EQ(made.error().kind, map_images::ImageError::Kind::bad_size);
    }
  }
  EXPECT_EQ(map_images::blank(3, 2, map_images::Format::RGBAF).value().bytes, std::vector<std::uint8_t>(96, 0));
}

TEST(MapImages, ProvinceColoursOfEveryMode) {
  fixture::World w = fixture::World::small();
  const std::size_t sea = 10;  // S10
  // Political: owners' colours, grey land without owner, water.
  w.world.provinces[9].owner.reset();
  w.world.provinces[9].controller.reset();
  {
    const std::vector<Rgb> c = colors(w, map_images::Mode::political);
    EXPECT_EQ(c[0], kAldoria);
    EXPECT_EQ(c[2], kBorvia);
    EXPECT_EQ(c[9], (Rgb{120, 120, 120}));
    EXPECT_EQ(c[sea], map_images::kWater);
  }
  // States and terrain.
  {
    const std::vector<Rgb> c = colors(w, map_images::Mode::states);
    EXPECT_EQ(c[0], map_images::state_color(StateId(0)));
    EXPECT_EQ(c[8], map_images::state_color(StateId(2)));
    EXPECT_EQ(c[sea], map_images::kWater);
    const std::vector<Rgb> t = colors(w, map_images::Mode::terrain);
    EXPECT_EQ(t[0], (Rgb{150, 180, 100}));  // plains
    EXPECT_EQ(t[1], (Rgb{60, 120, 60}));    // forest
    EXPECT_EQ(t[6], (Rgb{125, 115, 110}));  // mountains
    EXPECT_EQ(t[9], (Rgb{200, 210, 215}));  // tundra
    EXPECT_EQ(t[sea], map_images::kWater);
  }
  // Population density on a log scale: fewer than one person per pixel counts as one.
  {
    w.world.provinces[0].population = 3;                                        // below 1 a pixel: the lowest level
    w.world.provinces[1].population = 16 * 100;                                 // the densest
    for (std::size_t i = 2; i < 10; ++i) w.world.provinces[i].population = 16;  // 1 a pixel: lowest too
    const std::vector<Rgb> c = colors(w, map_images::Mode::population);
    EXPECT_EQ(c[0], map_images::ramp(0.0f));
    EXPECT_EQ(c[1], map_images::ramp(1.0f));
    EXPECT_EQ(c[5], map_images::ramp(0.0f));
    EXPECT_EQ(c[sea], map_images::kWater);
    // All land equally dense: every land province at the start of the scale.
    for (std::size_t i = 0; i < 10; ++i) w.world.provinces[i].population = 777;
    const std::vector<Rgb> even = colors(w, map_images::Mode::population);
    for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(even[i], (Rgb{255, 245, 200})) << i;
  }
  // Industry relative to the state with the most factories; none is its own grey.
  {
    w.world.states[1].civilian_factories = 2;
    w.world.states[1].military_factories = 1;  // 3 of the most, 6
    w.world.states[2].civilian_factories = 0;
    w.world.states[2].military_factories = 0;
    const std::vector<Rgb> c = colors(w, map_images::Mode::industry);
    EXPECT_EQ(c[0], (Rgb{140, 20, 30}));
    EXPECT_EQ(c[3], (Rgb{240, 150, 60}));
    EXPECT_EQ(c[9], (Rgb{135, 135, 130}));
    EXPECT_EQ(c[sea], map_images::kWater);
    w.world.states[0].civilian_factories = w.world.states[0].military_factories = 0;
    w.world.states[1].civilian_factories = w.world.states[1].military_factories = 0;
    EXPECT_EQ(colors(w, map_images::Mode::industry)[0], (Rgb{135, 135, 130}));
  }
  // Supply: shown for the land the player controls, or for all controlled land without one.
  {
    w.world.supply[0] = 500;
    w.world.supply[2] = 2000;  // shown as 1000
    w.world.supply.resize(5);  // provinces past the end read 0
    const std::vector<Rgb> all = colors(w, map_images::Mode::supply);
    EXPECT_EQ(all[0], (Rgb{220, 190, 70}));
    EXPECT_EQ(all[2], (Rgb{80, 170, 80}));
    EXPECT_EQ(all[6], (Rgb{190, 50, 40}));
    EXPECT_EQ(all[9], (Rgb{95, 95, 90}));  // no controller
    EXPECT_EQ(all[sea], map_images::kWater);
    const std::vector<Rgb> borvia = colors(w, map_images::Mode::supply, fixture::kBorvia);
    EXPECT_EQ(borvia[0], (Rgb{95, 95, 90}));
    EXPECT_EQ(borvia[2], (Rgb{80, 170, 80}));
    EXPECT_EQ(borvia[9], (Rgb{95, 95, 90}));
  }
}

TEST(MapImages, ModesOutsideTheSixArePolitical) {
  for (std::int64_t m :
       {std::int64_t{-1}, std::int64_t{6}, std::int64_t{1000}, std::numeric_limits<std::int64_t>::min()}) {
    EXPECT_EQ(map_images::mode_of(m), map_images::Mode::political) << m;
  }
  EXPECT_EQ(map_images::mode_of(5), map_images::Mode::supply);
}

TEST(MapImages, InfoImagesHoldOneRowPer1024Provinces) {
  for (const std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{1024}, std::size_t{1025}}) {
    SCOPED_TRACE(n);
    Geography geo;
    WorldState world;
    geo.provinces.resize(n);
    for (std::size_t i = 0; i < n; ++i) geo.provinces[i].id = ProvinceId(static_cast<std::uint32_t>(i));
    for (ProvinceGeo& p : geo.provinces) p.sea = true;
    world.provinces.resize(n);
    auto images = map_images::info_images(geo, world, map_images::Mode::political, -1, std::nullopt);
    ASSERT_TRUE(images.ok());
    const std::uint32_t rows = n > 1024 ? 2 : 1;
    EXPECT_EQ(images.value().colors.width, 1024u);
    EXPECT_EQ(images.value().colors.height, rows);
    EXPECT_EQ(images.value().colors.format, map_images::Format::RGBA8);
    EXPECT_EQ(images.value().colors.bytes.size(), 1024u * rows * 4);
    EXPECT_EQ(images.value().data.format, map_images::Format::RGBAF);
    EXPECT_EQ(images.value().data.bytes.size(), 1024u * rows * 16);
    // Past the last province every byte is zero; sea provinces are opaque water.
    const std::vector<std::uint8_t>& rgba = images.value().colors.bytes;
    for (std::size_t i = 0; i < 1024u * rows; ++i) {
      const std::vector<std::uint8_t> want =
          i < n ? std::vector<std::uint8_t>{36, 62, 105, 255} : std::vector<std::uint8_t>{0, 0, 0, 0};
      ASSERT_EQ(std::vector<std::uint8_t>(rgba.begin() + i * 4, rgba.begin() + i * 4 + 4), want) << i;
    }
  }
}

TEST(MapImages, InfoDataNamesOwnerStateFlagsAndOccupier) {
  fixture::World w = fixture::World::small();
  w.set_controller(prov(1), fixture::kBorvia);  // Aldoria's, occupied by Borvia
  w.world.provinces[9].owner.reset();           // controlled by Cendra, owned by nobody
  struct Want {
    std::size_t province;
    float r, g, b, a;
  };
  const float borvia = 60 + 256 * 60 + 65536 * 200;
  const float cendra = 60 + 256 * 160 + 65536 * 60;
  auto data = [&](map_images::Mode mode, std::int64_t selected) {
    auto images = map_images::info_images(w.geo, w.world, mode, selected, std::nullopt);
    EXPECT_TRUE(images.ok());
    return images.value().data.bytes;
  };
  const std::vector<Want> political = {
      {0, 1, 1, 1, 0}, {1, 1, 1, 5 + 2, borvia}, {3, 2, 2, 1, 0}, {9, 0, 3, 5, cendra}, {10, 0, 0, 0, 0}};
  const std::vector<Want> terrain = {
      {0, 1, 1, 1, 0}, {1, 1, 1, 1 + 2, 0}, {3, 2, 2, 1, 0}, {9, 0, 3, 1, 0}, {10, 0, 0, 0, 0}};
  for (const auto& [mode, wants] :
       {std::pair{map_images::Mode::political, political}, std::pair{map_images::Mode::terrain, terrain}}) {
    const std::vector<std::uint8_t> bytes = data(mode, 1);
    for (const Want& want : wants) {
      SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(mode) << " province " << want.province);
      EXPECT_EQ(float_at(bytes, want.province * 16), want.r);
      EXPECT_EQ(float_at(bytes, want.province * 16 + 4), want.g);
      EXPECT_EQ(float_at(bytes, want.province * 16 + 8), want.b);
      EXPECT_EQ(float_at(bytes, want.province * 16 + 12), want.a);
    }
  }
  // A selection outside the provinces marks none.
  for (std::int64_t selected : {std::int64_t{-1}, std::int64_t{12}, std::int64_t{1} << 40}) {
    const std::vector<std::uint8_t> bytes = data(map_images::Mode::states, selected);
    for (std::size_t i = 0; i < 12; ++i) EXPECT_EQ(static_cast<int>(float_at(bytes, i * 16 + 8)) & 2, 0);
  }
}

TEST(MapImages, ThePoliticalMapDarkensLandWithinTwoPixelsOfAnotherOwner) {
  fixture::World w = fixture::World::small();
  auto map = map_images::political_map(w.geo, w.world);
  ASSERT_TRUE(map.ok());
  EXPECT_EQ(map.value().width, 20u);
  EXPECT_EQ(map.value().height, 12u);
  EXPECT_EQ(map.value().format, map_images::Format::RGB8);
  struct Case {
    std::uint32_t x, y;
    Rgb want;
  };
  // P1 (x 4-7) is Aldoria's, P2 (x 8-11) Borvia's, S10 (x 16-19) sea.
  const std::vector<Case> cases = {
      {0, 0, kAldoria},
      {5, 0, kAldoria},  // two pixels from P2's first column
      {6, 0, map_images::kBorder},
      {7, 0, map_images::kBorder},
      {8, 0, map_images::kBorder},
      {9, 0, map_images::kBorder},
      {10, 0, kBorvia},
      {13, 0, kBorvia},
      {14, 0, map_images::kBorder},  // two pixels from the unowned sea
      {16, 0, map_images::kWater},   // sea next to land keeps its colour
      {1, 6, map_images::kBorder},   // P4, two pixels above the sea S11
      {1, 5, kAldoria},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rgb_at(map.value(), c.x, c.y), c.want) << c.x << ", " << c.y;
  }
}

TEST(MapImages, TheNewspaperMapIsACropRoundTheProvinceWithARing) {
  fixture::MapLayout layout = fixture::small_map_layout();
  layout.cell_size = 10;  // a 50 x 30 map, P0's centre at (4.5, 4.5)
  const fixture::World w = fixture::World::make(fixture::base_like_content(), layout,
                                                {fixture::CountrySetup{"ALD", "Aldoria", kAldoria, {0}, 0},
                                                 fixture::CountrySetup{"BOR", "Borvia", kBorvia, {1}, 3}});

  // At least 8 x 8, centred on the truncated centre; outside the map is water; no ring this
  // close to the centre.
  for (std::int64_t size : {std::int64_t{0}, std::int64_t{-5}, std::int64_t{8}}) {
    auto small = map_images::news_map(w.geo, w.world, prov(0), size, size);
    ASSERT_TRUE(small.ok());
    ASSERT_EQ(small.value().width, 8u);
    ASSERT_EQ(small.value().height, 8u);
    for (std::uint32_t y = 0; y < 8; ++y) {
      for (std::uint32_t x = 0; x < 8; ++x) EXPECT_EQ(rgb_at(small.value(), x, y), kAldoria) << x << ", " << y;
    }
  }
  // 60 x 80 round P0: the crop starts at (4 - 30, 4 - 40) = (-26, -36).
  auto big = map_images::news_map(w.geo, w.world, prov(0), 60, 80);
  ASSERT_TRUE(big.ok());
  const auto at = [&](std::int64_t mx, std::int64_t my) {
    return rgb_at(big.value(), static_cast<std::uint32_t>(mx + 26), static_cast<std::uint32_t>(my + 36));
  };
  EXPECT_EQ(at(-1, 0), map_images::kWater);  // left of the map
  EXPECT_EQ(at(0, -1), map_images::kWater);  // above it
  EXPECT_EQ(at(4, 4), kAldoria);
  EXPECT_EQ(at(28, 4), map_images::kRing);  // 23.5 from the centre
  EXPECT_EQ(at(4, 26), map_images::kRing);  // 21.5 below, over the sea S11
  EXPECT_EQ(at(33, 4), kBorvia);            // 28.5 from the centre: past the ring
  EXPECT_EQ(at(19, 4), map_images::kBorder);
  EXPECT_EQ(at(-18, 4), map_images::kWater);  // at ring distance, but outside the map

  // A crop past the map's bottom right: whole rows and columns of water.
  auto corner = map_images::news_map(w.geo, w.world, prov(9), 100, 100);
  ASSERT_TRUE(corner.ok());
  EXPECT_EQ(rgb_at(corner.value(), 99, 99), map_images::kWater);              // map pixel (83, 73)
  EXPECT_EQ(rgb_at(corner.value(), 16 + 34, 26 + 24), (Rgb{120, 120, 120}));  // P9 itself, unowned

  // A province the map does not have, and a size past the bound.
  EXPECT_EQ(map_images::news_map(w.geo, w.world, prov(12), 8, 8).error().kind,
            map_images::ImageError::Kind::inconsistent);
  EXPECT_EQ(map_images::news_map(w.geo, w.world, prov(0), std::int64_t{1} << 40, std::int64_t{1} << 40).error().kind,
            map_images::ImageError::Kind::bad_size);
}

TEST(MapImages, AWorldThatDoesNotFitTheMapIsRefusedNotRead) {
  fixture::World w = fixture::World::small();
  fixture::World owner_out = w;
  owner_out.world.provinces[0].owner = CountryId(7);
  EXPECT_EQ(map_images::political_map(owner_out.geo, owner_out.world).error().what,
            "country 7 does not exist: the game has 3 countries");
  fixture::World short_world = w;
  short_world.world.provinces.pop_back();
  EXPECT_EQ(map_images::info_images(short_world.geo, short_world.world, map_images::Mode::terrain, -1, std::nullopt)
                .error()
                .what,
            "the world has 11 provinces, the map 12");
  fixture::World raster = w;
  raster.geo.pixels[5] = ProvinceId(99);
  EXPECT_EQ(map_images::political_map(raster.geo, raster.world).error().kind,
            map_images::ImageError::Kind::inconsistent);
  raster.geo.pixels.pop_back();
  EXPECT_EQ(map_images::province_ids(raster.geo).error().kind, map_images::ImageError::Kind::inconsistent);
}

}  // namespace
}  // namespace vardeck
