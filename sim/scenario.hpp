#pragma once
// The start of a new game: from a generated map and the content to the opening world, with
// countries, capitals, territories, economies, divisions, armies and commanders. Every chance
// comes from one stream seeded from the map seed, so the same map and content always give
// the same world, draw for draw.
#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "sim/content.hpp"
#include "sim/geo.hpp"
#include "sim/rng.hpp"
#include "sim/world.hpp"

namespace vardeck::scenario {

// Xor-ed into the map seed to seed the scenario's stream, which then becomes the world's rng.
inline constexpr std::uint64_t kSeedMix = 0xc2d0dba97f4a7c14ULL;

// The opening world of a new game on this map and content.
WorldState initial_state(const Geography& geo, const Content& content);

// A country's tag: the first three ASCII letters of its name in upper case; when that is
// shorter than three letters or already given, the first letter (X without one) and two
// random letters until it is new. The tag is added to `given`.
std::string country_tag(std::string_view name, std::set<std::string>& given, Rng& rng);

// The colour of the country at `index`: the hue steps round the wheel by the golden ratio,
// saturation and value are drawn (two draws).
std::array<std::uint8_t, 3> country_color(std::uint32_t index, Rng& rng);

// The starting factories of each production line, in equipment order: each line takes its
// share (percent) of the military factories and the last line with a share the remainder.
std::vector<std::uint32_t> start_line_factories(const Content& content, std::uint32_t military);

// The number of divisions a country of this population starts with: one per five million
// inhabitants, at least 1 and at most 20.
std::uint32_t start_division_count(std::uint64_t population);

}  // namespace vardeck::scenario
