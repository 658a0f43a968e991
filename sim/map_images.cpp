/*
 * Turns the map geography and the world state into raw pixel buffers. The province pictures start
 * from province_colors, which checks that map and world agree and lets one painter per mode fill a
 * colour list; info_images writes that list out with per-province numbers beside it. The political
 * map and the news crop share render_political, which takes the same political colours, looks up
 * owner keys round the crop and then paints row by row. Checks come before painting, because the
 * pixel loops index without bounds checks. Failures come back as an ImageError, and no state is
 * kept between calls.
 */
#include "sim/map_images.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>

namespace vardeck::map_images {

namespace {

ImageError inconsistent(std::string what) { return ImageError{ImageError::Kind::inconsistent, std::move(what)}; }

// Channel = a + (b - a) x factor in 32-bit floats, truncated toward zero and kept in 0..255
// (a value that is not a number gives 0).
std::uint8_t blend(std::uint8_t a, std::uint8_t b, float factor) {
  const float fa = static_cast<float>(a);
  const float v = fa + (static_cast<float>(b) - fa) * factor;
  // Both limits are tested before the cast, since converting an out-of-range float to an integer
  // is undefined. The negated test also catches NaN, which fails every comparison.
  if (v >= 255.0f) return 255;
  if (!(v > 0.0f)) return 0;
  return static_cast<std::uint8_t>(v);
}

// Each half of t covers one pair of stops, stretched to a factor of 0 to 1. With t = 0.25, u is
// 0.5 and the result lies halfway from start to middle; with t = 0.5, u is 1, so the second half
// begins at factor 0 and gives exactly the middle colour. A t outside 0 to 1 extrapolates, and
// blend then limits each channel.
Rgb three_stops(const Rgb& start, const Rgb& middle, const Rgb& end, float t) {
  const float u = 2.0f * t;
  const bool first_half = u < 1.0f;
  const Rgb& from = first_half ? start : middle;
  const Rgb& to = first_half ? middle : end;
  const float factor = first_half ? u : u - 1.0f;
  return {blend(from[0], to[0], factor), blend(from[1], to[1], factor), blend(from[2], to[2], factor)};
}

float clamp01(float v) {
  if (!(v > 0.0f)) return 0.0f;  // NaN too
  return v > 1.0f ? 1.0f : v;
}

void put_float(std::uint8_t* out, float value) {
  // Written byte by byte from the bit pattern, so the output is little-endian whatever the byte
  // order of the machine.
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  out[0] = static_cast<std::uint8_t>(bits);
  out[1] = static_cast<std::uint8_t>(bits >> 8);
  out[2] = static_cast<std::uint8_t>(bits >> 16);
  out[3] = static_cast<std::uint8_t>(bits >> 24);
}

void put_rgb(std::uint8_t* out, const Rgb& c) {
  out[0] = c[0];
  out[1] = c[1];
  out[2] = c[2];
}

std::string missing_country(CountryId id, std::size_t count) {
  return "country " + std::to_string(id.value) + " does not exist: the game has " + std::to_string(count) +
         " countries";
}

// The world's province table must match the map's one for one.
std::optional<ImageError> check_provinces(const Geography& geo, const WorldState& world) {
  if (world.provinces.size() == geo.provinces.size()) return std::nullopt;
  return inconsistent("the world has " + std::to_string(world.provinces.size()) + " provinces, the map " +
                      std::to_string(geo.provinces.size()));
}

std::optional<ImageError> check_raster(const Geography& geo, std::size_t size) {
  // One side is widened first so that the product is formed in 64 bits and cannot wrap to a size
  // that happens to match.
  if (size == std::uint64_t{geo.width} * geo.height) return std::nullopt;
  return inconsistent("the map's raster holds " + std::to_string(size) + " pixels, not " + std::to_string(geo.width) +
                      " x " + std::to_string(geo.height));
}

// Signed 64-bit, truncated toward zero; saturating, a value that is not a number gives 0.
std::int64_t truncate(float v) {
  if (std::isnan(v)) return 0;
  // Half of the 64-bit range is returned rather than its end, so that callers can still subtract
  // half a crop and add rows, columns and margins without signed overflow.
  if (v >= 9.0e18f) return std::numeric_limits<std::int64_t>::max() / 2;
  if (v <= -9.0e18f) return std::numeric_limits<std::int64_t>::min() / 2;
  return static_cast<std::int64_t>(v);
}

// Provinces without an owner share one key; two unowned provinces are no border.
constexpr std::uint32_t kNoOwner = 0x10000;

// The map position of the crop's top left pixel. It may be negative or past the map; what falls
// outside is painted as water. Without a ring value no ring is drawn.
struct Crop {
  std::int64_t x0 = 0;
  std::int64_t y0 = 0;
  std::optional<PointF> ring;  // the ring's exact centre
};

// What the political map reads per province: its colour, its owner's key and its sea flag.
struct PoliticalLook {
  // All three lists are indexed by province and have the map's province count.
  std::vector<Rgb> color;
  std::vector<std::uint32_t> owner_key;
  std::vector<std::uint8_t> sea;
};

ImageResult<PoliticalLook> political_look(const Geography& geo, const WorldState& world) {
  // This call also proves that the world has as many provinces as the map and that each owner
  // exists, so the loop below can index world.provinces directly.
  ImageResult<std::vector<Rgb>> colors = province_colors(geo, world, Mode::political, std::nullopt);
  if (!colors) return err(colors.error());
  const std::size_t n = geo.provinces.size();
  PoliticalLook look{std::move(colors).value(), std::vector<std::uint32_t>(n), std::vector<std::uint8_t>(n)};
  for (std::size_t i = 0; i < n; ++i) {
    const std::optional<CountryId>& owner = world.provinces[i].owner;
    look.owner_key[i] = owner ? owner->value : kNoOwner;
    look.sea[i] = geo.provinces[i].sea ? 1 : 0;
  }
  return look;
}

// The owner keys of the map pixels the crop reads: the crop and two pixels round it, within
// the map (never larger than the map itself, however large the crop).
struct KeyWindow {
  std::int64_t x0 = 0;
  std::int64_t y0 = 0;
  std::int64_t width = 0;
  std::vector<std::uint32_t> keys;
};

ImageResult<KeyWindow> crop_keys(const Geography& geo, const std::vector<std::uint32_t>& owner_key, const Crop& crop,
                                 std::int64_t w, std::int64_t h) {
  const std::int64_t map_w = geo.width;
  const std::int64_t map_h = geo.height;
  const std::size_t n = owner_key.size();
  // Both ends of a span go through the same limits, so a crop wholly off the map gives two equal
  // ends and an empty window. On a map 100 wide, a crop at x0 = -5 with w = 8 gives the span 0 to
  // 5; one at x0 = 200 gives 100 to 100.
  auto clip = [](std::int64_t v, std::int64_t hi) { return std::max<std::int64_t>(0, std::min(v, hi)); };
  KeyWindow window;
  window.x0 = clip(crop.x0 - 2, map_w);
  window.y0 = clip(crop.y0 - 2, map_h);
  const std::int64_t x1 = clip(crop.x0 + w + 2, map_w);
  const std::int64_t y1 = clip(crop.y0 + h + 2, map_h);
  const std::int64_t rw = x1 - window.x0;
  window.width = rw;
  window.keys.resize(static_cast<std::size_t>(rw * (y1 - window.y0)));
  // A bad pixel is only noted here and reported after the loops. Since the window covers each map
  // pixel of the crop, paint_row may use those province ids as indexes without testing them again.
  bool bad_pixel = false;
  for (std::int64_t y = window.y0; y < y1; ++y) {
    const ProvinceId* src = geo.pixels.data() + y * map_w + window.x0;
    std::uint32_t* dst = window.keys.data() + (y - window.y0) * rw;
    for (std::int64_t i = 0; i < rw; ++i) {
      const std::uint32_t q = src[i].value;
      if (q >= n) {
        bad_pixel = true;
        dst[i] = kNoOwner;
      } else {
        dst[i] = owner_key[q];
      }
    }
  }
  if (bad_pixel) return err(inconsistent("the map's raster names a province the map does not have"));
  return window;
}

// Whether another owner's province lies within two pixels along the row or the column of the
// key at `k`, two pixels or more inside the map. Branch-free: most pixels lie inside a
// province and compare equal all round.
bool differs_around(const std::uint32_t* k, std::int64_t rw) {
  // XOR is zero only for equal keys, so the OR of all eight is zero only when every neighbour has
  // the same owner. The two-pixel margin that crop_keys adds is what keeps these reads inside the
  // window.
  const std::uint32_t key = k[0];
  return ((k[1] ^ key) | (k[-1] ^ key) | (k[2] ^ key) | (k[-2] ^ key) | (k[rw] ^ key) | (k[-rw] ^ key) |
          (k[2 * rw] ^ key) | (k[-2 * rw] ^ key)) != 0;
}

// The same test near the map's edge, where only the neighbours inside the map count.
bool differs_near_edge(const std::uint32_t* keys, std::int64_t rw, std::int64_t key_row, std::int64_t x, std::int64_t y,
                       std::int64_t map_w, std::int64_t map_h) {
  const std::uint32_t key = keys[key_row + x];
  // Only the row and the column are looked at, not the diagonals. The window is cut short only at
  // the map's own edge, so a neighbour that passes the range test is also present in the keys.
  for (std::int64_t d = -2; d <= 2; ++d) {
    if (d == 0) continue;
    if (x + d >= 0 && x + d < map_w && keys[key_row + x + d] != key) return true;
    if (y + d >= 0 && y + d < map_h && keys[key_row + x + d * rw] != key) return true;
  }
  return false;
}

bool on_ring(const PointF& center, std::int64_t x, std::int64_t y) {
  const float dx = static_cast<float>(x) - center.x;
  const float dy = static_cast<float>(y) - center.y;
  // Accepts distances strictly between 20.5 and 27.5 pixels, a band about 7 wide. With the centre
  // at (100, 50), pixel (124, 50) is at 24 and belongs to the ring, while (120, 50) is at 20 and
  // does not. A NaN centre makes the comparison false, so no ring appears.
  return std::fabs(std::sqrt(dx * dx + dy * dy) - 24.0f) < 3.5f;
}

// One row of the crop that lies on the map: political colours, dark land pixels at another
// owner's border, and the ring over them; water left and right of the map.
void paint_row(const Geography& geo, const PoliticalLook& look, const KeyWindow& window, const Crop& crop,
               std::int64_t y, std::int64_t w, std::uint8_t* row) {
  // Copied out: a byte stored into the row may alias anything read through a reference, which
  // would have it all read again for every pixel.
  const std::int64_t map_w = geo.width;
  const std::int64_t map_h = geo.height;
  const std::uint32_t* keys = window.keys.data();
  const std::int64_t rw = window.width;
  const Rgb* color = look.color.data();
  const std::uint8_t* sea = look.sea.data();
  const std::optional<PointF> ring = crop.ring;
  const std::int64_t x0 = crop.x0;

  // This offset can be negative by itself; only after adding a map x inside the window is it a
  // valid index. With window.x0 = 98, window.y0 = 40 and rw = 12, row 42 gives 24 - 98 = -74, and
  // x = 100 then gives 26, which is row 2, column 2 of the window.
  const std::int64_t key_row = (y - window.y0) * rw - window.x0;  // + map x: the key of (x, y)
  const ProvinceId* pixel_row = geo.pixels.data() + y * map_w;
  // The fast test reads two pixels each way without checks, so it may run only where all of those
  // lie on the map. The row part of the condition is the same for every column and is worked out
  // once.
  const bool inner_row = y >= 2 && y + 2 < map_h;
  for (std::int64_t c = 0; c < w; ++c) {
    std::uint8_t* px = row + c * 3;
    const std::int64_t x = x0 + c;
    // Tested before any lookup, because the pixel row and the key window hold nothing outside the
    // map. The ring is therefore not drawn there either.
    if (x < 0 || x >= map_w) {
      put_rgb(px, kWater);
      continue;
    }
    const std::uint32_t q = pixel_row[x].value;
    // Pixels on both sides of a border see each other, so a straight border between two countries
    // on land is four pixels wide, two on each side.
    const bool border = inner_row && x >= 2 && x + 2 < map_w ? differs_around(keys + (key_row + x), rw)
                                                             : differs_near_edge(keys, rw, key_row, x, y, map_w, map_h);
    // Sea pixels keep their colour even beside another owner, so along a coast the dark line lies
    // on the land side alone.
    Rgb pixel = border && sea[q] == 0 ? kBorder : color[q];
    if (ring && on_ring(*ring, x, y)) pixel = kRing;
    put_rgb(px, pixel);
  }
}

// The political map's pixels of the crop into `out` (RGB8, its width and height). Outside the
// map: water.
std::optional<ImageError> render_political(const Geography& geo, const WorldState& world, const Crop& crop,
                                           Pixels& out) {
  // The order matters: the raster size is checked before pixels are read, political_look checks
  // provinces and owners, and crop_keys checks the ids in the raster. After these three, painting
  // cannot fail. `out` must already be a RGB8 buffer of its stated size, since rows are stepped by
  // w * 3 bytes.
  if (std::optional<ImageError> e = check_raster(geo, geo.pixels.size())) return e;
  ImageResult<PoliticalLook> look = political_look(geo, world);
  if (!look) return look.error();
  const std::int64_t w = out.width;
  const std::int64_t h = out.height;
  ImageResult<KeyWindow> window = crop_keys(geo, look.value().owner_key, crop, w, h);
  if (!window) return window.error();

  std::uint8_t* row = out.bytes.data();
  for (std::int64_t r = 0; r < h; ++r, row += w * 3) {
    const std::int64_t y = crop.y0 + r;
    if (y < 0 || y >= std::int64_t{geo.height}) {
      for (std::int64_t c = 0; c < w; ++c) put_rgb(row + c * 3, kWater);
    } else {
      paint_row(geo, look.value(), window.value(), crop, y, w, row);
    }
  }
  return std::nullopt;
}

}  // namespace

std::uint32_t bytes_per_pixel(Format format) {
  switch (format) {
    case Format::L8: return 1;
    case Format::RGB8: return 3;
    case Format::RGBA8:
    case Format::RF: return 4;
    case Format::RGBAF: return 16;
  }
  // Reached only by a value that is none of the enumerators.
  return 1;
}

ImageResult<Pixels> blank(std::int64_t width, std::int64_t height, Format format) {
  // The lower bounds are tested first, so the casts to unsigned never see a negative number. Both
  // sides are limited before they are multiplied, which keeps the product within 2^48. A 16777216
  // x 16 image is exactly at the pixel limit and passes; 16777216 x 17 is refused.
  const bool fits = width >= 1 && height >= 1 && static_cast<std::uint64_t>(width) <= kMaxSide &&
                    static_cast<std::uint64_t>(height) <= kMaxSide &&
                    static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) <= kMaxPixels;
  if (!fits) {
    return err(ImageError{ImageError::Kind::bad_size,
                          "an image of " + std::to_string(width) + " x " + std::to_string(height) +
                              " pixels is outside the limits of images (1 to " + std::to_string(kMaxSide) +
                              " a side, at most " + std::to_string(kMaxPixels) + " pixels)"});
  }
  Pixels pixels;
  pixels.width = static_cast<std::uint32_t>(width);
  pixels.height = static_cast<std::uint32_t>(height);
  pixels.format = format;
  pixels.bytes.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * bytes_per_pixel(format), 0);
  return pixels;
}

