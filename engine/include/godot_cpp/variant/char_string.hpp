#pragma once
// A String's bytes in one encoding, as String::utf8() and String::ascii() give them.
#include <godot_cpp/core/defs.hpp>

#include <string>

namespace godot {

class CharString {
	std::string data_;

public:
	CharString() = default;
	explicit CharString(std::string p_data) :
			data_(std::move(p_data)) {}

	const char *get_data() const { return data_.c_str(); }
	const char *ptr() const { return data_.c_str(); }
	int64_t length() const { return static_cast<int64_t>(data_.size()); }
	// With the terminating zero, as the engine counts it.
	int64_t size() const { return data_.empty() ? 0 : static_cast<int64_t>(data_.size()) + 1; }

	bool operator==(const CharString &p_other) const { return data_ == p_other.data_; }
	bool operator!=(const CharString &p_other) const { return data_ != p_other.data_; }
};

} // namespace godot
