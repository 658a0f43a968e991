#pragma once
// Hostile command streams for robustness tests: commands of every kind with ids that are
// valid, on the edge of their tables or garbage, applied one by one between ticks, each
// refusal checked to have changed nothing and the world checked to stay consistent.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <variant>
#include <vector>

#include "sim/sim.hpp"

namespace vardeck::hostile {

struct Totals {
  std::size_t applied = 0;
  std::size_t refused = 0;
  std::vector<std::size_t> applied_by_kind = std::vector<std::size_t>(std::variant_size_v<Command>);
  std::vector<std::size_t> events_by_kind = std::vector<std::size_t>(std::variant_size_v<Event>);
  std::size_t battle_hours = 0;
};

// Two countries with a land border, the first such pair in province order (countries 0 and 1
// when no two countries border).
std::pair<CountryId, CountryId> neighbours(const Simulation& sim);

// The world's tables agree with the map and with each other and have the given sizes.
void expect_consistent(const Simulation& sim, std::size_t provinces, std::size_t states, std::size_t countries);

// Rounds of hostile batches drawn from the seed: each round applies `commands` commands, queues
// a quarter as many more and ticks 1 to `max_hours` hours. Before each round the attackers
// send their idle divisions at the enemy; every tenth round the wars are declared again in
// case a capitulation ended them.
Totals run_hostile(Simulation& sim, std::uint64_t seed, int rounds, std::size_t commands, std::uint64_t max_hours,
                   const std::vector<std::pair<CountryId, CountryId>>& wars);

}  // namespace vardeck::hostile
