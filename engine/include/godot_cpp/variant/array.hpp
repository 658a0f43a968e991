#pragma once
// The engine's array of Variants. Copies share the same elements (a reference), as in the
// engine; duplicate() makes a separate one. An array may be typed (declared with an element
// type); the stand-in only keeps the declaration.
#include <godot_cpp/core/defs.hpp>
#include <godot_cpp/variant/string_name.hpp>

#include <initializer_list>
#include <memory>

namespace godot {

class Variant;

class Array {
	struct Data;
	std::shared_ptr<Data> data_;

public:
	Array();
	Array(std::initializer_list<Variant> p_init);
	Array(const Array &) = default;
	Array(Array &&) = default;
	Array &operator=(const Array &) = default;
	Array &operator=(Array &&) = default;
	~Array();

	int64_t size() const;
	bool is_empty() const;
	void clear();
	int64_t resize(int64_t p_size);
	void push_back(const Variant &p_value);
	void append(const Variant &p_value);
	void append_array(const Array &p_array);
	Variant get(int64_t p_index) const;
	void set(int64_t p_index, const Variant &p_value);
	Variant front() const;
	Variant back() const;
	Variant pop_back();
	bool has(const Variant &p_value) const;
	int64_t find(const Variant &p_what, int64_t p_from = 0) const;
	Array duplicate(bool p_deep = false) const;

	bool is_typed() const;
	int64_t get_typed_builtin() const;
	StringName get_typed_class_name() const;
	void set_typed(uint32_t p_type, const StringName &p_class_name, const Variant &p_script);
	bool is_same_typed(const Array &p_array) const;

	// Like the engine, an index outside the array is fatal.
	const Variant &operator[](int64_t p_index) const;
	Variant &operator[](int64_t p_index);
	const Variant *ptr() const;
	Variant *ptrw();
	Variant *begin();
	Variant *end();
	const Variant *begin() const;
	const Variant *end() const;

	// Element by element; whether two arrays share their elements is not asked.
	bool operator==(const Array &p_other) const;
	bool operator!=(const Array &p_other) const { return !(*this == p_other); }
};

} // namespace godot
