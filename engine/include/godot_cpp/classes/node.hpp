#pragma once
// The engine's scene node. The stand-in's node has no tree: it is only a base class.
#include <godot_cpp/classes/object.hpp>

namespace godot {

class Node : public Object {
	GDEXTENSION_CLASS(Node, Object)

protected:
	static void _bind_methods() {}
};

} // namespace godot
