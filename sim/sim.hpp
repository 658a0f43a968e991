#pragma once
// The running game: the map, the world, the queue of commands not yet applied and the shared
// content; the closed set of commands that change the world; what a tick reports.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "sim/content.hpp"
#include "sim/geo.hpp"
#include "sim/ids.hpp"
#include "sim/orders.hpp"
#include "sim/result.hpp"
#include "sim/world.hpp"

namespace vardeck {

// Commands. Every kind but SetOwner names its issuing country first. Field order is the
// save file's order.
struct SetOwner {
  ProvinceId province;
  CountryId country;  // the new owner
  friend bool operator==(const SetOwner&, const SetOwner&) = default;
};
struct SetProduction {
  CountryId country;
  EquipmentId equipment;
  std::uint32_t factories = 0;
  friend bool operator==(const SetProduction&, const SetProduction&) = default;
};
struct QueueConstruction {
  CountryId country;
  StateId state;
  ConstructionId kind;
  friend bool operator==(const QueueConstruction&, const QueueConstruction&) = default;
};
struct CancelConstruction {
  CountryId country;
  std::uint32_t index = 0;  // position in the construction queue
  friend bool operator==(const CancelConstruction&, const CancelConstruction&) = default;
};
struct SetTemplate {
  CountryId country;
  std::optional<std::uint32_t> index;  // position in the template list; none adds one
  std::string name;
  std::vector<std::uint8_t> battalions;
  friend bool operator==(const SetTemplate&, const SetTemplate&) = default;
};
struct RecruitDivision {
  CountryId country;
  std::uint32_t template_ = 0;  // position in the template list; saved as "template"
  ProvinceId province;
  friend bool operator==(const RecruitDivision&, const RecruitDivision&) = default;
};
struct MoveDivision {
  CountryId country;
  DivisionId division;
  ProvinceId target;
  friend bool operator==(const MoveDivision&, const MoveDivision&) = default;
};
struct StopDivision {
  CountryId country;
  DivisionId division;
  friend bool operator==(const StopDivision&, const StopDivision&) = default;
};
struct DeclareWar {
  CountryId country;
  CountryId target;
  friend bool operator==(const DeclareWar&, const DeclareWar&) = default;
};
struct SetAi {
  CountryId country;
  bool enabled = false;
  friend bool operator==(const SetAi&, const SetAi&) = default;
};
struct CreateArmy {
  CountryId country;
  friend bool operator==(const CreateArmy&, const CreateArmy&) = default;
};
struct DisbandArmy {
  CountryId country;
  ArmyId army;
  friend bool operator==(const DisbandArmy&, const DisbandArmy&) = default;
};
struct AssignToArmy {
  CountryId country;
  std::optional<ArmyId> army;  // none takes the divisions out of their armies
  std::vector<DivisionId> divisions;
  friend bool operator==(const AssignToArmy&, const AssignToArmy&) = default;
};
struct AssignCommander {
  CountryId country;
  ArmyId army;
  std::optional<CommanderId> commander;  // none leaves the army without one
  friend bool operator==(const AssignCommander&, const AssignCommander&) = default;
};
struct SetArmyOrder {
  CountryId country;
  ArmyId army;
  std::optional<ArmyOrder> order;  // none clears the order
  friend bool operator==(const SetArmyOrder&, const SetArmyOrder&) = default;
};

// The variant index is the command's number (0 to 14); the order is fixed.
using Command = std::variant<SetOwner, SetProduction, QueueConstruction, CancelConstruction,
                             SetTemplate, RecruitDivision, MoveDivision, StopDivision, DeclareWar,
                             SetAi, CreateArmy, DisbandArmy, AssignToArmy, AssignCommander,
                             SetArmyOrder>;

// The variant's name, "SetOwner" to "SetArmyOrder"; the issuing country (none for SetOwner).
inline std::string_view command_name(const Command& command) {
  static constexpr std::array<std::string_view, std::variant_size_v<Command>> kNames = {
      "SetOwner",      "SetProduction", "QueueConstruction", "CancelConstruction",
      "SetTemplate",   "RecruitDivision", "MoveDivision",    "StopDivision",
      "DeclareWar",    "SetAi",         "CreateArmy",        "DisbandArmy",
      "AssignToArmy",  "AssignCommander", "SetArmyOrder"};
  return kNames[command.index()];
}

inline std::optional<CountryId> command_country(const Command& command) {
  return std::visit(
      [](const auto& c) -> std::optional<CountryId> {
        if constexpr (std::is_same_v<std::decay_t<decltype(c)>, SetOwner>) {
          return std::nullopt;
        } else {
          return c.country;
        }
      },
      command);
}


// Events, in the order the engine sets their fields.
struct WarDeclared {
  CountryId attacker;
  CountryId defender;
  friend bool operator==(const WarDeclared&, const WarDeclared&) = default;
};
struct Capitulated {
  CountryId country;
  CountryId winner;
  friend bool operator==(const Capitulated&, const Capitulated&) = default;
};
struct DivisionDestroyed {
  CountryId owner;
  std::uint32_t number = 0;
  std::string template_;  // the template's name; shown as "template"
  ProvinceId province;
  friend bool operator==(const DivisionDestroyed&, const DivisionDestroyed&) = default;
};
struct CommanderImproved {
  CountryId owner;
  std::string name;
  std::uint8_t skill = 0;  // 0 to 3: attack, defense, logistics, planning
  friend bool operator==(const CommanderImproved&, const CommanderImproved&) = default;
};
struct CapitalFallen {
  CountryId country;  // whose capital fell
  CountryId by;
  friend bool operator==(const CapitalFallen&, const CapitalFallen&) = default;
};
struct BattleWon {
  CountryId winner;
  CountryId loser;
  ProvinceId province;
  std::uint32_t defenders = 0;
  std::uint32_t destroyed = 0;
  friend bool operator==(const BattleWon&, const BattleWon&) = default;
};
struct Encircled {
  CountryId owner;
  std::uint32_t divisions = 0;
  ProvinceId province;
  friend bool operator==(const Encircled&, const Encircled&) = default;
};
struct Shortage {
  CountryId country;
  ResourceId resource;
  friend bool operator==(const Shortage&, const Shortage&) = default;
};

// The variant index is the event's number (0 to 7); the order is fixed.
using Event = std::variant<WarDeclared, Capitulated, DivisionDestroyed, CommanderImproved,
                           CapitalFallen, BattleWon, Encircled, Shortage>;

// The kind text, "war_declared" to "shortage".
inline std::string_view event_kind(const Event& event) {
  static constexpr std::array<std::string_view, std::variant_size_v<Event>> kKinds = {
      "war_declared",   "capitulated", "division_destroyed", "commander_improved",
      "capital_fallen", "battle_won",  "encircled",          "shortage"};
  return kKinds[event.index()];
}


// One finished construction.
struct Completed {
  StateId state;
  CountryId country;
  ConstructionId kind;
  friend bool operator==(const Completed&, const Completed&) = default;
};

// A refused command and its fixed reason.
struct Rejected {
  Command command;
  std::string reason;
  friend bool operator==(const Rejected&, const Rejected&) = default;
};

// What one tick (or one application of the pending queue) did.
struct TickReport {
  std::vector<Completed> completed;
  std::vector<Event> events;  // in the order they happened
  std::vector<Rejected> rejected;  // in the order the commands were applied
  bool new_day = false;
  bool new_month = false;
  bool borders_changed = false;
  friend bool operator==(const TickReport&, const TickReport&) = default;
};

struct Simulation {
  Geography geo;      // never saved; regenerated from its parameters
  WorldState world;   // saved whole
  std::vector<Command> pending;  // not yet applied, in submission order
  std::shared_ptr<const Content> content;

  // A new game on the built-in base content.
  static Simulation create(const MapGenParams& params);
  // A new game on the given content: the map generated from the parameters, the world the
  // start scenario builds on it.
  static Simulation with_content(const MapGenParams& params, std::shared_ptr<const Content> content);
  // A game on a map and world made elsewhere (hand-built situations), with nothing pending.
  static Simulation from_parts(Geography geo, WorldState world,
                               std::shared_ptr<const Content> content);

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
