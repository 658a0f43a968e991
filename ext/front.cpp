// The front suggestion: suggest_front.
#include "ext/vardeck_game.hpp"

#include <cstdint>

namespace vardeck {

godot::PackedInt64Array VardeckGame::suggest_front(std::int64_t country, std::int64_t army) const {
  (void)country;
  (void)army;
  return reading(__func__, []() -> godot::PackedInt64Array { ext::unbuilt(); });
}

}  // namespace vardeck
