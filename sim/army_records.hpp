#pragma once
// The records of armies and their leaders: the standing orders an army can carry, the army,
// its commander and the bonuses he gives. Rules over them are in armies.hpp and orders.hpp.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "sim/ids.hpp"

namespace vardeck {

// Hold a line of provinces, in the order given.
struct Hold {
  std::vector<ProvinceId> provinces;
  friend bool operator==(const Hold&, const Hold&) = default;
};

// Advance on an objective.
struct Advance {
  ProvinceId target;
  friend bool operator==(const Advance&, const Advance&) = default;
};

// Gather in a province.
struct Reserve {
  ProvinceId province;
  friend bool operator==(const Reserve&, const Reserve&) = default;
};

// Save files write the variant names and fields so; the order is fixed.
using ArmyOrder = std::variant<Hold, Advance, Reserve>;

// Permille bonuses a commander gives his army's divisions; 1000 means none.
struct CommandBonus {
  std::uint32_t attack = 1000;
  std::uint32_t defense = 1000;
  std::uint32_t logistics = 1000;
  std::uint32_t planning = 1000;
  friend bool operator==(const CommandBonus&, const CommandBonus&) = default;
};

// The ranges the rules keep a commander's traits in: skills rise one level at a time from 1
// and stop at the top; aggression is drawn once.
inline constexpr std::uint8_t kMinSkill = 1;
inline constexpr std::uint8_t kMaxSkill = 5;
inline constexpr std::uint8_t kMaxAggression = 100;

struct Commander {
  CommanderId id;  // from WorldState::next_commander, never reused
  CountryId owner;
  std::string name;
  std::uint8_t aggression = 0;           // 0 to kMaxAggression
  std::array<std::uint8_t, 4> skills{};  // attack, defense, logistics, planning; kMinSkill to kMaxSkill
  std::uint32_t experience = 0;          // battle hours served
  std::optional<ArmyId> army;            // the army he leads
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
