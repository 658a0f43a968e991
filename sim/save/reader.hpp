#pragma once
// The save files' JSON reader: one forward pass over the whole file held in memory, pulled one
// token at a time by the record readers (sim/save/codec.hpp), which build their records
// directly; no tree of values is made. Its messages and positions reach the scripts inside
// "corrupt save: {}", so they are part of the file format.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vardeck::save {

// What is wrong and where. Lines count from 1; the column is the number of bytes from the start
// of the line up to and including the byte at fault, so the very start of the input is
// column 0.
struct ReadError {
  std::string message;
  std::uint64_t line = 0;
  std::uint64_t column = 0;

  // "{message} at line {line} column {column}"
  std::string text() const;

  friend bool operator==(const ReadError&, const ReadError&) = default;
};

// A JSON number as written: an integer that fits 64 bits (signed when negative), or anything
// else (a fraction, an exponent, more digits) as the nearest double.
struct Number {
  enum class Kind : std::uint8_t { Unsigned, Negative, Float };
  Kind kind = Kind::Unsigned;
  bool minus = false;   // written with a minus sign ("-0" is the unsigned integer 0)
  std::uint64_t u = 0;  // Unsigned
  std::int64_t i = 0;   // Negative
  double f = 0.0;       // Float

  double as_double() const;
};

// Every reading operation returns false once it has failed; the first failure is kept and
// the reading ends there, nothing tries to recover.
class Reader {
 public:
  // Objects and arrays that may be open at once while records are read; entering one more
  // fails. Values skipped under keys a record does not have are not counted: their skipping
  // keeps its own stack and never recurses, however deep they are.
  static constexpr int kMaxDepth = 127;

  explicit Reader(std::string_view input) : in_(input) {}

  // Skips whitespace (space, tab, line feed, carriage return) and returns the next byte, or
  // -1 at the end of the input.
  int peek() {
    while (pos_ < in_.size()) {
      const char c = in_[pos_];
      if (c != ' ' && c != '\n' && c != '\t' && c != '\r') return static_cast<unsigned char>(c);
      ++pos_;
    }
    return -1;
  }
  // Consumes the byte peek returned.
  void bump() { ++pos_; }

  const ReadError& error() const { return error_; }

  // Failures. `fail_here` is a fault in the text, placed at the next byte (or the end);
  // `fail_back` a fault in a value already read, placed at the last byte consumed.
  bool fail_here(std::string message);
  bool fail_back(std::string message);
  // "EOF while parsing a value" when peek gave -1.
  bool fail_eof_value();

  // The next byte is '{' or '['; consumes it and counts one more open level.
  bool enter();
  void leave() { --depth_; }

  // The rest of a word whose first letter was consumed ("ull" after 'n').
  bool word(std::string_view rest);
  // The next byte is '"': the string with its escapes decoded, checked to be UTF-8. The view
  // lasts until the next string is read.
  bool string(std::string_view& out);
  // The next byte is '-' or a digit.
  bool number(Number& out);

  // Scalars by their kind; `expected` is how messages name the kind ("u32", "a boolean").
  bool read_unsigned(std::uint64_t& out, std::uint64_t max, std::string_view expected);
  bool read_i64(std::int64_t& out);
  bool read_f32(float& out);
  bool read_bool(bool& out);
  bool read_string(std::string_view& out);
  // The word null (the caller saw 'n').
  bool read_null();

  // Fails for the value at the next byte, which is not of the expected kind: "invalid type:
  // {found}, expected {expected}", after reading the value far enough to name it (a faulty
  // scalar fails with its own fault instead).
  bool invalid_type(std::string_view expected);

  // Skips one value of any kind, checking its syntax only.
  bool skip_value();

  // Inside an array (after `enter`): whether another element follows, handling the comma.
  // At the closing bracket `more` is false and the bracket is left for `close`.
  bool next_element(bool& first, bool& more);
  // Inside an object: whether another member follows; if so, reads its key.
  bool next_member(bool& first, bool& more, std::string_view& key);
  // The colon after a key.
  bool colon();
  // Consumes the closing bracket or brace that next_element or next_member saw.
  void close() { ++pos_; }
  // After the last element a fixed-length array may hold: its closing bracket, or the fault of
  // a surplus element.
  bool end_array();
  // After the one top-level value: nothing but whitespace may follow.
  bool finish();

  // A key of the record given a second time: placed after the whitespace that follows it.
  bool fail_duplicate(std::string_view key);

 private:
  // The separator before the next element of a list (close ']') or member of an object
  // (close '}'); `more` is false at the closing bracket, which is left unread.
  bool next_item(char close, bool& first, bool& more);
  bool fail_at(std::string message, std::size_t point, bool at_byte);
  bool hex4(std::uint32_t& out);
  bool skip_string();
  bool skip_number();
  bool scan_number(bool& is_float, std::uint64_t& mantissa, bool& overflow);

  std::string_view in_;
  std::size_t pos_ = 0;
  int depth_ = 0;
  bool failed_ = false;
  ReadError error_;
  std::string scratch_;     // decoded strings with escapes
  std::vector<char> skip_;  // the open brackets of a value being skipped
};

// How a found value is named in "invalid type" messages.
std::string describe_number(const Number& n);
std::string describe_string(std::string_view text);

}  // namespace vardeck::save
