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
  if (v >= 255.0f) return 255;
  if (!(v > 0.0f)) return 0;
  return static_cast<std::uint8_t>(v);
}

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
  if (size == std::uint64_t{geo.width} * geo.height) return std::nullopt;
  return inconsistent("the map's raster holds " + std::to_string(size) + " pixels, not " + std::to_string(geo.width) +
                      " x " + std::to_string(geo.height));
}

// Signed 64-bit, truncated toward zero; saturating, a value that is not a number gives 0.
std::int64_t truncate(float v) {
  if (std::isnan(v)) return 0;
  if (v >= 9.0e18f) return std::numeric_limits<std::int64_t>::max() / 2;
  if (v <= -9.0e18f) return std::numeric_limits<std::int64_t>::min() / 2;
  return static_cast<std::int64_t>(v);
}

// Provinces without an owner share one key; two unowned provinces are no border.
constexpr std::uint32_t kNoOwner = 0x10000;

struct Crop {
  std::int64_t x0 = 0;
  std::int64_t y0 = 0;
  std::optional<PointF> ring;  // the ring's exact centre
};

// The political map's pixels of the crop into `out` (RGB8, its width and height): political
// colours, dark land pixels where another owner's province lies within two pixels along a row
// or a column, and the ring drawn over them. Outside the map: water.
std::optional<ImageError> render_political(const Geography& geo, const WorldState& world, const Crop& crop,
                                           Pixels& out) {
  if (std::optional<ImageError> e = check_raster(geo, geo.pixels.size())) return e;
  ImageResult<std::vector<Rgb>> colors = province_colors(geo, world, Mode::political, std::nullopt);
  if (!colors) return colors.error();
  const std::vector<Rgb>& color = colors.value();
  const std::size_t n = geo.provinces.size();
  std::vector<std::uint32_t> owner_key(n);
  std::vector<std::uint8_t> sea(n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::optional<CountryId>& owner = world.provinces[i].owner;
    owner_key[i] = owner ? owner->value : kNoOwner;
    sea[i] = geo.provinces[i].sea ? 1 : 0;
  }

  const std::int64_t map_w = geo.width;
  const std::int64_t map_h = geo.height;
  const std::int64_t w = out.width;
  const std::int64_t h = out.height;

  // The owner keys of the map pixels the crop reads: the crop and two pixels round it, within
  // the map (never larger than the map itself, however large the crop).
  auto clip = [](std::int64_t v, std::int64_t hi) { return std::max<std::int64_t>(0, std::min(v, hi)); };
  const std::int64_t rx0 = clip(crop.x0 - 2, map_w);
  const std::int64_t rx1 = clip(crop.x0 + w + 2, map_w);
  const std::int64_t ry0 = clip(crop.y0 - 2, map_h);
  const std::int64_t ry1 = clip(crop.y0 + h + 2, map_h);
  const std::int64_t rw = rx1 - rx0;
  std::vector<std::uint32_t> keys(static_cast<std::size_t>(rw * (ry1 - ry0)));
  bool bad_pixel = false;
  for (std::int64_t y = ry0; y < ry1; ++y) {
    const ProvinceId* src = geo.pixels.data() + y * map_w + rx0;
    std::uint32_t* dst = keys.data() + (y - ry0) * rw;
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
  if (bad_pixel) return inconsistent("the map's raster names a province the map does not have");

  std::uint8_t* row = out.bytes.data();
  for (std::int64_t r = 0; r < h; ++r, row += w * 3) {
    const std::int64_t y = crop.y0 + r;
    if (y < 0 || y >= map_h) {
      for (std::int64_t c = 0; c < w; ++c) put_rgb(row + c * 3, kWater);
      continue;
    }
    const std::int64_t key_row = (y - ry0) * rw - rx0;  // + map x: the key of (x, y)
    const ProvinceId* pixel_row = geo.pixels.data() + y * map_w;
    const bool inner_row = y >= 2 && y + 2 < map_h;
    for (std::int64_t c = 0; c < w; ++c) {
      std::uint8_t* px = row + c * 3;
      const std::int64_t x = crop.x0 + c;
      if (x < 0 || x >= map_w) {
        put_rgb(px, kWater);
        continue;
      }
      const std::uint32_t q = pixel_row[x].value;
      const std::uint32_t key = keys[static_cast<std::size_t>(key_row + x)];
      bool border = false;
      if (inner_row && x >= 2 && x + 2 < map_w) {
        const std::uint32_t* k = keys.data() + key_row + x;
        // Branch-free: most pixels lie inside a province and compare equal all round.
        border = ((k[1] ^ key) | (k[-1] ^ key) | (k[2] ^ key) | (k[-2] ^ key) | (k[rw] ^ key) | (k[-rw] ^ key) |
                  (k[2 * rw] ^ key) | (k[-2 * rw] ^ key)) != 0;
      } else {
        for (std::int64_t d = -2; d <= 2 && !border; ++d) {
          if (d == 0) continue;
          if (x + d >= 0 && x + d < map_w && keys[static_cast<std::size_t>(key_row + x + d)] != key) border = true;
          if (y + d >= 0 && y + d < map_h && keys[static_cast<std::size_t>(key_row + x + d * rw)] != key) {
            border = true;
          }
        }
      }
      Rgb pixel = border && sea[q] == 0 ? kBorder : color[q];
      if (crop.ring) {
        const float dx = static_cast<float>(x) - crop.ring->x;
        const float dy = static_cast<float>(y) - crop.ring->y;
        if (std::fabs(std::sqrt(dx * dx + dy * dy) - 24.0f) < 3.5f) pixel = kRing;
      }
      put_rgb(px, pixel);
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
  return 1;
}

ImageResult<Pixels> blank(std::int64_t width, std::int64_t height, Format format) {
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

Mode mode_of(std::int64_t mode) { return mode >= 0 && mode <= 5 ? static_cast<Mode>(mode) : Mode::political; }

Rgb ramp(float t) { return three_stops({255, 245, 200}, {240, 150, 60}, {140, 20, 30}, t); }

Rgb supply_color(float f) { return three_stops({190, 50, 40}, {220, 190, 70}, {80, 170, 80}, f); }

Rgb state_color(StateId state) {
  std::uint32_t h = (state.value * 0x9E3779B9u) ^ 0x5BD1E995u;
  h = (h ^ (h >> 15)) * 0x2C1B3C6Du;
  h ^= h >> 13;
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

ImageResult<std::vector<Rgb>> province_colors(const Geography& geo, const WorldState& world, Mode mode,
                                              std::optional<CountryId> player) {
  if (std::optional<ImageError> e = check_provinces(geo, world)) return err(*std::move(e));
  const std::size_t n = geo.provinces.size();
  std::vector<Rgb> colors(n, kWater);

  switch (mode) {
    case Mode::political:
      for (std::size_t i = 0; i < n; ++i) {
        const std::optional<CountryId>& owner = world.provinces[i].owner;
        if (owner) {
          if (!world.has_country(*owner)) return err(inconsistent(missing_country(*owner, world.countries.size())));
          colors[i] = world.countries[owner->index()].color;
        } else {
          colors[i] = geo.provinces[i].sea ? kWater : kUnowned;
        }
      }
      break;

    case Mode::states:
      for (std::size_t i = 0; i < n; ++i) {
        if (geo.provinces[i].state) colors[i] = state_color(*geo.provinces[i].state);
      }
      break;

    case Mode::terrain:
      for (std::size_t i = 0; i < n; ++i) colors[i] = terrain_color(geo.provinces[i].terrain);
      break;

    case Mode::population: {
      // Density on a log scale from the sparsest land province to the densest.
      std::vector<double> level(n, 0.0);
      double lo = std::numeric_limits<double>::max();
      double hi = -std::numeric_limits<double>::max();
      for (std::size_t i = 0; i < n; ++i) {
        if (geo.provinces[i].sea) continue;
        const double area = std::max<double>(geo.provinces[i].area, 1.0);
        const double density = std::max(static_cast<double>(world.provinces[i].population) / area, 1.0);
        level[i] = std::log(density);
        lo = std::min(lo, level[i]);
        hi = std::max(hi, level[i]);
      }
      for (std::size_t i = 0; i < n; ++i) {
        if (geo.provinces[i].sea) continue;
        const float t = static_cast<float>((level[i] - lo) / std::max(hi - lo, 1e-9));
        colors[i] = ramp(clamp01(t));
      }
      break;
    }

    case Mode::industry: {
      std::vector<std::uint32_t> factories(geo.states.size(), 0);
      std::uint32_t most = 1;
      for (std::size_t s = 0; s < geo.states.size(); ++s) {
        const StateId id = geo.states[s].id;
        if (id.index() >= world.states.size()) {
          return err(inconsistent("state " + std::to_string(id.value) + " does not exist: the world has " +
                                  std::to_string(world.states.size()) + " states"));
        }
        const StateData& data = world.states[id.index()];
        factories[s] = data.civilian_factories + data.military_factories;
        most = std::max(most, factories[s]);
      }
      for (std::size_t i = 0; i < n; ++i) {
        const std::optional<StateId>& state = geo.provinces[i].state;
        if (!state) continue;
        if (state->index() >= factories.size()) {
          return err(inconsistent("state " + std::to_string(state->value) + " does not exist: the map has " +
                                  std::to_string(factories.size()) + " states"));
        }
        const std::uint32_t f = factories[state->index()];
        colors[i] = f == 0 ? kNoFactories : ramp(std::min(static_cast<float>(f) / static_cast<float>(most), 1.0f));
      }
      break;
    }

    case Mode::supply:
      for (std::size_t i = 0; i < n; ++i) {
        if (geo.provinces[i].sea) continue;
        const std::optional<CountryId>& controller = world.provinces[i].controller;
        if (controller && (!player || *controller == *player)) {
          const std::uint16_t supply = i < world.supply.size() ? world.supply[i] : 0;
          colors[i] = supply_color(static_cast<float>(std::min<std::uint16_t>(supply, 1000)) / 1000.0f);
        } else {
          colors[i] = kSupplyHidden;
        }
      }
      break;
  }
  return colors;
}

ImageResult<Pixels> province_ids(const Geography& geo) {
  if (std::optional<ImageError> e = check_raster(geo, geo.pixels.size())) return err(*std::move(e));
  ImageResult<Pixels> image = blank(geo.width, geo.height, Format::RF);
  if (!image) return image;
  std::uint8_t* out = image.value().bytes.data();
  for (const ProvinceId id : geo.pixels) {
    put_float(out, static_cast<float>(id.value));
    out += 4;
  }
  return image;
}

ImageResult<Pixels> elevation(const Geography& geo) {
  if (std::optional<ImageError> e = check_raster(geo, geo.elevation.size())) return err(*std::move(e));
  ImageResult<Pixels> image = blank(geo.width, geo.height, Format::L8);
  if (!image) return image;
  std::copy(geo.elevation.begin(), geo.elevation.end(), image.value().bytes.begin());
  return image;
}

ImageResult<InfoImages> info_images(const Geography& geo, const WorldState& world, Mode mode, std::int64_t selected,
                                    std::optional<CountryId> player) {
  const std::uint64_t n = geo.provinces.size();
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
  for (std::uint64_t i = 0; i < n; ++i, rgba += 4, data += 16) {
    const Rgb& c = colors.value()[i];
    rgba[0] = c[0];
    rgba[1] = c[1];
    rgba[2] = c[2];
    rgba[3] = 255;

    const ProvinceGeo& pg = geo.provinces[i];
    const ProvinceState& ps = world.provinces[i];
    std::uint32_t flags = pg.sea ? 0 : 1;
    if (selected >= 0 && static_cast<std::uint64_t>(selected) == i) flags |= 2;
    float occupier = 0.0f;
    if (mode == Mode::political && ps.controller && ps.owner != ps.controller) {
      if (!world.has_country(*ps.controller)) {
        return err(inconsistent(missing_country(*ps.controller, world.countries.size())));
      }
      flags |= 4;
      const Rgb& k = world.countries[ps.controller->index()].color;
      occupier = static_cast<float>(k[0] + 256u * k[1] + 65536u * k[2]);
    }
    put_float(data, ps.owner ? static_cast<float>(ps.owner->value + 1u) : 0.0f);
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
  if (std::optional<ImageError> e = render_political(geo, world, Crop{}, image.value())) return err(*std::move(e));
  return image;
}

}  // namespace vardeck::map_images
