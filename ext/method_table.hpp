#pragma once
// The script methods of VardeckGame as data, in registration order: name, parameter names,
// whether the method only reads the game, and the member that implements it. Registration
// binds each member under its name and parameter names; the engine takes a member's const
// qualifier as the read-only flag, so the compiler checks that flag and the parameter count
// against the member.
#include <array>
#include <cstddef>
#include <initializer_list>
#include <utility>

#include <godot_cpp/core/class_db.hpp>

#include "ext/vardeck_game.hpp"

namespace vardeck::ext {

inline constexpr std::size_t kMaxParameters = 5;

struct MethodRecord {
  const char* name = nullptr;
  std::array<const char*, kMaxParameters> parameters{};
  std::size_t parameter_count = 0;
  bool read_only = false;
  void (*bind)(const MethodRecord&) = nullptr;  // registers the member with the engine
  std::size_t member_arity = 0;
  bool member_const = false;
};

namespace detail {

template <class Member>
struct MemberTraits;
template <class R, class C, class... A>
struct MemberTraits<R (C::*)(A...)> {
  static constexpr std::size_t arity = sizeof...(A);
  static constexpr bool is_const = false;
};
template <class R, class C, class... A>
struct MemberTraits<R (C::*)(A...) const> {
  static constexpr std::size_t arity = sizeof...(A);
  static constexpr bool is_const = true;
};

template <auto Member>
void bind_member(const MethodRecord& record) {
  constexpr std::size_t arity = MemberTraits<decltype(Member)>::arity;
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    godot::ClassDB::bind_method(godot::D_METHOD(record.name, record.parameters[I]...), Member);
  }
  (std::make_index_sequence<arity>{});
}

template <auto Member>
constexpr MethodRecord method(const char* name, std::initializer_list<const char*> parameters, bool read_only) {
  MethodRecord record;
  record.name = name;
  std::size_t i = 0;
  for (const char* parameter : parameters) {
    if (i < kMaxParameters) record.parameters[i] = parameter;
    ++i;
  }
  record.parameter_count = parameters.size();
  record.read_only = read_only;
  record.bind = &bind_member<Member>;
  record.member_arity = MemberTraits<decltype(Member)>::arity;
  record.member_const = MemberTraits<decltype(Member)>::is_const;
  return record;
}

}  // namespace detail

inline constexpr bool kReadOnly = true;
inline constexpr bool kChanges = false;

