// VardeckGame's map geometry and images as a script gets them: sizes, formats and bytes of the
// map-sized images, the per-province info images in each map mode, the newspaper map, and
// the calls that fail (an unknown province, an image past the size bound).
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <godot_cpp/classes/image.hpp>
#include <godot_cpp/variant/variant.hpp>
#include <vardeck_host/host.hpp>

#include "support/ext_host.hpp"
#include "support/fixture.hpp"

namespace vardeck {
namespace {

using godot::Variant;

// The checks are EXPECT and not ASSERT because a failing ASSERT returns without a value, which a
// function with a result cannot do.
godot::Ref<godot::Image> image_of(const host::CallResult& r) {
  // The guard covers a call that failed without listing an error, where errors[0] would not exist.
  EXPECT_TRUE(r.ok()) << (r.errors.empty() ? "" : r.errors[0]);
  godot::Ref<godot::Image> image(r.value);
  EXPECT_TRUE(image.is_valid());
  return image;
}

// Copying into a standard vector lets the tests compare whole images and cut out slices by
// iterator.
std::vector<std::uint8_t> bytes_of(const godot::Ref<godot::Image>& image) {
  const godot::PackedByteArray data = image->get_data();
  return std::vector<std::uint8_t>(data.begin(), data.end());
}

// The offset counts bytes, not floats, and the three bytes after it must exist too. Callers check
// the buffer's size first.
float float_at(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
  // The lowest byte comes first: 00 00 80 3F becomes 0x3F800000, which is 1.0. Each byte is
  // widened before its shift, since a byte promoted to int could overflow when shifted by 24.
  const std::uint32_t bits = std::uint32_t{bytes[offset]} | std::uint32_t{bytes[offset + 1]} << 8 |
                             std::uint32_t{bytes[offset + 2]} << 16 | std::uint32_t{bytes[offset + 3]} << 24;
  return std::bit_cast<float>(bits);
}

// A call that failed: one error naming the method and the reason.
void expect_failed(const host::CallResult& r, const std::string& text) {
  // ASSERT keeps the next line from indexing an empty list. It leaves only this helper, so the
  // calling test goes on to its next check.
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(r.errors[0], text);
}

TEST(ExtImages, TheDefaultMapsImagesHaveTheirFormatsAndSizes) {
  test::Node node;
  // The expected values are read from the node's own geography, so the test holds for whatever map
  // the default game builds.
  const Geography& geo = node->simulation().geo;
  EXPECT_EQ(host::typed_text(node.call("map_size").value), "Vector2i(1600, 800)");

  const godot::Ref<godot::Image> ids = image_of(node.call("province_map_image"));
  EXPECT_EQ(host::typed_text(Variant(ids)), "Image(1600, 800, format 8)");
  const std::vector<std::uint8_t> id_bytes = bytes_of(ids);
  ASSERT_EQ(id_bytes.size(), 1600u * 800u * 4u);
  for (std::size_t i = 0; i < geo.pixels.size(); ++i) {
    // Each pixel is one 32-bit float holding the province id. Such a float represents whole
    // numbers exactly up to 2^24, so ids in this range compare without a tolerance.
    ASSERT_EQ(float_at(id_bytes, i * 4), static_cast<float>(geo.pixels[i].value)) << i;
  }

  const godot::Ref<godot::Image> elevation = image_of(node.call("elevation_image"));
  EXPECT_EQ(host::typed_text(Variant(elevation)), "Image(1600, 800, format 0)");
  EXPECT_EQ(bytes_of(elevation), geo.elevation);

  // More than 1024 provinces and at most 2048: two rows.
  ASSERT_GT(geo.provinces.size(), 1024u);
  ASSERT_LE(geo.provinces.size(), 2048u);
  const host::CallResult info = node.call("info_images", {Variant(0), Variant(-1), Variant(-1)});
  ASSERT_TRUE(info.ok());
  EXPECT_EQ(host::typed_text(info.value), "[Image(1024, 2, format 5), Image(1024, 2, format 11)]");
  const godot::Array pair = info.value;
  // Both images have one pixel per province, padded to full rows of 1024. The first takes 4 bytes
  // a pixel, the second 16, for four floats.
  EXPECT_EQ(bytes_of(godot::Ref<godot::Image>(pair[0])).size(), 1024u * 2 * 4);
  EXPECT_EQ(bytes_of(godot::Ref<godot::Image>(pair[1])).size(), 1024u * 2 * 16);

  const godot::Ref<godot::Image> news = image_of(node.call("news_map_image", {Variant(5), Variant(320), Variant(200)}));
  EXPECT_EQ(host::typed_text(Variant(news)), "Image(320, 200, format 4)");
  EXPECT_EQ(bytes_of(news).size(), 320u * 200u * 3u);
}

TEST(ExtImages, PixelLookupAndCentres) {
  test::Node node;
  const Geography& geo = node->simulation().geo;
  auto at = [&](std::int64_t x, std::int64_t y) {
    return host::typed_text(node.call("province_at", {Variant(x), Variant(y)}).value);
  };
  // Outside the map the answer is -1 and not a failed call. The first bad column is 1600 and the
  // first bad row 800, one past the last pixel.
  EXPECT_EQ(at(-1, 0), "-1");
  EXPECT_EQ(at(0, -1), "-1");
  EXPECT_EQ(at(1600, 0), "-1");
  EXPECT_EQ(at(0, 800), "-1");
  // The low 32 bits of this value are all zero. Narrowed before the bounds check, it would pass
  // for column 0 and return a real province.
  EXPECT_EQ(at(std::numeric_limits<std::int64_t>::min(), 0), "-1");
  EXPECT_EQ(at(0, 0), std::to_string(geo.pixels[0].value));
  // The raster is stored row by row, so the bottom right pixel (1599, 799) is its last element.
  EXPECT_EQ(at(1599, 799), std::to_string(geo.pixels.back().value));
  EXPECT_EQ(at(700, 300), std::to_string(geo.province_at(700, 300).value));

  const PointF c = geo.provinces[17].center;
  EXPECT_EQ(host::typed_text(node.call("province_center", {Variant(17)}).value),
            host::typed_text(Variant(godot::Vector2(c.x, c.y))));
  // Narrowed to 32 bits: 17 + 2^32 is province 17; -1 is province 4294967295.
  EXPECT_EQ(host::typed_text(node.call("province_center", {Variant(17 + (std::int64_t{1} << 32))}).value),
            host::typed_text(Variant(godot::Vector2(c.x, c.y))));
  const std::string n = std::to_string(geo.provinces.size());
  expect_failed(node.call("province_center", {Variant(-1)}),
                "VardeckGame.province_center: province 4294967295 does not exist: the map has " + n + " provinces");
  // The count itself is the first id that does not exist, which catches a check that lets the end
  // through.
  expect_failed(node.call("province_center", {Variant(static_cast<std::int64_t>(geo.provinces.size()))}),
                "VardeckGame.province_center: province " + n + " does not exist: the map has " + n + " provinces");
}

// The small fixture in a node: Aldoria's P1 occupied by Borvia, P9 held by Cendra and owned by
// nobody.
void load_small(const test::Node& node) {
  fixture::World w = fixture::World::small();
  // Only control moves; Aldoria stays the owner. That difference is what makes P1 count as
  // occupied in the info images.
  w.set_controller(fixture::prov(1), fixture::kBorvia);
  w.world.provinces[9].owner.reset();
  w.world.supply[2] = 400;
  node->simulation() = w.simulation();
}

TEST(ExtImages, InfoImagesInEveryMode) {
  test::Node node;
  load_small(node);
  // A colour is packed into one float as red + 256 x green + 65536 x blue, so (60, 60, 200) gives
  // 13122620. The largest, 16777215, is below 2^24, so no colour loses precision.
  const float borvia = 60 + 256 * 60 + 65536 * 200;
  const float cendra = 60 + 256 * 160 + 65536 * 60;
  using Data = std::array<float, 4>;  // R, G, B, A
  // Province: owner + 1, state + 1, flags (1 land, 2 selected, 4 occupied in the political
  // mode only), the occupier's colour in the political mode only.
  for (std::int64_t mode : {std::int64_t{0}, std::int64_t{1}, std::int64_t{2}, std::int64_t{3}, std::int64_t{4},
                            std::int64_t{5}, std::int64_t{6}, std::int64_t{-1}, std::int64_t{1000}}) {
    SCOPED_TRACE(mode);
    // Modes 1 to 5 have their own colouring. Everything else, here 0, 6, -1 and 1000, is drawn as
    // the political mode and does not fail.
    const bool political = mode < 1 || mode > 5;
    const host::CallResult r = node.call("info_images", {Variant(mode), Variant(1), Variant(-1)});
    ASSERT_TRUE(r.ok());
    const godot::Array pair = r.value;
    const std::vector<std::uint8_t> rgba = bytes_of(godot::Ref<godot::Image>(pair[0]));
    const std::vector<std::uint8_t> data = bytes_of(godot::Ref<godot::Image>(pair[1]));
    ASSERT_EQ(rgba.size(), 1024u * 4);
    ASSERT_EQ(data.size(), 1024u * 16);
    auto data_of = [&](std::size_t i) {
      return Data{float_at(data, i * 16), float_at(data, i * 16 + 4), float_at(data, i * 16 + 8),
                  float_at(data, i * 16 + 12)};
    };
    EXPECT_EQ(data_of(0), (Data{1, 1, 1, 0}));
    // P1 is land, selected and occupied: 1 + 2 + 4 = 7, with Borvia's colour in the last channel.
    // Outside the political mode the 4 and the colour drop out, leaving 3.
    EXPECT_EQ(data_of(1), political ? (Data{1, 1, 7, borvia}) : (Data{1, 1, 3, 0}));
    EXPECT_EQ(data_of(3), (Data{2, 2, 1, 0}));
    // No owner gives 0 in the first channel, and a holder who is not the owner still counts as an
    // occupier: 1 + 4 = 5 with Cendra's colour.
    EXPECT_EQ(data_of(9), political ? (Data{0, 3, 5, cendra}) : (Data{0, 3, 1, 0}));
    EXPECT_EQ(data_of(10), (Data{0, 0, 0, 0}));
    // Sea is opaque water in every mode; past the twelve provinces every byte is zero.
    for (std::size_t sea : {std::size_t{10}, std::size_t{11}}) {
      EXPECT_EQ(std::vector<std::uint8_t>(rgba.begin() + sea * 4, rgba.begin() + sea * 4 + 4),
                (std::vector<std::uint8_t>{36, 62, 105, 255}));
    }
    // The row has 1024 places and the fixture 12 provinces, so 1012 are left over.
    EXPECT_EQ(std::vector<std::uint8_t>(rgba.begin() + 12 * 4, rgba.end()), std::vector<std::uint8_t>(1012 * 4, 0));
    EXPECT_EQ(std::vector<std::uint8_t>(data.begin() + 12 * 16, data.end()), std::vector<std::uint8_t>(1012 * 16, 0));
    if (political) {
      EXPECT_EQ(std::vector<std::uint8_t>(rgba.begin(), rgba.begin() + 4),
                (std::vector<std::uint8_t>{200, 60, 60, 255}));
    }
  }
  // The supply mode for a player shows only the land the player controls.
  const host::CallResult supply = node.call("info_images", {Variant(5), Variant(-1), Variant(1 + 65536)});
  // The player was passed as 1 + 65536, which is cut to 16 bits and means country 1, Borvia.
  const std::vector<std::uint8_t> rgba = bytes_of(godot::Ref<godot::Image>(godot::Array(supply.value)[0]));
  EXPECT_EQ(std::vector<std::uint8_t>(rgba.begin(), rgba.begin() + 4), (std::vector<std::uint8_t>{95, 95, 90, 255}));
  // P1 is owned by Aldoria but controlled by Borvia, so it gets a supply colour while P0, under
  // Aldoria, stays grey. Control decides, not ownership.
  EXPECT_EQ(std::vector<std::uint8_t>(rgba.begin() + 4, rgba.begin() + 8),
            (std::vector<std::uint8_t>{80, 170, 80, 255}));
}

TEST(ExtImages, TheNewspaperMapAtItsSmallestAndPastTheBound) {
  test::Node node;
  load_small(node);
  // A side below 8 is raised to 8, zero and negative ones included, so all three requests give the
  // same image.
  for (const auto& [w, h] : {std::pair<std::int64_t, std::int64_t>{0, 0}, {-7, 3}, {8, 8}}) {
    const godot::Ref<godot::Image> news = image_of(node.call("news_map_image", {Variant(0), Variant(w), Variant(h)}));
    ASSERT_EQ(host::typed_text(Variant(news)), "Image(8, 8, format 4)");
    // P0's centre (1.5, 1.5): the crop starts at (-3, -3), so three rows and columns of water.
    const std::vector<std::uint8_t> bytes = bytes_of(news);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 3), (std::vector<std::uint8_t>{36, 62, 105}));
    // Row 3, column 3 in rows of 8 pixels with 3 bytes each: byte 81. The three water rows and
    // columns before it put map pixel (0, 0) here.
    const std::size_t p0 = (3 * 8 + 3) * 3;  // map pixel (0, 0)
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + p0, bytes.begin() + p0 + 3),
              (std::vector<std::uint8_t>{200, 60, 60}));
    // Stepping by 3 looks at the red byte of each pixel, the channel by which a ring pixel would
    // show.
    for (std::size_t i = 0; i < bytes.size(); i += 3) EXPECT_NE(bytes[i], 10) << "no ring pixel this close";
  }
  expect_failed(node.call("news_map_image", {Variant(12), Variant(8), Variant(8)}),
                "VardeckGame.news_map_image: province 12 does not exist: the map has 12 provinces");
  // Sizes past the bound fail before anything is allocated, however large.
  for (const auto& [w, h] : {std::pair<std::int64_t, std::int64_t>{std::int64_t{1} << 24 | 1, 8},
                             {8, std::int64_t{1} << 24 | 1},
                             {std::int64_t{1} << 15, std::int64_t{1} << 14 | 1},
                             {std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::max()}}) {
    // The first two sizes have one side just over 2^24. In the third, both sides are below that,
    // but 32768 x 16385 is over 2^29 pixels, so the area must be checked too. The product of the
    // last pair does not fit in 64 bits.
    SCOPED_TRACE(testing::Message() << w << " x " << h);
    expect_failed(node.call("news_map_image", {Variant(0), Variant(w), Variant(h)}),
                  "VardeckGame.news_map_image: valid image data");
  }
  // The node goes on.
  EXPECT_TRUE(node.call("news_map_image", {Variant(3), Variant(16), Variant(16)}).ok());
}

TEST(ExtImages, AWorldThatDoesNotFitItsMapFailsTheCall) {
  test::Node node;
  load_small(node);
  // The fixture has countries 0 to 2, so owner 9 points past the table. The call must report this
  // and not read a colour from there.
  node->simulation().world.provinces[0].owner = CountryId(9);
  expect_failed(node.call("info_images", {Variant(0), Variant(-1), Variant(-1)}),
                "VardeckGame.info_images: country 9 does not exist: the game has 3 countries");
  // Removing one pixel leaves 239 of the 240 that 20 x 12 needs, while the map's stated size stays
  // the same.
  node->simulation().geo.pixels.pop_back();
  expect_failed(node.call("province_map_image"),
                "VardeckGame.province_map_image: the map's raster holds 239 pixels, not 20 x 12");
  // Pixel (19, 11) is inside the map, so it is not answered with -1. Its index, 11 x 20 + 19 =
  // 239, is exactly the one that was removed.
  expect_failed(node.call("province_at", {Variant(19), Variant(11)}),
                "VardeckGame.province_at: the map's raster is smaller than the map");
}

}  // namespace
}  // namespace vardeck
