/*
 * Translates between the game's values and the engine's, and places a division between two
 * provinces for drawing. The list helpers build new engine arrays in the order of their input.
 * Values from scripts are brought into range in battalion_counts before they reach a command.
 */
#include "ext/convert.hpp"

#include <algorithm>

#include "ext/ids.hpp"
#include "sim/military.hpp"

namespace vardeck::ext {

godot::String to_godot(std::string_view text) {
  return godot::String::utf8(text.data(), static_cast<std::int64_t>(text.size()));
}

std::string to_std(const godot::String& text) {
  const godot::CharString bytes = text.utf8();
  // The length is passed along, so a zero byte inside the text does not cut it short.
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

godot::PackedInt64Array packed_i64(const std::vector<std::uint64_t>& values) {
  godot::PackedInt64Array out;
  out.resize(static_cast<std::int64_t>(values.size()));
  for (std::size_t i = 0; i < values.size(); ++i) {
    out.set(static_cast<std::int64_t>(i), static_cast<std::int64_t>(values[i]));
  }
  return out;
}

godot::PackedInt32Array packed_bytes(const std::vector<std::uint8_t>& values) {
  godot::PackedInt32Array out;
  out.resize(static_cast<std::int64_t>(values.size()));
  for (std::size_t i = 0; i < values.size(); ++i) {
    out.set(static_cast<std::int64_t>(i), static_cast<std::int32_t>(values[i]));
  }
  return out;
}

std::vector<std::uint8_t> battalion_counts(const Content& content, const godot::PackedInt32Array& battalions) {
  std::vector<std::uint8_t> counts(content.battalions.size(), 0);
  const std::size_t given = static_cast<std::size_t>(std::max<std::int64_t>(battalions.size(), 0));
  const std::size_t n = std::min(counts.size(), given);
  for (std::size_t i = 0; i < n; ++i) {
    // Clamping has to come before the narrowing: 300 becomes 255 rather than 44, and -1 becomes 0
    // rather than 255.
    counts[i] = static_cast<std::uint8_t>(std::clamp<std::int32_t>(battalions[static_cast<std::int64_t>(i)], 0, 255));
  }
  return counts;
}

godot::Vector2 division_position(const Simulation& sim, const Division& division) {
  const PointF c0 = province_geo(sim, division.location).center;
  // A division without a next step stands on its province's centre.
  if (!division.movement || division.movement->path.empty()) return godot::Vector2(c0.x, c0.y);
  const ProvinceId next = division.movement->path.front();
  const PointF c1 = province_geo(sim, next).center;
  // At least 1, since the cost is the divisor below.
  const std::uint64_t cost =
      std::max<std::uint64_t>(military::step_cost(sim.geo, *sim.content, sim.world, division.location, next), 1);
  // With progress 30 and cost 120, t is 0.25, so a step from x 100 to x 200 is drawn at 125. The
  // cap keeps the point from running past the next centre when progress exceeds the cost.
  const float t = std::min(static_cast<float>(division.movement->progress) / static_cast<float>(cost), 1.0f);
  return godot::Vector2(c0.x + (c1.x - c0.x) * t, c0.y + (c1.y - c0.y) * t);
}

}  // namespace vardeck::ext
