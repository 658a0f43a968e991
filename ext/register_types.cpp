// The extension entry: the library asks for the Scene level and there registers VardeckGame
// with its methods; it registers nothing at the levels below and has no per-frame hook.
#include "ext/register_types.hpp"

#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/defs.hpp>
#include <godot_cpp/core/error_macros.hpp>
#include <godot_cpp/godot.hpp>

#include "ext/call.hpp"
#include "ext/vardeck_game.hpp"

namespace vardeck::ext {

namespace {

EngineInterface interface_kept;

}  // namespace

const EngineInterface& engine_interface() { return interface_kept; }

}  // namespace vardeck::ext

namespace {

void initialize_vardeck_module(godot::ModuleInitializationLevel level) {
  if (level != godot::MODULE_INITIALIZATION_LEVEL_SCENE) return;
  // The engine initialises its levels on its main thread: calls are checked against this one.
  vardeck::ext::record_main_thread();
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
  // The binding checks the interface first (and can print only once it has bound it).
  if (!init_obj.init()) return false;
  const auto register_method = reinterpret_cast<GDExtensionInterfaceClassdbRegisterExtensionClassMethod>(
      p_get_proc_address("classdb_register_extension_class_method"));
  if (register_method == nullptr) {
    ERR_PRINT("VardeckGame: the engine offers no classdb_register_extension_class_method");
    return false;
  }
  vardeck::ext::interface_kept = vardeck::ext::EngineInterface{register_method, p_library};
  return true;
}
}