// The cast relies on the enumerators being numbered 0 to 5 in declaration order; a new mode needs
// this upper bound raised with it.
Mode mode_of(std::int64_t mode) { return mode >= 0 && mode <= 5 ? static_cast<Mode>(mode) : Mode::political; }

Rgb ramp(float t) { return three_stops({255, 245, 200}, {240, 150, 60}, {140, 20, 30}, t); }

Rgb supply_color(float f) { return three_stops({190, 50, 40}, {220, 190, 70}, {80, 170, 80}, f); }

// Mixes the id with wrapping 32-bit arithmetic, so a state has the same colour on every run.
// Nothing prevents two states from getting equal or similar colours.
Rgb state_color(StateId state) {
  std::uint32_t h = (state.value * 0x9E3779B9u) ^ 0x5BD1E995u;
  h = (h ^ (h >> 15)) * 0x2C1B3C6Du;
  h ^= h >> 13;
  // The mask leaves 0 to 127 in each byte, and adding 110 gives 110 to 237. No byte exceeds 255,
  // so no carry spills into the next channel.
  const std::uint32_t v = ((h >> 1) & 0x7F7F7Fu) + 0x6E6E6Eu;
  return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16)};
}

Rgb terrain_color(Terrain terrain) {
  switch (terrain) {
    case Terrain::Ocean: return kWater;
    case Terrain::Plains: return {150, 180, 100};
    case Terrain::Forest: return {60, 120, 60};
    case Terrain::Hills: return {160, 140, 90};
    case Terrain::Mountains: return {125, 115, 110};
    case Terrain::Desert: return {220, 200, 140};
    case Terrain::Marsh: return {90, 125, 105};
    case Terrain::Tundra: return {200, 210, 215};
  }
  return kWater;
}

