#pragma once
// World generation: from MapGenParams to the Geography (noise rasters, land and sea,
// provinces, terrain, states). The map model and its parameters are declared in geo.hpp.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sim/geo.hpp"
#include "sim/rng.hpp"

namespace vardeck {

class NameGen;

namespace mapgen {

// The whole map from its parameters alone: the same parameters give the same map, bit for
// bit. A width or height of 0, more pixels than 32-bit indices can address, or a raster that
// cannot be allocated gives an empty map (no pixels, provinces or states).
Geography generate(const MapGenParams& params);

// A key whose integer order is the IEEE 754 total order of the floats (-0 before +0).
constexpr std::int32_t total_order_key(float v) {
  const auto bits = std::bit_cast<std::int32_t>(v);
  return bits ^ static_cast<std::int32_t>(static_cast<std::uint32_t>(bits >> 31) >> 1);
}

// Farthest-point picking (geo::farthest_picks) from a random first pick (one draw), with an
// f32 distance compared in the IEEE total order. Returns the picks in pick order; an empty list
// gives no picks and draws nothing; a count of 0 still makes the first pick.
template <class T, class Distance>
std::vector<T> spread_picks(const std::vector<T>& items, std::size_t count, Rng& rng, Distance&& distance) {
  if (items.empty()) return {};
  const std::size_t first = rng.below(static_cast<std::uint32_t>(items.size()));
  return geo::farthest_picks(items, first, count, distance, [](float d) { return total_order_key(d); });
}

// The steps of generate, public so that each can be checked on its own.

struct NoiseSeeds {
  std::uint32_t base = 0;
  std::uint32_t detail = 0;
  std::uint32_t moisture = 0;
};

// The working rasters of one generation.
struct Fields {
  std::vector<float> elevation;    // per pixel, row-major
  std::vector<float> moisture;     // per pixel
  std::vector<std::uint8_t> land;  // per pixel, 1 for land
  float sea_level = 0.0f;          // land is strictly above it
  float peak = 0.0f;               // the largest sea-level sample
};

// Three draws: the seeds of the base elevation, detail elevation and moisture noise.
NoiseSeeds draw_noise_seeds(Rng& rng);

// The elevation and moisture rasters, the sea level and the land mask before its clean-up.
// Needs at least one pixel.
Fields make_fields(const MapGenParams& params, const NoiseSeeds& seeds);

// Every 4-connected component of pixels equal to value with fewer than min_size pixels is
// set to the other value.
void remove_small_components(std::vector<std::uint8_t>& mask, std::uint32_t width, std::uint32_t height, bool value,
                             std::uint32_t min_size);

// Removes land specks under 80 pixels, then fills lakes and seas under 400 pixels.
void clean_land_mask(std::vector<std::uint8_t>& land, std::uint32_t width, std::uint32_t height);

// The elevation bytes kept by the map: land 128 to 255, water 0 to 127.
std::vector<std::uint8_t> encode_elevation(const Fields& fields);

// Seed pixels of the provinces on jittered grids, land first, then water (two draws per cell).
std::vector<std::uint32_t> province_seeds(const std::vector<std::uint8_t>& land, const MapGenParams& params, Rng& rng);

// The price of entering each pixel, 6 to 18, from the cost noise seed.
std::vector<std::uint32_t> province_costs(const MapGenParams& params, std::uint32_t cost_seed);

// Grows the provinces from their seeds over the cost field and returns the owner of every
// pixel. Regions no seed reaches become provinces of their own; their seeds are appended.
std::vector<std::uint32_t> grow_provinces(const std::vector<std::uint32_t>& costs,
                                          const std::vector<std::uint8_t>& land, std::uint32_t width,
                                          std::uint32_t height, std::vector<std::uint32_t>& seeds);

// The province records from the grown owner table: sums, bounds, neighbours, terrain, names
// (one place name per province, in id order) and coastal flags.
std::vector<ProvinceGeo> build_provinces(const Fields& fields, const std::vector<std::uint32_t>& owners,
                                         std::size_t province_count, std::uint32_t width, std::uint32_t height,
                                         Rng& rng, NameGen& names);

// Numbers the connected bodies of land provinces from 0 by their lowest province id, sets
// each land province's landmass and returns their count.
std::uint32_t assign_landmasses(std::vector<ProvinceGeo>& provinces);

// Groups the land provinces of each landmass into states of about seven provinces and sets
// each land province's state. Needs the landmasses assigned.
std::vector<StateGeo> build_states(std::vector<ProvinceGeo>& provinces, std::uint32_t landmasses, Rng& rng,
                                   NameGen& names);

}  // namespace mapgen

}  // namespace vardeck
