// String, StringName and colour texts of the stand-in.
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/string_name.hpp>

#include <godot_cpp/core/error_macros.hpp>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace godot {

namespace {

// Keeps text as one 32-bit code point per element, so lengths and positions count code points
// rather than bytes. Plain C strings come in as Latin-1, one byte per character, while the static
// utf8 decodes and the member utf8 encodes; broken input turns into U+FFFD instead of an error.
// Numbers are printed through a narrow buffer and parsed back from stripped UTF-8 text. The colour
// functions at the end build on the same strings: one helper checks and strips a code, and html
// then reads its channels without further checks.
std::u32string decode_utf8(const char *p_from, size_t p_len) {
	std::u32string out;
	out.reserve(p_len);
	const auto *s = reinterpret_cast<const unsigned char *>(p_from);
	size_t i = 0;
	while (i < p_len) {
		const unsigned char c = s[i];
		int extra = 0;
		char32_t cp = 0;
		if (c < 0x80) {
			cp = c;
		} else if ((c & 0xE0) == 0xC0) {
			extra = 1;
			cp = c & 0x1F;
		} else if ((c & 0xF0) == 0xE0) {
			extra = 2;
			cp = c & 0x0F;
		} else if ((c & 0xF8) == 0xF0) {
			extra = 3;
			cp = c & 0x07;
		} else {
			out.push_back(U'\uFFFD');
			++i;
			continue;
		}
		// The whole sequence has to fit: a lead byte that promises more bytes than remain is
		// invalid, and the loop below then never reads past the end.
		bool valid = i + static_cast<size_t>(extra) < p_len;
		for (int k = 1; valid && k <= extra; ++k) {
			const unsigned char cc = s[i + static_cast<size_t>(k)];
			if ((cc & 0xC0) != 0x80) {
				valid = false;
			} else {
				// Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then
				// 0x20AC.
				cp = (cp << 6) | (cc & 0x3F);
			}
		}
		// Surrogates and values past the Unicode range are refused. Only the lead byte is skipped,
		// so the bytes after it are examined again: E2 82 41 gives two replacement characters and
		// then 'A'.
		if (!valid || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
			out.push_back(U'\uFFFD');
			++i;
			continue;
		}
		out.push_back(cp);
		i += static_cast<size_t>(extra) + 1;
	}
	return out;
}

// The number of bytes follows from the size of the code point: 0x41 takes one, 0x20AC three (E2 82
// AC). Values that UTF-8 cannot carry are replaced first, so the output is well formed even if a
// string was built from arbitrary char32_t values.
std::string encode_utf8(const std::u32string &p_text) {
	std::string out;
	out.reserve(p_text.size());
	for (char32_t cp : p_text) {
		if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
			cp = 0xFFFD;
		}
		if (cp < 0x80) {
			out.push_back(static_cast<char>(cp));
		} else if (cp < 0x800) {
			out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
			out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
		} else if (cp < 0x10000) {
			out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
			out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
			out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
		} else {
			out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
			out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
			out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
			out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
		}
	}
	return out;
}

std::u32string latin1(const char *p_from) {
	std::u32string out;
	if (p_from == nullptr) {
		return out;
	}
	for (const char *c = p_from; *c != '\0'; ++c) {
		// The cast to unsigned keeps bytes from 0x80 up in the range 128 to 255; a signed char
		// would be extended to a huge code point.
		out.push_back(static_cast<unsigned char>(*c));
	}
	return out;
}

// Counts the space and all control characters below it, but no wider Unicode spaces such as
// U+00A0.
bool is_space(char32_t c) {
	return c <= 32;
}

} // namespace

String::String(const char *p_from) :
		data_(latin1(p_from)) {}

String::String(const char32_t *p_from) {
	if (p_from != nullptr) {
		data_ = p_from;
	}
}

String::String(const StringName &p_from) :
		String(p_from.text()) {}

String String::utf8(const char *p_from, int64_t p_len) {
	String s;
	if (p_from == nullptr) {
		return s;
	}
	// A negative length means the text ends at its terminator. With an explicit length a zero byte
	// is decoded like any other character.
	const size_t len = p_len < 0 ? std::strlen(p_from) : static_cast<size_t>(p_len);
	s.data_ = decode_utf8(p_from, len);
	return s;
}

CharString String::utf8() const {
	return CharString(encode_utf8(data_));
}

CharString String::ascii() const {
	std::string out;
	out.reserve(data_.size());
	for (char32_t c : data_) {
		// A character outside ASCII becomes one '?', so the result has as many bytes as the string
		// has characters.
		out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
	}
	return CharString(std::move(out));
}

String String::num_int64(int64_t p_num, int64_t p_base, bool p_capitalize_hex) {
	if (p_num < 0) {
		// The magnitude of the most negative value does not fit in a signed 64-bit integer.
		return String("-") + num_uint64(uint64_t(0) - static_cast<uint64_t>(p_num), p_base, p_capitalize_hex);
	}
	return num_uint64(static_cast<uint64_t>(p_num), p_base, p_capitalize_hex);
}