namespace {

std::optional<ImageError> paint_political(const Geography& geo, const WorldState& world, std::vector<Rgb>& colors) {
  for (std::size_t i = 0; i < colors.size(); ++i) {
    const std::optional<CountryId>& owner = world.provinces[i].owner;
    // The owner is tested before the sea flag, so a sea province that has an owner takes the
    // country's colour. The existence check has to come before the country is indexed.
    if (owner) {
      if (!world.has_country(*owner)) return inconsistent(missing_country(*owner, world.countries.size()));
      colors[i] = world.countries[owner->index()].color;
    } else {
      colors[i] = geo.provinces[i].sea ? kWater : kUnowned;
    }
  }
  return std::nullopt;
}

void paint_states(const Geography& geo, std::vector<Rgb>& colors) {
  for (std::size_t i = 0; i < colors.size(); ++i) {
    // A province without a state keeps the water colour that province_colors filled in.
    if (geo.provinces[i].state) colors[i] = state_color(*geo.provinces[i].state);
  }
}

void paint_terrain(const Geography& geo, std::vector<Rgb>& colors) {
  for (std::size_t i = 0; i < colors.size(); ++i) colors[i] = terrain_color(geo.provinces[i].terrain);
}

// Density on a log scale from the sparsest land province to the densest.
void paint_population(const Geography& geo, const WorldState& world, std::vector<Rgb>& colors) {
  const std::size_t n = colors.size();
  std::vector<double> level(n, 0.0);
  double lo = std::numeric_limits<double>::max();
  // The negated maximum is needed because min() of a floating type is its smallest positive value,
  // not its lowest.
  double hi = -std::numeric_limits<double>::max();
  for (std::size_t i = 0; i < n; ++i) {
    if (geo.provinces[i].sea) continue;
    // An area below 1 counts as 1, which rules out a division by zero. The density is also raised
    // to at least 1, so an empty province gives a logarithm of 0 instead of minus infinity.
    const double area = std::max<double>(geo.provinces[i].area, 1.0);
    const double density = std::max(static_cast<double>(world.provinces[i].population) / area, 1.0);
    level[i] = std::log(density);
    lo = std::min(lo, level[i]);
    hi = std::max(hi, level[i]);
  }
  // A second pass is needed because the scale is known only once every land province has been
  // seen. Densities of 1, 10 and 100 give t = 0, 0.5 and 1. If all are equal, the small divisor
  // avoids 0 / 0 and every province gets the lowest colour.
  for (std::size_t i = 0; i < n; ++i) {
    if (geo.provinces[i].sea) continue;
    const float t = static_cast<float>((level[i] - lo) / std::max(hi - lo, 1e-9));
    colors[i] = ramp(clamp01(t));
  }
}

// Factories per state, on a scale up to the state with the most.
std::optional<ImageError> paint_industry(const Geography& geo, const WorldState& world, std::vector<Rgb>& colors) {
  std::vector<std::uint32_t> factories(geo.states.size(), 0);
  // Starts at 1, not 0, so that the division below is defined even when no state has a factory.
  std::uint32_t most = 1;
  for (std::size_t s = 0; s < geo.states.size(); ++s) {
    const StateId id = geo.states[s].id;
    if (id.index() >= world.states.size()) {
      return inconsistent("state " + std::to_string(id.value) + " does not exist: the world has " +
                          std::to_string(world.states.size()) + " states");
    }
    const StateData& data = world.states[id.index()];
    // Counts are stored by position in geo.states but read below by the index of the state's id,
    // so the map's states must be listed in id order.
    factories[s] = data.civilian_factories + data.military_factories;
    most = std::max(most, factories[s]);
  }
  for (std::size_t i = 0; i < colors.size(); ++i) {
    const std::optional<StateId>& state = geo.provinces[i].state;
    if (!state) continue;
    if (state->index() >= factories.size()) {
      return inconsistent("state " + std::to_string(state->value) + " does not exist: the map has " +
                          std::to_string(factories.size()) + " states");
    }
    const std::uint32_t f = factories[state->index()];
    // Zero factories has its own grey, so that it does not look like the low end of the scale. If
    // the top state has 8, a state with 4 gets t = 0.5, the middle colour.
    colors[i] = f == 0 ? kNoFactories : ramp(std::min(static_cast<float>(f) / static_cast<float>(most), 1.0f));
  }
  return std::nullopt;
}

// Only the player's land shows its supply, when there is a player.
void paint_supply(const Geography& geo, const WorldState& world, std::optional<CountryId> player,
                  std::vector<Rgb>& colors) {
  for (std::size_t i = 0; i < colors.size(); ++i) {
    if (geo.provinces[i].sea) continue;
    const std::optional<CountryId>& controller = world.provinces[i].controller;
    if (controller && (!player || *controller == *player)) {
      // The supply table may be shorter than the province list, for instance empty; missing
      // entries count as no supply. Values are permille and capped at 1000, so 500 gives the
      // middle colour.
      const std::uint16_t supply = i < world.supply.size() ? world.supply[i] : 0;
      colors[i] = supply_color(static_cast<float>(std::min<std::uint16_t>(supply, 1000)) / 1000.0f);
    } else {
      colors[i] = kSupplyHidden;
    }
  }
}

}  // namespace

