#pragma once
// Object-level helpers of the binding: the object class itself, the property record and the
// method record that a vararg method is registered with.
#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/core/property_info.hpp>
#include <godot_cpp/templates/local_vector.hpp>

#include <gdextension_interface.h>

namespace godot {

struct MethodInfo {
	StringName name;
	PropertyInfo return_val;
	uint32_t flags = GDEXTENSION_METHOD_FLAG_NORMAL;
	int id = 0;
	LocalVector<PropertyInfo> arguments;
	LocalVector<Variant> default_arguments;

	MethodInfo() = default;
	MethodInfo(StringName p_name) :
			name(p_name) {}
	template <typename... Args>
	MethodInfo(StringName p_name, const Args &...args) :
			name(p_name), arguments({ args... }) {}
	MethodInfo(Variant::Type ret) { return_val.type = ret; }
	MethodInfo(Variant::Type ret, StringName p_name) :
			name(p_name) { return_val.type = ret; }
	template <typename... Args>
	MethodInfo(Variant::Type ret, StringName p_name, const Args &...args) :
			name(p_name), arguments({ args... }) { return_val.type = ret; }
	MethodInfo(const PropertyInfo &p_ret, StringName p_name) :
			name(p_name), return_val(p_ret) {}
	template <typename... Args>
	MethodInfo(const PropertyInfo &p_ret, StringName p_name, const Args &...args) :
			name(p_name), return_val(p_ret), arguments({ args... }) {}
};

} // namespace godot
