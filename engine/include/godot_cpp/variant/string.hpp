/*
 * Holds text as a std::u32string and gives the byte-based conversions, searches, comparisons and
 * joins around it. Byte strings come in through the constructor or the static utf8() and go out
 * again through utf8() and ascii(). Lengths and indexes all count code points, so a two-byte UTF-8
 * character has length 1.
 */
#pragma once
// The engine's text value: a sequence of 32-bit code points, copied by value.
#include <godot_cpp/core/defs.hpp>
#include <godot_cpp/variant/char_string.hpp>

#include <gdextension_interface.h>

#include <string>

namespace godot {

class StringName;

class String {
	std::u32string data_;

public:
	String() = default;
	String(const String &) = default;
	String(String &&) = default;
	// Each byte is one code point (Latin-1), as the engine reads a plain C string.
	String(const char *p_from);
	String(const char32_t *p_from);
	String(const StringName &p_from);
	~String() = default;

	// host.cpp passes p_len for text from a string_view, which need not end in a zero.
	static String utf8(const char *p_from, int64_t p_len = -1);
	CharString utf8() const;
	CharString ascii() const;

	static String num_int64(int64_t p_num, int64_t p_base = 10, bool p_capitalize_hex = false);
	static String num_uint64(uint64_t p_num, int64_t p_base = 10, bool p_capitalize_hex = false);
	static String num(double p_num, int64_t p_decimals = -1);
	static String num_real(double p_num, bool p_trailing = true);

	int64_t length() const { return static_cast<int64_t>(data_.size()); }
	// The engine's value behind this one: in the stand-in, the object itself.
	GDExtensionTypePtr _native_ptr() const { return const_cast<String *>(this); }
	bool is_empty() const { return data_.empty(); }

	String substr(int64_t p_from, int64_t p_len = -1) const;
	int64_t find(const String &p_what, int64_t p_from = 0) const;
	// A match at the very start gives index 0, so the test is for a non-negative result, not a
	// non-zero one.
	bool contains(const String &p_what) const { return find(p_what) >= 0; }
	bool begins_with(const String &p_text) const;
	bool ends_with(const String &p_text) const;
	String strip_edges(bool p_left = true, bool p_right = true) const;
	int64_t to_int() const;
	double to_float() const;

	String &operator=(const String &) = default;
	String &operator=(String &&) = default;
	String &operator=(const char *p_str);

	bool operator==(const String &p_other) const { return data_ == p_other.data_; }
	bool operator!=(const String &p_other) const { return data_ != p_other.data_; }
	// The order is by code point value, with no regard to language or case: "Z" (90) comes before
	// "a" (97).
	bool operator<(const String &p_other) const { return data_ < p_other.data_; }
	bool operator==(const char *p_str) const;
	bool operator!=(const char *p_str) const { return !(*this == p_str); }

	String operator+(const String &p_other) const;
	String operator+(const char *p_str);
	String operator+(char32_t p_char);
	String &operator+=(const String &p_str);
	String &operator+=(char32_t p_char);
	String &operator+=(const char *p_str);

	// The index is not checked here, unlike in the packed arrays, so the caller keeps it from 0 to
	// length() - 1.
	const char32_t &operator[](int64_t p_index) const { return data_[static_cast<size_t>(p_index)]; }
	char32_t &operator[](int64_t p_index) { return data_[static_cast<size_t>(p_index)]; }
	const char32_t *ptr() const { return data_.c_str(); }
	char32_t *ptrw() { return data_.data(); }
};

bool operator==(const char *p_chr, const String &p_str);
bool operator!=(const char *p_chr, const String &p_str);
String operator+(const char *p_chr, const String &p_str);
String operator+(char32_t p_char, const String &p_str);

} // namespace godot
