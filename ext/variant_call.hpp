#pragma once
// How a script's variant call reaches a method: the engine hands the Variants as the script
// passed them, and the method's entry checks them before its body runs (the thread, the count,
// each argument under the engine's strict conversion, untyped arrays, and a float that an int
// parameter takes must have an integer value). A call that fails sets the engine's call-error
// record and returns nil; printing its one error is the entry's or the guarded body's job.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

#include <gdextension_interface.h>

#include <godot_cpp/core/type_info.hpp>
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

// A method's result on the variant road: the value, or nil when the call failed. The engine is
// told the result type T (see GetTypeInfo below), so registration shows what the method returns.
template <class T>
struct Returned {
  godot::Variant value;
  operator godot::Variant() const { return value; }
};

template <class Member>
using EntryResult = std::conditional_t<std::is_void_v<typename MemberTraits<Member>::Result>, void,
                                       Returned<std::decay_t<typename MemberTraits<Member>::Result>>>;

// Whether a call may pass the value for a parameter of the type; fills reason when it may not.
bool argument_fits(const godot::Variant& value, godot::Variant::Type type, std::string& reason);

// The failure texts of the argument checks.
std::string count_reason(std::size_t expected, std::int64_t got);
std::string argument_reason(std::size_t index, std::string_view name, const std::string& detail);

}  // namespace vardeck::ext

namespace godot {

template <class T>
struct GetTypeInfo<vardeck::ext::Returned<T>> : GetTypeInfo<T> {};

}  // namespace godot
