#pragma once
// The library's entry function, exported under the symbol that vardeck.gdextension names, and
// what it keeps of the engine's interface.
#include <gdextension_interface.h>

#include <godot_cpp/core/defs.hpp>

namespace vardeck::ext {

// The engine's function that takes one method record of an extension class, looked up once by
// the entry function, and the library pointer the engine knows the library by.
struct EngineInterface {
  GDExtensionInterfaceClassdbRegisterExtensionClassMethod register_method = nullptr;
  GDExtensionClassLibraryPtr library = nullptr;
};

const EngineInterface& engine_interface();

}  // namespace vardeck::ext

extern "C" {
GDExtensionBool GDE_EXPORT vardeck_library_init(GDExtensionInterfaceGetProcAddress p_get_proc_address,
                                                GDExtensionClassLibraryPtr p_library,
                                                GDExtensionInitialization* r_initialization);
}
