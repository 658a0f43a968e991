// The economy panel and the military panels.
#include "ext/vardeck_game.hpp"

#include <cstdint>

namespace vardeck {

godot::Dictionary VardeckGame::economy_info(std::int64_t id) const {
  (void)id;
  return reading(__func__, []() -> godot::Dictionary { ext::unbuilt(); });
}

godot::Dictionary VardeckGame::army_info(std::int64_t id) const {
  (void)id;
  return reading(__func__, []() -> godot::Dictionary { ext::unbuilt(); });
}

godot::Dictionary VardeckGame::template_preview(const godot::PackedInt32Array& battalions) const {
  (void)battalions;
  return reading(__func__, []() -> godot::Dictionary { ext::unbuilt(); });
}

godot::Dictionary VardeckGame::division_info(std::int64_t id) const {
  (void)id;
  return reading(__func__, []() -> godot::Dictionary { ext::unbuilt(); });
}

godot::Array VardeckGame::armies_info(std::int64_t country) const {
  (void)country;
  return reading(__func__, []() -> godot::Array { ext::unbuilt(); });
}

godot::Array VardeckGame::commanders_info(std::int64_t country) const {
  (void)country;
  return reading(__func__, []() -> godot::Array { ext::unbuilt(); });
}

godot::PackedInt64Array VardeckGame::unassigned_divisions(std::int64_t country) const {
  (void)country;
  return reading(__func__, []() -> godot::PackedInt64Array { ext::unbuilt(); });
}

bool VardeckGame::division_exists(std::int64_t id) const {
  (void)id;
  return reading(__func__, []() -> bool { ext::unbuilt(); });
}

}  // namespace vardeck
