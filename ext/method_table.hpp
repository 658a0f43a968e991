#pragma once
// The script methods of VardeckGame as data, in registration order: name, parameter names,
// whether the method only reads the game, and the member that implements it. Registration
// binds each method as a vararg method whose entry (VardeckGame::variant_call) checks the
// arguments itself, so that no binding's own checks (or lack of them) decide what runs. The
// record gives the engine the parameter names, the member gives the types; the compiler checks
// the read-only flag and the parameter count against the member's const qualifier and arity.
// The binding shows every vararg method to the engine as const and vararg, and gives it no
// pointer call, so a script always comes through the checked entry; the record's read-only flag
// still decides the node's access.
#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/object.hpp>
#include <godot_cpp/core/property_info.hpp>
#include <godot_cpp/core/type_info.hpp>

#include "ext/vardeck_game.hpp"
#include "ext/variant_call.hpp"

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
  const void* member_tag = nullptr;  // tells the records apart by their member
};

namespace detail {

template <auto Member>
inline constexpr char kMemberTag = 0;

template <auto Member>
void bind_member(const MethodRecord& record) {
  using Traits = MemberTraits<decltype(Member)>;
  godot::MethodInfo info;
  info.name = godot::StringName(record.name);
  info.flags = GDEXTENSION_METHOD_FLAGS_DEFAULT | (record.read_only ? GDEXTENSION_METHOD_FLAG_CONST : 0);
  if constexpr (!std::is_void_v<typename Traits::Result>) {
    info.return_val = godot::GetTypeInfo<std::decay_t<typename Traits::Result>>::get_class_info();
  }
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (info.arguments.push_back([&] {
      godot::PropertyInfo argument =
          godot::GetTypeInfo<std::tuple_element_t<I, typename Traits::Parameters>>::get_class_info();
      argument.name = godot::StringName(record.parameters[I]);
      return argument;
    }()),
     ...);
  }
  (std::make_index_sequence<Traits::arity>{});
  godot::ClassDB::bind_vararg_method(info.flags, godot::StringName(record.name),
                                     &VardeckGame::template variant_call<Member>, info);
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
  record.member_tag = &kMemberTag<Member>;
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

// The record of a bound member, found by its tag. Only the table's members are bound, so there
// always is one; the failure texts are all that need it.
inline const MethodRecord& record_of(const void* member_tag) {
  for (const MethodRecord& record : kMethods) {
    if (record.member_tag == member_tag) return record;
  }
  return kMethods.front();
}

}  // namespace vardeck::ext

namespace vardeck {

template <auto Member>
ext::EntryResult<decltype(Member)> VardeckGame::variant_call(const godot::Variant** args, GDExtensionInt count,
                                                             GDExtensionCallError& error) {
  using Traits = ext::MemberTraits<decltype(Member)>;
  // Found once per method, not on every call.
  static const ext::MethodRecord& record = ext::record_of(&ext::detail::kMemberTag<Member>);
  error = GDExtensionCallError{GDEXTENSION_CALL_OK, 0, 0};
  auto refuse = [&](GDExtensionCallErrorType type, std::int32_t argument, std::int32_t expected) {
    error = GDExtensionCallError{type, argument, expected};
    if constexpr (!std::is_void_v<ext::EntryResult<decltype(Member)>>) return ext::EntryResult<decltype(Member)>{};
  };
  // Off the node's thread nothing but the one error may happen: no argument is even looked at.
  if (!access_.on_owner_thread()) {
    ext::report_failure(record.name, ext::kOtherThread);
    return refuse(GDEXTENSION_CALL_ERROR_INVALID_METHOD, 0, 0);
  }
  try {
    if (count != static_cast<GDExtensionInt>(Traits::arity)) {
      ext::report_failure(record.name, ext::count_reason(Traits::arity, count));
      return refuse(count < static_cast<GDExtensionInt>(Traits::arity) ? GDEXTENSION_CALL_ERROR_TOO_FEW_ARGUMENTS
                                                                       : GDEXTENSION_CALL_ERROR_TOO_MANY_ARGUMENTS,
                    0, static_cast<std::int32_t>(Traits::arity));
    }
    // clang-format 14 would split the immediately invoked template lambda from its call.
    // clang-format off
    constexpr auto kTypes = []<std::size_t... I>(std::index_sequence<I...>) {
      return std::array<GDExtensionVariantType, sizeof...(I) + 1>{
          godot::GetTypeInfo<std::tuple_element_t<I, typename Traits::Parameters>>::VARIANT_TYPE...,
          GDEXTENSION_VARIANT_TYPE_NIL};
    }(std::make_index_sequence<Traits::arity>{});
    // clang-format on
    for (std::size_t i = 0; i < Traits::arity; ++i) {
      const auto type = static_cast<godot::Variant::Type>(kTypes[i]);
      std::string reason;
      if (!ext::argument_fits(*args[i], type, reason)) {
        ext::report_failure(record.name, ext::argument_reason(i, record.parameters[i], reason));
        return refuse(GDEXTENSION_CALL_ERROR_INVALID_ARGUMENT, static_cast<std::int32_t>(i),
                      static_cast<std::int32_t>(type));
      }
    }
    const std::uint64_t failures_before = access_.failures();
    auto run = [&]<std::size_t... I>(std::index_sequence<I...>) {
      return (this->*Member)(static_cast<std::tuple_element_t<I, typename Traits::Parameters>>(*args[I])...);
    };
    if constexpr (std::is_void_v<typename Traits::Result>) {
      run(std::make_index_sequence<Traits::arity>{});
      if (access_.failures() != failures_before) refuse(GDEXTENSION_CALL_ERROR_INVALID_METHOD, 0, 0);
    } else {
      godot::Variant value(run(std::make_index_sequence<Traits::arity>{}));
      if (access_.failures() != failures_before) return refuse(GDEXTENSION_CALL_ERROR_INVALID_METHOD, 0, 0);
      return ext::EntryResult<decltype(Member)>{std::move(value)};
    }
  } catch (...) {
    ext::report_current_exception(record.name);
    return refuse(GDEXTENSION_CALL_ERROR_INVALID_METHOD, 0, 0);
  }
}

}  // namespace vardeck
