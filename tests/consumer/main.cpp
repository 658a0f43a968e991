// A new game on the built-in content, one game day: what a program linking the installed
// library can do with nothing but its headers and vardeck::sim.
#include <cstdio>

#include "sim/sim.hpp"

int main() {
  vardeck::Simulation game = vardeck::Simulation::create(vardeck::MapGenParams::defaults());
  const auto start = game.world.date;
  bool new_day = false;
  for (int hour = 0; hour < 24; ++hour) new_day = game.tick().new_day || new_day;
  std::printf("%zu countries, %lld hours played\n", game.world.countries.size(),
              static_cast<long long>(game.world.date.hours - start.hours));
  return new_day && game.world.date.hours == start.hours + 24 && !game.world.countries.empty() ? 0 : 1;
}
