#pragma once
// The closed set of commands: every change a player, the country AI or an army order makes to
// the world is one of these, checked and performed by Simulation::apply.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "sim/army_records.hpp"
#include "sim/content.hpp"
#include "sim/ids.hpp"

namespace vardeck {

// Commands. Every kind but SetOwner names its issuing country first. Field order is the key
// order of save files.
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
using Command = std::variant<SetOwner, SetProduction, QueueConstruction, CancelConstruction, SetTemplate,
                             RecruitDivision, MoveDivision, StopDivision, DeclareWar, SetAi, CreateArmy, DisbandArmy,
                             AssignToArmy, AssignCommander, SetArmyOrder>;

// The variant's name, "SetOwner" to "SetArmyOrder"; the issuing country (none for SetOwner).
inline std::string_view command_name(const Command& command) {
  static constexpr std::array<std::string_view, std::variant_size_v<Command>> kNames = {
      "SetOwner",        "SetProduction", "QueueConstruction", "CancelConstruction", "SetTemplate",
      "RecruitDivision", "MoveDivision",  "StopDivision",      "DeclareWar",         "SetAi",
      "CreateArmy",      "DisbandArmy",   "AssignToArmy",      "AssignCommander",    "SetArmyOrder"};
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

}  // namespace vardeck
