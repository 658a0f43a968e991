#pragma once
// A counted reference to a RefCounted object.
#include <godot_cpp/classes/ref_counted.hpp>
#include <godot_cpp/core/memory.hpp>
#include <godot_cpp/core/method_ptrcall.hpp>
#include <godot_cpp/variant/variant.hpp>

namespace godot {

template <typename T>
class Ref {
	T *reference_ = nullptr;

	void ref_pointer(T *p_ref) {
		if (p_ref != nullptr && p_ref->reference()) {
			reference_ = p_ref;
		}
	}

public:
	Ref() = default;
	Ref(T *p_reference) { ref_pointer(p_reference); }
	Ref(const Ref &p_from) { ref_pointer(p_from.reference_); }
	Ref(Ref &&p_from) noexcept :
			reference_(p_from.reference_) { p_from.reference_ = nullptr; }
	// An object that is not a T leaves this Ref null and its own count untouched.
	template <typename T_Other>
	Ref(const Ref<T_Other> &p_from) { ref_pointer(Object::cast_to<T>(p_from.ptr())); }
	Ref(const Variant &p_variant) { ref_pointer(Object::cast_to<T>(static_cast<Object *>(p_variant))); }
	~Ref() { unref(); }

	Ref &operator=(const Ref &p_from) {
		// Without this test, assigning the sole Ref to itself would take the count from 1 to 0 and
		// delete the object before ref_pointer could count it again.
		if (p_from.reference_ != reference_) {
			unref();
			ref_pointer(p_from.reference_);
		}
		return *this;
	}
	Ref &operator=(Ref &&p_from) noexcept {
		if (this != &p_from) {
			unref();
			reference_ = p_from.reference_;
			p_from.reference_ = nullptr;
		}
		return *this;
	}

	operator Variant() const { return Variant(static_cast<const Object *>(reference_)); }

	T *ptr() const { return reference_; }
	T *operator->() const { return reference_; }
	T &operator*() const { return *reference_; }
	bool is_valid() const { return reference_ != nullptr; }
	bool is_null() const { return reference_ == nullptr; }

	void unref() {
		if (reference_ != nullptr && reference_->unreference()) {
			memdelete(reference_);
		}
		reference_ = nullptr;
	}
	// A new object starts at count 0; the temporary Ref raises it to 1 and the move keeps it
	// there.
	void instantiate() { *this = Ref(memnew(T)); }

	bool operator==(const T *p_ptr) const { return reference_ == p_ptr; }
	bool operator!=(const T *p_ptr) const { return reference_ != p_ptr; }
	bool operator==(const Ref &p_r) const { return reference_ == p_r.reference_; }
	bool operator!=(const Ref &p_r) const { return reference_ != p_r.reference_; }
};

namespace gdextension_interface {

// The engine's own references, as its interface offers them. In the stand-in an engine object
// pointer is the Object itself, and a reference the engine holds is a Ref<RefCounted>.
GDExtensionObjectPtr ref_get_object(GDExtensionConstRefPtr p_ref);
void ref_set_object(GDExtensionRefPtr p_ref, GDExtensionObjectPtr p_object);

} // namespace gdextension_interface

// A counted object in a pointer call: the engine hands a pointer to a reference of its own. A
// result is set into the engine's (unset) reference only when there is an object, which then
// holds it; a null result leaves the engine's reference as it was.
template <typename T>
struct PtrToArg<Ref<T>> {
	typedef Ref<T> EncodeT;
	static Ref<T> convert(const void *p_ptr) {
		if (p_ptr == nullptr) {
			return Ref<T>();
		}
		return Ref<T>(Object::cast_to<T>(static_cast<Object *>(gdextension_interface::ref_get_object(p_ptr))));
	}
	static void encode(Ref<T> p_value, void *p_ptr) {
		if (p_ptr == nullptr) {
			return;
		}
		if (p_value.is_valid()) {
			gdextension_interface::ref_set_object(p_ptr, static_cast<Object *>(p_value.ptr()));
		}
	}
};

} // namespace godot
