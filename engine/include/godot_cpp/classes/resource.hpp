/*
 * Adds nothing to RefCounted but the declarations that GDCLASS writes.
 */
#pragma once
#include <godot_cpp/classes/ref_counted.hpp>

namespace godot {

class Resource : public RefCounted {
	GDEXTENSION_CLASS(Resource, RefCounted)

protected:
	static void _bind_methods() {}
};

} // namespace godot
