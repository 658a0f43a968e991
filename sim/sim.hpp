#pragma once
// The running game: the map, the world, the queue of commands not yet applied and the shared
// content. The closed set of commands that change the world (commands.hpp) and what a tick
// reports (report.hpp) come with it.
#include <memory>
#include <string>
#include <vector>

#include "sim/commands.hpp"
#include "sim/content.hpp"
#include "sim/geo.hpp"
#include "sim/ids.hpp"
#include "sim/report.hpp"
#include "sim/result.hpp"
#include "sim/save.hpp"
#include "sim/world.hpp"

namespace vardeck {

struct Simulation {
  Geography geo;                 // never saved: regenerated from its parameters
  WorldState world;              // saved whole
  std::vector<Command> pending;  // not yet applied, in submission order
  std::shared_ptr<const Content> content;

  // A new game on the built-in base content.
  static Simulation create(const MapGenParams& params);
  // A new game on the given content: the map generated from the parameters, the world the
  // start scenario builds on it.
  static Simulation with_content(const MapGenParams& params, std::shared_ptr<const Content> content);
  // A game on a map and world made elsewhere (hand-built situations), with nothing pending.
  static Simulation from_parts(Geography geo, WorldState world, std::shared_ptr<const Content> content);

  // The save record of the running game: version, map parameters, content identity, a copy of
  // the world and of the pending commands. The game is not changed.
  SaveGame to_save() const;
  // A game rebuilt from a save record on the given content, after these checks in this order:
  // the format version, the content fingerprint, the map parameters within bounds and the
  // regenerated map's province count, then the saved world against that map and the content.
  // The first failure is returned and nothing is made.
  static Result<Simulation, SaveError> from_save(SaveGame save, std::shared_ptr<const Content> content);

  // Queues a command; it is checked only when applied.
  void submit(Command command);
  // Applies the whole queue in submission order; refusals go into the report.
  TickReport apply_pending();
  // Checks and performs one command. A refused command changes nothing, except that an
  // assignment to an army keeps the divisions handled before the failing one.
  Result<Unit, std::string> apply(const Command& command, TickReport& report);
  // One game hour: the queue, the military hour, the clock, and on a new day the daily rules,
  // the country AI and the army orders.
  TickReport tick();
  // Sets the country's alive flag to whether it owns any province.
  void refresh_alive(CountryId country);
};

}  // namespace vardeck
