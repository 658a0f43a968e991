#pragma once
// Script integers (signed 64-bit) to the game's values, and the table lookups that fail the
// call for an index past the end of its table. Narrowing is a plain truncation with no range
// check: 5 + 65536 as a country is country 5, -1 is country 65535 and province 4294967295.
// A negative value means none only where a method tests for it before narrowing.
#include <cstdint>
#include <optional>

#include "sim/sim.hpp"

namespace vardeck::ext {

// Countries keep the low 16 bits.
constexpr CountryId country_arg(std::int64_t value) { return CountryId(static_cast<std::uint16_t>(value)); }

// Other ids and positions keep the low 32 bits.
constexpr std::uint32_t low32(std::int64_t value) { return static_cast<std::uint32_t>(value); }
constexpr ProvinceId province_arg(std::int64_t value) { return ProvinceId(low32(value)); }
constexpr StateId state_arg(std::int64_t value) { return StateId(low32(value)); }
constexpr DivisionId division_arg(std::int64_t value) { return DivisionId(low32(value)); }
constexpr ArmyId army_arg(std::int64_t value) { return ArmyId(low32(value)); }
constexpr CommanderId commander_arg(std::int64_t value) { return CommanderId(low32(value)); }

// Content indices: a negative value becomes 0, then the low 16 bits.
constexpr std::uint16_t content_index_arg(std::int64_t value) {
  return static_cast<std::uint16_t>(value < 0 ? 0 : value);
}
constexpr EquipmentId equipment_arg(std::int64_t value) { return EquipmentId(content_index_arg(value)); }
constexpr ConstructionId construction_arg(std::int64_t value) { return ConstructionId(content_index_arg(value)); }

// Counts: a negative value becomes 0, then the low 32 bits.
constexpr std::uint32_t count_arg(std::int64_t value) { return static_cast<std::uint32_t>(value < 0 ? 0 : value); }

// A map seed keeps all 64 bits: -1 is 2^64 - 1.
constexpr std::uint64_t seed_arg(std::int64_t value) { return static_cast<std::uint64_t>(value); }

// The player's country of advance, info_images and the demonstrations: none when negative.
constexpr std::optional<CountryId> player_arg(std::int64_t value) {
  if (value < 0) return std::nullopt;
  return country_arg(value);
}

// An id as a script value: -1 for none.
template <class IdType>
constexpr std::int64_t id_or_none(const std::optional<IdType>& id) {
  return id ? static_cast<std::int64_t>(id->value) : -1;
}

// Lookups by index that fail the call ("province 4294967295 does not exist: the map has 1248
// provinces") when the index is past the end of the table.
const ProvinceGeo& province_geo(const Simulation& sim, ProvinceId id);
const ProvinceState& province_state(const Simulation& sim, ProvinceId id);
const StateGeo& state_geo(const Simulation& sim, StateId id);
const StateData& state_data(const Simulation& sim, StateId id);
const Country& country(const Simulation& sim, CountryId id);

}  // namespace vardeck::ext
