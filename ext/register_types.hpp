#pragma once
// The library's entry function, exported under the symbol that vardeck.gdextension names.
#include <gdextension_interface.h>

#include <godot_cpp/core/defs.hpp>

extern "C" {
GDExtensionBool GDE_EXPORT vardeck_library_init(GDExtensionInterfaceGetProcAddress p_get_proc_address,
                                                GDExtensionClassLibraryPtr p_library,
                                                GDExtensionInitialization* r_initialization);
}
