#pragma once
// Armies and commanders: who leads which divisions, and the bonuses a commander gives.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "sim/ids.hpp"
#include "sim/orders.hpp"

namespace vardeck {

// Permille bonuses a commander gives his army's divisions; 1000 means none.
struct CommandBonus {
  std::uint32_t attack = 1000;
  std::uint32_t defense = 1000;
  std::uint32_t logistics = 1000;
  std::uint32_t planning = 1000;
  friend bool operator==(const CommandBonus&, const CommandBonus&) = default;
};

struct Commander {
  CommanderId id;  // from WorldState::next_commander, never reused
  CountryId owner;
  std::string name;
  std::uint8_t aggression = 0;              // 0 to 100
  std::array<std::uint8_t, 4> skills{};     // attack, defense, logistics, planning; 1 to 5
  std::uint32_t experience = 0;             // battle hours served
  std::optional<ArmyId> army;               // the army he leads
  friend bool operator==(const Commander&, const Commander&) = default;
};

struct Army {
  ArmyId id;  // from WorldState::next_army, never reused
  CountryId owner;
  std::uint32_t number = 0;  // ordinal within its country
  std::optional<CommanderId> commander;
  std::optional<ArmyOrder> order;  // none: the army is left alone
  friend bool operator==(const Army&, const Army&) = default;
};

}  // namespace vardeck
