/*
 * Vector3 elements; growing the array can move them and invalidate a pointer from ptrw().
 */
#pragma once
#include <godot_cpp/variant/packed_array_base.hpp>
#include <godot_cpp/variant/vector3.hpp>

namespace godot {

class PackedVector3Array : public internal::PackedArray<PackedVector3Array, Vector3> {
public:
	using PackedArray::PackedArray;
};

} // namespace godot
