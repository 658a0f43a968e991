// Unit counters, capitals and battle markers.
#include "ext/vardeck_game.hpp"

#include <cstdint>

namespace vardeck {

godot::Array VardeckGame::capitals() const {
  return reading(__func__, []() -> godot::Array { ext::unbuilt(); });
}

godot::Array VardeckGame::unit_stacks(bool per_state) const {
  (void)per_state;
  return reading(__func__, []() -> godot::Array { ext::unbuilt(); });
}

godot::PackedVector2Array VardeckGame::battle_markers() const {
  return reading(__func__, []() -> godot::PackedVector2Array { ext::unbuilt(); });
}

}  // namespace vardeck
