/*
 * Wraps std::vector behind 32-bit sizes and indices, so copying is by value and growth can move
 * the elements.
 */
#pragma once
// The binding's plain growable array, as far as the extension uses it.
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace godot {

template <typename T>
class LocalVector {
	std::vector<T> data;

public:
	LocalVector() = default;
	LocalVector(std::initializer_list<T> p_init) :
			data(p_init) {}

	uint32_t size() const { return static_cast<uint32_t>(data.size()); }
	bool is_empty() const { return data.empty(); }
	void push_back(const T &p_value) { data.push_back(p_value); }
	// Added elements are value-initialised, so numbers start at 0; shrinking destroys the tail.
	void resize(uint32_t p_size) { data.resize(p_size); }
	void reserve(uint32_t p_size) { data.reserve(p_size); }
	void clear() { data.clear(); }
	T *ptr() { return data.data(); }
	const T *ptr() const { return data.data(); }
	// Unchecked: p_index must be below size(), and the reference ends when the storage is
	// reallocated.
	T &operator[](uint32_t p_index) { return data[p_index]; }
	const T &operator[](uint32_t p_index) const { return data[p_index]; }
	auto begin() { return data.begin(); }
	auto end() { return data.end(); }
	auto begin() const { return data.begin(); }
	auto end() const { return data.end(); }
};

} // namespace godot
