// The engine's references of the stand-in: a Ref<RefCounted> that the engine holds.
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/ref_counted.hpp>

namespace godot::gdextension_interface {

GDExtensionObjectPtr ref_get_object(GDExtensionConstRefPtr p_ref) {
	return static_cast<Object *>(static_cast<const Ref<RefCounted> *>(p_ref)->ptr());
}

void ref_set_object(GDExtensionRefPtr p_ref, GDExtensionObjectPtr p_object) {
	*static_cast<Ref<RefCounted> *>(p_ref) = Ref<RefCounted>(Object::cast_to<RefCounted>(static_cast<Object *>(p_object)));
}

} // namespace godot::gdextension_interface
