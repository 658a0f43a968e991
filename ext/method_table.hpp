#pragma once
// The script methods of VardeckGame as data, in registration order: name, parameter names,
// whether the method only reads the game, and the member that implements it. Each one is handed
// to the engine as its own method record through the engine's interface function
// classdb_register_extension_class_method: a normal method (const when it only reads the game)
// with a fixed parameter count and no default values, the parameter and result types and their
// int and float widths taken from the member, and two entries. The variant entry checks the
// script's Variants itself (count, strict types, untyped arrays), so that no binding's own
// checks (or lack of them) decide what runs; the pointer entry takes the values of the declared
// types as the engine hands them. Both run on the engine's main thread only, and run the member,
// whose guarded body borrows the node. The record's userdata is the method's entry in kMethods.
// The compiler checks the read-only flag and the parameter count against the member's const
// qualifier and arity.
#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include <gdextension_interface.h>

#include <godot_cpp/classes/wrapped.hpp>
#include <godot_cpp/core/method_ptrcall.hpp>
#include <godot_cpp/core/property_info.hpp>
#include <godot_cpp/core/type_info.hpp>
#include <godot_cpp/variant/string_name.hpp>
#include <godot_cpp/variant/variant.hpp>

#include "ext/call.hpp"
#include "ext/register_types.hpp"
#include "ext/vardeck_game.hpp"
#include "ext/variant_call.hpp"

namespace vardeck::ext {

inline constexpr std::size_t kMaxParameters = 5;

struct MethodRecord {
  const char* name = nullptr;
  std::array<const char*, kMaxParameters> parameters{};
  std::size_t parameter_count = 0;
  bool read_only = false;
  // Hands the method's record to the engine, for the class of that name.
  void (*register_with)(const MethodRecord&, const EngineInterface&, const godot::StringName&) = nullptr;
  std::size_t member_arity = 0;
  bool member_const = false;
};

namespace detail {

inline VardeckGame& game_of(GDExtensionClassInstancePtr instance) {
  // The instance the engine hands back is the one the binding gave it: the object's root.
  return *static_cast<VardeckGame*>(static_cast<godot::Wrapped*>(instance));
}

inline const MethodRecord& record_of(void* userdata) { return *static_cast<const MethodRecord*>(userdata); }

// The engine's variant call: r_return is a nil Variant the engine made; it gets the result
// only when the call succeeds. A failed call leaves it nil, sets the call-error record and has
// printed its one error.
template <auto Member>
void variant_entry(void* userdata, GDExtensionClassInstancePtr instance, const GDExtensionConstVariantPtr* args,
                   GDExtensionInt count, GDExtensionVariantPtr r_return, GDExtensionCallError* r_error) {
  using Traits = MemberTraits<decltype(Member)>;
  constexpr std::size_t kArity = Traits::arity;
  const MethodRecord& record = record_of(userdata);
  GDExtensionCallError error{GDEXTENSION_CALL_OK, 0, 0};
  auto refuse = [&](GDExtensionCallErrorType type, std::int32_t argument, std::int32_t expected) {
    error = GDExtensionCallError{type, argument, expected};
  };
  auto argument = [&](std::size_t i) -> const godot::Variant& { return *static_cast<const godot::Variant*>(args[i]); };
  // Off the main thread nothing but the one error may happen: no argument is even looked at.
  if (!on_main_thread()) {
    report_failure(record.name, kOtherThread);
    refuse(GDEXTENSION_CALL_ERROR_INVALID_METHOD, 0, 0);
  } else {
    try {
      // clang-format 14 would split the immediately invoked template lambda from its call.
      // clang-format off
      constexpr auto kTypes = []<std::size_t... I>(std::index_sequence<I...>) {
        return std::array<GDExtensionVariantType, sizeof...(I) + 1>{
            godot::GetTypeInfo<std::tuple_element_t<I, typename Traits::Parameters>>::VARIANT_TYPE...,
            GDEXTENSION_VARIANT_TYPE_NIL};
      }(std::make_index_sequence<kArity>{});
      // clang-format on
      bool fits = true;
      if (count != static_cast<GDExtensionInt>(kArity)) {
        report_failure(record.name, count_reason(kArity, count));
        refuse(count < static_cast<GDExtensionInt>(kArity) ? GDEXTENSION_CALL_ERROR_TOO_FEW_ARGUMENTS
                                                           : GDEXTENSION_CALL_ERROR_TOO_MANY_ARGUMENTS,
               0, static_cast<std::int32_t>(kArity));
        fits = false;
      }
      for (std::size_t i = 0; fits && i < kArity; ++i) {
        const auto type = static_cast<godot::Variant::Type>(kTypes[i]);
        std::string reason;
        if (!argument_fits(argument(i), type, reason)) {
          report_failure(record.name, argument_reason(i, record.parameters[i], reason));
          refuse(GDEXTENSION_CALL_ERROR_INVALID_ARGUMENT, static_cast<std::int32_t>(i),
                 static_cast<std::int32_t>(type));
          fits = false;
        }
      }
      if (fits) {
        VardeckGame& game = game_of(instance);
        auto run = [&]<std::size_t... I>(std::index_sequence<I...>) {
          return (game.*Member)(static_cast<std::tuple_element_t<I, typename Traits::Parameters>>(argument(I))...);
        };
        const CallScope scope;
        if constexpr (std::is_void_v<typename Traits::Result>) {
          run(std::make_index_sequence<kArity>{});
        } else {
          godot::Variant value(run(std::make_index_sequence<kArity>{}));
          if (!scope.failed() && r_return != nullptr) *static_cast<godot::Variant*>(r_return) = value;
        }
        if (scope.failed()) refuse(GDEXTENSION_CALL_ERROR_INVALID_METHOD, 0, 0);
      }
    } catch (...) {
      report_current_exception(record.name);
      refuse(GDEXTENSION_CALL_ERROR_INVALID_METHOD, 0, 0);
    }
  }
  if (r_error != nullptr) *r_error = error;
}

// The engine's pointer call: each argument is read as the engine lays out its declared type,
// and the result written into the engine's result place the same way. A failed call has printed
// its one error and leaves the result place as the engine prepared it.
template <auto Member>
void pointer_entry(void* userdata, GDExtensionClassInstancePtr instance, const GDExtensionConstTypePtr* args,
                   GDExtensionTypePtr r_return) {
  using Traits = MemberTraits<decltype(Member)>;
  const MethodRecord& record = record_of(userdata);
  // Reading a text or an array argument already uses the engine.
  if (!on_main_thread()) {
    report_failure(record.name, kOtherThread);
    return;
  }
  try {
    VardeckGame& game = game_of(instance);
    auto run = [&]<std::size_t... I>(std::index_sequence<I...>) {
      return (game.*Member)(godot::PtrToArg<std::tuple_element_t<I, typename Traits::Parameters>>::convert(args[I])...);
    };
    const CallScope scope;
    if constexpr (std::is_void_v<typename Traits::Result>) {
      run(std::make_index_sequence<Traits::arity>{});
    } else {
      using Result = std::decay_t<typename Traits::Result>;
      Result value = run(std::make_index_sequence<Traits::arity>{});
      if (!scope.failed() && r_return != nullptr) godot::PtrToArg<Result>::encode(std::move(value), r_return);
    }
  } catch (...) {
    report_current_exception(record.name);
  }
}

// One parameter or result as the engine's record takes it; the names it points to must outlive
// the registration call (the engine copies them).
inline GDExtensionPropertyInfo engine_property(const godot::PropertyInfo& info) {
  return GDExtensionPropertyInfo{static_cast<GDExtensionVariantType>(info.type),
                                 info.name._native_ptr(),
                                 info.class_name._native_ptr(),
                                 info.hint,
                                 info.hint_string._native_ptr(),
                                 info.usage};
}

template <auto Member>
void register_member(const MethodRecord& record, const EngineInterface& engine, const godot::StringName& class_name) {
  using Traits = MemberTraits<decltype(Member)>;
  using Parameters = typename Traits::Parameters;
  constexpr std::size_t kArity = Traits::arity;
  constexpr bool kReturns = !std::is_void_v<typename Traits::Result>;

  const godot::StringName name(record.name);
  godot::PropertyInfo result;  // nil: read by the engine only when the method returns a value
  GDExtensionClassMethodArgumentMetadata result_metadata = GDEXTENSION_METHOD_ARGUMENT_METADATA_NONE;
  if constexpr (kReturns) {
    using Result = std::decay_t<typename Traits::Result>;
    result = godot::GetTypeInfo<Result>::get_class_info();
    result_metadata = godot::GetTypeInfo<Result>::METADATA;
  }
  std::array<godot::PropertyInfo, kArity> parameters;
  std::array<GDExtensionClassMethodArgumentMetadata, kArity> metadata{};
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    ((parameters[I] = godot::GetTypeInfo<std::tuple_element_t<I, Parameters>>::get_class_info(),
      parameters[I].name = godot::StringName(record.parameters[I]),
      metadata[I] = godot::GetTypeInfo<std::tuple_element_t<I, Parameters>>::METADATA),
     ...);
  }
  (std::make_index_sequence<kArity>{});

