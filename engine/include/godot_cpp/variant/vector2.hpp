/*
 * A pair of real_t components, zero by default, with arithmetic done component by component.
 */
#pragma once
#include <godot_cpp/core/defs.hpp>

namespace godot {

struct Vector2 {
	real_t x = 0;
	real_t y = 0;

	Vector2() = default;
	Vector2(real_t p_x, real_t p_y) :
			x(p_x), y(p_y) {}

	// Exact comparison: results that differ by rounding are unequal, and a NaN component makes a
	// vector unequal to itself.
	bool operator==(const Vector2 &p_v) const { return x == p_v.x && y == p_v.y; }
	bool operator!=(const Vector2 &p_v) const { return !(*this == p_v); }
	Vector2 operator+(const Vector2 &p_v) const { return Vector2(x + p_v.x, y + p_v.y); }
	Vector2 operator-(const Vector2 &p_v) const { return Vector2(x - p_v.x, y - p_v.y); }
	Vector2 operator*(real_t p_s) const { return Vector2(x * p_s, y * p_s); }
	Vector2 operator/(real_t p_s) const { return Vector2(x / p_s, y / p_s); }
};

} // namespace godot
