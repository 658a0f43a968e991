/*
 * Places a division by linear interpolation between two province centres, weighing its progress
 * against the current cost of the step.
 */
#include "ext/geometry.hpp"

#include <algorithm>
#include <cstdint>

#include "ext/ids.hpp"
#include "sim/military.hpp"

namespace vardeck::ext {

PointF division_position(const Simulation& sim, const Division& division) {
  const PointF c0 = province_geo(sim, division.location).center;
  if (!division.movement || division.movement->path.empty()) return c0;
  const ProvinceId next = division.movement->path.front();
  const PointF c1 = province_geo(sim, next).center;
  // At least 1, so a zero cost cannot become a zero divisor.
  const std::uint64_t cost =
      std::max<std::uint64_t>(military::step_cost(sim.geo, *sim.content, sim.world, division.location, next), 1);
  // Progress 6 of cost 24 gives 0.25; 30 of 24 gives 1.
  const float t = std::min(static_cast<float>(division.movement->progress) / static_cast<float>(cost), 1.0f);
  return PointF{c0.x + (c1.x - c0.x) * t, c0.y + (c1.y - c0.y) * t};
}

}  // namespace vardeck::ext
