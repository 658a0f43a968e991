#include "sim/mapgen.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <new>
#include <optional>

#include "sim/geo.hpp"
#include "sim/names.hpp"
#include "sim/noise.hpp"

namespace vardeck::mapgen {
namespace {

constexpr std::uint64_t kStreamSalt = 0x9e3779b97f4a7c15ull;
constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

// Keeps the divisors of the elevation scaling away from 0 when the land or water span is empty.
constexpr float kTiny = 0.000001f;

float map_scale(std::uint32_t width) { return static_cast<float>(width) / 1600.0f; }

float clamp_unit(float t) {
  if (t < 0.0f) t = 0.0f;
  if (t > 1.0f) t = 1.0f;
  return t;
}

// The growth frontier's entries leave in the order (distance, pixel, province); distance and
// pixel are packed into one key so that the common comparison is a single integer compare.
struct PixelEntry {
  std::uint64_t key;  // distance << 32 | pixel
  std::uint32_t province;
};

struct PixelEntryAfter {
  bool operator()(const PixelEntry& a, const PixelEntry& b) const {
    return a.key != b.key ? a.key > b.key : a.province > b.province;
  }
};

struct Acc {
  double sum_x = 0.0;
  double sum_y = 0.0;
  double sum_elevation = 0.0;
  double sum_moisture = 0.0;
  std::uint32_t min_x = kNone;
  std::uint32_t min_y = kNone;
  std::uint32_t max_x = 0;
  std::uint32_t max_y = 0;
  std::uint32_t count = 0;
  bool land = false;
};

Terrain classify(const Acc& acc, float center_y, const Fields& fields, std::uint32_t height) {
  if (!acc.land) return Terrain::Ocean;
  const double n = static_cast<double>(std::max<std::uint32_t>(acc.count, 1));
  const float mean_elevation = static_cast<float>(acc.sum_elevation / n);
  const float e = clamp_unit((mean_elevation - fields.sea_level) / std::max(fields.peak - fields.sea_level, kTiny));
  if (e > 0.52f) return Terrain::Mountains;
  if (e > 0.34f) return Terrain::Hills;
  // A temperature: cold at the top of the map, warm at the bottom, colder on high ground.
  const float t =
      (noise::exact_mul(center_y / static_cast<float>(height), 0.85f) + 0.15f) + noise::exact_mul(e, -0.35f);
  if (t < 0.21f) return Terrain::Tundra;
  const float m = static_cast<float>(acc.sum_moisture / n);
  if (m < 0.46f && t > 0.55f) return Terrain::Desert;
  if (m > 0.6f && e < 0.1f) return Terrain::Marsh;
  if (m > 0.52f) return Terrain::Forest;
  return Terrain::Plains;
}

// Expansion cost factor of the province being entered when states grow over land.
constexpr std::array<std::uint64_t, kTerrainCount> kStateStepFactor = {10, 10, 15, 18, 35, 13, 22, 16};

struct StateEntry {
  std::uint64_t cost;
  std::uint32_t province;
  std::uint32_t state;
};

struct StateEntryAfter {
  bool operator()(const StateEntry& a, const StateEntry& b) const {
    if (a.cost != b.cost) return a.cost > b.cost;
    if (a.province != b.province) return a.province > b.province;
    return a.state > b.state;
  }
};

// Appends the seeds of one jittered grid: spacing from the pixel and province counts, one
// candidate per cell, kept when it falls on a pixel of the wanted kind.
void grid_seeds(const std::vector<std::uint8_t>& land, std::uint32_t width, std::uint32_t height,
                std::uint64_t pixels_of_kind, std::uint32_t provinces, bool want_land, Rng& rng,
                std::vector<std::uint32_t>& seeds) {
  const float spacing = std::max(
      std::sqrt(static_cast<float>(pixels_of_kind) / static_cast<float>(std::max<std::uint32_t>(provinces, 1))), 4.0f);
  const auto cols = noise::saturating_cast<std::uint32_t>(std::ceil(static_cast<float>(width) / spacing));
  const auto rows = noise::saturating_cast<std::uint32_t>(std::ceil(static_cast<float>(height) / spacing));
  for (std::uint32_t r = 0; r < rows; ++r) {
    for (std::uint32_t c = 0; c < cols; ++c) {
      // Both draws are made for every cell so that the stream does not depend on the mask.
      const float u1 = rng.next_f32();
      const float u2 = rng.next_f32();
      const auto x = noise::saturating_cast<std::uint32_t>(
          spacing * ((static_cast<float>(c) + 0.15f) + noise::exact_mul(u1, 0.7f)));
      const auto y = noise::saturating_cast<std::uint32_t>(
          spacing * ((static_cast<float>(r) + 0.15f) + noise::exact_mul(u2, 0.7f)));
      if (x >= width || y >= height) continue;
      const std::size_t p = static_cast<std::size_t>(y) * width + x;
      if ((land[p] != 0) == want_land) seeds.push_back(static_cast<std::uint32_t>(p));
    }
  }
}

}  // namespace

NoiseSeeds draw_noise_seeds(Rng& rng) {
  NoiseSeeds seeds;
  seeds.base = rng.seed32();
  seeds.detail = rng.seed32();
  seeds.moisture = rng.seed32();
  return seeds;
}

Fields make_fields(const MapGenParams& params, const NoiseSeeds& seeds) {
  const std::uint32_t width = params.width;
  const std::uint32_t height = params.height;
  const std::size_t n = static_cast<std::size_t>(width) * height;
  const float scale = map_scale(width);
  if (n == 0) return Fields{};

  // Everything that depends on the column alone is computed once per column; each value is the
  // same single operation the per-pixel formula makes.
  std::vector<float> moisture_x(width), base_x(width), detail_x(width), edge_x(width);
  const float edge_width = static_cast<float>(width) * 0.1f;
  for (std::uint32_t x = 0; x < width; ++x) {
    const float xs = static_cast<float>(x) / scale;
    moisture_x[x] = xs / 220.0f;
    base_x[x] = xs / 380.0f;
    detail_x[x] = xs / 70.0f;
    edge_x[x] = static_cast<float>(std::min(x, width - 1 - x)) / edge_width;
  }
  const float edge_height = static_cast<float>(height) * 0.12f;

  Fields fields;
  fields.elevation.resize(n);
  fields.moisture.resize(n);
  fields.land.resize(n);
  std::vector<float> base(width), detail(width);
  for (std::uint32_t y = 0; y < height; ++y) {
    const float ys = static_cast<float>(y) / scale;
    const float ey = static_cast<float>(std::min(y, height - 1 - y)) / edge_height;
    const std::size_t row = static_cast<std::size_t>(y) * width;
    noise::fbm_row(seeds.moisture, 4, moisture_x.data(), width, ys / 220.0f, fields.moisture.data() + row);
    noise::fbm_row(seeds.base, 3, base_x.data(), width, ys / 380.0f, base.data());
    noise::fbm_row(seeds.detail, 4, detail_x.data(), width, ys / 70.0f, detail.data());
    for (std::uint32_t x = 0; x < width; ++x) {
      // The border sinks by 0.35, fading out a tenth of the width and 12 % of the height inside,
      // so that the map is framed by sea.
      float d = std::min(edge_x[x], ey);
      if (d > 1.0f) d = 1.0f;
      const float edge = noise::exact_mul(1.0f - noise::exact_mul(d * d, 3.0f - (d + d)), -0.35f);
      fields.elevation[row + x] = (noise::exact_mul(base[x], 0.72f) + noise::exact_mul(detail[x], 0.28f)) + edge;
    }
  }

  // Sea level: the elevation below which the wanted share of sampled pixels lies.
  std::vector<float> samples;
  samples.reserve((n + 6) / 7);
  for (std::size_t p = 0; p < n; p += 7) samples.push_back(fields.elevation[p]);
  std::sort(samples.begin(), samples.end(), [](float a, float b) { return total_order_key(a) < total_order_key(b); });
  float r = params.land_ratio;
  if (r < 0.05f) r = 0.05f;
  if (r > 0.95f) r = 0.95f;
  const std::size_t count = samples.size();
  std::size_t index = noise::saturating_cast<std::size_t>((1.0f - r) * static_cast<float>(count - 1));
  // Only a land ratio that is not a number can get here unclamped; it then reads as index 0.
  index = std::min(index, count - 1);
  fields.sea_level = samples[index];
  fields.peak = samples.back();

  for (std::size_t p = 0; p < n; ++p) fields.land[p] = fields.elevation[p] > fields.sea_level ? 1 : 0;
  return fields;
}

void remove_small_components(std::vector<std::uint8_t>& mask, std::uint32_t width, std::uint32_t height, bool value,
                             std::uint32_t min_size) {
  const std::size_t n = static_cast<std::size_t>(width) * height;
  if (mask.size() != n) return;
  const std::uint8_t want = value ? 1 : 0;
  const std::uint8_t other = value ? 0 : 1;
  std::vector<std::uint8_t> visited(n, 0);
  std::vector<std::uint32_t> component;
  std::vector<std::uint32_t> stack;
  for (std::size_t start = 0; start < n; ++start) {
    if (visited[start] || mask[start] != want) continue;
    component.clear();
    visited[start] = 1;
    stack.push_back(static_cast<std::uint32_t>(start));
    while (!stack.empty()) {
      const std::uint32_t p = stack.back();
      stack.pop_back();
      component.push_back(p);
      const std::uint32_t x = p % width;
      const std::uint32_t y = p / width;
      const auto visit = [&](std::uint32_t q) {
        if (!visited[q] && mask[q] == want) {
          visited[q] = 1;
          stack.push_back(q);
        }
      };
      if (x > 0) visit(p - 1);
      if (x + 1 < width) visit(p + 1);
      if (y > 0) visit(p - width);
      if (y + 1 < height) visit(p + width);
    }
    if (component.size() < min_size) {
      for (std::uint32_t p : component) mask[p] = other;
    }
  }
}

void clean_land_mask(std::vector<std::uint8_t>& land, std::uint32_t width, std::uint32_t height) {
  remove_small_components(land, width, height, true, 80);
  remove_small_components(land, width, height, false, 400);
}

std::vector<std::uint8_t> encode_elevation(const Fields& fields) {
  float bottom = std::numeric_limits<float>::max();
  for (float e : fields.elevation) bottom = std::min(bottom, e);
  const float land_span = std::max(fields.peak - fields.sea_level, kTiny);
  const float water_span = std::max(fields.sea_level - bottom, kTiny);
  std::vector<std::uint8_t> bytes(fields.elevation.size());
  if (fields.land.size() != bytes.size()) return {};
  for (std::size_t p = 0; p < bytes.size(); ++p) {
    const float e = fields.elevation[p];
    if (fields.land[p]) {
      const float t = clamp_unit((e - fields.sea_level) / land_span);
      bytes[p] = static_cast<std::uint8_t>(128 + noise::saturating_cast<std::uint8_t>(t * 127.0f));
    } else {
      const float t = clamp_unit((fields.sea_level - e) / water_span);
      bytes[p] = static_cast<std::uint8_t>(127 - noise::saturating_cast<std::uint8_t>(t * 127.0f));
    }
  }
  return bytes;
}

std::vector<std::uint32_t> province_seeds(const std::vector<std::uint8_t>& land, const MapGenParams& params, Rng& rng) {
  const std::uint64_t total = static_cast<std::uint64_t>(params.width) * params.height;
  if (land.size() != total) return {};
  std::uint64_t land_px = 0;
  for (std::uint8_t l : land) land_px += l;
  land_px = std::max<std::uint64_t>(land_px, 1);
  const std::uint64_t water_px = std::max<std::uint64_t>(total > land_px ? total - land_px : 0, 1);
  std::vector<std::uint32_t> seeds;
  grid_seeds(land, params.width, params.height, land_px, params.land_provinces, true, rng, seeds);
  grid_seeds(land, params.width, params.height, water_px, params.sea_provinces, false, rng, seeds);
  return seeds;
}

std::vector<std::uint32_t> province_costs(const MapGenParams& params, std::uint32_t cost_seed) {
  const std::uint32_t width = params.width;
  const std::uint32_t height = params.height;
  const float scale = map_scale(width);
  std::vector<float> column(width);
  for (std::uint32_t x = 0; x < width; ++x) column[x] = (static_cast<float>(x) / scale) / 9.0f;
  std::vector<std::uint32_t> costs(static_cast<std::size_t>(width) * height);
  std::vector<float> value(width);
  for (std::uint32_t y = 0; y < height; ++y) {
    const float fy = (static_cast<float>(y) / scale) / 9.0f;
    const std::size_t row = static_cast<std::size_t>(y) * width;
    noise::fbm_row(cost_seed, 2, column.data(), width, fy, value.data());
    for (std::uint32_t x = 0; x < width; ++x) {
      costs[row + x] = noise::saturating_cast<std::uint32_t>(value[x] * 12.0f) + 6;
    }
  }
  return costs;
}

namespace {

// The growth state shared by both frontiers: claiming a pixel and relaxing its neighbours.
struct Growth {
  // A pixel's owner and best tentative distance side by side: growth reads both at once.
  struct Cell {
    std::uint32_t owner = kNone;
    std::uint32_t dist = kNone;
  };

