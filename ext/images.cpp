// Map geometry and images: map_size, province_at, province_center and the map images.
#include "ext/vardeck_game.hpp"

#include <cstdint>

namespace vardeck {

godot::Vector2i VardeckGame::map_size() const {
  return reading(__func__, []() -> godot::Vector2i { ext::unbuilt(); });
}

godot::Ref<godot::Image> VardeckGame::province_map_image() const {
  return reading(__func__, []() -> godot::Ref<godot::Image> { ext::unbuilt(); });
}

godot::Ref<godot::Image> VardeckGame::elevation_image() const {
  return reading(__func__, []() -> godot::Ref<godot::Image> { ext::unbuilt(); });
}

godot::Array VardeckGame::info_images(std::int64_t mode, std::int64_t selected, std::int64_t player) const {
  (void)mode;
  (void)selected;
  (void)player;
  return reading(__func__, []() -> godot::Array { ext::unbuilt(); });
}

std::int64_t VardeckGame::province_at(std::int64_t x, std::int64_t y) const {
  (void)x;
  (void)y;
  return reading(__func__, []() -> std::int64_t { ext::unbuilt(); });
}

godot::Ref<godot::Image> VardeckGame::news_map_image(std::int64_t province, std::int64_t width, std::int64_t height) const {
  (void)province;
  (void)width;
  (void)height;
  return reading(__func__, []() -> godot::Ref<godot::Image> { ext::unbuilt(); });
}

godot::Vector2 VardeckGame::province_center(std::int64_t id) const {
  (void)id;
  return reading(__func__, []() -> godot::Vector2 { ext::unbuilt(); });
}

}  // namespace vardeck
