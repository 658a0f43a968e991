// The one place where pack text meets the TOML parser. The parsed document is converted at
// once into the content value model, so no parser type leaves this file.
#define TOML_HEADER_ONLY 1
#define TOML_ENABLE_UNRELEASED_FEATURES 1
// With exceptions off, toml::parse returns a result holding either a table or an error, which
// parse tests before use. toml++ reads these macros on inclusion, so they must stay above the
// include.
#define TOML_EXCEPTIONS 0
#include <toml++/toml.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "sim/content/load.hpp"
#include "sim/content/screen.hpp"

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
  // Columns count from 1, so column 5 puts four spaces before the caret. The test for 0 keeps the
  // unsigned subtraction from wrapping around.
  out += gutter + " | " + std::string(at.column > 0 ? at.column - 1 : 0, ' ') + "^\n";
  out += description;
  if (out.back() != '\n') out += '\n';
  return out;
}

// Rebuilds the parsed tree as Values, with convert and convert_table calling each other. Once
// error is set the loops stop and unwind, leaving an incomplete tree that must be dropped. label
// and text are views, so their strings must outlive the converter.
struct Converter {
  std::string_view label;
  std::string_view text;
  std::optional<ContentError> error;

  void fail(const toml::node& node) {
    if (error) return;
    const auto& begin = node.source().begin;
    error = ContentError::Parse{std::string(label), error_report(text, {begin.line, begin.column}, nesting_message())};
  }

  Value convert(const toml::node& node, int depth) {
    if (const auto* table = node.as_table()) {
      // Values of the root table arrive at depth 1, and each level of nesting adds one. A
      // container at kMaxDepth still converts and one at kMaxDepth + 1 fails, which bounds the
      // recursion.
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
    // Just the date and time kinds are left here. A plain date fills dt.date alone, a plain time
    // dt.time alone, and the offset is set only when the text gives one.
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
  // What the parser cannot read safely never reaches it.
  if (const auto refused = screen(text)) {
    return err(ContentError{ContentError::Parse{
        std::string(file), error_report(text, {refused->line, refused->column}, refused->description)}});
  }
  toml::parse_result parsed = toml::parse(text, std::string_view(file));
  if (!parsed) {
    const toml::parse_error& e = parsed.error();
    const Position at{e.source().begin.line, e.source().begin.column};
    return err(ContentError{ContentError::Parse{std::string(file), error_report(text, at, e.description())}});
  }
  Converter converter{file, text, std::nullopt};
  Table table = converter.convert_table(parsed.table(), 0);
  // convert_table returns a table even after a failure, so the error must be tested before the
  // table is handed on.
  if (converter.error) return err(std::move(*converter.error));
  return table;
}

}  // namespace vardeck::content
