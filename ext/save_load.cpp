// Save files: save_game and load_game. A save error is the call's result, not its failure.
#include "ext/vardeck_game.hpp"

#include <memory>
#include <string>
#include <utility>

#include "ext/convert.hpp"
#include "sim/save.hpp"

namespace vardeck {

godot::String VardeckGame::save_game(const godot::String& path) const {
  return reading(__func__, [&] {
    const Result<Unit, SaveError> written = sim_.to_save().write(ext::to_std(path));
    return written ? godot::String() : ext::to_godot(written.error().display());
  });
}

godot::String VardeckGame::load_game(const godot::String& path) {
  return changing(__func__, [&] {
    // A load is checked against the content the node has loaded and never changes it.
    std::shared_ptr<const Content> content = sim_.content;
    Result<SaveGame, SaveError> read = SaveGame::read(ext::to_std(path));
    if (!read) return ext::to_godot(read.error().display());
    Result<Simulation, SaveError> loaded = Simulation::from_save(std::move(read).value(), std::move(content));
    if (!loaded) return ext::to_godot(loaded.error().display());
    // Only a game that stands in full replaces the running one (and resets the clock).
    replace_game(std::move(loaded).value());
    return godot::String();
  });
}

}  // namespace vardeck
