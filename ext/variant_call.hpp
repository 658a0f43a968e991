#pragma once
// How a script's variant call reaches a method: the engine hands the Variants as the script
// passed them, and the method's entry checks them before its body runs (the thread, the count,
// each argument under the engine's strict conversion, untyped arrays, and for a float given to
// an int parameter that it is a finite number within the 64-bit range, so that truncating it is
// defined; its fraction is dropped). A call that fails sets the engine's call-error record and
// hands back no result; printing its one error is the entry's or the guarded body's job.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

#include <gdextension_interface.h>

#include <godot_cpp/variant/variant.hpp>

namespace vardeck::ext {

template <class Member>
struct MemberTraits;
template <class R, class C, class... A>
struct MemberTraits<R (C::*)(A...)> {
  using Result = R;
  using Parameters = std::tuple<std::decay_t<A>...>;
  static constexpr std::size_t arity = sizeof...(A);
  static constexpr bool is_const = false;
};
template <class R, class C, class... A>
struct MemberTraits<R (C::*)(A...) const> : MemberTraits<R (C::*)(A...)> {
  static constexpr bool is_const = true;
};

// Whether a call may pass the value for a parameter of the type; fills reason when it may not.
bool argument_fits(const godot::Variant& value, godot::Variant::Type type, std::string& reason);

// The failure texts of the argument checks.
std::string count_reason(std::size_t expected, std::int64_t got);
std::string argument_reason(std::size_t index, std::string_view name, const std::string& detail);

}  // namespace vardeck::ext
