/*
 * Vector2 elements; find() and has() compare both components exactly, with no tolerance.
 */
#pragma once
#include <godot_cpp/variant/packed_array_base.hpp>
#include <godot_cpp/variant/vector2.hpp>

namespace godot {

class PackedVector2Array : public internal::PackedArray<PackedVector2Array, Vector2> {
public:
	using PackedArray::PackedArray;
};

} // namespace godot
