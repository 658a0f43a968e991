// The engine's error output and print functions of the stand-in.
#include <godot_cpp/core/error_macros.hpp>
#include <godot_cpp/variant/utility_functions.hpp>
#include <godot_cpp/variant/variant.hpp>

#include <vardeck_host/host.hpp>

#include <cstdio>
#include <string>

namespace godot {

namespace {

// Brings the error reports and prints of the library to their outputs. The _err_print_error
// overloads turn their texts into std::string and meet in print_error, which offers errors to the
// innermost ErrorCapture and writes to stderr what no capture takes. Warnings go straight to
// stderr. Ordinary prints go to stdout, while push_error takes the same path as internal errors,
// so a test can collect both.
void print_error(const char *p_function, const char *p_file, int p_line, const std::string &p_error, const std::string &p_message, bool p_is_warning) {
	// A non-empty message replaces the error text; the two are not joined. The overloads without a
	// message pass "" and so show p_error.
	const std::string text = p_message.empty() ? p_error : p_message;
	// The short circuit keeps warnings away from the capture. A captured error loses its function,
	// file and line, since only the text is delivered.
	if (!p_is_warning && vardeck::host::ErrorCapture::deliver(text)) {
		return;
	}
	std::fprintf(stderr, "%s: %s\n   at: %s (%s:%d)\n", p_is_warning ? "WARNING" : "ERROR", text.c_str(), p_function, p_file, p_line);
}

std::string text_of(const String &p_text) {
	// The temporary from utf8() lives until the return value has been built, so the bytes are
	// copied in time.
	return p_text.utf8().get_data();
}

} // namespace

void _err_print_error(const char *p_function, const char *p_file, int p_line, const char *p_error, bool p_editor_notify, bool p_is_warning) {
	(void)p_editor_notify;
	print_error(p_function, p_file, p_line, p_error, "", p_is_warning);
}

void _err_print_error(const char *p_function, const char *p_file, int p_line, const String &p_error, bool p_editor_notify, bool p_is_warning) {
	(void)p_editor_notify;
	print_error(p_function, p_file, p_line, text_of(p_error), "", p_is_warning);
}

void _err_print_error(const char *p_function, const char *p_file, int p_line, const char *p_error, const char *p_message, bool p_editor_notify, bool p_is_warning) {
	(void)p_editor_notify;
	print_error(p_function, p_file, p_line, p_error, p_message, p_is_warning);
}

void _err_print_error(const char *p_function, const char *p_file, int p_line, const String &p_error, const char *p_message, bool p_editor_notify, bool p_is_warning) {
	(void)p_editor_notify;
	print_error(p_function, p_file, p_line, text_of(p_error), p_message, p_is_warning);
}

void _err_print_error(const char *p_function, const char *p_file, int p_line, const char *p_error, const String &p_message, bool p_editor_notify, bool p_is_warning) {
	(void)p_editor_notify;
	print_error(p_function, p_file, p_line, p_error, text_of(p_message), p_is_warning);
}

void _err_print_error(const char *p_function, const char *p_file, int p_line, const String &p_error, const String &p_message, bool p_editor_notify, bool p_is_warning) {
	(void)p_editor_notify;
	print_error(p_function, p_file, p_line, text_of(p_error), text_of(p_message), p_is_warning);
}

void _err_flush_stdout() {
	std::fflush(stdout);
}

namespace {

String joined(const Variant **p_args, int p_count) {
	String out;
	for (int i = 0; i < p_count; ++i) {
		// Nothing is put between the arguments: "a" and 1 give "a1". No arguments give an empty
		// text.
		out += p_args[i]->stringify();
	}
	return out;
}

} // namespace

void UtilityFunctions::print_internal(const Variant **p_args, int p_count) {
	// The text is an argument and not the format, so a percent sign in it prints as it stands.
	std::printf("%s\n", joined(p_args, p_count).utf8().get_data());
}

void UtilityFunctions::push_error_internal(const Variant **p_args, int p_count) {
	_err_print_error("push_error", __FILE__, __LINE__, joined(p_args, p_count));
}

} // namespace godot
