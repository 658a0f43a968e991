#pragma once
// One bound method: its name, parameter names and types, result type and flags, and the two
// ways the engine calls it.
// - A typed method (bind_method) behaves as the binding's debug build: a variant call with the
//   wrong argument count fails before the method runs, but an argument of the wrong type only
//   marks the call as failed; the method still runs with the loosely converted value. Nothing
//   checks whether an Array argument is typed. A pointer call takes the values as they are.
// - A vararg method (bind_vararg_method) gets the Variants as the engine passed them, with their
//   count and the call-error record, and checks them itself. Its parameters are those of the
//   MethodInfo, its result type that of the member's return type; like every vararg bind it is
//   flagged const and vararg whatever flags are given, and it has no pointer call.
#include <godot_cpp/classes/global_constants.hpp>
#include <godot_cpp/core/error_macros.hpp>
#include <godot_cpp/core/object.hpp>
#include <godot_cpp/core/property_info.hpp>
#include <godot_cpp/core/type_info.hpp>

#include <gdextension_interface.h>

#include <array>
#include <type_traits>
#include <utility>
#include <vector>

namespace godot {

class MethodBind {
	StringName name;
	StringName instance_class;
	uint32_t hint_flags = METHOD_FLAGS_DEFAULT;
	bool _const = false;
	bool _returns = false;
	bool _vararg = false;
	std::vector<StringName> argument_names;

protected:
	void _set_const(bool p_const) { _const = p_const; }
	void _set_returns(bool p_returns) { _returns = p_returns; }
	void _set_vararg(bool p_vararg) { _vararg = p_vararg; }

public:
	virtual ~MethodBind() = default;

	StringName get_name() const { return name; }
	void set_name(const StringName &p_name) { name = p_name; }
	StringName get_instance_class() const { return instance_class; }
	void set_instance_class(const StringName &p_class) { instance_class = p_class; }

	virtual int get_argument_count() const = 0;
	// p_argument -1 is the result.
	virtual PropertyInfo get_argument_info(int p_argument) const = 0;
	GDExtensionVariantType get_argument_type(int p_argument) const {
		return static_cast<GDExtensionVariantType>(get_argument_info(p_argument).type);
	}
	void set_argument_names(const std::vector<StringName> &p_names) { argument_names = p_names; }
	const std::vector<StringName> &get_argument_names() const { return argument_names; }

	bool is_const() const { return _const; }
	bool is_static() const { return false; }
	bool is_vararg() const { return _vararg; }
	bool has_return() const { return _returns; }
	void set_hint_flags(uint32_t p_hint_flags) { hint_flags = p_hint_flags; }
	uint32_t get_hint_flags() const {
		return hint_flags | (is_const() ? GDEXTENSION_METHOD_FLAG_CONST : 0) | (is_vararg() ? GDEXTENSION_METHOD_FLAG_VARARG : 0);
	}

	// p_instance is the Object of the call; p_args point to Variants.
	virtual Variant call(GDExtensionClassInstancePtr p_instance, const GDExtensionConstVariantPtr *p_args, GDExtensionInt p_argument_count, GDExtensionCallError &r_error) const = 0;
	// p_args point to values of the parameters' own (unqualified) types; r_return to a value of
	// the result type, which is assigned.
	virtual void ptrcall(GDExtensionClassInstancePtr p_instance, const GDExtensionConstTypePtr *p_args, GDExtensionTypePtr r_return) const = 0;
};

namespace internal {

template <typename T, bool Const, typename R, typename... P>
class MethodBindT final : public MethodBind {
	using Method = std::conditional_t<Const, R (T::*)(P...) const, R (T::*)(P...)>;
	static constexpr GDExtensionVariantType kTypes[sizeof...(P) + 1] = {
		GetTypeInfo<std::decay_t<P>>::VARIANT_TYPE..., GDEXTENSION_VARIANT_TYPE_NIL
	};

	Method method;

	static T *instance(GDExtensionClassInstancePtr p_instance) {
		return static_cast<T *>(static_cast<Object *>(p_instance));
	}

	template <size_t... Is>
	Variant call_converted(T *p_self, const Variant *const *p_args, std::index_sequence<Is...>) const {
		if constexpr (std::is_void_v<R>) {
			(p_self->*method)(VariantCaster<std::decay_t<P>>::cast(*p_args[Is])...);
			return Variant();
		} else {
			return Variant((p_self->*method)(VariantCaster<std::decay_t<P>>::cast(*p_args[Is])...));
		}
	}

	template <size_t... Is>
	void ptrcall_converted(T *p_self, const GDExtensionConstTypePtr *p_args, GDExtensionTypePtr r_return, std::index_sequence<Is...>) const {
		if constexpr (std::is_void_v<R>) {
			(p_self->*method)(*static_cast<const std::decay_t<P> *>(p_args[Is])...);
		} else {
			*static_cast<std::decay_t<R> *>(r_return) = (p_self->*method)(*static_cast<const std::decay_t<P> *>(p_args[Is])...);
		}
	}

public:
	explicit MethodBindT(Method p_method) :
			method(p_method) {
		_set_const(Const);
		_set_returns(!std::is_void_v<R>);
		set_instance_class(T::get_class_static());
	}

	int get_argument_count() const override { return static_cast<int>(sizeof...(P)); }

