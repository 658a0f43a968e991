#pragma once
// The engine's dictionary: a hash map that keeps its keys in the order they were first set
// (overwriting a value keeps the key's place; erasing and setting it again moves it to the
// end). Copies share the same entries (a reference), as in the engine. String and StringName
// keys of the same text are one key; otherwise keys are equal by Variant::hash_compare, so an
// int key and a float key are two. A reference from operator[] stays valid until the next
// erase or clear.
#include <godot_cpp/core/defs.hpp>

#include <memory>

namespace godot {

class Array;
class Variant;

class Dictionary {
	struct Data;
	std::shared_ptr<Data> data_;

	static bool same_key(const Variant &p_a, const Variant &p_b);

public:
	Dictionary();
	Dictionary(const Dictionary &) = default;
	Dictionary(Dictionary &&) = default;
	Dictionary &operator=(const Dictionary &) = default;
	Dictionary &operator=(Dictionary &&) = default;
	~Dictionary();

	int64_t size() const;
	bool is_empty() const;
	void clear();
	bool has(const Variant &p_key) const;
	bool erase(const Variant &p_key);
	Array keys() const;
	Array values() const;
	Variant get(const Variant &p_key, const Variant &p_default) const;
	bool set(const Variant &p_key, const Variant &p_value);
	void merge(const Dictionary &p_dictionary, bool p_overwrite = false);
	Dictionary duplicate(bool p_deep = false) const;

	// Adds the key (value nil) when it is missing.
	Variant &operator[](const Variant &p_key);
	// A missing key gives nil.
	const Variant &operator[](const Variant &p_key) const;

	// The same keys with equal values, in any order.
	bool operator==(const Dictionary &p_other) const;
	bool operator!=(const Dictionary &p_other) const { return !(*this == p_other); }
};

} // namespace godot
