/*
 * 64-bit integers, so an integer from a Variant fits without narrowing.
 */
#pragma once
#include <godot_cpp/variant/packed_array_base.hpp>

namespace godot {

class PackedInt64Array : public internal::PackedArray<PackedInt64Array, int64_t> {
public:
	using PackedArray::PackedArray;
};

} // namespace godot
