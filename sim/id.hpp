#pragma once
// Strong integer ids: distinct types over an explicit width, so a ProvinceId can never be
// passed where a CountryId is meant. Converting to a table index is explicit.
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace vardeck {

template <class Tag, class Rep>
struct Id {
  using rep_type = Rep;
  Rep value{};

  constexpr Id() = default;
  constexpr explicit Id(Rep v) : value(v) {}

  constexpr std::size_t index() const { return static_cast<std::size_t>(value); }
  friend constexpr auto operator<=>(Id, Id) = default;
  friend constexpr bool operator==(Id, Id) = default;
};

}  // namespace vardeck

template <class Tag, class Rep>
struct std::hash<vardeck::Id<Tag, Rep>> {
  std::size_t operator()(vardeck::Id<Tag, Rep> id) const noexcept { return std::hash<Rep>{}(id.value); }
};
