/*
 * Three real_t components, zero by default, compared exactly, so values that differ by rounding
 * are unequal.
 */
#pragma once
#include <godot_cpp/core/defs.hpp>

namespace godot {

struct Vector3 {
	real_t x = 0;
	real_t y = 0;
	real_t z = 0;

	Vector3() = default;
	Vector3(real_t p_x, real_t p_y, real_t p_z) :
			x(p_x), y(p_y), z(p_z) {}

	bool operator==(const Vector3 &p_v) const { return x == p_v.x && y == p_v.y && z == p_v.z; }
	bool operator!=(const Vector3 &p_v) const { return !(*this == p_v); }
};

} // namespace godot
