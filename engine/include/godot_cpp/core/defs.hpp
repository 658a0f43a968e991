/*
 * Supplies the export attribute, inline markers, stringizing macros and real_t; a macro defined
 * earlier is kept.
 */
#pragma once
// Basic definitions shared by every header of the binding.
#include <cstddef>
#include <cstdint>

#if !defined(GDE_EXPORT)
#if defined(_WIN32)
#define GDE_EXPORT __declspec(dllexport)
#elif defined(__GNUC__)
#define GDE_EXPORT __attribute__((visibility("default")))
#else
#define GDE_EXPORT
#endif
#endif

#ifndef _FORCE_INLINE_
#define _FORCE_INLINE_ inline
#endif
#ifndef _ALWAYS_INLINE_
#define _ALWAYS_INLINE_ inline
#endif

#ifndef _STR
#define _STR(m_x) #m_x
// The extra step expands m_x first: with N defined as 4, _MKSTR(N) gives "4" but _STR(N) gives
// "N".
#define _MKSTR(m_x) _STR(m_x)
#endif

namespace godot {

#ifdef REAL_T_IS_DOUBLE
typedef double real_t;
#else
typedef float real_t;
#endif

} // namespace godot
