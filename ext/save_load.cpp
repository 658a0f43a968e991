// Save files: save_game and load_game.
#include "ext/vardeck_game.hpp"

#include <cstdint>

namespace vardeck {

godot::String VardeckGame::save_game(const godot::String& path) const {
  (void)path;
  return reading(__func__, []() -> godot::String { ext::unbuilt(); });
}

godot::String VardeckGame::load_game(const godot::String& path) {
  (void)path;
  return changing(__func__, []() -> godot::String { ext::unbuilt(); });
}

}  // namespace vardeck
