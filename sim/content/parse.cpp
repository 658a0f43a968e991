// The one place where pack text meets the TOML parser. The parsed document is converted at
// once into the content value model, so no parser type leaves this file.
#define TOML_HEADER_ONLY 1
#define TOML_ENABLE_UNRELEASED_FEATURES 1
#define TOML_EXCEPTIONS 0
#include <toml++/toml.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "sim/content/load.hpp"

namespace vardeck::content {

namespace {

struct Position {
  std::uint32_t line = 1;
  std::uint32_t column = 1;
};

std::string_view line_of(std::string_view text, std::uint32_t line) {
  std::size_t start = 0;
  for (std::uint32_t i = 1; i < line; ++i) {
    const std::size_t nl = text.find('\n', start);
    if (nl == std::string_view::npos) return {};
    start = nl + 1;
  }
  std::size_t end = text.find('\n', start);
  if (end == std::string_view::npos) end = text.size();
  std::string_view out = text.substr(start, end - start);
  if (!out.empty() && out.back() == '\r') out.remove_suffix(1);
  return out;
}

// "TOML parse error at line L, column C", the offending line with a caret under the column,
// then the description.
std::string error_report(std::string_view text, Position at, std::string_view description) {
  const std::string number = std::to_string(at.line);
  const std::string gutter(number.size(), ' ');
  std::string out = "TOML parse error at line " + number + ", column " + std::to_string(at.column) + "\n";
  out += gutter + " |\n";
  out += number + " | " + std::string(line_of(text, at.line)) + "\n";
  out += gutter + " | " + std::string(at.column > 0 ? at.column - 1 : 0, ' ') + "^\n";
  out += description;
  if (out.back() != '\n') out += '\n';
  return out;
}

std::string depth_message() { return "tables and arrays nested deeper than " + std::to_string(kMaxDepth) + " levels"; }

// The parser recurses once per level of a dotted key or header and frees its tree
// recursively, and only its inline nesting is capped. Before handing text to it, bound the
// nesting lexically: open inline arrays and tables (each counting the dots of the key that
// opened it), the dots of the current table header and of the key being read; strings and
// comments are skipped. This keeps what the parser builds to a few hundred levels at most;
// the exact cap is applied to the converted document.
std::optional<Position> find_too_deep(std::string_view text) {
  const int limit = kMaxDepth + 1;
  std::vector<int> open;  // levels each open bracket adds
  int open_sum = 0;
  int header_depth = 0;
  int segment_dots = 0;   // dots since the last delimiter
  int pending_key = 0;    // dots of the key just closed by '='
  bool in_header = false;
  bool line_start = true;
  Position pos;
  std::size_t i = 0;
  auto advance = [&](std::size_t n) {
    for (std::size_t k = 0; k < n && i < text.size(); ++k, ++i) {
      if (text[i] == '\n') {
        ++pos.line;
        pos.column = 1;
      } else {
        ++pos.column;
      }
    }
  };
  auto skip_string = [&]() {
    const char quote = text[i];
    const bool basic = quote == '"';
    const bool multi = text.substr(i, 3) == std::string_view(basic ? "\"\"\"" : "'''");
    advance(multi ? 3 : 1);
    while (i < text.size()) {
      const char ch = text[i];
      if (basic && ch == '\\') {
        advance(2);
        continue;
      }
      if (!multi && ch == '\n') return;  // unterminated: let the parser report it
      if (ch == quote && (!multi || text.substr(i, 3) == std::string_view(basic ? "\"\"\"" : "'''"))) {
        advance(multi ? 3 : 1);
        return;
      }
      advance(1);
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
      while (i < text.size() && text[i] != '\n') advance(1);
      continue;
    }
    if (ch == ' ' || ch == '\t' || ch == '\r') {
      advance(1);
      continue;
    }
    if (ch == '\n') {
      segment_dots = 0;
      pending_key = 0;
      line_start = true;
      advance(1);
      continue;
    }
    if (ch == '.') {
      ++segment_dots;
      if (header_depth + open_sum + segment_dots > limit) return pos;
    } else if (ch == '=') {
      pending_key = segment_dots;
      segment_dots = 0;
    } else if (ch == '[' && open.empty() && line_start && !in_header) {
      in_header = true;
      header_depth = 1;
      segment_dots = 0;
      if (text.substr(i, 2) == "[[") {
        header_depth = 2;  // the array and its newest table
        advance(1);
      }
    } else if (ch == ']' && in_header) {
      in_header = false;
      header_depth += segment_dots;
      segment_dots = 0;
      if (text.substr(i, 2) == "]]") advance(1);
    } else if (ch == '[' || ch == '{') {
      open.push_back(pending_key + 1);
      open_sum += pending_key + 1;
      pending_key = 0;
      segment_dots = 0;
      if (open_sum + header_depth > limit) return pos;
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
    advance(1);
  }
  return std::nullopt;
}

struct Converter {
  std::string_view label;
  std::string_view text;
  std::optional<ContentError> error;

  void fail(const toml::node& node) {
    if (error) return;
    const auto& begin = node.source().begin;
    error = ContentError::Parse{std::string(label), error_report(text, {begin.line, begin.column}, depth_message())};
  }

  Value convert(const toml::node& node, int depth) {
    if (const auto* table = node.as_table()) {
      if (depth > kMaxDepth) {
        fail(node);
        return Value(Table{});
      }
      return Value(convert_table(*table, depth));
    }
    if (const auto* array = node.as_array()) {
      Array out;
      if (depth > kMaxDepth) {
        fail(node);
        return Value(std::move(out));
      }
      out.reserve(array->size());
      for (const toml::node& item : *array) {
        out.push_back(convert(item, depth + 1));
        if (error) break;
      }
      return Value(std::move(out));
    }
    if (const auto* s = node.as_string()) return Value(s->get());
    if (const auto* i = node.as_integer()) return Value(i->get());
    if (const auto* f = node.as_floating_point()) return Value(f->get());
    if (const auto* b = node.as_boolean()) return Value(b->get());
    DateTime dt;
    if (const auto* d = node.as_date()) {
      dt.date = convert_date(d->get());
    } else if (const auto* t = node.as_time()) {
      dt.time = convert_time(t->get());
    } else if (const auto* full = node.as_date_time()) {
      const toml::date_time& v = full->get();
      dt.date = convert_date(v.date);
      dt.time = convert_time(v.time);
      if (v.offset) dt.offset_minutes = v.offset->minutes;
    }
    return Value(std::move(dt));
  }

  Table convert_table(const toml::table& table, int depth) {
    Table out;
    for (const auto& [key, node] : table) {
      out.emplace(std::string(key.str()), convert(node, depth + 1));
      if (error) break;
    }
    return out;
  }

  static LocalDate convert_date(const toml::date& d) { return LocalDate{d.year, d.month, d.day}; }
  static LocalTime convert_time(const toml::time& t) { return LocalTime{t.hour, t.minute, t.second, t.nanosecond}; }
};

}  // namespace

Result<Table, ContentError> parse(std::string_view file, std::string_view text) {
  if (const auto at = find_too_deep(text)) {
    return err(ContentError{ContentError::Parse{std::string(file), error_report(text, *at, depth_message())}});
  }
  toml::parse_result parsed = toml::parse(text, std::string_view(file));
  if (!parsed) {
    const toml::parse_error& e = parsed.error();
    const Position at{e.source().begin.line, e.source().begin.column};
    return err(ContentError{ContentError::Parse{std::string(file), error_report(text, at, e.description())}});
  }
  Converter converter{file, text, std::nullopt};
  Table table = converter.convert_table(parsed.table(), 0);
  if (converter.error) return err(std::move(*converter.error));
  return table;
}

}  // namespace vardeck::content