ImageResult<std::vector<Rgb>> province_colors(const Geography& geo, const WorldState& world, Mode mode,
                                              std::optional<CountryId> player) {
  // The painters index world.provinces with the map's province numbers, so the sizes must agree
  // before any of them runs.
  if (std::optional<ImageError> e = check_provinces(geo, world)) return err(*std::move(e));
  // Water is the starting value because several painters skip provinces for which they have
  // nothing to show.
  std::vector<Rgb> colors(geo.provinces.size(), kWater);
  std::optional<ImageError> failed;
  switch (mode) {
    case Mode::political: failed = paint_political(geo, world, colors); break;
    case Mode::states: paint_states(geo, colors); break;
    case Mode::terrain: paint_terrain(geo, colors); break;
    case Mode::population: paint_population(geo, world, colors); break;
    case Mode::industry: failed = paint_industry(geo, world, colors); break;
    case Mode::supply: paint_supply(geo, world, player, colors); break;
  }
  if (failed) return err(*std::move(failed));
  return colors;
}

ImageResult<Pixels> province_ids(const Geography& geo) {
  // The loop writes four bytes for each raster entry without a bound, so the entry count has to
  // equal width x height. An empty map passes this check and is then refused by blank.
  if (std::optional<ImageError> e = check_raster(geo, geo.pixels.size())) return err(*std::move(e));
  ImageResult<Pixels> image = blank(geo.width, geo.height, Format::RF);
  if (!image) return image;
  std::uint8_t* out = image.value().bytes.data();
  for (const ProvinceId id : geo.pixels) {
    // A 32-bit float holds whole numbers exactly up to 16777216, so ids up to there can be read
    // back unchanged.
    put_float(out, static_cast<float>(id.value));
    out += 4;
  }
  return image;
}

