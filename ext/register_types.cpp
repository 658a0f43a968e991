// The extension entry: the library asks for the Scene level and there registers VardeckGame
// with its methods; it registers nothing at the levels below and has no per-frame hook.
#include "ext/register_types.hpp"

#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/defs.hpp>
#include <godot_cpp/godot.hpp>

#include "ext/vardeck_game.hpp"

namespace {

void initialize_vardeck_module(godot::ModuleInitializationLevel level) {
  if (level != godot::MODULE_INITIALIZATION_LEVEL_SCENE) return;
  GDREGISTER_CLASS(vardeck::VardeckGame);
}

// The binding unregisters the class when the Scene level is de-initialised.
void uninitialize_vardeck_module(godot::ModuleInitializationLevel) {}

}  // namespace

extern "C" {

GDExtensionBool GDE_EXPORT vardeck_library_init(GDExtensionInterfaceGetProcAddress p_get_proc_address,
                                                GDExtensionClassLibraryPtr p_library,
                                                GDExtensionInitialization* r_initialization) {
  godot::GDExtensionBinding::InitObject init_obj(p_get_proc_address, p_library, r_initialization);
  init_obj.register_initializer(initialize_vardeck_module);
  init_obj.register_terminator(uninitialize_vardeck_module);
  init_obj.set_minimum_library_initialization_level(godot::MODULE_INITIALIZATION_LEVEL_SCENE);
  return init_obj.init();
}
}
