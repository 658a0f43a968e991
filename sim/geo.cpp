#include "sim/geo.hpp"

#include <cassert>
#include <cmath>
#include <limits>

#include "sim/noise.hpp"

namespace vardeck {

const ProvinceGeo& Geography::province(ProvinceId id) const {
  assert(has_province(id));
  return provinces[id.index()];
}

const StateGeo& Geography::state(StateId id) const {
  assert(has_state(id));
  return states[id.index()];
}

ProvinceId Geography::province_at(std::uint32_t x, std::uint32_t y) const {
  assert(x < width && y < height);
  return pixels[static_cast<std::size_t>(y) * width + x];
}

std::uint64_t Geography::distance(ProvinceId a, ProvinceId b) const {
  return geo::isqrt(static_cast<std::uint64_t>(nearness(a, b)));
}

std::int64_t Geography::nearness(ProvinceId a, ProvinceId b) const {
  return geo::nearness(province(a).center, province(b).center);
}

std::vector<ProvinceId> Geography::land_provinces() const {
  std::vector<ProvinceId> out;
  for (const ProvinceGeo& p : provinces) {
    if (!p.sea) out.push_back(p.id);
  }
  return out;
}

namespace geo {

std::int64_t to_milli(float v) {
  const float scaled = v * 1000.0f;
  if (std::isnan(scaled)) return 0;
  // std::round rounds halves away from zero and is exact on floats.
  const float r = std::round(scaled);
  // 2^63 is exactly representable; anything at or beyond it saturates.
  constexpr float kLimit = 9223372036854775808.0f;
  if (r >= kLimit) return std::numeric_limits<std::int64_t>::max();
  if (r < -kLimit) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(r);
}

std::int64_t nearness(PointF a, PointF b) {
  // Differences and squares in unsigned arithmetic, which wraps instead of overflowing; map
  // coordinates keep the sum far below the limit, so the wrap never shows in a real game.
  const auto gap = [](std::int64_t p, std::int64_t q) {
    const auto up = static_cast<std::uint64_t>(p);
    const auto uq = static_cast<std::uint64_t>(q);
    return p >= q ? up - uq : uq - up;
  };
  const std::uint64_t ux = gap(to_milli(a.x), to_milli(b.x));
  const std::uint64_t uy = gap(to_milli(a.y), to_milli(b.y));
  return static_cast<std::int64_t>(ux * ux + uy * uy);
}

float squared_distance(PointF a, PointF b) {
  const float dx = a.x - b.x;
  const float dy = a.y - b.y;
  return noise::exact_mul(dx, dx) + noise::exact_mul(dy, dy);
}

std::uint64_t isqrt(std::uint64_t n) {
  // Start from the double estimate and correct it exactly: the estimate can be off by one
  // for large n, where double cannot hold n.
  std::uint64_t r = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(n)));
  constexpr std::uint64_t kMaxRoot = 0xFFFFFFFFULL;
  if (r > kMaxRoot) r = kMaxRoot;
  while (r * r > n) --r;
  while (r < kMaxRoot && (r + 1) * (r + 1) <= n) ++r;
  return r;
}

}  // namespace geo

}  // namespace vardeck
