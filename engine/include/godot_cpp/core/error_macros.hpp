/*
 * Reports errors and warnings with the function, file and line of the place that uses the macro.
 * ERR_PRINT and WARN_PRINT carry on after the message, while the ERR_FAIL macros also return from
 * the enclosing function. The forms with V return a value and the others suit only functions that
 * return void.
 */
#pragma once
// The engine's error output: every message goes to the host's error log (and to stderr unless
// a test captures it).
#include <godot_cpp/core/defs.hpp>

namespace godot {

// A declaration is enough here, since String is only passed by reference.
class String;

void _err_print_error(const char *p_function, const char *p_file, int p_line, const char *p_error, bool p_editor_notify = false, bool p_is_warning = false);
void _err_print_error(const char *p_function, const char *p_file, int p_line, const String &p_error, bool p_editor_notify = false, bool p_is_warning = false);
void _err_print_error(const char *p_function, const char *p_file, int p_line, const char *p_error, const char *p_message, bool p_editor_notify = false, bool p_is_warning = false);
void _err_print_error(const char *p_function, const char *p_file, int p_line, const String &p_error, const char *p_message, bool p_editor_notify = false, bool p_is_warning = false);
void _err_print_error(const char *p_function, const char *p_file, int p_line, const char *p_error, const String &p_message, bool p_editor_notify = false, bool p_is_warning = false);
void _err_print_error(const char *p_function, const char *p_file, int p_line, const String &p_error, const String &p_message, bool p_editor_notify = false, bool p_is_warning = false);
void _err_flush_stdout();

} // namespace godot

#define FUNCTION_STR __FUNCTION__

#define ERR_PRINT(m_msg) \
	::godot::_err_print_error(FUNCTION_STR, __FILE__, __LINE__, m_msg)

// The last two arguments are p_editor_notify (false) and p_is_warning (true).
#define WARN_PRINT(m_msg) \
	::godot::_err_print_error(FUNCTION_STR, __FILE__, __LINE__, m_msg, false, true)

// The dangling else takes the caller's semicolon and makes the macro one statement, so an else
// written after it in unbraced code cannot pair with the macro's own if.
#define ERR_FAIL() \
	if (true) { \
		::godot::_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Method/function failed."); \
		return; \
	} else \
		((void)0)

#define ERR_FAIL_MSG(m_msg) \
	if (true) { \
		::godot::_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Method/function failed.", m_msg); \
		return; \
	} else \
		((void)0)

#define ERR_FAIL_V_MSG(m_retval, m_msg) \
	if (true) { \
		::godot::_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Method/function failed. Returning: " _STR(m_retval), m_msg); \
		return m_retval; \
	} else \
		((void)0)

// Fails when m_cond is true, so pass the bad case: with p_size < 0 and -1 the text reads:
// Condition "p_size < 0" is true. Returning: -1. The condition is evaluated once, m_retval only on
// failure.
#define ERR_FAIL_COND_V_MSG(m_cond, m_retval, m_msg) \
	if (m_cond) { \
		::godot::_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true. Returning: " _STR(m_retval), m_msg); \
		return m_retval; \
	} else \
		((void)0)

#define ERR_FAIL_COND_V(m_cond, m_retval) \
	if (m_cond) { \
		::godot::_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true. Returning: " _STR(m_retval)); \
		return m_retval; \
	} else \
		((void)0)

#define ERR_FAIL_COND(m_cond) \
	if (m_cond) { \
		::godot::_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true."); \
		return; \
	} else \
		((void)0)
