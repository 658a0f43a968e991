#pragma once
// A colour of four 32-bit float components, with the engine's HTML colour code check and
// parser.
#include <godot_cpp/core/defs.hpp>

namespace godot {

class String;

struct Color {
	float r = 0.0f;
	float g = 0.0f;
	float b = 0.0f;
	float a = 1.0f;

	Color() = default;
	Color(float p_r, float p_g, float p_b) :
			r(p_r), g(p_g), b(p_b), a(1.0f) {}
	Color(float p_r, float p_g, float p_b, float p_a) :
			r(p_r), g(p_g), b(p_b), a(p_a) {}

	// Whether the text is a hexadecimal colour code: an optional '#', then 3, 4, 6 or 8
	// hexadecimal digits (RGB, RGBA, RRGGBB, RRGGBBAA).
	static bool html_is_valid(const String &p_color);
	// The colour of such a code; an invalid code prints an error and gives Color().
	static Color html(const String &p_rgba);
	// Packed 0xRRGGBBAA.
	static Color hex(uint32_t p_hex);
	String to_html(bool p_with_alpha = true) const;

	bool operator==(const Color &p_c) const { return r == p_c.r && g == p_c.g && b == p_c.b && a == p_c.a; }
	bool operator!=(const Color &p_c) const { return !(*this == p_c); }
};

} // namespace godot
