#pragma once
// The country AI's entry point, called once a game day. Its decisions are to be the same
// commands a player sends; for now it plans nothing and returns no commands.
#include <vector>

#include "sim/commands.hpp"
#include "sim/content.hpp"
#include "sim/geo.hpp"
#include "sim/world.hpp"

namespace vardeck::ai {

// The day's plan of every computer-run country, in the order the commands are to be applied.
// Plans on the world as it is when called; the only change it may make is drawing from the
// world's random generator.
std::vector<Command> daily(const Geography& geo, const Content& content, WorldState& world);

}  // namespace vardeck::ai
