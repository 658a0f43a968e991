/*
 * Turns JSON text held in memory into typed values, and the first fault met into a message with
 * its line and column. A caller looks at the next byte with peek, then a read or a bracket call
 * consumes it by moving pos_ forward; nothing here moves pos_ back. The caller drives the
 * structure: enter, next_element or next_member (with colon after a key) before each value, then
 * close and leave. Failures go through fail_at and return false, which callers pass on. Strings
 * with escapes share one buffer, scratch_, so a view must be used before the next string is read.
 */
#include "sim/save/reader.hpp"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>
#include <utility>

#include "sim/json.hpp"
#include "sim/quoted.hpp"
#include "sim/utf8.hpp"

namespace vardeck::save {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Gives -1 for a byte that is not a hex digit, so the sign must be tested before the result is
// used; 'e' and 'E' both give 14.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Picks the shortest UTF-8 form: the lead byte holds the top bits, and each byte after it carries
// six more under the 0x80 mark. U+20AC takes the three-byte branch and becomes E2 82 AC.
// Surrogates are not tested here; Reader::string joins or refuses them before it calls this.
void append_utf8(std::string& out, std::uint32_t cp) {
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

// Whether a well-formed number that does not fit a double is too large (rather than too
// small): the power of ten of its leading digit is positive.
bool too_large(std::string_view text) {
  // The text is indexed without checks because scan_number has accepted it: a digit follows the
  // sign, and an exponent mark has a digit after it. For "1e400" lead is 1 and the sum 401, so it
  // is too large; for "0.001e-400" lead is -2 and the sum -402, so it is too small.
  std::size_t p = text[0] == '-' ? 1 : 0;
  std::int64_t lead = 0;  // the power of ten of the leading digit, plus one
  bool integer_nonzero = text[p] != '0';
  while (p < text.size() && is_digit(text[p])) {
    if (integer_nonzero) ++lead;
    ++p;
  }
  if (p < text.size() && text[p] == '.') {
    ++p;
    while (p < text.size() && is_digit(text[p])) {
      if (!integer_nonzero && text[p] == '0') --lead;
      if (text[p] != '0') integer_nonzero = true;  // the first significant digit ends the count
      ++p;
    }
  }
  std::int64_t exponent = 0;
  if (p < text.size()) {
    ++p;  // 'e' or 'E'
    bool negative = false;
    if (text[p] == '+' || text[p] == '-') negative = text[p++] == '-';
    for (; p < text.size(); ++p) {
      // Once the exponent reaches 1'000'000'000 further digits are only stepped over, which keeps
      // it below ten times that and clear of overflow however many digits are written.
      if (exponent < 1'000'000'000) exponent = exponent * 10 + (text[p] - '0');
    }
    if (negative) exponent = -exponent;
  }
  return lead + exponent > 0;
}

// IEEE narrowing to 32 bits, rounding to nearest: beyond the largest float by half a unit or
// more is infinite (a plain cast of such a value is undefined).
float narrow(double d) {
  if (std::isfinite(d) && std::fabs(d) > static_cast<double>(FLT_MAX)) {
    // FLT_MAX is 2^128 - 2^104 and its neighbours lie 2^104 apart, so half a unit is 2^103. A
    // value below this sum rounds back to FLT_MAX; the sum itself already rounds to infinity.
    const double half_unit_above = static_cast<double>(FLT_MAX) + std::ldexp(1.0, 103);
    const float big = std::fabs(d) >= half_unit_above ? std::numeric_limits<float>::infinity() : FLT_MAX;
    return d < 0 ? -big : big;
  }
  return static_cast<float>(d);
}

}  // namespace

std::string ReadError::text() const {
  return message + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

double Number::as_double() const {
  switch (kind) {
    // Reader::number leaves minus set on an Unsigned only for "-0", so this negation yields -0.0,
    // a sign that the integer u cannot hold.
    case Kind::Unsigned: return minus ? -static_cast<double>(u) : static_cast<double>(u);
    case Kind::Negative: return static_cast<double>(i);
    case Kind::Float: return f;
  }
  return f;
}

// Prints only the field that kind selects, so "-0", held as Unsigned, is named integer `0` without
// its sign.
std::string describe_number(const Number& n) {
  switch (n.kind) {
    case Number::Kind::Unsigned: return "integer `" + std::to_string(n.u) + "`";
    case Number::Kind::Negative: return "integer `" + std::to_string(n.i) + "`";
    case Number::Kind::Float: {
      std::string text;
      json::append_double(text, n.f);
      return "floating point `" + text + "`";
    }
  }
  return {};
}

std::string describe_string(std::string_view text) { return "string " + quoted(text); }

// Later calls return at once and leave error_ alone, so a caller may fail again on its way out
// without hiding the first cause. Lines are counted only here, by scanning from the start of the
// input, so reads that succeed spend nothing on positions.
bool Reader::fail_at(std::string message, std::size_t point, bool at_byte) {
  if (failed_) return false;
  failed_ = true;
  std::uint64_t line = 1;
  std::size_t line_start = 0;
  const char* base = in_.data();
  // Only line feeds before `point` count, so a fault at a line feed belongs to the line it ends.
  for (std::size_t i = 0; i < point;) {
    const void* hit = std::memchr(base + i, '\n', point - i);
    if (!hit) break;
    const auto at = static_cast<std::size_t>(static_cast<const char*>(hit) - base);
    ++line;
    line_start = at + 1;
    i = at + 1;
  }
  error_.message = std::move(message);
  error_.line = line;
  error_.column = at_byte ? point - line_start + 1 : point - line_start;
  return false;
}

// The byte at fault must still be unread when this is called. An input that ends in a line feed
// reports its end as column 0 of the line after it.
bool Reader::fail_here(std::string message) {
  if (pos_ < in_.size()) return fail_at(std::move(message), pos_, true);
  return fail_at(std::move(message), in_.size(), false);
}

bool Reader::fail_back(std::string message) {
  if (pos_ > 0) return fail_at(std::move(message), pos_ - 1, true);
  return fail_at(std::move(message), 0, false);
}

bool Reader::fail_eof_value() { return fail_here("EOF while parsing a value"); }

bool Reader::fail_duplicate(std::string_view key) {
  // Moves past whitespace so that fail_back lands on its last byte, or on the key's closing quote
  // when none follows. This holds only while the colon is still unread.
  peek();
  return fail_back("duplicate field `" + std::string(key) + "`");
}

// The limit is tested before anything is consumed: with 127 levels open, the next bracket fails
// and the error points at that bracket. Each success needs one leave when the level closes, or
// sibling values would use up the limit.
bool Reader::enter() {
  if (depth_ >= kMaxDepth) return fail_here("recursion limit exceeded");
  ++depth_;
  ++pos_;
  return true;
}

// Whitespace is not allowed between the letters, and the byte after the word is not looked at:
// "nullx" passes here and the x is left for the next read.
bool Reader::word(std::string_view rest) {
  for (const char expected : rest) {
    if (pos_ >= in_.size()) return fail_eof_value();
    if (in_[pos_] != expected) return fail_here("expected ident");
    ++pos_;
  }
  return true;
}

bool Reader::hex4(std::uint32_t& out) {
  out = 0;
  for (int k = 0; k < 4; ++k) {
    if (pos_ >= in_.size()) return fail_here("EOF while parsing a string");
    const int v = hex_value(in_[pos_]);
    if (v < 0) return fail_here("unexpected end of hex escape");
    // Each digit shifts the earlier ones up by four bits: 00e9 ends as 14 * 16 + 9 = 233.
    out = out * 16 + static_cast<std::uint32_t>(v);
    ++pos_;
  }
  return true;
}

// Without escapes the result is a view straight into the input and nothing is copied. The first
// escape switches to scratch_, which is then built from raw runs and decoded escapes in turn.
bool Reader::string(std::string_view& out) {
  const std::size_t n = in_.size();
  ++pos_;  // the opening quote
  const std::size_t start = pos_;
  // Start of the raw run not yet copied to scratch_. For a\nb, the a is copied at the backslash,
  // the line feed is pushed, chunk moves to the b, and the b is copied at the closing quote.
  std::size_t chunk = pos_;
  bool escaped = false;
  for (;;) {
    while (pos_ < n) {
      // The cast is needed where char is signed: bytes from 0x80 up would be negative there and
      // pass for control characters.
      const auto c = static_cast<unsigned char>(in_[pos_]);
      if (c == '"' || c == '\\' || c < 0x20) break;
      ++pos_;
    }
    if (pos_ >= n) return fail_here("EOF while parsing a string");
    const char c = in_[pos_];
    if (c == '"') {
      std::string_view text;
      if (escaped) {
        scratch_.append(in_.data() + chunk, pos_ - chunk);
        text = scratch_;
      } else {
        text = in_.substr(start, pos_ - start);
      }
      ++pos_;
      // Runs after the closing quote is consumed, so bad UTF-8 is reported at that quote rather
      // than at the bad byte, and `out` is left unset.
      if (!utf8::valid(text)) return fail_back("invalid unicode code point");
      out = text;
      return true;
    }
    if (c != '\\') return fail_here("control character (\\u0000-\\u001F) found while parsing a string");
    // Cleared at the first escape only, since later ones add to the same text. This is also where
    // an earlier view into scratch_ stops being usable.
    if (!escaped) scratch_.clear();
    escaped = true;
    scratch_.append(in_.data() + chunk, pos_ - chunk);
    ++pos_;
    if (pos_ >= n) return fail_here("EOF while parsing a string");
    const char e = in_[pos_++];
    switch (e) {
      case '"': scratch_.push_back('"'); break;
      case '\\': scratch_.push_back('\\'); break;
      case '/': scratch_.push_back('/'); break;
      case 'b': scratch_.push_back('\b'); break;
      case 'f': scratch_.push_back('\f'); break;
      case 'n': scratch_.push_back('\n'); break;
      case 'r': scratch_.push_back('\r'); break;
      case 't': scratch_.push_back('\t'); break;
      case 'u': {
        std::uint32_t cp = 0;
        if (!hex4(cp)) return false;
        // A trailing surrogate that comes first has nothing to pair with; the error points at its
        // last hex digit.
        if (cp >= 0xDC00 && cp <= 0xDFFF) return fail_back("invalid unicode code point");
        if (cp >= 0xD800 && cp <= 0xDBFF) {
          // A leading surrogate makes one character only with the trailing one after it.
          if (pos_ >= n) return fail_here("EOF while parsing a string");
          if (in_[pos_] != '\\') return fail_here("lone leading surrogate in hex escape");
          ++pos_;
          if (pos_ >= n) return fail_here("EOF while parsing a string");
          if (in_[pos_] != 'u') return fail_here("lone leading surrogate in hex escape");
          ++pos_;
          std::uint32_t low = 0;
          if (!hex4(low)) return false;
          if (low < 0xDC00 || low > 0xDFFF) return fail_back("lone leading surrogate in hex escape");
          cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        }
        append_utf8(scratch_, cp);
        break;
      }
      default: return fail_back("invalid escape");
    }
    chunk = pos_;
  }
}

bool Reader::skip_string() {
  const std::size_t n = in_.size();
  ++pos_;
  for (;;) {
    while (pos_ < n) {
      const auto c = static_cast<unsigned char>(in_[pos_]);
      if (c == '"' || c == '\\' || c < 0x20) break;
      ++pos_;
    }
    if (pos_ >= n) return fail_here("EOF while parsing a string");
    const char c = in_[pos_];
    if (c == '"') {
      ++pos_;
      return true;
    }
    if (c != '\\') return fail_here("control character (\\u0000-\\u001F) found while parsing a string");
    ++pos_;
    if (pos_ >= n) return fail_here("EOF while parsing a string");
    const char e = in_[pos_++];
    switch (e) {
      case '"':
      case '\\':
      case '/':
      case 'b':
      case 'f':
      case 'n':
      case 'r':
      case 't': break;
      case 'u': {
        std::uint32_t cp = 0;
        if (!hex4(cp)) return false;
        break;
      }
      default: return fail_back("invalid escape");
    }
  }
}

// Stops at the first byte that cannot continue the number and leaves that byte to the next read.
// `mantissa` gathers only the digits before the point, so it is the value only when is_float and
// overflow are both false.
bool Reader::scan_number(bool& is_float, std::uint64_t& mantissa, bool& overflow) {
  const std::size_t n = in_.size();
  is_float = false;
  overflow = false;
  mantissa = 0;
  if (in_[pos_] == '-') ++pos_;
  if (pos_ >= n) return fail_eof_value();
  const char first = in_[pos_];
  if (first == '0') {
    ++pos_;
    // A leading zero must stand alone: "01" fails at the 1, while "0" and "0.1" go on.
    if (pos_ < n && is_digit(in_[pos_])) return fail_here("invalid number");
  } else if (first >= '1' && first <= '9') {
    while (pos_ < n && is_digit(in_[pos_])) {
      const auto d = static_cast<std::uint64_t>(in_[pos_] - '0');
      if (!overflow) {
        // Tested before multiplying, because unsigned arithmetic would wrap silently. After
        // 1844674407370955161 a 5 still fits, giving the largest 64-bit value, and a 6 sets
        // overflow. The remaining digits are consumed either way.
        if (mantissa > (std::numeric_limits<std::uint64_t>::max() - d) / 10) {
          overflow = true;
        } else {
          mantissa = mantissa * 10 + d;
        }
      }
      ++pos_;
    }
  } else {
    return fail_here("invalid number");
  }
  if (pos_ < n && in_[pos_] == '.') {
    ++pos_;
    if (pos_ >= n) return fail_eof_value();
    if (!is_digit(in_[pos_])) return fail_here("invalid number");
    while (pos_ < n && is_digit(in_[pos_])) ++pos_;
    is_float = true;
  }
  // Setting bit 0x20 turns 'E' into 'e', so one comparison accepts both.
  if (pos_ < n && (in_[pos_] | 0x20) == 'e') {
    ++pos_;
    if (pos_ < n && (in_[pos_] == '+' || in_[pos_] == '-')) ++pos_;
    if (pos_ >= n) return fail_eof_value();
    if (!is_digit(in_[pos_])) return fail_here("invalid number");
    while (pos_ < n && is_digit(in_[pos_])) ++pos_;
    is_float = true;
  }
  return true;
}

bool Reader::skip_number() {
  bool is_float = false;
  bool overflow = false;
  std::uint64_t mantissa = 0;
  return scan_number(is_float, mantissa, overflow);
}

bool Reader::number(Number& out) {
  const std::size_t start = pos_;
  bool is_float = false;
  bool overflow = false;
  std::uint64_t mantissa = 0;
  if (!scan_number(is_float, mantissa, overflow)) return false;
  out = Number{};
  out.minus = in_[start] == '-';
  if (!is_float && !overflow) {
    constexpr std::uint64_t kMinMagnitude = std::uint64_t{1} << 63;
    if (!out.minus || mantissa == 0) {
      out.kind = Number::Kind::Unsigned;
      out.u = mantissa;
      return true;
    }
    if (mantissa <= kMinMagnitude) {
      out.kind = Number::Kind::Negative;
      // 2^63 is one more than the largest int64, so casting and negating it would not work and the
      // minimum is given directly. -9223372036854775809 fits neither integer kind and goes on to
      // the float branch.
      out.i =
          mantissa == kMinMagnitude ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(mantissa);
      return true;
    }
  }
  // Anything else is a float: a fraction, an exponent, or an integer beyond 64 bits.
  out.kind = Number::Kind::Float;
  const std::string_view text = in_.substr(start, pos_ - start);
  const auto res = std::from_chars(text.data(), text.data() + text.size(), out.f);
  // from_chars gives this code both for too large and for too small, without storing a value. So
  // 1e400 is a fault, while 1e-400 becomes zero with its sign kept.
  if (res.ec == std::errc::result_out_of_range) {
    if (too_large(text)) return fail_back("number out of range");
    out.f = out.minus ? -0.0 : 0.0;
  } else if (res.ec != std::errc{} || !std::isfinite(out.f)) {
    return fail_back("number out of range");
  }
  return true;
}

// Serves each unsigned width through `max`. With max 255, both 256 and -1 are an "invalid value",
// but 1.0 is an "invalid type" because it was written as a float, whole or not. `out` changes only
// on success.
bool Reader::read_unsigned(std::uint64_t& out, std::uint64_t max, std::string_view expected) {
  const int c = peek();
  if (c == -1) return fail_eof_value();
  if (c != '-' && !is_digit(static_cast<char>(c))) return invalid_type(expected);
  Number n;
  if (!number(n)) return false;
  switch (n.kind) {
    case Number::Kind::Unsigned:
      if (n.u > max) break;
      out = n.u;
      return true;
    case Number::Kind::Negative: break;
    case Number::Kind::Float:
      return fail_back("invalid type: " + describe_number(n) + ", expected " + std::string(expected));
  }
  return fail_back("invalid value: " + describe_number(n) + ", expected " + std::string(expected));
}

// 9223372036854775808 still fits the unsigned kind and is an "invalid value"; an integer beyond 64
// bits has already become a float and is an "invalid type".
bool Reader::read_i64(std::int64_t& out) {
  const int c = peek();
  if (c == -1) return fail_eof_value();
  if (c != '-' && !is_digit(static_cast<char>(c))) return invalid_type("i64");
  Number n;
  if (!number(n)) return false;
  switch (n.kind) {
    case Number::Kind::Unsigned:
      if (n.u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return fail_back("invalid value: " + describe_number(n) + ", expected i64");
      }
      out = static_cast<std::int64_t>(n.u);
      return true;
    case Number::Kind::Negative: out = n.i; return true;
    case Number::Kind::Float: return fail_back("invalid type: " + describe_number(n) + ", expected i64");
  }
  return false;
}

// Takes integers as well as fractions. A value that fits a double but not a float does not fail:
// 1e39 becomes infinity in narrow.
bool Reader::read_f32(float& out) {
  const int c = peek();
  if (c == -1) return fail_eof_value();
  if (c != '-' && !is_digit(static_cast<char>(c))) return invalid_type("f32");
  Number n;
  if (!number(n)) return false;
  out = narrow(n.as_double());
  return true;
}

bool Reader::read_bool(bool& out) {
  const int c = peek();
  if (c == 't') {
    bump();
    // Set before the rest of the word is checked, so `out` may have changed even when the result
    // is false.
    out = true;
    return word("rue");
  }
  if (c == 'f') {
    bump();
    out = false;
    return word("alse");
  }
  if (c == -1) return fail_eof_value();
  return invalid_type("a boolean");
}

bool Reader::read_string(std::string_view& out) {
  const int c = peek();
  if (c == '"') return string(out);
  if (c == -1) return fail_eof_value();
  return invalid_type("a string");
}

bool Reader::read_null() {
  bump();
  return word("ull");
}

// Scalars are consumed whole, so that the closing fail_back points at their last byte.
bool Reader::invalid_type(std::string_view expected) {
  const int c = peek();
  std::string found;
  switch (c) {
    case -1: return fail_eof_value();
    case 'n':
      bump();
      if (!word("ull")) return false;
      found = "null";
      break;
    case 't':
      bump();
      if (!word("rue")) return false;
      found = "boolean `true`";
      break;
    case 'f':
      bump();
      if (!word("alse")) return false;
      found = "boolean `false`";
      break;
    case '"': {
      std::string_view text;
      if (!string(text)) return false;
      found = describe_string(text);
      break;
    }
    // Brackets are named without being consumed, so the error lands on the byte before the
    // bracket.
    case '[': found = "sequence"; break;
    case '{': found = "map"; break;
    default: {
      if (c != '-' && !is_digit(static_cast<char>(c))) return fail_here("expected value");
      Number n;
      if (!number(n)) return false;
      found = describe_number(n);
    }
  }
  return fail_back("invalid type: " + found + ", expected " + std::string(expected));
}

// The outer loop reads one value, the inner one handles what follows it, and skip_ remembers the
// enclosing brackets. In [1,{"a":2}] the stack grows to '[' and '{', the 2 ends a value, '}' and
// ']' each pop one, and the empty stack ends the skip.
bool Reader::skip_value() {
  skip_.clear();
  for (;;) {
    // A value is due.
    int c = peek();
    switch (c) {
      case -1: return fail_eof_value();
      case 'n':
        bump();
        if (!word("ull")) return false;
        break;
      case 't':
        bump();
        if (!word("rue")) return false;
        break;
      case 'f':
        bump();
        if (!word("alse")) return false;
        break;
      case '"':
        if (!skip_string()) return false;
        break;
      case '[':
        bump();
        c = peek();
        // An empty array is a finished value and is never pushed: the break leads to the closing
        // loop, while `continue` goes back for the first element.
        if (c == ']') {
          bump();
          break;
        }
        if (c == -1) return fail_here("EOF while parsing a list");
        skip_.push_back('[');
        continue;
      case '{':
        bump();
        c = peek();
        if (c == '}') {
          bump();
          break;
        }
        if (c == -1) return fail_here("EOF while parsing an object");
        if (c != '"') return fail_here("key must be a string");
        // Key and colon are consumed before the push, so the outer loop finds a value due next in
        // objects just as in arrays.
        if (!skip_string() || !colon()) return false;
        skip_.push_back('{');
        continue;
      default:
        if (c != '-' && !is_digit(static_cast<char>(c))) return fail_here("expected value");
        if (!skip_number()) return false;
    }
    // A value has ended: close the arrays and objects that end after it, up to the next
    // value that is due.
    for (;;) {
      if (skip_.empty()) return true;
      c = peek();
      if (skip_.back() == '[') {
        if (c == ',') {
          bump();
          c = peek();
          if (c == ']') return fail_here("trailing comma");
          if (c == -1) return fail_eof_value();
          break;
        }
        if (c == ']') {
          bump();
          // The closed array is itself a value that has just ended, so the loop runs again for
          // whatever encloses it.
          skip_.pop_back();
          continue;
        }
        if (c == -1) return fail_here("EOF while parsing a list");
        return fail_here("expected `,` or `]`");
      }
      if (c == ',') {
        bump();
        c = peek();
        if (c == '}') return fail_here("trailing comma");
        if (c == -1) return fail_eof_value();
        if (c != '"') return fail_here("key must be a string");
        if (!skip_string() || !colon()) return false;
        break;
      }
      if (c == '}') {
        bump();
        skip_.pop_back();
        continue;
      }
      if (c == -1) return fail_here("EOF while parsing an object");
      return fail_here("expected `,` or `}`");
    }
  }
}

// `first` must be true on the first call after enter; it is cleared here, and from then on a comma
// is demanded. On failure `more` keeps its old value, so the result has to be tested first.
bool Reader::next_item(char close, bool& first, bool& more) {
  const bool list = close == ']';
  int c = peek();
  if (c == close) {
    more = false;
    return true;
  }
  if (c == -1) return fail_here(list ? "EOF while parsing a list" : "EOF while parsing an object");
  if (!first) {
    if (c != ',') return fail_here(list ? "expected `,` or `]`" : "expected `,` or `}`");
    bump();
    c = peek();
    if (c == close) return fail_here("trailing comma");
    if (c == -1) return fail_eof_value();
  }
  first = false;
  more = true;
  return true;
}

bool Reader::next_element(bool& first, bool& more) { return next_item(']', first, more); }

// The key may be a view into scratch_, so match it before reading the member's value, which can
// overwrite it.
bool Reader::next_member(bool& first, bool& more, std::string_view& key) {
  if (!next_item('}', first, more)) return false;
  if (!more) return true;
  if (peek() != '"') return fail_here("key must be a string");
  return string(key);
}

bool Reader::colon() {
  const int c = peek();
  if (c == ':') {
    bump();
    return true;
  }
  if (c == -1) return fail_here("EOF while parsing an object");
  return fail_here("expected `:`");
}

// For an array of two, "[1,2,3]" consumes the second comma and puts "trailing characters" at the
// 3; "[1,2 3]" gives the same message at the same element.
bool Reader::end_array() {
  int c = peek();
  if (c == ']') {
    bump();
    return true;
  }
  if (c == -1) return fail_here("EOF while parsing a list");
  if (c == ',') {
    bump();
    c = peek();
    if (c == ']') return fail_here("trailing comma");
    if (c == -1) return fail_eof_value();
  }
  return fail_here("trailing characters");
}

bool Reader::finish() {
  if (peek() == -1) return true;
  return fail_here("trailing characters");
}

}  // namespace vardeck::save
