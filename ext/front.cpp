// The front suggestion: suggest_front.
#include "ext/front.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>

#include "ext/convert.hpp"
#include "ext/ids.hpp"
#include "ext/vardeck_game.hpp"
#include "sim/geo.hpp"

namespace vardeck {

namespace ext {

namespace {

// A key whose unsigned order is the total order of 32-bit floats.
std::uint32_t total_order_key(float v) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(v);
  return (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
}

bool on_front(const Simulation& sim, CountryId country, bool at_war, const ProvinceGeo& province) {
  for (const ProvinceId q : province.neighbors) {
    if (!sim.world.has_province(q)) continue;
    const std::optional<CountryId> other = sim.world.province(q).controller;
    if (!other || *other == country) continue;
    if (!at_war || sim.world.at_war(country, *other)) return true;
  }
  return false;
}

}  // namespace

std::vector<ProvinceId> front_line(const Simulation& sim, CountryId country, ArmyId army) {
  const WorldState& world = sim.world;
  // The army's divisions, whoever owns the army: they give the reference and the length.
  std::size_t members = 0;
  std::optional<ProvinceId> first_member;
  for (const Division& d : world.divisions) {
    if (d.army != army) continue;
    if (!first_member) first_member = d.location;
    ++members;
  }
  const bool at_war = std::any_of(world.wars.begin(), world.wars.end(),
                                  [&](const War& w) { return w.attacker == country || w.defender == country; });

  std::vector<ProvinceId> candidates;
  for (const ProvinceId p : sim.geo.land_provinces()) {
    if (!world.has_province(p) || world.province(p).controller != country) continue;
    if (on_front(sim, country, at_war, sim.geo.province(p))) candidates.push_back(p);
  }

  // A country past the end of the table fails the call, also when the army has members.
  const Country& owner = ext::country(sim, country);
  const PointF from = province_geo(sim, first_member ? *first_member : owner.capital).center;
  struct Ranked {
    std::uint32_t key;
    ProvinceId province;
  };
  std::vector<Ranked> ranked;
  ranked.reserve(candidates.size());
  for (const ProvinceId p : candidates) {
    // Only the order of the distances matters, so no square root is taken.
    ranked.push_back({total_order_key(geo::squared_distance(from, sim.geo.province(p).center)), p});
  }
  std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
    return a.key != b.key ? a.key < b.key : a.province < b.province;
  });
  const std::size_t n = std::min(std::max<std::size_t>(2 * members, 3), ranked.size());
  std::vector<ProvinceId> line;
  line.reserve(n);
  for (std::size_t i = 0; i < n; ++i) line.push_back(ranked[i].province);
  return line;
}

}  // namespace ext

godot::PackedInt64Array VardeckGame::suggest_front(std::int64_t country, std::int64_t army) const {
  return reading(__func__,
                 [&] { return ext::id_array(ext::front_line(sim_, ext::country_arg(country), ext::army_arg(army))); });
}

}  // namespace vardeck
