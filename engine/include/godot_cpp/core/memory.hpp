#pragma once
// Object allocation as the binding spells it.
#include <godot_cpp/core/defs.hpp>

#define memnew(m_class) (new m_class)
#define memdelete(m_ptr) (delete (m_ptr))
