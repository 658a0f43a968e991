#pragma once
// What every packed array of the stand-in shares: a contiguous array of one element type,
// copied by value. Each packed type (PackedInt32Array, ...) is its own class over this.
#include <godot_cpp/core/defs.hpp>
#include <godot_cpp/core/error_macros.hpp>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <vector>

namespace godot {
namespace internal {

[[noreturn]] inline void packed_index_crash(int64_t p_index, size_t p_size) {
	std::fprintf(stderr, "FATAL: packed array index %lld is out of bounds (size %zu)\n",
			static_cast<long long>(p_index), p_size);
	std::abort();
}

template <typename Derived, typename T>
class PackedArray {
	std::vector<T> data_;

	size_t checked(int64_t p_index) const {
		if (p_index < 0 || static_cast<uint64_t>(p_index) >= data_.size()) {
			packed_index_crash(p_index, data_.size());
		}
		return static_cast<size_t>(p_index);
	}

public:
	using value_type = T;

	PackedArray() = default;
	PackedArray(std::initializer_list<T> p_init) :
			data_(p_init) {}

	int64_t size() const { return static_cast<int64_t>(data_.size()); }
	bool is_empty() const { return data_.empty(); }
	void clear() { data_.clear(); }
	// 0 (OK) on success, as the engine's Error.
	int64_t resize(int64_t p_new_size) {
		if (p_new_size < 0) {
			return 31; // ERR_INVALID_PARAMETER
		}
		data_.resize(static_cast<size_t>(p_new_size));
		return 0;
	}
	bool push_back(const T &p_value) {
		data_.push_back(p_value);
		return true;
	}
	bool append(const T &p_value) { return push_back(p_value); }
	void append_array(const Derived &p_array) {
		data_.insert(data_.end(), p_array.data_.begin(), p_array.data_.end());
	}
	// An index outside the array prints an error and changes nothing (set) or gives the
	// element type's zero value (get).
	void set(int64_t p_index, const T &p_value) {
		if (p_index >= 0 && static_cast<uint64_t>(p_index) < data_.size()) {
			data_[static_cast<size_t>(p_index)] = p_value;
		} else {
			::godot::_err_print_error("set", __FILE__, __LINE__, "Index out of bounds of a packed array.");
		}
	}
	T get(int64_t p_index) const {
		if (p_index >= 0 && static_cast<uint64_t>(p_index) < data_.size()) {
			return data_[static_cast<size_t>(p_index)];
		}
		::godot::_err_print_error("get", __FILE__, __LINE__, "Index out of bounds of a packed array.");
		return T();
	}
	bool has(const T &p_value) const { return find(p_value) >= 0; }
	int64_t find(const T &p_value, int64_t p_from = 0) const {
		for (size_t i = p_from < 0 ? 0 : static_cast<size_t>(p_from); i < data_.size(); ++i) {
			if (data_[i] == p_value) {
				return static_cast<int64_t>(i);
			}
		}
		return -1;
	}
	void fill(const T &p_value) {
		for (T &e : data_) {
			e = p_value;
		}
	}

	// Like the engine, an index outside the array is fatal.
	const T &operator[](int64_t p_index) const { return data_[checked(p_index)]; }
	T &operator[](int64_t p_index) { return data_[checked(p_index)]; }
	const T *ptr() const { return data_.data(); }
	T *ptrw() { return data_.data(); }

	T *begin() { return data_.data(); }
	T *end() { return data_.data() + data_.size(); }
	const T *begin() const { return data_.data(); }
	const T *end() const { return data_.data() + data_.size(); }

	// Friends taking the derived type on both sides, so C++20's reversed candidates are the
	// same function and the comparison is not ambiguous.
	friend bool operator==(const Derived &p_a, const Derived &p_b) { return p_a.data_ == p_b.data_; }
	friend bool operator!=(const Derived &p_a, const Derived &p_b) { return p_a.data_ != p_b.data_; }
};

} // namespace internal
} // namespace godot
