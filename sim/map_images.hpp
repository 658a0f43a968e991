#pragma once
// The map's pictures as raw pixels: the province identity and elevation rasters, one colour
// per province in each map mode, the per-province info images, and the political map with its
// country borders, whole or as the newspaper's crop round one province. Engine-free: the
// extension hands these bytes to engine images, the headless program writes them as files.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/geo.hpp"
#include "sim/ids.hpp"
#include "sim/result.hpp"
#include "sim/world.hpp"

namespace vardeck::map_images {

// Red, green, blue.
using Rgb = std::array<std::uint8_t, 3>;

inline constexpr Rgb kWater{36, 62, 105};      // sea, "no value", outside the map
inline constexpr Rgb kUnowned{120, 120, 120};  // political: land without owner
inline constexpr Rgb kNoFactories{135, 135, 130};
inline constexpr Rgb kSupplyHidden{95, 95, 90};  // supply: land not shown for the player
inline constexpr Rgb kBorder{25, 22, 18};        // country border on land
inline constexpr Rgb kRing{10, 10, 10};          // the newspaper's ring round its province

enum class Format : std::uint8_t { L8, RGB8, RGBA8, RF, RGBAF };
std::uint32_t bytes_per_pixel(Format format);

// The largest image made: the engine's own limits (16777216 pixels a side, 268435456 pixels).
// Sizes are compared in 64 bits before any buffer is allocated.
inline constexpr std::uint64_t kMaxSide = std::uint64_t{1} << 24;
inline constexpr std::uint64_t kMaxPixels = std::uint64_t{1} << 28;

// Rows top to bottom, pixels left to right, no padding; floats little-endian.
struct Pixels {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  Format format = Format::L8;
  std::vector<std::uint8_t> bytes;
};

struct ImageError {
  enum class Kind : std::uint8_t {
    bad_size,      // a side below 1 or a size past the bound
    inconsistent,  // the map or the world names something they do not hold
  };
  Kind kind = Kind::inconsistent;
  std::string what;
};

template <class T>
using ImageResult = Result<T, ImageError>;

// A zero-filled buffer of width x height pixels, or bad_size when a side is below 1 or the
// size is past the bound.
ImageResult<Pixels> blank(std::int64_t width, std::int64_t height, Format format);

enum class Mode : std::uint8_t { political, states, terrain, population, industry, supply };

// The mode of a script's number: 0 to 5, anything else political.
Mode mode_of(std::int64_t mode);

// The three-stop colour scales, argument 0 to 1.
Rgb ramp(float t);
Rgb supply_color(float f);
// A state's colour in the states mode, each channel 110 to 237.
Rgb state_color(StateId state);
Rgb terrain_color(Terrain terrain);

// One colour per province of the map, in province order. The player, if any, limits the
// supply mode to the land it controls.
ImageResult<std::vector<Rgb>> province_colors(const Geography& geo, const WorldState& world, Mode mode,
                                              std::optional<CountryId> player);

// Map-sized: each pixel's province id as a 32-bit float (RF), and the elevation raster (L8).
ImageResult<Pixels> province_ids(const Geography& geo);
ImageResult<Pixels> elevation(const Geography& geo);

// One pixel per province, province i at (i mod 1024, i / 1024), 1024 wide: the mode's colours
// (RGBA8) and the province data (RGBAF: owner + 1, state + 1, flags, occupier colour). Pixels
// past the last province are zero.
inline constexpr std::uint32_t kInfoWidth = 1024;
struct InfoImages {
  Pixels colors;
  Pixels data;
};
ImageResult<InfoImages> info_images(const Geography& geo, const WorldState& world, Mode mode, std::int64_t selected,
                                    std::optional<CountryId> player);

// The newspaper's map: the political colours of a crop of at least 8 x 8 pixels centred on
// the province, country borders dark, a dark ring round the province (RGB8).
ImageResult<Pixels> news_map(const Geography& geo, const WorldState& world, ProvinceId province, std::int64_t width,
                             std::int64_t height);

// The whole political map in the newspaper map's colours and borders, without a ring (RGB8).
ImageResult<Pixels> political_map(const Geography& geo, const WorldState& world);

}  // namespace vardeck::map_images
