#pragma once
#include <godot_cpp/core/defs.hpp>

namespace godot {

struct Vector2 {
	real_t x = 0;
	real_t y = 0;

	constexpr Vector2() = default;
	constexpr Vector2(real_t p_x, real_t p_y) :
			x(p_x), y(p_y) {}

	constexpr bool operator==(const Vector2 &p_v) const { return x == p_v.x && y == p_v.y; }
	constexpr bool operator!=(const Vector2 &p_v) const { return !(*this == p_v); }
	constexpr Vector2 operator+(const Vector2 &p_v) const { return Vector2(x + p_v.x, y + p_v.y); }
	constexpr Vector2 operator-(const Vector2 &p_v) const { return Vector2(x - p_v.x, y - p_v.y); }
	constexpr Vector2 operator*(real_t p_s) const { return Vector2(x * p_s, y * p_s); }
	constexpr Vector2 operator/(real_t p_s) const { return Vector2(x / p_s, y / p_s); }
};

} // namespace godot
