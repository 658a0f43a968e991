#include "ext/convert.hpp"

namespace vardeck::ext {

godot::String to_godot(std::string_view text) {
  return godot::String::utf8(text.data(), static_cast<std::int64_t>(text.size()));
}

std::string to_std(const godot::String& text) {
  const godot::CharString bytes = text.utf8();
  return std::string(bytes.get_data(), static_cast<std::size_t>(bytes.length()));
}

godot::Color color_of(const std::array<std::uint8_t, 3>& rgb) {
  return godot::Color(static_cast<float>(rgb[0]) / 255.0f, static_cast<float>(rgb[1]) / 255.0f,
                      static_cast<float>(rgb[2]) / 255.0f, 1.0f);
}

godot::PackedStringArray string_array(const std::vector<std::string>& texts) {
  godot::PackedStringArray out;
  for (const std::string& text : texts) out.push_back(to_godot(text));
  return out;
}

}  // namespace vardeck::ext