String String::num_uint64(uint64_t p_num, int64_t p_base, bool p_capitalize_hex) {
	// A base that to_chars does not accept falls back to decimal.
	if (p_base < 2 || p_base > 36) {
		p_base = 10;
	}
	// The longest result is 64 digits, in base 2. No terminator is written, so the text is cut at
	// the returned pointer.
	char buf[72];
	auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, p_num, static_cast<int>(p_base));
	(void)ec;
	std::string text(buf, ptr);
	if (p_capitalize_hex) {
		for (char &c : text) {
			if (c >= 'a' && c <= 'z') {
				c = static_cast<char>(c - 'a' + 'A');
			}
		}
	}
	return String(text.c_str());
}

// Floats as the engine prints them: never with an exponent, and by default with 14 decimals
// less one for each digit the integer part has past the first (none from 10^14 on), trailing
// zeros dropped.
String String::num(double p_num, int64_t p_decimals) {
	if (std::isnan(p_num)) {
		return String("nan");
	}
	if (std::isinf(p_num)) {
		return String(p_num < 0 ? "-inf" : "inf");
	}
	if (p_decimals < 0) {
		p_decimals = 14;
		const double magnitude = std::fabs(p_num);
		// For 123.456 the logarithm rounds down to 2, which leaves 12 decimals.
		if (magnitude > 10) {
			p_decimals -= static_cast<int64_t>(std::floor(std::log10(magnitude)));
		}
		if (p_decimals < 0) {
			p_decimals = 0;
		}
	}
	// Every finite double fits: at most 309 integer digits, a sign, a point and 32 decimals.
	char buf[400];
	std::snprintf(buf, sizeof buf, "%.*f", static_cast<int>(p_decimals > 32 ? 32 : p_decimals), p_num);
	std::string text(buf);
	// Zeros may be dropped only behind a point; without this test "100" printed with 0 decimals
	// would shrink to "1". A point left bare goes too, so 2.500 gives "2.5" and 2.000 gives "2".
	if (text.find('.') != std::string::npos) {
		text.erase(text.find_last_not_of('0') + 1);
		if (text.back() == '.') {
			text.pop_back();
		}
	}
	return String(text.c_str());
}

// A whole number keeps a trailing ".0" when asked (and zero has no sign); any other number is
// printed as num prints it.
String String::num_real(double p_num, bool p_trailing) {
	if (std::isfinite(p_num) && std::floor(p_num) == p_num) {
		// The upper bound is exclusive because 2^63 is a valid double but no valid int64_t. Going
		// through the integer also turns -0.0 into "0"; larger whole numbers are printed by num
		// without decimals.
		const bool in_int64 = p_num >= -9223372036854775808.0 && p_num < 9223372036854775808.0;
		const String digits = in_int64 ? num_int64(static_cast<int64_t>(p_num)) : num(p_num, 0);
		return p_trailing ? digits + String(".0") : digits;
	}
	return num(p_num);
}

// A start outside the string gives an empty string, a negative length means up to the end, and a
// length that reaches too far is cut: characters 3 to 10 of "hello" are "lo".
String String::substr(int64_t p_from, int64_t p_len) const {
	String out;
	if (p_from < 0 || static_cast<uint64_t>(p_from) >= data_.size()) {
		return out;
	}
	const size_t from = static_cast<size_t>(p_from);
	out.data_ = p_len < 0 ? data_.substr(from) : data_.substr(from, static_cast<size_t>(p_len));
	return out;
}

// A negative start finds nothing instead of counting from the end. A start past the end also gives
// -1.
int64_t String::find(const String &p_what, int64_t p_from) const {
	if (p_from < 0) {
		return -1;
	}
	const size_t at = data_.find(p_what.data_, static_cast<size_t>(p_from));
	return at == std::u32string::npos ? -1 : static_cast<int64_t>(at);
}

bool String::begins_with(const String &p_text) const {
	return data_.compare(0, p_text.data_.size(), p_text.data_) == 0 && data_.size() >= p_text.data_.size();
}

bool String::ends_with(const String &p_text) const {
	// The size test has to come first, or the subtraction below would wrap around for a longer
	// suffix.
	return data_.size() >= p_text.data_.size() &&
			data_.compare(data_.size() - p_text.data_.size(), p_text.data_.size(), p_text.data_) == 0;
}

String String::strip_edges(bool p_left, bool p_right) const {
	size_t begin = 0;
	size_t end = data_.size();
	// The test of begin against end stops both loops on a string of nothing but spaces, which ends
	// up empty.
	while (p_left && begin < end && is_space(data_[begin])) {
		++begin;
	}
	while (p_right && end > begin && is_space(data_[end - 1])) {
		--end;
	}
	String out;
	out.data_ = data_.substr(begin, end - begin);
	return out;
}

// Reads the longest leading number and ignores what follows: " 42px" gives 42. Text without a
// leading number, or with one that does not fit, leaves the initial 0.
int64_t String::to_int() const {
	const std::string text = encode_utf8(strip_edges().data_);
	int64_t value = 0;
	std::from_chars(text.data(), text.data() + text.size(), value);
	return value;
}

