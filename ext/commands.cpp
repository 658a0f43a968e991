// Country, division and army commands: each queues its commands for the next application of
// the queue and refuses nothing itself; the checks run when the queue is applied, and a
// refusal reaches the scripts as a text in the "rejected" list of a later advance.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ext/convert.hpp"
#include "ext/ids.hpp"
#include "ext/vardeck_game.hpp"
#include "sim/military.hpp"

namespace vardeck {

namespace {

std::vector<DivisionId> division_ids(const godot::PackedInt64Array& ids) {
  std::vector<DivisionId> out;
  out.reserve(static_cast<std::size_t>(ids.size()));
  for (std::int64_t i = 0; i < ids.size(); ++i) out.push_back(ext::division_arg(ids[i]));
  return out;
}

std::optional<ArmyOrder> army_order(const godot::String& kind, const godot::PackedInt64Array& provinces,
                                    std::int64_t province) {
  // Compared byte for byte: "Hold" or " hold" is no order and clears the army's one.
  const std::string text = ext::to_std(kind);
  if (text == "hold") {
    Hold hold;
    hold.provinces.reserve(static_cast<std::size_t>(provinces.size()));
    for (std::int64_t i = 0; i < provinces.size(); ++i) hold.provinces.push_back(ext::province_arg(provinces[i]));
    return ArmyOrder(std::move(hold));
  }
  if (text == "advance") return ArmyOrder(Advance{ext::province_arg(province)});
  if (text == "reserve") return ArmyOrder(Reserve{ext::province_arg(province)});
  return std::nullopt;
}

}  // namespace

void VardeckGame::set_army_order(std::int64_t country, std::int64_t army, const godot::String& kind,
                                 const godot::PackedInt64Array& provinces, std::int64_t province) {
  return changing(__func__, [&] {
    sim_.submit(SetArmyOrder{ext::country_arg(country), ext::army_arg(army), army_order(kind, provinces, province)});
  });
}

void VardeckGame::create_army(std::int64_t country) {
  return changing(__func__, [&] { sim_.submit(CreateArmy{ext::country_arg(country)}); });
}

void VardeckGame::disband_army(std::int64_t country, std::int64_t army) {
  return changing(__func__, [&] { sim_.submit(DisbandArmy{ext::country_arg(country), ext::army_arg(army)}); });
}

void VardeckGame::assign_to_army(std::int64_t country, std::int64_t army, const godot::PackedInt64Array& ids) {
  return changing(__func__, [&] {
    // No army takes the divisions out of the armies they are in.
    const std::optional<ArmyId> to = army < 0 ? std::nullopt : std::optional<ArmyId>(ext::army_arg(army));
    sim_.submit(AssignToArmy{ext::country_arg(country), to, division_ids(ids)});
  });
}

void VardeckGame::assign_commander(std::int64_t country, std::int64_t army, std::int64_t commander) {
  return changing(__func__, [&] {
    const std::optional<CommanderId> who =
        commander < 0 ? std::nullopt : std::optional<CommanderId>(ext::commander_arg(commander));
    sim_.submit(AssignCommander{ext::country_arg(country), ext::army_arg(army), who});
  });
}

void VardeckGame::set_player(std::int64_t new_player, std::int64_t old_player) {
  return changing(__func__, [&] {
    // The old country goes back to the AI first, so set_player(c, c) leaves c with the player.
    if (old_player >= 0) sim_.submit(SetAi{ext::country_arg(old_player), true});
    if (new_player >= 0) sim_.submit(SetAi{ext::country_arg(new_player), false});
  });
}

void VardeckGame::declare_war(std::int64_t country, std::int64_t target) {
  return changing(__func__, [&] { sim_.submit(DeclareWar{ext::country_arg(country), ext::country_arg(target)}); });
}

void VardeckGame::annex(std::int64_t province, std::int64_t country) {
  return changing(__func__, [&] { sim_.submit(SetOwner{ext::province_arg(province), ext::country_arg(country)}); });
}

void VardeckGame::set_production(std::int64_t country, std::int64_t equipment, std::int64_t factories) {
  return changing(__func__, [&] {
    sim_.submit(SetProduction{ext::country_arg(country), ext::equipment_arg(equipment), ext::count_arg(factories)});
  });
}

void VardeckGame::queue_construction(std::int64_t country, std::int64_t state, std::int64_t kind) {
  return changing(__func__, [&] {
    sim_.submit(QueueConstruction{ext::country_arg(country), ext::state_arg(state), ext::construction_arg(kind)});
  });
}

void VardeckGame::cancel_construction(std::int64_t country, std::int64_t index) {
  return changing(__func__, [&] { sim_.submit(CancelConstruction{ext::country_arg(country), ext::low32(index)}); });
}

void VardeckGame::recruit(std::int64_t country, std::int64_t template_index, std::int64_t province) {
  return changing(__func__, [&] {
    sim_.submit(RecruitDivision{ext::country_arg(country), ext::low32(template_index), ext::province_arg(province)});
  });
}

void VardeckGame::add_template(std::int64_t country, const godot::String& name,
                               const godot::PackedInt32Array& battalions) {
  return changing(__func__, [&] {
    // The name goes as passed, spaces and all: the command refuses a blank one when applied.
    sim_.submit(SetTemplate{ext::country_arg(country), std::nullopt, ext::to_std(name),
                            ext::battalion_counts(*sim_.content, battalions)});
  });
}

godot::Dictionary VardeckGame::move_divisions(std::int64_t country, const godot::PackedInt64Array& ids,
                                              std::int64_t target) {
  return changing(__func__, [&] {
    const CountryId c = ext::country_arg(country);
    const ProvinceId t = ext::province_arg(target);
    std::int64_t sent = 0;
    std::int64_t unreachable = 0;
    // Gathered first and submitted after every route search, so a call that fails during
    // the searches leaves the queue as it was.
    std::vector<Command> moves;
    for (std::int64_t i = 0; i < ids.size(); ++i) {
      const Division* d = sim_.world.division(ext::division_arg(ids[i]));
      if (!d || d->location == t || d->owner != c) continue;
      ext::province_geo(sim_, t);  // a target past the end of the map fails the call
      if (military::find_path(sim_.geo, *sim_.content, sim_.world, c, d->location, t)) {
        moves.emplace_back(MoveDivision{c, d->id, t});
        ++sent;
      } else {
        ++unreachable;
      }
    }
    for (Command& move : moves) sim_.submit(std::move(move));
    godot::Dictionary result;
    result["sent"] = sent;
    result["unreachable"] = unreachable;
    return result;
  });
}

void VardeckGame::stop_divisions(std::int64_t country, const godot::PackedInt64Array& ids) {
  return changing(__func__, [&] {
    const CountryId c = ext::country_arg(country);
    std::vector<Command> stops;
    stops.reserve(static_cast<std::size_t>(ids.size()));
    for (std::int64_t i = 0; i < ids.size(); ++i) stops.emplace_back(StopDivision{c, ext::division_arg(ids[i])});
    for (Command& stop : stops) sim_.submit(std::move(stop));
  });
}

}  // namespace vardeck
