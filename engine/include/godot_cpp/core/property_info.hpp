#pragma once
// What the binding tells the engine about one parameter or result: its type, name and, for
// objects, the class.
#include <godot_cpp/variant/variant.hpp>

namespace godot {

struct PropertyInfo {
	Variant::Type type = Variant::NIL;
	StringName name;
	StringName class_name;
	uint32_t hint = 0;
	String hint_string;
	uint32_t usage = 6; // PROPERTY_USAGE_DEFAULT

	PropertyInfo() = default;
	PropertyInfo(Variant::Type p_type, const StringName &p_name, const StringName &p_class_name = StringName()) :
			type(p_type), name(p_name), class_name(p_class_name) {}
};

} // namespace godot
