// Three passes over the text, the earliest finding wins:
//  - nesting: the parser recurses once per level of a dotted key, header or inline value and
//    frees its tree recursively, so nesting is bounded lexically before it parses anything;
//  - characters: outside strings and comments the parser puts every character through a
//    whitespace test that reaches undefined behaviour for some non-ASCII code points, and it
//    does the same inside a multi-line basic string right after a backslash;
//  - structure: a shadow of the parser's own reading finds the places where it would fail an
//    assertion, which a build with assertions off turns into undefined behaviour.
// Text from the first byte that is not UTF-8 on is never screened: the parser decodes before
// it reads and stops with an error of its own there.
#include "sim/content/screen.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <utility>
#include <vector>

#include "sim/content/load.hpp"
#include "sim/utf8.hpp"

namespace vardeck::content {

namespace {

struct Finding {
  std::size_t offset = 0;
  std::string description;
};

// The parser's own decoder takes exactly the well-formed UTF-8 of the shared reading.
using utf8::CodePoint;
using utf8::decode;

// The code points for which the parser's whitespace test has no answer.
bool breaks_whitespace_test(const CodePoint& cp) {
  const char32_t c = cp.value;
  return cp.valid && ((c >= 0xA1 && c <= 0x499) || (c >= 0x2C5E && c <= 0x2FFF) || (c >= 0x3001 && c <= 0x3057) ||
                      (c >= 0xFB26 && c <= 0xFEFE));
}

// Non-ASCII code points the parser counts as whitespace.
bool is_unicode_space(char32_t c) {
  return c == 0x85 || c == 0xA0 || c == 0x1680 || c == 0x180E || (c >= 0x2000 && c <= 0x200B) || c == 0x2028 ||
         c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x2060 || c == 0x3000 || c == 0xFEFF;
}

bool is_space_or_line_break(const CodePoint& cp) {
  const char32_t c = cp.value;
  return cp.valid && (c == ' ' || c == '\t' || (c >= '\n' && c <= '\r') || is_unicode_space(c));
}

bool is_digit(int c) { return c >= '0' && c <= '9'; }

// Bare key characters as the parser reads them ('+' included); non-ASCII ones are refused
// before the shadow ever needs them.
bool is_bare(int c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || is_digit(c) || c == '_' || c == '-' || c == '+';
}

// What ends a number, date, time or boolean for the parser (ASCII part).
bool is_terminator(int c) {
  return c == ' ' || c == '\t' || (c >= '\n' && c <= '\r') || c == ']' || c == '}' || c == ',' || c == '#';
}

std::string hex_code(char32_t c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
  return buf;
}

std::string escape_of(char32_t c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, c > 0xFFFF ? "\\U%08X" : "\\u%04X", static_cast<unsigned>(c));
  return buf;
}

// How a message names the character at `offset`.
std::string shown(std::string_view text, std::size_t offset) {
  if (offset >= text.size()) return "the end of the file";
  const unsigned char c = static_cast<unsigned char>(text[offset]);
  if (c == '\n') return "the end of the line";
  if (c >= 0x21 && c < 0x7F) return {'\'', static_cast<char>(c), '\''};
  const CodePoint cp = decode(text, offset);
  if (c >= 0x80 && cp.valid && !is_unicode_space(cp.value)) {
    std::string out = "'";
    out.append(text.substr(offset, cp.length));
    out += "' (" + hex_code(cp.value) + ")";
    return out;
  }
  return hex_code(cp.valid ? cp.value : c);
}

std::string stray_message(std::string_view text, std::size_t offset) {
  const CodePoint cp = decode(text, offset);
  if (is_unicode_space(cp.value)) {
    return "the space character " + hex_code(cp.value) +
           " is not one TOML allows between keys and values: write a plain space or tab";
  }
  // The word around it, most likely the key its writer meant.
  const auto in_word = [](char ch) {
    const unsigned char b = static_cast<unsigned char>(ch);
    return is_bare(b) || b >= 0x80;
  };
  std::size_t from = offset;
  std::size_t to = offset;
  while (from > 0 && in_word(text[from - 1])) --from;
  while (to < text.size() && in_word(text[to])) ++to;
  std::string example;
  if (to - from <= 40) example = " (\"" + std::string(text.substr(from, to - from)) + "\")";
  return shown(text, offset) +
         " may stand only inside a string or a comment: a bare key holds only ASCII letters, digits, '_' and "
         "'-', so write a key that holds it in quotes" +
         example;
}

// Where a string that starts at a quote ends, read as the parser reads it, and whether its
// text holds a character the parser cannot read there.
struct StringScan {
  std::size_t end = 0;  // after the closing delimiter, or where the string breaks off
  bool multi_line = false;
  bool closed = false;
  std::optional<Finding> finding;
};

StringScan scan_string(std::string_view text, std::size_t at) {
  const char quote = text[at];
  const bool basic = quote == '"';
  const std::string_view triple = basic ? "\"\"\"" : "'''";
  StringScan s;
  s.multi_line = text.substr(at, 3) == triple;
  const std::size_t n = text.size();
  std::size_t k = at + (s.multi_line ? 3 : 1);
  while (k < n) {
    const char ch = text[k];
    if (ch == quote) {
      if (!s.multi_line) {
        s.end = k + 1;
        s.closed = true;
        return s;
      }
      std::size_t run = 0;
      while (k + run < n && text[k + run] == quote) ++run;
      if (run >= 3) {
        // Up to two quotes before the closing three belong to the text.
        s.end = k + std::min<std::size_t>(run, 5);
        s.closed = true;
        return s;
      }
      k += run;
      continue;
    }
    if (ch == '\n' && !s.multi_line) break;  // the parser refuses a line break here
    if (ch == '\\' && basic) {
      const std::size_t next = k + 1;
      if (next >= n) break;
      const CodePoint escaped = decode(text, next);
      if (!s.multi_line) {
        k = text[next] == '\n' ? next : next + escaped.length;
        continue;
      }
      // In a multi-line string the character after a backslash goes through the whitespace
      // test; after a line-ending backslash so does every character up to the first one that
      // is not whitespace.
      if (breaks_whitespace_test(escaped)) {
        s.finding = Finding{next, "'\\' followed by " + shown(text, next) +
                                      " is not an escape sequence: write a backslash itself as \\\\"};
        return s;
      }
      if (!is_space_or_line_break(escaped)) {
        k = next + escaped.length;
        continue;
      }
      std::size_t j = next;
      CodePoint cp = escaped;
      while (j < n && is_space_or_line_break(cp)) {
        j += cp.length;
        cp = decode(text, j);
      }
      if (j < n && breaks_whitespace_test(cp)) {
        s.finding = Finding{j, shown(text, j) +
                                   " is the first character after a line-ending backslash, where it cannot be "
                                   "read: write it as the escape " +
                                   escape_of(cp.value)};
        return s;
      }
      k = j;
      continue;
    }
    ++k;
  }
  s.end = k;
  return s;
}

// Characters outside strings and comments must be ASCII; strings are checked as scanned.
std::optional<Finding> find_stray_character(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char ch = static_cast<unsigned char>(text[i]);
    if (ch == '#') {
      while (i < text.size() && text[i] != '\n') ++i;
    } else if (ch == '"' || ch == '\'') {
      StringScan s = scan_string(text, i);
      if (s.finding) return s.finding;
      i = s.end;
    } else if (ch >= 0x80) {
      return Finding{i, stray_message(text, i)};
    } else {
      ++i;
    }
  }
  return std::nullopt;
}

