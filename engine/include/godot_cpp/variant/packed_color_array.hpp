/*
 * Color elements; get() outside the array gives Color(), which is opaque black.
 */
#pragma once
#include <godot_cpp/variant/packed_array_base.hpp>
#include <godot_cpp/variant/color.hpp>

namespace godot {

class PackedColorArray : public internal::PackedArray<PackedColorArray, Color> {
public:
	using PackedArray::PackedArray;
};

} // namespace godot