inline constexpr std::array kMethods = {
    detail::method<&VardeckGame::load_content>("load_content", {"packs", "seed"}, kChanges),
    detail::method<&VardeckGame::new_game>("new_game", {"seed"}, kChanges),
    detail::method<&VardeckGame::content_info>("content_info", {}, kReadOnly),
    detail::method<&VardeckGame::save_game>("save_game", {"path"}, kReadOnly),
    detail::method<&VardeckGame::load_game>("load_game", {"path"}, kChanges),
    detail::method<&VardeckGame::map_size>("map_size", {}, kReadOnly),
    detail::method<&VardeckGame::province_map_image>("province_map_image", {}, kReadOnly),
    detail::method<&VardeckGame::elevation_image>("elevation_image", {}, kReadOnly),
    detail::method<&VardeckGame::info_images>("info_images", {"mode", "selected", "player"}, kReadOnly),
    detail::method<&VardeckGame::province_at>("province_at", {"x", "y"}, kReadOnly),
    detail::method<&VardeckGame::country_labels>("country_labels", {}, kReadOnly),
    detail::method<&VardeckGame::capitals>("capitals", {}, kReadOnly),
    detail::method<&VardeckGame::news_map_image>("news_map_image", {"province", "width", "height"}, kReadOnly),
    detail::method<&VardeckGame::province_center>("province_center", {"id"}, kReadOnly),
    detail::method<&VardeckGame::advance>("advance", {"delta", "paused", "speed", "player"}, kChanges),
    detail::method<&VardeckGame::date>("date", {}, kReadOnly),
    detail::method<&VardeckGame::country_count>("country_count", {}, kReadOnly),
    detail::method<&VardeckGame::province_info>("province_info", {"id"}, kReadOnly),
    detail::method<&VardeckGame::state_info>("state_info", {"id"}, kReadOnly),
    detail::method<&VardeckGame::country_info>("country_info", {"id"}, kReadOnly),
    detail::method<&VardeckGame::at_war>("at_war", {"a", "b"}, kReadOnly),
    detail::method<&VardeckGame::economy_info>("economy_info", {"id"}, kReadOnly),
    detail::method<&VardeckGame::can_build>("can_build", {"country", "state", "kind"}, kReadOnly),
    detail::method<&VardeckGame::army_info>("army_info", {"id"}, kReadOnly),
    detail::method<&VardeckGame::template_preview>("template_preview", {"battalions"}, kReadOnly),
    detail::method<&VardeckGame::unit_stacks>("unit_stacks", {"per_state"}, kReadOnly),
    detail::method<&VardeckGame::battle_markers>("battle_markers", {}, kReadOnly),
    detail::method<&VardeckGame::division_info>("division_info", {"id"}, kReadOnly),
    detail::method<&VardeckGame::armies_info>("armies_info", {"country"}, kReadOnly),
    detail::method<&VardeckGame::set_army_order>("set_army_order", {"country", "army", "kind", "provinces", "province"},
                                                 kChanges),
    detail::method<&VardeckGame::suggest_front>("suggest_front", {"country", "army"}, kReadOnly),
    detail::method<&VardeckGame::commanders_info>("commanders_info", {"country"}, kReadOnly),
    detail::method<&VardeckGame::unassigned_divisions>("unassigned_divisions", {"country"}, kReadOnly),
    detail::method<&VardeckGame::create_army>("create_army", {"country"}, kChanges),
    detail::method<&VardeckGame::disband_army>("disband_army", {"country", "army"}, kChanges),
    detail::method<&VardeckGame::assign_to_army>("assign_to_army", {"country", "army", "ids"}, kChanges),
    detail::method<&VardeckGame::assign_commander>("assign_commander", {"country", "army", "commander"}, kChanges),
    detail::method<&VardeckGame::division_exists>("division_exists", {"id"}, kReadOnly),
    detail::method<&VardeckGame::set_player>("set_player", {"new", "old"}, kChanges),
    detail::method<&VardeckGame::declare_war>("declare_war", {"country", "target"}, kChanges),
    detail::method<&VardeckGame::annex>("annex", {"province", "country"}, kChanges),
    detail::method<&VardeckGame::set_production>("set_production", {"country", "equipment", "factories"}, kChanges),
    detail::method<&VardeckGame::queue_construction>("queue_construction", {"country", "state", "kind"}, kChanges),
    detail::method<&VardeckGame::cancel_construction>("cancel_construction", {"country", "index"}, kChanges),
    detail::method<&VardeckGame::recruit>("recruit", {"country", "template", "province"}, kChanges),
    detail::method<&VardeckGame::add_template>("add_template", {"country", "name", "battalions"}, kChanges),
    detail::method<&VardeckGame::move_divisions>("move_divisions", {"country", "ids", "target"}, kChanges),
    detail::method<&VardeckGame::stop_divisions>("stop_divisions", {"country", "ids"}, kChanges),
    detail::method<&VardeckGame::demo_orders>("demo_orders", {"player", "days"}, kChanges),
    detail::method<&VardeckGame::demo_war>("demo_war", {"player"}, kChanges),
};

// Every record names as many parameters as its member takes, and is read-only exactly when its
// member is const (the engine's read-only flag).
constexpr bool table_matches_members() {
  for (const MethodRecord& record : kMethods) {
    if (record.parameter_count != record.member_arity || record.parameter_count > kMaxParameters) return false;
    if (record.read_only != record.member_const) return false;
  }
  return true;
}
static_assert(table_matches_members(), "a method record disagrees with its member");

}  // namespace vardeck::ext
