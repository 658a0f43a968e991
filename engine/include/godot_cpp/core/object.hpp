#pragma once
// Object-level helpers of the binding: the object class itself and the property record.
#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/core/property_info.hpp>

#include <gdextension_interface.h>