ImageResult<Pixels> elevation(const Geography& geo) {
  if (std::optional<ImageError> e = check_raster(geo, geo.elevation.size())) return err(*std::move(e));
  ImageResult<Pixels> image = blank(geo.width, geo.height, Format::L8);
  if (!image) return image;
  // L8 takes one byte per pixel, so the raster is copied over as it is.
  std::copy(geo.elevation.begin(), geo.elevation.end(), image.value().bytes.begin());
  return image;
}

ImageResult<InfoImages> info_images(const Geography& geo, const WorldState& world, Mode mode, std::int64_t selected,
                                    std::optional<CountryId> player) {
  const std::uint64_t n = geo.provinces.size();
  // Rounds up to whole rows: 1024 provinces need one row, 1025 need two. With no provinces there
  // is still one row, as blank refuses a height of 0.
  const std::uint64_t rows = std::max<std::uint64_t>(1, (n + kInfoWidth - 1) / kInfoWidth);
  // Checked against the bound before the 64-bit row count is narrowed.
  const std::int64_t height =
      rows > kMaxSide ? static_cast<std::int64_t>(kMaxSide) + 1 : static_cast<std::int64_t>(rows);
  ImageResult<Pixels> colors_image = blank(kInfoWidth, height, Format::RGBA8);
  if (!colors_image) return err(colors_image.error());
  ImageResult<Pixels> data_image = blank(kInfoWidth, height, Format::RGBAF);
  if (!data_image) return err(data_image.error());
  ImageResult<std::vector<Rgb>> colors = province_colors(geo, world, mode, player);
  if (!colors) return err(colors.error());

  std::uint8_t* rgba = colors_image.value().bytes.data();
  std::uint8_t* data = data_image.value().bytes.data();
  // Rows have no padding, so stepping both pointers once per province is enough to move from one
  // row to the next.
  for (std::uint64_t i = 0; i < n; ++i, rgba += 4, data += 16) {
    const Rgb& c = colors.value()[i];
    rgba[0] = c[0];
    rgba[1] = c[1];
    rgba[2] = c[2];
    // Full alpha marks a real province; the pixels after the last one stay at zero from blank.
    rgba[3] = 255;

    const ProvinceGeo& pg = geo.provinces[i];
    const ProvinceState& ps = world.provinces[i];
    // Bit 1 is land, bit 2 the selected province and bit 4 land or sea held by someone other than
    // its owner. A selected, occupied land province gives 1 + 2 + 4 = 7.
    std::uint32_t flags = pg.sea ? 0 : 1;
    // A negative selection means none. The sign is tested before the cast, which would otherwise
    // turn it into a huge number.
    if (selected >= 0 && static_cast<std::uint64_t>(selected) == i) flags |= 2;
    float occupier = 0.0f;
    // An unowned province with a controller also counts, because an empty optional differs from a
    // filled one.
    if (mode == Mode::political && ps.controller && ps.owner != ps.controller) {
      // The political painter has checked owners only, so the controller needs its own check
      // before it is used as an index.
      if (!world.has_country(*ps.controller)) {
        return err(inconsistent(missing_country(*ps.controller, world.countries.size())));
      }
      flags |= 4;
      const Rgb& k = world.countries[ps.controller->index()].color;
      // Packs the three channels into one number with red lowest: {25, 22, 18} gives 25 + 5632 +
      // 1179648 = 1185305. The largest result, 16777215, is still exact in a 32-bit float. A pure
      // black packs to 0 as well, so flag 4, not this value, tells whether there is an occupier.
      occupier = static_cast<float>(k[0] + 256u * k[1] + 65536u * k[2]);
    }
    // Shifted by one so that 0 can mean no owner; country 0 is stored as 1.
    put_float(data, ps.owner ? static_cast<float>(ps.owner->value + 1u) : 0.0f);
    // Widened to 64 bits before the addition so that the largest 32-bit id cannot wrap to 0, which
    // stands for no state.
    put_float(data + 4, pg.state ? static_cast<float>(static_cast<std::uint64_t>(pg.state->value) + 1) : 0.0f);
    put_float(data + 8, static_cast<float>(flags));
    put_float(data + 12, occupier);
  }
  return InfoImages{std::move(colors_image).value(), std::move(data_image).value()};
}

