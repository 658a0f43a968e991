#pragma once
// The root of every object class, and GDCLASS, which declares an extension class to the
// binding: its name, its parent and its _bind_methods.
#include <godot_cpp/core/defs.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/string_name.hpp>

namespace godot {

class ClassDB;

class Wrapped {
	friend class ClassDB;

protected:
	Wrapped() = default;
	static void _bind_methods() {}

public:
	Wrapped(const Wrapped &) = delete;
	Wrapped &operator=(const Wrapped &) = delete;
	virtual ~Wrapped() = default;

	static const StringName &get_class_static() {
		static const StringName string_name = StringName("Wrapped");
		return string_name;
	}
	static const StringName &get_parent_class_static() {
		static const StringName string_name;
		return string_name;
	}
};

} // namespace godot

// The common part of an extension class and of the engine classes the stand-in provides.
#define GDCLASS(m_class, m_inherits) \
private: \
	void operator=(const m_class &p_rval) = delete; \
	friend class ::godot::ClassDB; \
	friend class ::godot::Wrapped; \
\
public: \
	typedef m_class self_type; \
	typedef m_inherits parent_type; \
	static const ::godot::StringName &get_class_static() { \
		static const ::godot::StringName string_name = ::godot::StringName(#m_class); \
		return string_name; \
	} \
	static const ::godot::StringName &get_parent_class_static() { \
		return m_inherits::get_class_static(); \
	} \
	virtual ::godot::String get_class() const override { \
		return ::godot::String(#m_class); \
	} \
\
protected: \
	static void (*_get_bind_methods())() { \
		return &m_class::_bind_methods; \
	} \
\
private:

// Engine classes are declared the same way in the stand-in.
#define GDEXTENSION_CLASS(m_class, m_inherits) GDCLASS(m_class, m_inherits)