// Follows the parser through the document: statements, table headers, keys, values, arrays and
// inline tables, with the same tests in the same places. Where the parser would report a
// syntax error the shadow stops, since the parser reads nothing after it; where the parser
// would fail an assertion the shadow reports what to write instead.
class Shadow {
 public:
  explicit Shadow(std::string_view text) : text_(text) {}

  std::optional<Finding> run() {
    bool top_value_open = false;  // a top-level key's value is an array or inline table being read
    for (;;) {
      Step step = Step::done;
      if (stack_.empty()) {
        if (top_value_open) {
          top_value_open = false;
          if (!rest_of_line()) return std::nullopt;
          continue;
        }
        if (!skip_blank() || eof()) return std::nullopt;
        const int c = cur();
        if (c == '[') {
          step = header();
        } else if (starts_key(c)) {
          step = key_value();
          if (step == Step::done && !rest_of_line()) return std::nullopt;
          top_value_open = step == Step::opened;
        } else {
          return std::nullopt;
        }
      } else {
        if (!skip_blank() || eof()) return std::nullopt;
        const int c = cur();
        Frame& frame = stack_.back();
        if (c == ',') {
          if (!frame.after_item) return std::nullopt;
          frame.after_item = false;
          ++i_;
          continue;
        }
        if (c == (frame.array ? ']' : '}')) {
          ++i_;
          stack_.pop_back();
          continue;
        }
        if (frame.after_item) return std::nullopt;
        frame.after_item = true;
        if (frame.array) {
          if (c == '}') {
            return Finding{i_, "expected a value or ']' in an array, saw '}': end the array with ']'"};
          }
          step = value();
        } else {
          if (!starts_key(c)) return std::nullopt;
          step = key_value();
        }
      }
      if (step == Step::stop) return std::move(finding_);
    }
  }

