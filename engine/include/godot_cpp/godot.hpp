/*
 * Connects a GDExtension library to the engine's staged startup and shutdown. An InitObject is
 * built from the entry function's arguments, takes the callbacks and the lowest level, and its
 * init() answers whether the setup worked. The level state is static, so it is shared by the whole
 * library and not kept per InitObject.
 */
#pragma once
// The library's entry: GDExtensionBinding::InitObject binds the engine's interface and fills
// in the initialization record with the level callbacks.
#include <godot_cpp/core/defs.hpp>

#include <gdextension_interface.h>

namespace godot {

enum ModuleInitializationLevel {
	MODULE_INITIALIZATION_LEVEL_CORE = GDEXTENSION_INITIALIZATION_CORE,
	MODULE_INITIALIZATION_LEVEL_SERVERS = GDEXTENSION_INITIALIZATION_SERVERS,
	MODULE_INITIALIZATION_LEVEL_SCENE = GDEXTENSION_INITIALIZATION_SCENE,
	MODULE_INITIALIZATION_LEVEL_EDITOR = GDEXTENSION_INITIALIZATION_EDITOR,
	// One past the editor level: the engine numbers its levels 0 to 3, so this is 4 and
	// level_initialized gets one slot per level.
	MODULE_INITIALIZATION_LEVEL_MAX
};

class GDExtensionBinding {
public:
	using Callback = void (*)(ModuleInitializationLevel p_level);

	struct InitData {
		GDExtensionInitializationLevel minimum_initialization_level = GDEXTENSION_INITIALIZATION_CORE;
		Callback init_callback = nullptr;
		Callback terminate_callback = nullptr;
	};

	static bool api_initialized;
	static int level_initialized[MODULE_INITIALIZATION_LEVEL_MAX];

	static GDExtensionBool init(GDExtensionInterfaceGetProcAddress p_get_proc_address, GDExtensionClassLibraryPtr p_library, InitData *p_init_data, GDExtensionInitialization *r_initialization);

	// Static, because the engine's C record holds plain function pointers with a userdata argument
	// and cannot call a member function.
	static void initialize_level(void *p_userdata, GDExtensionInitializationLevel p_level);
	static void deinitialize_level(void *p_userdata, GDExtensionInitializationLevel p_level);

	class InitObject {
		GDExtensionInterfaceGetProcAddress get_proc_address;
		GDExtensionClassLibraryPtr library;
		GDExtensionInitialization *initialization;
		// mutable lets const methods replace the pointer itself; writing through it would be
		// allowed anyway. Copies of an InitObject share the same record.
		mutable InitData *init_data = nullptr;

	public:
		InitObject(GDExtensionInterfaceGetProcAddress p_get_proc_address, GDExtensionClassLibraryPtr p_library, GDExtensionInitialization *r_initialization);

		void register_initializer(Callback p_init) const;
		void register_terminator(Callback p_init) const;
		void set_minimum_library_initialization_level(ModuleInitializationLevel p_level) const;

		GDExtensionBool init() const;
	};
};

} // namespace godot