ImageResult<Pixels> news_map(const Geography& geo, const WorldState& world, ProvinceId province, std::int64_t width,
                             std::int64_t height) {
  const std::int64_t w = std::max<std::int64_t>(width, 8);
  const std::int64_t h = std::max<std::int64_t>(height, 8);
  // Must come before the centre is read, since the province number is used as an index.
  if (!geo.has_province(province)) {
    return err(inconsistent("province " + std::to_string(province.value) + " does not exist: the map has " +
                            std::to_string(geo.provinces.size()) + " provinces"));
  }
  ImageResult<Pixels> image = blank(w, h, Format::RGB8);
  if (!image) return image;
  const PointF center = geo.provinces[province.index()].center;
  // The crop sits on the truncated centre, the ring on the exact one.
  const Crop crop{truncate(center.x) - w / 2, truncate(center.y) - h / 2, center};
  if (std::optional<ImageError> e = render_political(geo, world, crop, image.value())) return err(*std::move(e));
  return image;
}

ImageResult<Pixels> political_map(const Geography& geo, const WorldState& world) {
  ImageResult<Pixels> image = blank(geo.width, geo.height, Format::RGB8);
  if (!image) return image;
  // A default Crop starts at (0, 0) without a ring, and the image has the map's size, so the crop
  // covers the map exactly.
  if (std::optional<ImageError> e = render_political(geo, world, Crop{}, image.value())) return err(*std::move(e));
  return image;
}

}  // namespace vardeck::map_images
