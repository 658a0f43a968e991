// Country, division and army commands: each queues its commands for the next advance.
#include "ext/vardeck_game.hpp"

#include <cstdint>

namespace vardeck {

void VardeckGame::set_army_order(std::int64_t country, std::int64_t army, const godot::String& kind, const godot::PackedInt64Array& provinces, std::int64_t province) {
  (void)country;
  (void)army;
  (void)kind;
  (void)provinces;
  (void)province;
  return changing(__func__, []() -> void { ext::unbuilt(); });
}

void VardeckGame::create_army(std::int64_t country) {
  (void)country;
  return changing(__func__, []() -> void { ext::unbuilt(); });
}

void VardeckGame::disband_army(std::int64_t country, std::int64_t army) {
  (void)country;
  (void)army;
  return changing(__func__, []() -> void { ext::unbuilt(); });
}

void VardeckGame::assign_to_army(std::int64_t country, std::int64_t army, const godot::PackedInt64Array& ids) {
  (void)country;
  (void)army;
  (void)ids;
  return changing(__func__, []() -> void { ext::unbuilt(); });
}

void VardeckGame::assign_commander(std::int64_t country, std::int64_t army, std::int64_t commander) {
  (void)country;
  (void)army;
  (void)commander;
  return changing(__func__, []() -> void { ext::unbuilt(); });
}

void VardeckGame::set_player(std::int64_t new_player, std::int64_t old_player) {
  (void)new_player;
  (void)old_player;
  return changing(__func__, []() -> void { ext::unbuilt(); });
}

void VardeckGame::declare_war(std::int64_t country, std::int64_t target) {
  (void)country;
  (void)target;
  return changing(__func__, []() -> void { ext::unbuilt(); });
}

void VardeckGame::annex(std::int64_t province, std::int64_t country) {
  (void)province;
  (void)country;
  return changing(__func__, []() -> void { ext::unbuilt(); });
}

void VardeckGame::set_production(std::int64_t country, std::int64_t equipment, std::int64_t factories) {
  (void)country;
  (void)equipment;
  (void)factories;
  return changing(__func__, []() -> void { ext::unbuilt(); });
}

void VardeckGame::queue_construction(std::int64_t country, std::int64_t state, std::int64_t kind) {
  (void)country;
  (void)state;
  (void)kind;
  return changing(__func__, []() -> void { ext::unbuilt(); });
}

void VardeckGame::cancel_construction(std::int64_t country, std::int64_t index) {
  (void)country;
  (void)index;
  return changing(__func__, []() -> void { ext::unbuilt(); });
}

void VardeckGame::recruit(std::int64_t country, std::int64_t template_index, std::int64_t province) {
  (void)country;
  (void)template_index;
  (void)province;
  return changing(__func__, []() -> void { ext::unbuilt(); });
}

void VardeckGame::add_template(std::int64_t country, const godot::String& name, const godot::PackedInt32Array& battalions) {
  (void)country;
  (void)name;
  (void)battalions;
  return changing(__func__, []() -> void { ext::unbuilt(); });
}

godot::Dictionary VardeckGame::move_divisions(std::int64_t country, const godot::PackedInt64Array& ids, std::int64_t target) {
  (void)country;
  (void)ids;
  (void)target;
  return changing(__func__, []() -> godot::Dictionary { ext::unbuilt(); });
}

void VardeckGame::stop_divisions(std::int64_t country, const godot::PackedInt64Array& ids) {
  (void)country;
  (void)ids;
  return changing(__func__, []() -> void { ext::unbuilt(); });
}

}  // namespace vardeck