	PropertyInfo get_argument_info(int p_argument) const override {
		if (p_argument == -1) {
			return GetTypeInfo<std::decay_t<R>>::get_class_info();
		}
		if (p_argument < 0 || p_argument >= static_cast<int>(sizeof...(P))) {
			return PropertyInfo();
		}
		constexpr std::array<PropertyInfo (*)(), sizeof...(P) + 1> infos = {
			&GetTypeInfo<std::decay_t<P>>::get_class_info..., &GetTypeInfo<void>::get_class_info
		};
		PropertyInfo info = infos[static_cast<size_t>(p_argument)]();
		if (static_cast<size_t>(p_argument) < get_argument_names().size()) {
			info.name = get_argument_names()[static_cast<size_t>(p_argument)];
		}
		return info;
	}

	Variant call(GDExtensionClassInstancePtr p_instance, const GDExtensionConstVariantPtr *p_args, GDExtensionInt p_argument_count, GDExtensionCallError &r_error) const override {
		r_error.error = GDEXTENSION_CALL_OK;
		r_error.argument = 0;
		r_error.expected = 0;
		if (p_argument_count > static_cast<GDExtensionInt>(sizeof...(P))) {
			r_error.error = GDEXTENSION_CALL_ERROR_TOO_MANY_ARGUMENTS;
			r_error.expected = static_cast<int32_t>(sizeof...(P));
			return Variant();
		}
		if (p_argument_count < static_cast<GDExtensionInt>(sizeof...(P))) {
			r_error.error = GDEXTENSION_CALL_ERROR_TOO_FEW_ARGUMENTS;
			r_error.expected = static_cast<int32_t>(sizeof...(P));
			return Variant();
		}
		const Variant *const *args = reinterpret_cast<const Variant *const *>(p_args);
		for (size_t i = 0; i < sizeof...(P); ++i) {
			if (kTypes[i] != GDEXTENSION_VARIANT_TYPE_NIL &&
					!Variant::can_convert_strict(args[i]->get_type(), static_cast<Variant::Type>(kTypes[i]))) {
				r_error.error = GDEXTENSION_CALL_ERROR_INVALID_ARGUMENT;
				r_error.argument = static_cast<int32_t>(i);
				r_error.expected = static_cast<int32_t>(kTypes[i]);
			}
		}
		// The method runs even after a type error, with whatever the loose conversion gives.
		return call_converted(instance(p_instance), args, std::index_sequence_for<P...>{});
	}

	void ptrcall(GDExtensionClassInstancePtr p_instance, const GDExtensionConstTypePtr *p_args, GDExtensionTypePtr r_return) const override {
		ptrcall_converted(instance(p_instance), p_args, r_return, std::index_sequence_for<P...>{});
	}
};

template <typename T, typename R>
class MethodBindVarArgT final : public MethodBind {
	using Method = R (T::*)(const Variant **, GDExtensionInt, GDExtensionCallError &);

	Method method;
	std::vector<PropertyInfo> arguments;

public:
	MethodBindVarArgT(Method p_method, const MethodInfo &p_info) :
			method(p_method) {
		_set_vararg(true);
		_set_const(true);
		_set_returns(!std::is_void_v<R>);
		set_instance_class(T::get_class_static());
		std::vector<StringName> names;
		for (const PropertyInfo &argument : p_info.arguments) {
			arguments.push_back(argument);
			names.push_back(argument.name);
		}
		set_argument_names(names);
	}

	int get_argument_count() const override { return static_cast<int>(arguments.size()); }

	PropertyInfo get_argument_info(int p_argument) const override {
		if (p_argument == -1) {
			return GetTypeInfo<std::decay_t<R>>::get_class_info();
		}
		if (p_argument < 0 || p_argument >= static_cast<int>(arguments.size())) {
			return PropertyInfo();
		}
		return arguments[static_cast<size_t>(p_argument)];
	}

	Variant call(GDExtensionClassInstancePtr p_instance, const GDExtensionConstVariantPtr *p_args, GDExtensionInt p_argument_count, GDExtensionCallError &r_error) const override {
		T *self = static_cast<T *>(static_cast<Object *>(p_instance));
		const Variant **args = reinterpret_cast<const Variant **>(const_cast<GDExtensionConstVariantPtr *>(p_args));
		if constexpr (std::is_void_v<R>) {
			(self->*method)(args, p_argument_count, r_error);
			return Variant();
		} else {
			return (self->*method)(args, p_argument_count, r_error);
		}
	}

	void ptrcall(GDExtensionClassInstancePtr, const GDExtensionConstTypePtr *, GDExtensionTypePtr) const override {
		ERR_FAIL(); // A vararg method has no pointer call.
	}
};

} // namespace internal

template <typename T, typename R>
MethodBind *create_vararg_method_bind(R (T::*p_method)(const Variant **, GDExtensionInt, GDExtensionCallError &), const MethodInfo &p_info, bool p_return_nil_is_variant) {
	(void)p_return_nil_is_variant;
	return new internal::MethodBindVarArgT<T, R>(p_method, p_info);
}

template <typename T, typename R, typename... P>
MethodBind *create_method_bind(R (T::*p_method)(P...)) {
	return new internal::MethodBindT<T, false, R, P...>(p_method);
}

template <typename T, typename R, typename... P>
MethodBind *create_method_bind(R (T::*p_method)(P...) const) {
	return new internal::MethodBindT<T, true, R, P...>(p_method);
}

} // namespace godot