  GDExtensionPropertyInfo result_info = engine_property(result);
  std::array<GDExtensionPropertyInfo, kArity> parameter_info{};
  for (std::size_t i = 0; i < kArity; ++i) parameter_info[i] = engine_property(parameters[i]);

  GDExtensionClassMethodInfo info{};
  info.name = name._native_ptr();
  // The engine hands the userdata back untouched; the entries only read the record.
  info.method_userdata = const_cast<MethodRecord*>(&record);
  info.call_func = &variant_entry<Member>;
  info.ptrcall_func = &pointer_entry<Member>;
  info.method_flags = GDEXTENSION_METHOD_FLAG_NORMAL | (record.read_only ? GDEXTENSION_METHOD_FLAG_CONST : 0);
  info.has_return_value = kReturns;
  info.return_value_info = &result_info;
  info.return_value_metadata = result_metadata;
  info.argument_count = static_cast<std::uint32_t>(kArity);
  info.arguments_info = kArity > 0 ? parameter_info.data() : nullptr;
  info.arguments_metadata = kArity > 0 ? metadata.data() : nullptr;
  info.default_argument_count = 0;
  info.default_arguments = nullptr;
  engine.register_method(engine.library, class_name._native_ptr(), &info);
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
  record.register_with = &register_member<Member>;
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

// Hands every method of the table to the engine, in order, for the class of that name.
inline void register_methods(const EngineInterface& engine, const godot::StringName& class_name) {
  for (const MethodRecord& record : kMethods) record.register_with(record, engine, class_name);
}

}  // namespace vardeck::ext
