/*
 * Writes out by hand what GDCLASS generates for the classes derived from Object, because that
 * macro marks get_class as an override and Wrapped declares no such virtual.
 */
#pragma once
// The engine's base object class.
#include <godot_cpp/classes/wrapped.hpp>

namespace godot {

class Object : public Wrapped {
	friend class ClassDB;

public:
	typedef Object self_type;
	typedef Wrapped parent_type;

	Object() = default;

	static const StringName &get_class_static() {
		static const StringName string_name = StringName("Object");
		return string_name;
	}
	static const StringName &get_parent_class_static() { return Wrapped::get_class_static(); }
	virtual String get_class() const { return String("Object"); }

	// A null pointer, or an object that is not a T, gives null.
	template <typename T>
	static T *cast_to(Object *p_object) { return dynamic_cast<T *>(p_object); }
	template <typename T>
	static const T *cast_to(const Object *p_object) { return dynamic_cast<const T *>(p_object); }

protected:
	static void _bind_methods() {}
};

} // namespace godot