 private:
  // stop: the parser reports an error here (or a finding was made); done: a value or
  // statement was read; opened: an array or inline table was opened.
  enum class Step { stop, done, opened };
  struct Frame {
    bool array = false;
    bool after_item = false;
  };

  int at(std::size_t k) const { return k < text_.size() ? static_cast<unsigned char>(text_[k]) : -1; }
  int cur() const { return at(i_); }
  bool eof() const { return i_ >= text_.size(); }
  static bool starts_key(int c) { return is_bare(c) || c == '"' || c == '\''; }

  Step found(std::size_t offset, std::string description) {
    finding_ = Finding{offset, std::move(description)};
    return Step::stop;
  }

  bool skip_spaces() {
    const std::size_t from = i_;
    while (cur() == ' ' || cur() == '\t') ++i_;
    return i_ != from;
  }

  void skip_comment() {
    while (!eof() && cur() != '\n') ++i_;
  }

  // Spaces, line breaks and comments; false where the parser refuses a line break.
  bool skip_blank() {
    for (;;) {
      if (skip_spaces()) continue;
      const int c = cur();
      if (c == '\n') {
        ++i_;
      } else if (c == '\r') {
        if (at(i_ + 1) != '\n') return false;
        i_ += 2;
      } else if (c == '#') {
        skip_comment();
      } else {
        return true;
      }
    }
  }

  // After a statement only spaces, a comment and the line break may follow.
  bool rest_of_line() {
    skip_spaces();
    const int c = cur();
    if (c == '#') skip_comment();
    return eof() || c == '#' || c == '\n' || (c == '\r' && at(i_ + 1) == '\n');
  }

  // A string key or value; the parser refuses a multi-line string as a key.
  Step string_value(bool key) {
    StringScan s = scan_string(text_, i_);
    if (s.finding) return found(s.finding->offset, std::move(s.finding->description));
    if (!s.closed || (key && s.multi_line)) return Step::stop;
    i_ = s.end;
    return Step::done;
  }

  Step key() {
    for (;;) {
      const int c = cur();
      if (is_bare(c)) {
        while (is_bare(cur())) ++i_;
      } else if (c == '"' || c == '\'') {
        if (string_value(true) != Step::done) return Step::stop;
      } else {
        return Step::stop;
      }
      skip_spaces();
      if (cur() != '.') return Step::done;
      ++i_;
      skip_spaces();
      if (eof()) return Step::stop;
    }
  }

  Step header() {
    ++i_;
    const bool spaced = skip_spaces();
    if (eof()) return Step::stop;
    bool array = false;
    if (cur() == '[') {
      if (spaced) return Step::stop;
      array = true;
      ++i_;
      skip_spaces();
      if (eof()) return Step::stop;
    }
    const int c = cur();
    if (c == ']' || c >= 0x80) return Step::stop;  // non-ASCII is refused as a stray character
    if (!starts_key(c)) {
      return found(i_, "a table header needs a key after its opening bracket, saw " + shown(text_, i_) +
                           ": write [name] for a table or [[name]] for an array of tables, and a name of other "
                           "characters in quotes ([\"my table\"])");
    }
    if (key() != Step::done) return Step::stop;
    if (cur() != ']') return Step::stop;
    ++i_;
    if (array) {
      if (cur() != ']') return Step::stop;
      ++i_;
    }
    return rest_of_line() ? Step::done : Step::stop;
  }

