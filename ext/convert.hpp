#pragma once
// Game values to engine values and back: texts (UTF-8 on the game's side), colours, lists.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/packed_int64_array.hpp>
#include <godot_cpp/variant/packed_string_array.hpp>
#include <godot_cpp/variant/string.hpp>

namespace vardeck::ext {

godot::String to_godot(std::string_view text);
std::string to_std(const godot::String& text);

// Three colour bytes (red, green, blue) as the engine's colour: each byte / 255.0 in 32-bit
// floats, alpha 1.
godot::Color color_of(const std::array<std::uint8_t, 3>& rgb);

godot::PackedStringArray string_array(const std::vector<std::string>& texts);

// Ids (any of the strong id types) as engine ints, in order.
template <class IdType>
godot::PackedInt64Array id_array(const std::vector<IdType>& ids) {
  godot::PackedInt64Array out;
  out.resize(static_cast<std::int64_t>(ids.size()));
  for (std::size_t i = 0; i < ids.size(); ++i) out.set(static_cast<std::int64_t>(i), ids[i].value);
  return out;
}

}  // namespace vardeck::ext
