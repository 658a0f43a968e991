/*
 * Turns a variadic call into the array of Variant pointers and the count that the internal
 * functions take.
 */
#pragma once
// The engine's global print functions; push_error goes to the error output.
#include <godot_cpp/variant/variant.hpp>

namespace godot {

class UtilityFunctions {
	static void print_internal(const Variant **p_args, int p_count);
	static void push_error_internal(const Variant **p_args, int p_count);

public:
	template <typename... Args>
	static void print(const Variant &p_arg1, const Args &...p_args) {
		// The separate first parameter means the arrays are never empty: print("a", 5) builds two
		// Variants and passes a count of 2.
		const Variant values[] = { p_arg1, Variant(p_args)... };
		const Variant *pointers[sizeof...(Args) + 1];
		for (size_t i = 0; i < sizeof...(Args) + 1; ++i) {
			pointers[i] = &values[i];
		}
		print_internal(pointers, static_cast<int>(sizeof...(Args) + 1));
	}

	template <typename... Args>
	static void push_error(const Variant &p_arg1, const Args &...p_args) {
		const Variant values[] = { p_arg1, Variant(p_args)... };
		const Variant *pointers[sizeof...(Args) + 1];
		for (size_t i = 0; i < sizeof...(Args) + 1; ++i) {
			pointers[i] = &values[i];
		}
		// The pointers refer to the local values array, so they are valid only during this call.
		push_error_internal(pointers, static_cast<int>(sizeof...(Args) + 1));
	}
};

} // namespace godot