  Step key_value() {
    if (key() != Step::done) return Step::stop;
    skip_spaces();
    if (cur() != '=') return Step::stop;
    ++i_;
    if (eof()) return Step::stop;
    skip_spaces();
    if (eof() || is_terminator(cur()) || cur() >= 0x80) return Step::stop;
    return value();
  }

  Step value() {
    const int c = cur();
    if (c < 0x20 || c >= 0x7F || c == '_' || c == '.') return Step::stop;
    if (c == '[' || c == '{') {
      ++i_;
      stack_.push_back(Frame{c == '['});
      return Step::opened;
    }
    if (c == '"' || c == '\'') return string_value(false);
    const int upper = c & ~0x20;
    if (upper == 'T' || upper == 'F' || upper == 'I' || upper == 'N') return token();
    if (is_digit(c) || c == '+' || c == '-') return scalar(is_digit(c));
    return Step::stop;
  }

  // Up to the first terminator, as the parser scans a value to tell its type.
  Step token() {
    while (!eof()) {
      const int c = cur();
      if (c >= 0x80) return found(i_, stray_message(text_, i_));
      if (is_terminator(c)) break;
      ++i_;
    }
    return Step::done;
  }

  bool date_at(std::size_t k) const {
    for (std::size_t d = 0; d < 10; ++d) {
      const int c = at(k + d);
      if (d == 4 || d == 7 ? c != '-' : !is_digit(c)) return false;
    }
    return true;
  }

  // Ten characters besides underscores with dashes in the places of a date's: the parser then
  // looks past a following space for the time of a date-time.
  bool reads_as_date(std::size_t from, std::size_t to) const {
    std::size_t count = 0;
    for (std::size_t k = from; k < to; ++k) {
      const int c = at(k);
      if (c == '_') continue;
      if ((count == 4 || count == 7) && c != '-') return false;
      if (++count > 10) return false;
    }
    return count == 10;
  }

  Step scalar(bool digit_first) {
    const std::size_t start = i_;
    if (digit_first && date_at(start) && (at(start + 10) == 'T' || at(start + 10) == 't') &&
        start + 11 < text_.size() && !is_digit(at(start + 11))) {
      return found(start + 11, "a date-time needs its time right after the 'T', saw " + shown(text_, start + 11) +
                                   ": write the time in full (1979-05-27T07:32:00) or the date alone");
    }
    if (token() != Step::done) return Step::stop;
    if (cur() == ' ' && digit_first && reads_as_date(start, i_)) {
      // The parser steps past the space to look for a time, and then back over the whole
      // value: with underscores that can be more than it keeps to step back over.
      if (i_ - start > 10) {
        return found(start, "a date with underscores followed by a space: write the date as digits and dashes "
                            "only (1979-05-27), and a date-time with its time in full (1979-05-27 07:32:00)");
      }
      if (is_digit(at(i_ + 1)) && is_terminator(at(i_ + 2))) {
        return found(i_ + 1, "a date followed by a space and a lone digit: write a date-time with its time in "
                             "full (1979-05-27 07:32:00) or end the value after the date");
      }
    }
    if (cur() != ' ' || !is_digit(at(i_ + 1))) return Step::done;
    // The parser reads on to the time of a date-time; so does the shadow, to check it.
    i_ += 2;
    return token();
  }

  std::string_view text_;
  std::size_t i_ = 0;
  std::vector<Frame> stack_;
  std::optional<Finding> finding_;
};

