/*
 * Builds a fresh Godot dictionary from one simulation record, keeping no state between calls.
 * event_dict writes the kind, then visits the variant, where a compile-time chain picks the branch
 * for the alternative held. Numbers pass through the int_of overloads and text through to_godot.
 */
#include "ext/events.hpp"

#include <cstdint>
#include <type_traits>
#include <variant>

#include <godot_cpp/variant/variant.hpp>

#include "ext/convert.hpp"

namespace vardeck::ext {

namespace {

// Widened to the engine's int without a change of value.
template <class IdType>
godot::Variant int_of(IdType id) {
  // An id keeps its unsigned value, so country 65535 reaches scripts as 65535, not -1.
  return godot::Variant(static_cast<std::int64_t>(id.value));
}

// Plain counts have no value member, so they need overloads of their own; another integer width
// would pick the template and fail to compile.
godot::Variant int_of(std::uint32_t count) { return godot::Variant(static_cast<std::int64_t>(count)); }
godot::Variant int_of(std::uint8_t count) { return godot::Variant(static_cast<std::int64_t>(count)); }

}  // namespace

godot::Dictionary event_dict(const Event& event) {
  godot::Dictionary d;
  // Godot dictionaries keep insertion order, so the order of these assignments is the order
  // scripts iterate in.
  d["kind"] = to_godot(event_kind(event));
  std::visit(
      [&](const auto& e) {
        using E = std::decay_t<decltype(e)>;
        // The test must be if constexpr: each branch names fields the other alternatives may lack,
        // and discarded branches are not instantiated.
        if constexpr (std::is_same_v<E, WarDeclared>) {
          d["attacker"] = int_of(e.attacker);
          d["defender"] = int_of(e.defender);
        } else if constexpr (std::is_same_v<E, Capitulated>) {
          d["country"] = int_of(e.country);
          d["winner"] = int_of(e.winner);
        } else if constexpr (std::is_same_v<E, DivisionDestroyed>) {
          d["owner"] = int_of(e.owner);
          d["number"] = int_of(e.number);
          d["template"] = to_godot(e.template_);
          d["province"] = int_of(e.province);
        } else if constexpr (std::is_same_v<E, CommanderImproved>) {
          d["owner"] = int_of(e.owner);
          d["name"] = to_godot(e.name);
          d["skill"] = int_of(e.skill);
        } else if constexpr (std::is_same_v<E, CapitalFallen>) {
          d["country"] = int_of(e.country);
          d["by"] = int_of(e.by);
        } else if constexpr (std::is_same_v<E, BattleWon>) {
          d["winner"] = int_of(e.winner);
          d["loser"] = int_of(e.loser);
          d["province"] = int_of(e.province);
          d["defenders"] = int_of(e.defenders);
          d["destroyed"] = int_of(e.destroyed);
        } else if constexpr (std::is_same_v<E, Encircled>) {
          d["owner"] = int_of(e.owner);
          d["divisions"] = int_of(e.divisions);
          d["province"] = int_of(e.province);
        } else {
          // A new Event alternative without its own branch lands here and stops the build.
          static_assert(std::is_same_v<E, Shortage>);
          d["country"] = int_of(e.country);
          d["resource"] = int_of(e.resource);
        }
      },
      event);
  return d;
}

godot::Dictionary completed_dict(const Completed& completed) {
  godot::Dictionary d;
  d["country"] = int_of(completed.country);
  d["state"] = int_of(completed.state);
  // A number here, whereas event_dict stores text under the same key.
  d["kind"] = int_of(completed.kind);
  return d;
}

}  // namespace vardeck::ext
