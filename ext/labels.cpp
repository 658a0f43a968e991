// Country labels: country_labels.
#include "ext/vardeck_game.hpp"

#include <cstdint>

namespace vardeck {

godot::Array VardeckGame::country_labels() const {
  return reading(__func__, []() -> godot::Array { ext::unbuilt(); });
}

}  // namespace vardeck