// The parser recurses once per level of a dotted key or header and frees its tree
// recursively, and only its inline nesting is capped. Bound the nesting lexically: open inline
// arrays and tables (each counting the dots of the key that opened it), the dots of the
// current table header and of the key being read; strings and comments are skipped. This
// keeps what the parser builds to a few hundred levels at most; the exact cap is applied to
// the converted document.
std::optional<Finding> find_too_deep(std::string_view text) {
  const int limit = kMaxDepth + 1;
  std::vector<int> open;  // levels each open bracket adds
  int open_sum = 0;
  int header_depth = 0;
  int segment_dots = 0;  // dots since the last delimiter
  int pending_key = 0;   // dots of the key just closed by '='
  bool in_header = false;
  bool line_start = true;
  std::size_t i = 0;
  auto skip_string = [&]() {
    const char quote = text[i];
    const bool basic = quote == '"';
    const std::string_view triple = basic ? "\"\"\"" : "'''";
    const bool multi = text.substr(i, 3) == triple;
    i += multi ? 3 : 1;
    while (i < text.size()) {
      const char ch = text[i];
      if (basic && ch == '\\') {
        i += 2;
        continue;
      }
      if (!multi && ch == '\n') return;  // unterminated: let the parser report it
      if (ch == quote && (!multi || text.substr(i, 3) == triple)) {
        i += multi ? 3 : 1;
        return;
      }
      ++i;
    }
  };
  while (i < text.size()) {
    const char ch = text[i];
    if (ch == '"' || ch == '\'') {
      skip_string();
      line_start = false;
      continue;
    }
    if (ch == '#') {
      while (i < text.size() && text[i] != '\n') ++i;
      continue;
    }
    if (ch == ' ' || ch == '\t' || ch == '\r') {
      ++i;
      continue;
    }
    if (ch == '\n') {
      segment_dots = 0;
      pending_key = 0;
      line_start = true;
      ++i;
      continue;
    }
    if (ch == '.') {
      ++segment_dots;
      if (header_depth + open_sum + segment_dots > limit) return Finding{i, nesting_message()};
    } else if (ch == '=') {
      pending_key = segment_dots;
      segment_dots = 0;
    } else if (ch == '[' && open.empty() && line_start && !in_header) {
      in_header = true;
      header_depth = 1;
      segment_dots = 0;
      if (text.substr(i, 2) == "[[") {
        header_depth = 2;  // the array and its newest table
        ++i;
      }
    } else if (ch == ']' && in_header) {
      in_header = false;
      header_depth += segment_dots;
      segment_dots = 0;
      if (text.substr(i, 2) == "]]") ++i;
    } else if (ch == '[' || ch == '{') {
      open.push_back(pending_key + 1);
      open_sum += pending_key + 1;
      pending_key = 0;
      segment_dots = 0;
      if (open_sum + header_depth > limit) return Finding{i, nesting_message()};
    } else if (ch == ']' || ch == '}') {
      if (!open.empty()) {
        open_sum -= open.back();
        open.pop_back();
      }
      pending_key = 0;
      segment_dots = 0;
    } else if (ch == ',') {
      pending_key = 0;
      segment_dots = 0;
    }
    line_start = false;
    ++i;
  }
  return std::nullopt;
}

// Line and column of a byte offset, counted as the parser counts: in code points, from after a
// byte order mark.
Refusal locate(std::string_view text, std::size_t start, std::size_t offset) {
  Refusal at;
  std::size_t k = start;
  while (k < offset && k < text.size()) {
    if (text[k] == '\n') {
      ++at.line;
      at.column = 1;
      ++k;
    } else {
      ++at.column;
      k += decode(text, k).length;
    }
  }
  return at;
}

}  // namespace

std::string nesting_message() {
  return "tables and arrays nested deeper than " + std::to_string(kMaxDepth) + " levels";
}

std::optional<Refusal> screen(std::string_view text) {
  std::optional<Finding> first;
  const auto keep = [&](std::optional<Finding> f) {
    if (f && (!first || f->offset < first->offset)) first = std::move(f);
  };
  keep(find_too_deep(text));
  // The parser skips a byte order mark; the other passes read what comes after it, as far as
  // the text decodes.
  const std::size_t start = text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
  const std::string_view body = text.substr(start, utf8::first_invalid(text, start) - start);
  for (std::optional<Finding> f : {find_stray_character(body), Shadow(body).run()}) {
    if (f) f->offset += start;
    keep(std::move(f));
  }
  if (!first) return std::nullopt;
  Refusal refusal = locate(text, start, first->offset);
  refusal.description = std::move(first->description);
  return refusal;
}

}  // namespace vardeck::content
