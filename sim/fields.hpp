#pragma once
// A record's fields, listed once: name, member and whether a reader must find it. Every reader
// and writer of a record walks the same list (today the content record reader and the JSON
// writer of the fingerprint), so adding or reordering a field changes all of them together.
#include <cstddef>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

namespace vardeck {

template <class R, class M>
struct Field {
  using Record = R;
  using Member = M;
  std::string_view name;
  M R::*member;
  // A field that may be left out keeps the value the record's default construction gives it.
  bool required = true;

  constexpr M& of(R& record) const { return record.*member; }
  constexpr const M& of(const R& record) const { return record.*member; }
};

template <class R, class M>
constexpr Field<R, M> field(std::string_view name, M R::*member, bool required = true) {
  return Field<R, M>{name, member, required};
}

// Written once per record, next to the record:
//   template <> struct Fields<War> {
//     static constexpr std::string_view name = "War";
//     static constexpr auto list = std::tuple{field("attacker", &War::attacker), ...};
//   };
// `name` is the record's name as readers report it ("struct War with 3 elements").
template <class R>
struct Fields;

template <class R>
concept Described = requires {
  Fields<R>::list;
};

template <class R>
constexpr std::size_t field_count() {
  return std::tuple_size_v<std::decay_t<decltype(Fields<R>::list)>>;
}

// Calls f(field) for every field of R, in declaration order.
template <class R, class F>
constexpr void for_each_field(F&& f) {
  std::apply([&](const auto&... fs) { (f(fs), ...); }, Fields<R>::list);
}

// Calls f(field) for every field in order until f returns true; returns whether one did.
template <class R, class F>
constexpr bool any_field(F&& f) {
  return std::apply([&](const auto&... fs) { return (f(fs) || ...); }, Fields<R>::list);
}

namespace detail {
// Converts to any member type, so an aggregate can be initialised from a row of them.
struct AnyMember {
  template <class T>
  operator T() const noexcept;  // only named in unevaluated checks, never called
};

template <class R, class... Taken>
constexpr std::size_t count_members() {
  if constexpr (requires { R{Taken{}..., AnyMember{}}; }) {
    return count_members<R, Taken..., AnyMember>();
  } else {
    return sizeof...(Taken);
  }
}
}  // namespace detail

// The number of members of the aggregate R: the most initialisers R{...} accepts. A base
// class counts as one member, a C array member once per element, and a non-const reference
// member ends the count; records have neither of the last two.
template <class R>
constexpr std::size_t member_count() {
  static_assert(std::is_aggregate_v<R>, "only an aggregate's members can be counted");
  return detail::count_members<R>();
}

// True when the list names every member of R, less `left_out` members that are deliberately
// kept off it. Asserted next to each list, so a member added to a record without adding it
// to the record's list stops the build.
template <class R>
constexpr bool lists_every_member(std::size_t left_out = 0) {
  return field_count<R>() + left_out == member_count<R>();
}

}  // namespace vardeck
