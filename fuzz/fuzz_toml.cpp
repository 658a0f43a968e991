// The TOML conversion of pack text on arbitrary bytes: content::parse gives a table nested no
// deeper than the cap, or a parse error that reads as one; never undefined behaviour, a failed
// assertion or a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include "sim/content/load.hpp"

namespace {

using vardeck::content::Array;
using vardeck::content::Table;
using vardeck::content::Value;

void require(bool ok) {
  if (!ok) std::abort();
}

int depth_of(const Value& value);

int depth_of(const Table& table) {
  int deepest = 0;
  for (const auto& [key, value] : table) deepest = std::max(deepest, depth_of(value));
  return deepest;
}

// Levels of tables and arrays below and including this value.
int depth_of(const Value& value) {
  if (const auto* table = value.get_if<Table>()) return 1 + depth_of(*table);
  if (const auto* array = value.get_if<Array>()) {
    int deepest = 0;
    for (const Value& item : *array) deepest = std::max(deepest, depth_of(item));
    return 1 + deepest;
  }
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto parsed = vardeck::content::parse("fuzz.toml", text);
  if (parsed.ok()) {
    require(depth_of(parsed.value()) <= vardeck::content::kMaxDepth);
  } else {
    const auto* error = std::get_if<vardeck::ContentError::Parse>(&parsed.error().kind);
    require(error != nullptr);
    require(error->file == "fuzz.toml");
    require(error->message.rfind("TOML parse error at line ", 0) == 0);
    require(error->message.back() == '\n');
  }
  return 0;
}
