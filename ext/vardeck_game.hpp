#pragma once
// VardeckGame, the node class the library registers with the engine: it owns the running game
// (a Simulation) and the clock that turns real seconds into game hours, and offers the scripts
// the 50 methods of the method table (ext/method_table.hpp) in its order. Each method is
// defined in the file of its subject (see the comments below) and runs its body through
// reading() or changing(), which borrow the node and turn any failure into one error message.
#include <cstdint>
#include <utility>

#include <godot_cpp/classes/image.hpp>
#include <godot_cpp/classes/node.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/packed_int64_array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/vector2.hpp>
#include <godot_cpp/variant/vector2i.hpp>

#include "ext/call.hpp"
#include "sim/geo.hpp"
#include "sim/sim.hpp"

namespace vardeck {

class VardeckGame : public godot::Node {
  GDCLASS(VardeckGame, godot::Node)

 public:
  // The default game: seed 1936, default map parameters, built-in base content.
  VardeckGame();
  ~VardeckGame() override;

  // The default map parameters with the script's seed (all 64 bits kept).
  static MapGenParams game_params(std::int64_t seed);

  // vardeck_game.cpp: lifecycle.
  godot::String load_content(const godot::Array& packs, std::int64_t seed);
  void new_game(std::int64_t seed);
  // clock.cpp: the clock.
  godot::Dictionary advance(double delta, bool paused, std::int64_t speed, std::int64_t player);
  godot::PackedInt32Array date() const;

  // catalogue.cpp: the content catalogue.
  godot::Dictionary content_info() const;

  // save_load.cpp: save files.
  godot::String save_game(const godot::String& path) const;
  godot::String load_game(const godot::String& path);

  // images.cpp: map geometry and images.
  godot::Vector2i map_size() const;
  godot::Ref<godot::Image> province_map_image() const;
  godot::Ref<godot::Image> elevation_image() const;
  godot::Array info_images(std::int64_t mode, std::int64_t selected, std::int64_t player) const;
  std::int64_t province_at(std::int64_t x, std::int64_t y) const;
  godot::Ref<godot::Image> news_map_image(std::int64_t province, std::int64_t width, std::int64_t height) const;
  godot::Vector2 province_center(std::int64_t id) const;

  // labels.cpp: country labels.
  godot::Array country_labels() const;

  // counters.cpp: unit counters, capitals and battle markers.
  godot::Array capitals() const;
  godot::Array unit_stacks(bool per_state) const;
  godot::PackedVector2Array battle_markers() const;

  // queries.cpp: province, state and country queries.
  std::int64_t country_count() const;
  godot::Dictionary province_info(std::int64_t id) const;
  godot::Dictionary state_info(std::int64_t id) const;
  godot::Dictionary country_info(std::int64_t id) const;
  bool at_war(std::int64_t a, std::int64_t b) const;
  godot::String can_build(std::int64_t country, std::int64_t state, std::int64_t kind) const;

  // panels.cpp: the economy panel and the military panels.
  godot::Dictionary economy_info(std::int64_t id) const;
  godot::Dictionary army_info(std::int64_t id) const;
  godot::Dictionary template_preview(const godot::PackedInt32Array& battalions) const;
  godot::Dictionary division_info(std::int64_t id) const;
  godot::Array armies_info(std::int64_t country) const;
  godot::Array commanders_info(std::int64_t country) const;
  godot::PackedInt64Array unassigned_divisions(std::int64_t country) const;
  bool division_exists(std::int64_t id) const;

  // front.cpp: the front suggestion.
  godot::PackedInt64Array suggest_front(std::int64_t country, std::int64_t army) const;

  // commands.cpp: country, division and army commands (they only queue commands).
  void set_army_order(std::int64_t country, std::int64_t army, const godot::String& kind,
                      const godot::PackedInt64Array& provinces, std::int64_t province);
  void create_army(std::int64_t country);
  void disband_army(std::int64_t country, std::int64_t army);
  void assign_to_army(std::int64_t country, std::int64_t army, const godot::PackedInt64Array& ids);
  void assign_commander(std::int64_t country, std::int64_t army, std::int64_t commander);
  void set_player(std::int64_t new_player, std::int64_t old_player);
  void declare_war(std::int64_t country, std::int64_t target);
  void annex(std::int64_t province, std::int64_t country);
  void set_production(std::int64_t country, std::int64_t equipment, std::int64_t factories);
  void queue_construction(std::int64_t country, std::int64_t state, std::int64_t kind);
  void cancel_construction(std::int64_t country, std::int64_t index);
  void recruit(std::int64_t country, std::int64_t template_index, std::int64_t province);
  void add_template(std::int64_t country, const godot::String& name, const godot::PackedInt32Array& battalions);
  godot::Dictionary move_divisions(std::int64_t country, const godot::PackedInt64Array& ids, std::int64_t target);
  void stop_divisions(std::int64_t country, const godot::PackedInt64Array& ids);

  // demo.cpp: the demonstrations.
  godot::Array demo_orders(std::int64_t player, std::int64_t days);
  godot::Array demo_war(std::int64_t player);

  // For C++ callers (tests, tools); not visible to scripts.
  const Simulation& simulation() const { return sim_; }
  Simulation& simulation() { return sim_; }
  double hour_accumulator() const { return hour_accumulator_; }

 protected:
  static void _bind_methods();

  // A read-only method's body, run with shared access to the node. Pass __func__ as the
  // method name: it is the registered name.
  template <class Body>
  auto reading(const char* method, Body&& body) const {
    return ext::guarded_call(access_, ext::Access::shared, method, std::forward<Body>(body));
  }
  // A changing method's body, run with exclusive access to the node.
  template <class Body>
  auto changing(const char* method, Body&& body) {
    return ext::guarded_call(access_, ext::Access::exclusive, method, std::forward<Body>(body));
  }

  // Replaces the running game and resets the clock (load_content, new_game, load_game).
  void replace_game(Simulation next);

 private:
  Simulation sim_;
  double hour_accumulator_ = 0.0;  // game hours owed to the simulation, not yet run
  mutable ext::AccessCounter access_;
};

}  // namespace vardeck
