// Reading a pack's manifest from the top level of its pack.toml. The messages follow the
// record reader's forms: one line per fault, a key-path line when a field's value is at fault.
#include <string>

#include "sim/content/load.hpp"

namespace vardeck::content {

namespace {

std::string value_error(const Value& found, std::string_view expected, std::string_view key) {
  return "invalid type: " + describe(found) + ", expected " + std::string(expected) + "\nin `" + std::string(key) + "`\n";
}

}  // namespace

Result<PackInfo, std::string> read_manifest(const Table& top) {
  PackInfo info;
  bool has_id = false;
  bool has_name = false;
  bool has_version = false;
  // Keys in ascending byte order, so with several bad values the first such key is reported;
  // values are read before missing keys are looked for.
  for (const auto& [key, value] : top) {
    std::string* text_field = nullptr;
    if (key == "id") {
      text_field = &info.id;
      has_id = true;
    } else if (key == "name") {
      text_field = &info.name;
      has_name = true;
    } else if (key == "version") {
      text_field = &info.version;
      has_version = true;
    } else if (key == "requires") {
      const Array* items = value.get_if<Array>();
      if (items == nullptr) return err(value_error(value, "a sequence", key));
      for (const Value& item : *items) {
        const std::string* id = item.get_if<std::string>();
        if (id == nullptr) return err(value_error(item, "a string", key));
        info.requires_.push_back(*id);
      }
      continue;
    } else {
      continue;
    }
    const std::string* text = value.get_if<std::string>();
    if (text == nullptr) return err(value_error(value, "a string", key));
    *text_field = *text;
  }
  if (!has_id) return err(std::string("missing field `id`\n"));
  if (!has_name) return err(std::string("missing field `name`\n"));
  if (!has_version) return err(std::string("missing field `version`\n"));
  return info;
}

}  // namespace vardeck::content
