#pragma once
// The class database. The extension's side: classes are registered with their parent and
// their _bind_methods runs; methods reach the engine through its interface function
// classdb_register_extension_class_method (vardeck_host/host.hpp hands it out). The engine's
// side (in tests, the host of vardeck_host/host.hpp): the registered classes with the engine's
// own copy of each method record, in registration order; instances are created through it.
#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/core/defs.hpp>
#include <godot_cpp/core/error_macros.hpp>
#include <godot_cpp/core/memory.hpp>
#include <godot_cpp/core/property_info.hpp>

#include <gdextension_interface.h>

#include <memory>
#include <type_traits>
#include <vector>

namespace godot {

class GDExtensionBinding;

class ClassDB {
	friend class GDExtensionBinding;

public:
	// What the engine keeps of one method record: everything the record said, copied.
	struct MethodRecord {
		struct Value {
			PropertyInfo info;
			GDExtensionClassMethodArgumentMetadata metadata = GDEXTENSION_METHOD_ARGUMENT_METADATA_NONE;
		};
		StringName name;
		void *userdata = nullptr;
		GDExtensionClassMethodCall call = nullptr;
		GDExtensionClassMethodPtrCall ptrcall = nullptr;
		uint32_t flags = 0;
		bool has_return = false;
		Value result;
		std::vector<Value> arguments;
		std::vector<Variant> default_arguments;
	};

	struct ClassInfo {
		StringName name;
		StringName parent_name;
		GDExtensionInitializationLevel level = GDEXTENSION_INITIALIZATION_SCENE;
		Object *(*create)() = nullptr;
		std::vector<MethodRecord> methods; // registration order
	};

private:
	static GDExtensionInitializationLevel current_level;

	static ClassInfo *find_class(const StringName &p_class);
	static ClassInfo &add_class(const StringName &p_name, const StringName &p_parent, Object *(*p_create)());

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

	// The engine's view: the registered classes and their methods.
	static const ClassInfo *get_class_info(const StringName &p_class);
	static const MethodRecord *get_method(const StringName &p_class, const StringName &p_method);
	static bool class_exists(const StringName &p_class) { return get_class_info(p_class) != nullptr; }
	static Object *instantiate(const StringName &p_class);
	// The engine's side of classdb_register_extension_class_method, once the library is known
	// to be the one loaded: checks the record and keeps a copy of it.
	static void add_method_record(const StringName &p_class, const GDExtensionClassMethodInfo &p_info);

	static void initialize(GDExtensionInitializationLevel p_level);
	static void deinitialize(GDExtensionInitializationLevel p_level);
};

#define GDREGISTER_CLASS(m_class) ::godot::ClassDB::register_class<m_class>();

} // namespace godot
