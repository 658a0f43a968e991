// The content catalogue: content_info.
#include "ext/vardeck_game.hpp"

#include <cstdint>

namespace vardeck {

godot::Dictionary VardeckGame::content_info() const {
  return reading(__func__, []() -> godot::Dictionary { ext::unbuilt(); });
}

}  // namespace vardeck
