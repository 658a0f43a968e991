/*
 * 32-bit floats; a double passed in is narrowed before it is stored.
 */
#pragma once
#include <godot_cpp/variant/packed_array_base.hpp>

namespace godot {

class PackedFloat32Array : public internal::PackedArray<PackedFloat32Array, float> {
public:
	using PackedArray::PackedArray;
};

} // namespace godot
