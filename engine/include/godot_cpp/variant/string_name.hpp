#pragma once
// An interned name (class, method and parameter names, dictionary keys written &"..." in
// scripts). Compared by its text.
#include <godot_cpp/variant/string.hpp>

#include <gdextension_interface.h>

namespace godot {

class StringName {
	String name_;

public:
	StringName() = default;
	StringName(const char *p_from) :
			name_(p_from) {}
	StringName(const String &p_from) :
			name_(p_from) {}

	bool is_empty() const { return name_.is_empty(); }
	// The engine's value behind this one, as the engine's interface takes it: in the stand-in,
	// the object itself.
	GDExtensionTypePtr _native_ptr() const { return const_cast<StringName *>(this); }
	// The stand-in's own accessor; the binding converts with String(name).
	const String &text() const { return name_; }

	bool operator==(const StringName &p_other) const { return name_ == p_other.name_; }
	bool operator!=(const StringName &p_other) const { return name_ != p_other.name_; }
	bool operator<(const StringName &p_other) const { return name_ < p_other.name_; }
	bool operator==(const String &p_other) const { return name_ == p_other; }
	bool operator==(const char *p_other) const { return name_ == p_other; }
};

} // namespace godot