  const std::vector<std::uint32_t>& costs;
  const std::vector<std::uint8_t>& land;
  std::uint32_t width;
  std::uint32_t height;
  std::vector<Cell> cells;

  static constexpr std::array<int, 8> kDx = {-1, 1, 0, 0, -1, 1, -1, 1};
  static constexpr std::array<int, 8> kDy = {0, 0, -1, 1, -1, -1, 1, 1};
  static constexpr std::array<std::uint32_t, 8> kWeight = {10, 10, 10, 10, 14, 14, 14, 14};

  // Claims pixel p for province k at distance d unless it is taken; calls push(nd, q, k) for
  // every neighbour whose tentative distance improves.
  template <class Push>
  void claim(std::uint64_t d, std::uint32_t p, std::uint32_t k, Push&& push) {
    if (cells[p].owner != kNone) return;
    cells[p].owner = k;
    const std::uint8_t kind = land[p];
    const std::uint32_t x = p % width;
    const std::uint32_t y = p / width;
    const auto relax = [&](std::uint32_t q, std::uint32_t weight) {
      Cell& c = cells[q];
      if (c.owner != kNone || land[q] != kind) return;
      // In 64 bits so that a path too long for a 32-bit distance never wraps: it just never
      // wins, and the pixel is claimed later as a leftover.
      const std::uint64_t nd = d + static_cast<std::uint64_t>(costs[q]) * weight;
      if (nd < c.dist) {
        c.dist = static_cast<std::uint32_t>(nd);
        push(nd, q, k);
      }
    };
    if (x > 0 && y > 0 && x + 1 < width && y + 1 < height) {
      // Away from the border every neighbour exists: fixed index offsets, no range checks.
      const std::uint32_t w = width;
      relax(p - 1, 10);
      relax(p + 1, 10);
      relax(p - w, 10);
      relax(p + w, 10);
      relax(p - w - 1, 14);
      relax(p - w + 1, 14);
      relax(p + w - 1, 14);
      relax(p + w + 1, 14);
      return;
    }
    for (std::size_t s = 0; s < 8; ++s) {
      const std::int64_t nx = static_cast<std::int64_t>(x) + kDx[s];
      const std::int64_t ny = static_cast<std::int64_t>(y) + kDy[s];
      if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
      relax(static_cast<std::uint32_t>(ny * width + nx), kWeight[s]);
    }
  }
};

// Runs growth to the end: the frontier drains, then each pixel still unclaimed (in index
// order) seeds a leftover province and growth resumes.
template <class Frontier>
void grow_all(Growth& g, Frontier& frontier, std::vector<std::uint32_t>& seeds) {
  for (std::size_t k = 0; k < seeds.size(); ++k) {
    g.cells[seeds[k]].dist = 0;
    frontier.push(0, seeds[k], static_cast<std::uint32_t>(k));
  }
  const std::size_t n = g.cells.size();
  std::size_t scan = 0;
  for (;;) {
    frontier.drain(g);
    while (scan < n && g.cells[scan].owner != kNone) ++scan;
    if (scan == n) break;
    const auto id = static_cast<std::uint32_t>(seeds.size());
    seeds.push_back(static_cast<std::uint32_t>(scan));
    g.cells[scan].dist = 0;
    frontier.push(0, static_cast<std::uint32_t>(scan), id);
  }
}

// A binary heap ordered by (distance, pixel, province): correct for any cost table.
struct HeapFrontier {
  std::vector<PixelEntry> heap;

