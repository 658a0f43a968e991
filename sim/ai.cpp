#include "sim/ai.hpp"

namespace vardeck::ai {

// The planner has not been written yet: computer-run countries make no decisions, and nothing
// is drawn from the generator, so games stay reproducible when it arrives.
std::vector<Command> daily(const Geography&, const Content&, WorldState&) { return {}; }

}  // namespace vardeck::ai
