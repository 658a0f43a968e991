/*
 * Decides where a country may move by land and clears out divisions with no strength left.
 * WarTable is a sorted copy of the world's wars, so one built before a war starts or ends gives
 * outdated answers to passable.
 */
#include "sim/forces.hpp"

#include <utility>

#include "sim/report.hpp"

namespace vardeck::forces {
namespace {

// Order matters: (1, 2) packs to 65538, (2, 1) to 131073.
std::uint32_t war_pair(CountryId a, CountryId b) {
  return (static_cast<std::uint32_t>(a.value) << 16) | static_cast<std::uint32_t>(b.value);
}

}  // namespace

WarTable::WarTable(const WorldState& world) : countries_(world.countries.size()) {
  pairs_.reserve(world.wars.size() * 2);
  for (const War& w : world.wars) {
    if (w.attacker.index() >= countries_ || w.defender.index() >= countries_) continue;
    pairs_.push_back(war_pair(w.attacker, w.defender));
    // Stored both ways round, so at_war needs one search whichever side is named first.
    pairs_.push_back(war_pair(w.defender, w.attacker));
  }
  std::sort(pairs_.begin(), pairs_.end());
}

bool WarTable::at_war(CountryId a, CountryId b) const {
  if (a.index() >= countries_ || b.index() >= countries_) return false;
  return std::binary_search(pairs_.begin(), pairs_.end(), war_pair(a, b));
}

bool passable(const Geography& geo, const WorldState& world, const WarTable& wars, CountryId country,
              ProvinceId province) {
  if (!valid_province(geo, world, province) || geo.province(province).sea) return false;
  const std::optional<CountryId> controller = world.province(province).controller;
  if (!controller) return false;
  return *controller == country || wars.at_war(*controller, country);
}

void remove_destroyed(WorldState& world, TickReport& report) {
  std::vector<Division>& divisions = world.divisions;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < divisions.size(); ++i) {
    Division& d = divisions[i];
    if (d.strength == 0) {
      report.events.emplace_back(DivisionDestroyed{d.owner, d.number, d.template_.name, d.location});
      continue;
    }
    // Survivors shift down in their old order; the test avoids moving a division onto itself,
    // which could lose its contents.
    if (kept != i) divisions[kept] = std::move(d);
    ++kept;
  }
  divisions.resize(kept);
}

}  // namespace vardeck::forces
