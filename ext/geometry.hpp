#pragma once
// Where things stand on the map, in map pixels as the province centres give them: a division
// between the two provinces of the step it is taking, and map points as engine vectors.
#include <godot_cpp/variant/vector2.hpp>

#include "sim/geo.hpp"
#include "sim/military_records.hpp"
#include "sim/sim.hpp"

namespace vardeck::ext {

// The centre of the division's province; when it marches, moved toward the centre of the next
// province by the share of the step covered (at most the whole step), in 32-bit floats. A
// province the map does not have fails the call.
PointF division_position(const Simulation& sim, const Division& division);

inline godot::Vector2 vector_of(PointF point) { return godot::Vector2(point.x, point.y); }

}  // namespace vardeck::ext
