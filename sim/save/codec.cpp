/*
 * Builds error texts and reads the parts of tagged values that need no templates. For an object,
 * the caller enters the brace, read_variant_key consumes the key and colon, the caller reads the
 * value, and close_tagged consumes the closing brace. A false result means the Reader holds the
 * error, so callers return it at once.
 */
#include "sim/save/codec.hpp"

namespace vardeck::save {

std::string RecordName::text() const {
  std::string out(kind);
  out += ' ';
  if (!scope.empty()) {
    out += scope;
    out += "::";
  }
  out += name;
  return out;
}

std::string RecordName::length_text(std::size_t fields) const {
  return text() + " with " + std::to_string(fields) + (fields == 1 ? " element" : " elements");
}

std::string unknown_variant(std::string_view name, std::span<const std::string_view> names) {
  std::string out = "unknown variant `";
  out += name;
  out += "`, expected one of ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += ", ";
    out += '`';
    out += names[i];
    out += '`';
  }
  return out;
}

bool read_variant_key(Reader& r, std::span<const std::string_view> names, std::size_t& index) {
  const int c = r.peek();
  if (c == -1) return r.fail_here("EOF while parsing an object");
  if (c == '}') return r.fail_here("expected value");
  if (c != '"') return r.fail_here("key must be a string");
  std::string_view key;
  if (!r.string(key)) return false;
  // After a match index is the name's position; after a miss it equals names.size(), so callers
  // may use it only on true.
  for (index = 0; index < names.size(); ++index) {
    if (names[index] == key) return r.colon();
  }
  return r.fail_back(unknown_variant(key, names));
}

bool close_tagged(Reader& r) {
  const int c = r.peek();
  if (c == '}') {
    r.bump();
    return true;
  }
  if (c == -1) return r.fail_here("EOF while parsing an object");
  // A tagged value holds exactly one member.
  return r.fail_here("expected value");
}

bool read_role(Reader& r, TemplateRole& role) {
  const int c = r.peek();
  if (c == -1) return r.fail_eof_value();
  std::size_t index = 0;
  if (c == '"') {
    std::string_view text;
    if (!r.string(text)) return false;
    // The position found is cast to the enumerator, so kTemplateRoleNames must keep TemplateRole's
    // order: "armored" gives 2.
    for (; index < kTemplateRoleNames.size(); ++index) {
      if (kTemplateRoleNames[index] == text) {
        role = static_cast<TemplateRole>(index);
        return true;
      }
    }
    return r.fail_back(unknown_variant(text, kTemplateRoleNames));
  }
  if (c != '{') return r.fail_here("expected value");
  // The tagged form of a variant without fields: {"line":null}.
  if (!r.enter() || !read_variant_key(r, kTemplateRoleNames, index)) return false;
  const int v = r.peek();
  if (v == 'n') {
    if (!r.read_null()) return false;
  } else {
    return r.invalid_type("unit");
  }
  r.leave();
  // Set before the closing brace is checked, so role may have changed even when the result is
  // false.
  role = static_cast<TemplateRole>(index);
  return close_tagged(r);
}

}  // namespace vardeck::save
