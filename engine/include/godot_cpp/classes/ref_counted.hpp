#pragma once
// Objects whose lifetime is counted by the Ref<T>s and Variants that hold them.
#include <godot_cpp/classes/object.hpp>

namespace godot {

class RefCounted : public Object {
	GDEXTENSION_CLASS(RefCounted, Object)

	int32_t refcount_ = 0;

public:
	RefCounted() = default;

	bool init_ref() { return reference(); }
	// Takes one more reference.
	bool reference() {
		++refcount_;
		return true;
	}
	// Gives one back; true when it was the last, and the caller then frees the object.
	bool unreference() { return --refcount_ == 0; }
	int32_t get_reference_count() const { return refcount_; }

protected:
	static void _bind_methods() {}
};

} // namespace godot
