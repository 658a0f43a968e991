/*
 * String elements, each owning its text, so copying the array copies the strings too.
 */
#pragma once
#include <godot_cpp/variant/packed_array_base.hpp>
#include <godot_cpp/variant/string.hpp>

namespace godot {

class PackedStringArray : public internal::PackedArray<PackedStringArray, String> {
public:
	using PackedArray::PackedArray;
};

} // namespace godot