  void push(std::uint64_t d, std::uint32_t pixel, std::uint32_t province) {
    heap.push_back({(d << 32) | pixel, province});
    std::push_heap(heap.begin(), heap.end(), PixelEntryAfter{});
  }
  void drain(Growth& g) {
    const auto relax = [this](std::uint64_t d, std::uint32_t q, std::uint32_t k) { push(d, q, k); };
    while (!heap.empty()) {
      std::pop_heap(heap.begin(), heap.end(), PixelEntryAfter{});
      const PixelEntry top = heap.back();
      heap.pop_back();
      g.claim(top.key >> 32, static_cast<std::uint32_t>(top.key & 0xffffffffu), top.province, relax);
    }
  }
};

// A ring of buckets, one per distance: every step costs at least 1 and less than the ring's
// size, so the pending entries span less than one turn of the ring, and a bucket is complete
// before it is taken. Sorting the bucket by (pixel, province) then gives exactly the heap's
// order, at a fraction of its cost.
struct BucketFrontier {
  std::vector<std::vector<std::uint64_t>> ring;  // pixel << 32 | province
  std::uint64_t mask;
  std::uint64_t current = 0;
  std::size_t pending = 0;

  explicit BucketFrontier(std::uint64_t size) : ring(size), mask(size - 1) {}

