// The demonstrations: demo_orders and demo_war.
#include "ext/vardeck_game.hpp"

#include <cstdint>

namespace vardeck {

godot::Array VardeckGame::demo_orders(std::int64_t player, std::int64_t days) {
  (void)player;
  (void)days;
  return changing(__func__, []() -> godot::Array { ext::unbuilt(); });
}

godot::Array VardeckGame::demo_war(std::int64_t player) {
  (void)player;
  return changing(__func__, []() -> godot::Array { ext::unbuilt(); });
}

}  // namespace vardeck
