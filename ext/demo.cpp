// The demonstrations: demo_orders and demo_war. Each makes a country declare war on its
// first neighbour, gives its forces orders through the command queue and runs the game for
// some days, returning every event of the declaration and of those hours. They change the
// game only through commands and ticks, and leave the clock's accumulator alone.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include <godot_cpp/variant/array.hpp>

#include "ext/demo.hpp"
#include "ext/events.hpp"
#include "ext/front.hpp"
#include "ext/ids.hpp"
#include "ext/vardeck_game.hpp"

namespace vardeck {

namespace {

constexpr std::int64_t kDemoWarTicks = 12 * 24;

// The owner of the first province, walking the country's provinces in id order and each
// one's neighbours in order, that another country owns. Ownership counts, not control.
std::optional<CountryId> first_neighbour(const WorldState& world, const Geography& geo, CountryId country) {
  for (const ProvinceId p : world.owned_by(country)) {
    if (!geo.has_province(p)) continue;
    for (const ProvinceId q : geo.province(p).neighbors) {
      if (!world.has_province(q)) continue;
      const std::optional<CountryId> owner = world.province(q).owner;
      if (owner && *owner != country) return owner;
    }
  }
  return std::nullopt;
}

void collect(const TickReport& report, godot::Array& events) {
  for (const Event& e : report.events) events.push_back(ext::event_dict(e));
}

}  // namespace

std::int64_t ext::demo_ticks(std::int64_t days) {
  if (days <= 0) return 0;
  constexpr std::int64_t kMaxDays = std::numeric_limits<std::int64_t>::max() / 24;
  return days > kMaxDays ? std::numeric_limits<std::int64_t>::max() : days * 24;
}

godot::Array VardeckGame::demo_orders(std::int64_t player, std::int64_t days) {
  return changing(__func__, [&] {
    godot::Array events;
    const std::optional<CountryId> p = ext::player_arg(player);
    if (!p) return events;
    const std::optional<CountryId> enemy = first_neighbour(sim_.world, sim_.geo, *p);
    if (!enemy) return events;
    const ProvinceId objective = ext::country(sim_, *enemy).capital;

    // Read before anything is applied: an army the pending commands disband still gets its
    // order, which is then refused.
    std::vector<std::pair<std::uint32_t, ArmyId>> armies;
    for (const Army& a : sim_.world.armies) {
      if (a.owner == *p) armies.emplace_back(a.number, a.id);
    }
    std::sort(armies.begin(), armies.end());

    // What the scripts had queued is applied first, then the declaration.
    sim_.submit(DeclareWar{*p, *enemy});
    collect(sim_.apply_pending(), events);

    if (!armies.empty()) sim_.submit(SetArmyOrder{*p, armies[0].second, ArmyOrder(Advance{objective})});
    if (armies.size() >= 2) {
      // Looked up after the declaration, so the new war already shapes the line.
      std::vector<ProvinceId> line = ext::front_line(sim_, *p, armies[1].second);
      if (!line.empty()) sim_.submit(SetArmyOrder{*p, armies[1].second, ArmyOrder(Hold{std::move(line)})});
    }
    sim_.apply_pending();

    const std::int64_t ticks = ext::demo_ticks(days);
    for (std::int64_t i = 0; i < ticks; ++i) collect(sim_.tick(), events);
    return events;
  });
}

godot::Array VardeckGame::demo_war(std::int64_t player) {
  return changing(__func__, [&] {
    godot::Array events;
    const std::optional<CountryId> p = ext::player_arg(player);
    if (!p) return events;
    const std::optional<CountryId> enemy = first_neighbour(sim_.world, sim_.geo, *p);
    if (!enemy) return events;

    sim_.submit(DeclareWar{*p, *enemy});
    collect(sim_.apply_pending(), events);

    // Every ready division marches on the enemy's capital; one without a route is refused
    // when applied and keeps whatever movement it had.
    const ProvinceId objective = ext::country(sim_, *enemy).capital;
    std::vector<Command> moves;
    for (const Division& d : sim_.world.divisions) {
      if (d.owner == *p && d.training == 0) moves.emplace_back(MoveDivision{*p, d.id, objective});
    }
    for (Command& move : moves) sim_.submit(std::move(move));
    sim_.apply_pending();

    for (std::int64_t i = 0; i < kDemoWarTicks; ++i) collect(sim_.tick(), events);
    return events;
  });
}

}  // namespace vardeck
