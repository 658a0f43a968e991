/*
 * Ties an object's lifetime to the Refs that point at it: ref_pointer takes a count, unref gives
 * it back and deletes the object if it was the last. Moves hand over the pointer together with its
 * count.
 */
#pragma once
// A counted reference to a RefCounted object.
#include <godot_cpp/classes/ref_counted.hpp>
#include <godot_cpp/core/memory.hpp>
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

} // namespace godot