  void push(std::uint64_t d, std::uint32_t pixel, std::uint32_t province) {
    if (pending == 0) current = d;
    ring[d & mask].push_back(static_cast<std::uint64_t>(pixel) << 32 | province);
    ++pending;
  }
  void drain(Growth& g) {
    const auto relax = [this](std::uint64_t d, std::uint32_t q, std::uint32_t k) {
      ring[d & mask].push_back(static_cast<std::uint64_t>(q) << 32 | k);
      ++pending;
    };
    while (pending > 0) {
      std::vector<std::uint64_t>& bucket = ring[current & mask];
      if (!bucket.empty()) {
        std::sort(bucket.begin(), bucket.end());
        // New entries land in other buckets only, so the loop may run over this one.
        for (std::size_t i = 0; i < bucket.size(); ++i) {
          const std::uint64_t e = bucket[i];
          g.claim(current, static_cast<std::uint32_t>(e >> 32), static_cast<std::uint32_t>(e & 0xffffffffu), relax);
        }
        pending -= bucket.size();
        bucket.clear();
      }
      ++current;
    }
  }
};

}  // namespace

std::vector<std::uint32_t> grow_provinces(const std::vector<std::uint32_t>& costs,
                                          const std::vector<std::uint8_t>& land, std::uint32_t width,
                                          std::uint32_t height, std::vector<std::uint32_t>& seeds) {
  const std::size_t n = static_cast<std::size_t>(width) * height;
  if (costs.size() != n || land.size() != n || n > kNone) return {};
  for (std::uint32_t seed : seeds) {
    if (seed >= n) return {};
  }
  Growth g{costs, land, width, height, std::vector<Growth::Cell>(n)};
  std::uint32_t low = kNone;
  std::uint32_t high = 0;
  for (std::uint32_t c : costs) {
    low = std::min(low, c);
    high = std::max(high, c);
  }
  constexpr std::uint32_t kLargestRingStep = 1u << 16;
  if (low >= 1 && high <= kLargestRingStep / 14) {
    BucketFrontier frontier(std::bit_ceil(static_cast<std::uint64_t>(high) * 14 + 1));
    grow_all(g, frontier, seeds);
  } else {
    HeapFrontier frontier;
    grow_all(g, frontier, seeds);
  }
  std::vector<std::uint32_t> owner(n);
  for (std::size_t p = 0; p < n; ++p) owner[p] = g.cells[p].owner;
  return owner;
}

std::vector<ProvinceGeo> build_provinces(const Fields& fields, const std::vector<std::uint32_t>& owners,
                                         std::size_t province_count, std::uint32_t width, std::uint32_t height,
                                         Rng& rng, NameGen& names) {
  const std::size_t n = static_cast<std::size_t>(width) * height;
  if (owners.size() != n || fields.elevation.size() != n || fields.moisture.size() != n || fields.land.size() != n ||
      std::any_of(owners.begin(), owners.end(), [&](std::uint32_t k) { return k >= province_count; })) {
    return {};
  }
  std::vector<Acc> acc(province_count);
  std::vector<std::uint64_t> pairs;
  const auto record_pair = [&](std::uint32_t a, std::uint32_t b) {
    const std::uint64_t key =
        a < b ? (static_cast<std::uint64_t>(a) << 32 | b) : (static_cast<std::uint64_t>(b) << 32 | a);
    // Runs along a border repeat the same pair; skipping them here only saves sorting work.
    if (pairs.empty() || pairs.back() != key) pairs.push_back(key);
  };
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * width;
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::size_t p = row + x;
      const std::uint32_t k = owners[p];
      Acc& a = acc[k];
      a.count += 1;
      a.sum_x += static_cast<double>(x);
      a.sum_y += static_cast<double>(y);
      a.sum_elevation += static_cast<double>(fields.elevation[p]);
      a.sum_moisture += static_cast<double>(fields.moisture[p]);
      a.land = fields.land[p] != 0;
      a.min_x = std::min(a.min_x, x);
      a.min_y = std::min(a.min_y, y);
      a.max_x = std::max(a.max_x, x);
      a.max_y = std::max(a.max_y, y);
      if (x + 1 < width && owners[p + 1] != k) record_pair(k, owners[p + 1]);
      if (y + 1 < height && owners[p + width] != k) record_pair(k, owners[p + width]);
    }
  }
  std::sort(pairs.begin(), pairs.end());
  pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
  std::vector<std::vector<ProvinceId>> neighbors(province_count);
  // Pairs sorted by (lower, higher) append every province's lower neighbours before its higher
  // ones, each ascending, so the lists come out sorted.
  for (std::uint64_t key : pairs) {
    const auto a = static_cast<std::uint32_t>(key >> 32);
    const auto b = static_cast<std::uint32_t>(key & 0xffffffffu);
    neighbors[a].push_back(ProvinceId(b));
    neighbors[b].push_back(ProvinceId(a));
  }

  std::vector<ProvinceGeo> provinces(province_count);
  for (std::size_t k = 0; k < province_count; ++k) {
    const Acc& a = acc[k];
    ProvinceGeo& p = provinces[k];
    const double n = static_cast<double>(std::max<std::uint32_t>(a.count, 1));
    p.center = PointF{static_cast<float>(a.sum_x / n), static_cast<float>(a.sum_y / n)};
    p.terrain = classify(a, p.center.y, fields, height);
    p.name = names.place(rng);
    p.neighbors = std::move(neighbors[k]);
    p.bounds = PixelBounds{a.min_x, a.min_y, a.max_x, a.max_y};
    p.id = ProvinceId(static_cast<std::uint32_t>(k));
    p.area = a.count;
    p.sea = !a.land;
    p.coastal = false;
  }
  for (ProvinceGeo& p : provinces) {
    if (p.sea) continue;
    p.coastal =
        std::any_of(p.neighbors.begin(), p.neighbors.end(), [&](ProvinceId q) { return provinces[q.index()].sea; });
  }
  return provinces;
}

