/*
 * 64-bit floats, the same width in which a Variant keeps its floats.
 */
#pragma once
#include <godot_cpp/variant/packed_array_base.hpp>

namespace godot {

class PackedFloat64Array : public internal::PackedArray<PackedFloat64Array, double> {
public:
	using PackedArray::PackedArray;
};

} // namespace godot