// Works like to_int, but also takes a fraction and an exponent: "1.5e3x" gives 1500.
double String::to_float() const {
	const std::string text = encode_utf8(strip_edges().data_);
	double value = 0.0;
	std::from_chars(text.data(), text.data() + text.size(), value);
	return value;
}

String &String::operator=(const char *p_str) {
	data_ = latin1(p_str);
	return *this;
}

bool String::operator==(const char *p_str) const {
	return data_ == latin1(p_str);
}

String String::operator+(const String &p_other) const {
	String out = *this;
	out.data_ += p_other.data_;
	return out;
}

String String::operator+(const char *p_str) {
	return *this + String(p_str);
}

// Appends a code point to a copy; the left operand stays as it was, unlike with operator+=.
String String::operator+(char32_t p_char) {
	String out = *this;
	out.data_.push_back(p_char);
	return out;
}

String &String::operator+=(const String &p_str) {
	data_ += p_str.data_;
	return *this;
}

String &String::operator+=(char32_t p_char) {
	data_.push_back(p_char);
	return *this;
}

String &String::operator+=(const char *p_str) {
	data_ += latin1(p_str);
	return *this;
}

bool operator==(const char *p_chr, const String &p_str) {
	return p_str == p_chr;
}

bool operator!=(const char *p_chr, const String &p_str) {
	return !(p_str == p_chr);
}

String operator+(const char *p_chr, const String &p_str) {
	return String(p_chr) + p_str;
}

String operator+(char32_t p_char, const String &p_str) {
	String out;
	out += p_char;
	return out + p_str;
}

namespace {

// Gives 0 to 15, or -1 for anything else, which colour_digits uses to reject a code.
int hex_digit(char32_t c) {
	if (c >= '0' && c <= '9') {
		return static_cast<int>(c - '0');
	}
	if (c >= 'a' && c <= 'f') {
		return static_cast<int>(c - 'a' + 10);
	}
	if (c >= 'A' && c <= 'F') {
		return static_cast<int>(c - 'A' + 10);
	}
	return -1;
}

// The hexadecimal digits of a colour code without its '#', if the code is well formed.
bool colour_digits(const String &p_color, String &r_digits) {
	// On failure r_digits still holds the stripped text, so callers use it only when the result is
	// true.
	r_digits = p_color;
	if (r_digits.length() > 0 && r_digits[0] == U'#') {
		r_digits = r_digits.substr(1);
	}
	const int64_t len = r_digits.length();
	if (len != 3 && len != 4 && len != 6 && len != 8) {
		return false;
	}
	for (int64_t i = 0; i < len; ++i) {
		if (hex_digit(r_digits[i]) < 0) {
			return false;
		}
	}
	return true;
}

} // namespace

bool Color::html_is_valid(const String &p_color) {
	String digits;
	return colour_digits(p_color, digits);
}

Color Color::html(const String &p_rgba) {
	String digits;
	if (!colour_digits(p_rgba, digits)) {
		_err_print_error("html", __FILE__, __LINE__, String("Invalid color code: ") + p_rgba + String("."));
		return Color();
	}
	const int64_t len = digits.length();
	const bool shorthand = len < 5;
	const bool alpha = len == 4 || len == 8;
	// One digit is divided by 15 and two by 255, so "f" and "ff" both give 1. In "ff8000" channel
	// 1 reads "80", which is 128 / 255. Channel 3 is asked for only when the length shows that it
	// exists.
	auto channel = [&](int64_t i) -> float {
		if (shorthand) {
			return static_cast<float>(hex_digit(digits[i])) / 15.0f;
		}
		return static_cast<float>(hex_digit(digits[i * 2]) * 16 + hex_digit(digits[i * 2 + 1])) / 255.0f;
	};
	return Color(channel(0), channel(1), channel(2), alpha ? channel(3) : 1.0f);
}

// Red sits in the top byte and alpha in the lowest: 0xFF8000FF is red 1, green 128 / 255, blue 0
// and alpha 1.
Color Color::hex(uint32_t p_hex) {
	return Color(static_cast<float>((p_hex >> 24) & 0xFF) / 255.0f, static_cast<float>((p_hex >> 16) & 0xFF) / 255.0f,
			static_cast<float>((p_hex >> 8) & 0xFF) / 255.0f, static_cast<float>(p_hex & 0xFF) / 255.0f);
}

String Color::to_html(bool p_with_alpha) const {
	auto byte = [](float v) {
		// Clamping keeps each channel to two digits, so at most 8 digits and a terminator go into
		// buf. Rounding is to the nearest byte: 0.5 becomes 127.5, then 128, printed as "80".
		const float clamped = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
		return static_cast<unsigned>(std::lround(clamped * 255.0f));
	};
	char buf[16];
	if (p_with_alpha) {
		std::snprintf(buf, sizeof buf, "%02x%02x%02x%02x", byte(r), byte(g), byte(b), byte(a));
	} else {
		std::snprintf(buf, sizeof buf, "%02x%02x%02x", byte(r), byte(g), byte(b));
	}
	return String(buf);
}

} // namespace godot