std::uint32_t assign_landmasses(std::vector<ProvinceGeo>& provinces) {
  std::uint32_t count = 0;
  std::vector<std::uint32_t> stack;
  for (std::size_t k = 0; k < provinces.size(); ++k) {
    ProvinceGeo& start = provinces[k];
    if (start.sea || start.landmass) continue;
    const std::uint32_t number = count++;
    start.landmass = number;
    stack.push_back(static_cast<std::uint32_t>(k));
    while (!stack.empty()) {
      const std::uint32_t p = stack.back();
      stack.pop_back();
      for (ProvinceId q : provinces[p].neighbors) {
        if (q.index() >= provinces.size()) continue;
        ProvinceGeo& next = provinces[q.index()];
        if (next.sea || next.landmass) continue;
        next.landmass = number;
        stack.push_back(q.value);
      }
    }
  }
  return count;
}

namespace {

// The land provinces of each landmass, in ascending id.
std::vector<std::vector<ProvinceId>> landmass_members(const std::vector<ProvinceGeo>& provinces,
                                                      std::uint32_t landmasses) {
  std::vector<std::vector<ProvinceId>> members(landmasses);
  for (std::size_t k = 0; k < provinces.size(); ++k) {
    const ProvinceGeo& p = provinces[k];
    if (!p.sea && p.landmass && *p.landmass < landmasses)
      members[*p.landmass].push_back(ProvinceId(static_cast<std::uint32_t>(k)));
  }
  return members;
}

// Every land province joins the seat that reaches it most cheaply over land, rough terrain
// costing more to enter. The tables are kept from one landmass to the next.
class StateGrowth {
 public:
  explicit StateGrowth(const std::vector<ProvinceGeo>& provinces)
      : provinces_(provinces), assigned_(provinces.size(), kNone), best_(provinces.size()) {}

