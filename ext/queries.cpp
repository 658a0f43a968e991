// Province, state and country queries.
#include "ext/vardeck_game.hpp"

#include <cstdint>

namespace vardeck {

std::int64_t VardeckGame::country_count() const {
  return reading(__func__, []() -> std::int64_t { ext::unbuilt(); });
}

godot::Dictionary VardeckGame::province_info(std::int64_t id) const {
  (void)id;
  return reading(__func__, []() -> godot::Dictionary { ext::unbuilt(); });
}

godot::Dictionary VardeckGame::state_info(std::int64_t id) const {
  (void)id;
  return reading(__func__, []() -> godot::Dictionary { ext::unbuilt(); });
}

godot::Dictionary VardeckGame::country_info(std::int64_t id) const {
  (void)id;
  return reading(__func__, []() -> godot::Dictionary { ext::unbuilt(); });
}

bool VardeckGame::at_war(std::int64_t a, std::int64_t b) const {
  (void)a;
  (void)b;
  return reading(__func__, []() -> bool { ext::unbuilt(); });
}

godot::String VardeckGame::can_build(std::int64_t country, std::int64_t state, std::int64_t kind) const {
  (void)country;
  (void)state;
  (void)kind;
  return reading(__func__, []() -> godot::String { ext::unbuilt(); });
}

}  // namespace vardeck
