#pragma once
// The extension's side of the class database: classes are registered with their parent and
// their methods in order; the engine (in tests, the host of vardeck_host/host.hpp) reads the
// records back, creates instances and calls the methods.
#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/core/defs.hpp>
#include <godot_cpp/core/error_macros.hpp>
#include <godot_cpp/core/memory.hpp>
#include <godot_cpp/core/method_bind.hpp>
#include <godot_cpp/core/object.hpp>

#include <gdextension_interface.h>

#include <memory>
#include <type_traits>
#include <vector>

namespace godot {

class GDExtensionBinding;

struct MethodDefinition {
	StringName name;
	std::vector<StringName> args;
	MethodDefinition() {}
	MethodDefinition(StringName p_name) :
			name(p_name) {}
};

MethodDefinition D_METHOD(StringName p_name);
MethodDefinition D_METHOD(StringName p_name, StringName p_arg1);
template <typename... Args>
MethodDefinition D_METHOD(StringName p_name, StringName p_arg1, Args... args) {
	MethodDefinition md = D_METHOD(p_name, args...);
	md.args.insert(md.args.begin(), p_arg1);
	return md;
}

class ClassDB {
	friend class GDExtensionBinding;

public:
	struct ClassInfo {
		StringName name;
		StringName parent_name;
		GDExtensionInitializationLevel level = GDEXTENSION_INITIALIZATION_SCENE;
		Object *(*create)() = nullptr;
		std::vector<std::unique_ptr<MethodBind>> methods; // registration order
	};

private:
	static GDExtensionInitializationLevel current_level;

	static ClassInfo *find_class(const StringName &p_class);
	static ClassInfo &add_class(const StringName &p_name, const StringName &p_parent, Object *(*p_create)());
	static MethodBind *bind_methodfi(uint32_t p_flags, MethodBind *p_bind, const MethodDefinition &p_definition);

	template <typename T>
	static Object *create_instance() {
		return memnew(T);
	}

public:
	template <typename T>
	static void register_class(bool p_virtual = false) {
		static_assert(std::is_same_v<typename T::self_type, T>, "Class not declared properly, please use GDCLASS.");
		(void)p_virtual;
		add_class(T::get_class_static(), T::get_parent_class_static(), &create_instance<T>);
		T::_bind_methods();
	}

	// The stand-in takes no default argument values: every parameter must be passed.
	template <typename N, typename M, typename... VarArgs>
	static MethodBind *bind_method(N p_method_name, M p_method, VarArgs... p_args) {
		static_assert(sizeof...(VarArgs) == 0, "default argument values are not supported");
		((void)p_args, ...);
		return bind_methodfi(METHOD_FLAGS_DEFAULT, create_method_bind(p_method), MethodDefinition(p_method_name));
	}

	// A vararg method: the member gets the Variants, their count and the call-error record, and
	// checks them itself. Like the binding, the stand-in takes the parameters from p_info and
	// ignores p_flags and p_info.flags (every vararg method is flagged const and vararg).
	template <typename M>
	static MethodBind *bind_vararg_method(uint32_t p_flags, StringName p_name, M p_method, const MethodInfo &p_info = MethodInfo(), const LocalVector<Variant> &p_default_args = LocalVector<Variant>{}, bool p_return_nil_is_variant = true) {
		(void)p_flags;
		if (p_default_args.size() != 0) {
			_err_print_error("bind_vararg_method", __FILE__, __LINE__, "default argument values are not supported");
			return nullptr;
		}
		MethodDefinition definition(p_name);
		for (const PropertyInfo &argument : p_info.arguments) {
			definition.args.push_back(argument.name);
		}
		return bind_methodfi(METHOD_FLAGS_DEFAULT, create_vararg_method_bind(p_method, p_info, p_return_nil_is_variant), definition);
	}

	// The engine's view: the registered classes and their methods.
	static const ClassInfo *get_class_info(const StringName &p_class);
	static MethodBind *get_method(const StringName &p_class, const StringName &p_method);
	static bool class_exists(const StringName &p_class) { return get_class_info(p_class) != nullptr; }
	static Object *instantiate(const StringName &p_class);

	static void initialize(GDExtensionInitializationLevel p_level);
	static void deinitialize(GDExtensionInitializationLevel p_level);
};

#define GDREGISTER_CLASS(m_class) ::godot::ClassDB::register_class<m_class>();

} // namespace godot
