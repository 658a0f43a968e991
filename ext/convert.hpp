#pragma once
// Game values to engine values and back: texts (UTF-8 on the game's side), colours, lists.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/packed_int64_array.hpp>
#include <godot_cpp/variant/packed_string_array.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include "sim/sim.hpp"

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

// Unsigned 64-bit amounts as engine ints, in order, each kept bit for bit (2^64 - 1 is -1).
godot::PackedInt64Array packed_i64(const std::vector<std::uint64_t>& values);

// Byte-sized counts and levels as engine ints, each widened.
godot::PackedInt32Array packed_bytes(const std::vector<std::uint8_t>& values);

// A script's battalion counts as one count per battalion type of the content: each clamped
// to 0..255, missing entries 0, entries past the battalion table ignored.
std::vector<std::uint8_t> battalion_counts(const Content& content, const godot::PackedInt32Array& battalions);

// Where a division stands on the map: its province's centre, moved toward the next province
// of its path by the share of the step's route cost it has covered (at most all of it).
// Fails the call for a province past the end of the map.
godot::Vector2 division_position(const Simulation& sim, const Division& division);

}  // namespace vardeck::ext