  // The states of one landmass, grown from its seats; they are numbered on from the seats of
  // the landmasses before, in seat order.
  void grow(const std::vector<ProvinceId>& seats) {
    const auto first_state = static_cast<std::uint32_t>(seats_.size());
    std::fill(best_.begin(), best_.end(), std::numeric_limits<std::uint64_t>::max());
    heap_.clear();
    for (std::size_t i = 0; i < seats.size(); ++i) {
      best_[seats[i].index()] = 0;
      push({0, seats[i].value, first_state + static_cast<std::uint32_t>(i)});
    }
    while (!heap_.empty()) {
      std::pop_heap(heap_.begin(), heap_.end(), after_);
      const StateEntry top = heap_.back();
      heap_.pop_back();
      if (assigned_[top.province] != kNone) continue;
      assigned_[top.province] = top.state;
      const ProvinceGeo& from = provinces_[top.province];
      for (ProvinceId q : from.neighbors) {
        if (q.index() >= provinces_.size()) continue;
        const ProvinceGeo& to = provinces_[q.index()];
        if (to.sea || assigned_[q.index()] != kNone) continue;
        const auto length =
            noise::saturating_cast<std::uint64_t>(std::sqrt(geo::squared_distance(from.center, to.center)));
        const std::uint64_t step = std::max<std::uint64_t>(kStateStepFactor[terrain_index(to.terrain)] * length, 1);
        const std::uint64_t cost = top.cost + step;
        if (cost < best_[q.index()]) {
          best_[q.index()] = cost;
          push({cost, q.value, top.state});
        }
      }
    }
    seats_.insert(seats_.end(), seats.begin(), seats.end());
  }

