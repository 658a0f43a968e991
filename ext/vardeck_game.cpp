// The node itself, its registration and the lifecycle methods: load_content and new_game.
#include "ext/vardeck_game.hpp"

#include <memory>
#include <utility>
#include <vector>

#include <godot_cpp/variant/variant.hpp>

#include "ext/convert.hpp"
#include "ext/ids.hpp"
#include "ext/method_table.hpp"
#include "ext/register_types.hpp"
#include "sim/content.hpp"

namespace vardeck {

namespace {

// The packs of load_content: every Dictionary of the array is one pack, its keys and values
// turned into text the way the engine prints them; other elements are skipped. A later key
// with the same text replaces an earlier one.
std::vector<PackSource> pack_sources(const godot::Array& packs) {
  std::vector<PackSource> sources;
  for (int64_t i = 0; i < packs.size(); ++i) {
    const godot::Variant& element = packs[i];
    if (element.get_type() != godot::Variant::DICTIONARY) continue;
    const godot::Dictionary files = element;
    const godot::Array names = files.keys();
    PackSource source;
    for (int64_t k = 0; k < names.size(); ++k) {
      const godot::Variant& name = names[k];
      source[ext::to_std(name.stringify())] = ext::to_std(files[name].stringify());
    }
    sources.push_back(std::move(source));
  }
  return sources;
}

}  // namespace

VardeckGame::VardeckGame() : sim_(Simulation::create(game_params(MapGenParams::defaults().seed))) {}

VardeckGame::~VardeckGame() = default;

MapGenParams VardeckGame::game_params(std::int64_t seed) {
  MapGenParams params = MapGenParams::defaults();
  params.seed = ext::seed_arg(seed);
  return params;
}

void VardeckGame::_bind_methods() {
  const ext::EngineInterface& engine = ext::engine_interface();
  if (engine.register_method == nullptr) {
    ext::report_failure("_bind_methods", "the engine's interface was not bound; no method is registered");
    return;
  }
  ext::register_methods(engine, get_class_static());
}

void VardeckGame::replace_game(Simulation next) {
  sim_ = std::move(next);
  hour_accumulator_ = 0.0;
}

godot::String VardeckGame::load_content(const godot::Array& packs, std::int64_t seed) {
  return changing(__func__, [&]() -> godot::String {
    Result<Content, ContentError> loaded = Content::load(pack_sources(packs));
    if (!loaded) return ext::to_godot(loaded.error().display());
    auto content = std::make_shared<const Content>(std::move(loaded).value());
    // The new game stands before the old one is dropped.
    replace_game(Simulation::with_content(game_params(seed), std::move(content)));
    return godot::String();
  });
}

void VardeckGame::new_game(std::int64_t seed) {
  changing(__func__, [&] { replace_game(Simulation::with_content(game_params(seed), sim_.content)); });
}

}  // namespace vardeck