  // Per province, the state it joined; kNone for water.
  const std::vector<std::uint32_t>& assigned() const { return assigned_; }
  // The seats of all states so far, in state id order.
  const std::vector<ProvinceId>& seats() const { return seats_; }

 private:
  void push(const StateEntry& entry) {
    heap_.push_back(entry);
    std::push_heap(heap_.begin(), heap_.end(), after_);
  }

  const std::vector<ProvinceGeo>& provinces_;
  std::vector<std::uint32_t> assigned_;
  std::vector<std::uint64_t> best_;
  std::vector<ProvinceId> seats_;
  std::vector<StateEntry> heap_;
  StateEntryAfter after_;
};

// One record per seat, named, without members yet.
std::vector<StateGeo> state_records(const std::vector<ProvinceGeo>& provinces, const std::vector<ProvinceId>& seats,
                                    Rng& rng, NameGen& names) {
  std::vector<StateGeo> states(seats.size());
  for (std::size_t s = 0; s < seats.size(); ++s) {
    StateGeo& state = states[s];
    state.name = names.place(rng);
    state.id = StateId(static_cast<std::uint32_t>(s));
    state.seat = seats[s];
    state.landmass = provinces[seats[s].index()].landmass.value_or(0);
  }
  return states;
}

// In province order, so every member list is ascending.
void join_states(const std::vector<std::uint32_t>& assigned, std::vector<ProvinceGeo>& provinces,
                 std::vector<StateGeo>& states) {
  for (std::size_t k = 0; k < provinces.size(); ++k) {
    const std::uint32_t s = assigned[k];
    if (s == kNone) continue;
    provinces[k].state = StateId(s);
    states[s].provinces.push_back(ProvinceId(static_cast<std::uint32_t>(k)));
  }
}

// The area-weighted mean of the members' centres.
PointF state_center(const std::vector<ProvinceGeo>& provinces, const StateGeo& state) {
  double sum_x = 0.0;
  double sum_y = 0.0;
  double sum_area = 0.0;
  for (ProvinceId m : state.provinces) {
    const ProvinceGeo& p = provinces[m.index()];
    const double area = static_cast<double>(p.area);
    sum_x += noise::exact_mul(static_cast<double>(p.center.x), area);
    sum_y += noise::exact_mul(static_cast<double>(p.center.y), area);
    sum_area += area;
  }
  return PointF{static_cast<float>(sum_x / sum_area), static_cast<float>(sum_y / sum_area)};
}

// The other states its members touch, ascending; only land touches, as water has no state.
std::vector<StateId> neighboring_states(const std::vector<ProvinceGeo>& provinces, const StateGeo& state) {
  std::vector<StateId> found;
  for (ProvinceId m : state.provinces) {
    for (ProvinceId q : provinces[m.index()].neighbors) {
      if (q.index() >= provinces.size()) continue;
      const std::optional<StateId>& other = provinces[q.index()].state;
      if (other && *other != state.id) found.push_back(*other);
    }
  }
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

}  // namespace

std::vector<StateGeo> build_states(std::vector<ProvinceGeo>& provinces, std::uint32_t landmasses, Rng& rng,
                                   NameGen& names) {
  const auto distance = [&](ProvinceId a, ProvinceId b) {
    return geo::squared_distance(provinces[a.index()].center, provinces[b.index()].center);
  };
  const std::vector<std::vector<ProvinceId>> members = landmass_members(provinces, landmasses);
  StateGrowth growth(provinces);
  for (const std::vector<ProvinceId>& land : members) {
    if (land.empty()) continue;
    const std::size_t wanted = std::max<std::size_t>((land.size() + 6) / 7, 1);
    growth.grow(spread_picks(land, wanted, rng, distance));
  }
  // Named only once every landmass has its seats: the generator's draws come in that order.
  std::vector<StateGeo> states = state_records(provinces, growth.seats(), rng, names);
  join_states(growth.assigned(), provinces, states);
  for (StateGeo& state : states) {
    state.center = state_center(provinces, state);
    state.neighbors = neighboring_states(provinces, state);
  }
  return states;
}

Geography generate(const MapGenParams& params) {
  Geography geo;
  geo.width = params.width;
  geo.height = params.height;
  geo.params = params;
  const std::uint64_t n = static_cast<std::uint64_t>(params.width) * params.height;
  // The province tables index pixels with 32 bits; an empty or unaddressable raster gives an
  // empty map rather than undefined behaviour.
  if (n == 0 || n > kNone) return geo;

  // Parameters come from the library's callers: a raster too large to allocate gives an empty
  // map instead of an exception out of the library.
  try {
    Rng rng(params.seed ^ kStreamSalt);
    NameGen names;
    const NoiseSeeds noise_seeds = draw_noise_seeds(rng);
    Fields fields = make_fields(params, noise_seeds);
    clean_land_mask(fields.land, params.width, params.height);

    std::vector<std::uint32_t> seeds = province_seeds(fields.land, params, rng);
    const std::uint32_t cost_seed = rng.seed32();
    std::vector<std::uint32_t> owners;
    {
      const std::vector<std::uint32_t> costs = province_costs(params, cost_seed);
      owners = grow_provinces(costs, fields.land, params.width, params.height, seeds);
    }
    geo.provinces = build_provinces(fields, owners, seeds.size(), params.width, params.height, rng, names);
    geo.landmasses = assign_landmasses(geo.provinces);
    geo.states = build_states(geo.provinces, geo.landmasses, rng, names);
    geo.elevation = encode_elevation(fields);
    geo.pixels.resize(owners.size());
    for (std::size_t p = 0; p < owners.size(); ++p) geo.pixels[p] = ProvinceId(owners[p]);
  } catch (const std::bad_alloc&) {
    Geography empty;
    empty.width = params.width;
    empty.height = params.height;
    empty.params = params;
    return empty;
  }
  return geo;
}

}  // namespace vardeck::mapgen
