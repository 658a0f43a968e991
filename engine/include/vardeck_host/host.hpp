#pragma once
// The engine's part, played for tests: load the library through its entry function (handing
// it the engine's interface functions) and initialise its levels, keep the method records the
// library registers, list the registered classes and methods as the records gave them, create
// a node through its class, call a method by name through its record's variant call (with a
// list of Variants, the way a script's dynamic call does) or its pointer call (with pointers to
// values of the engine's types, the way a typed call does), and collect what was printed to the
// error output. Like the engine, the host checks no thread and no argument: that is the
// library's business.
#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/ref_counted.hpp>
#include <godot_cpp/variant/variant.hpp>

#include <gdextension_interface.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vardeck::host {

// The engine's interface as the library's entry function gets it: the functions of the
// engine's extension interface the stand-in offers by name (classdb_register_extension_class_method,
// ref_get_object, ref_set_object); null for any other name.
GDExtensionInterfaceFunctionPtr get_proc_address(const char *p_function_name);
// The library pointer handed to the entry function; the interface refuses any other.
GDExtensionClassLibraryPtr library();

// While one lives, printed errors are collected here (the innermost capture gets them)
// instead of going to stderr.
class ErrorCapture {
public:
	ErrorCapture();
	~ErrorCapture();
	ErrorCapture(const ErrorCapture &) = delete;
	ErrorCapture &operator=(const ErrorCapture &) = delete;

	const std::vector<std::string> &errors() const { return errors_; }
	// The errors so far; the capture starts empty again.
	std::vector<std::string> take();

	// Called by the binding's error print.
	static bool deliver(const std::string &p_text);

private:
	std::vector<std::string> errors_;
	ErrorCapture *outer_ = nullptr;
};

// The library loaded into the engine: the entry function has been called and the levels from
// Core up to the given one initialised. The destructor de-initialises them in reverse. One at
// a time per process.
class Extension {
public:
	explicit Extension(GDExtensionInitializationFunction p_entry,
			GDExtensionInitializationLevel p_up_to = GDEXTENSION_INITIALIZATION_SCENE);
	~Extension();
	Extension(const Extension &) = delete;
	Extension &operator=(const Extension &) = delete;

	// What the entry function answered.
	bool entered() const { return entered_; }
	const GDExtensionInitialization &initialization() const { return initialization_; }
	// Initialises the next level (after the ones done so far), up to the given one.
	void initialize_up_to(GDExtensionInitializationLevel p_level);

private:
	GDExtensionInitialization initialization_{};
	bool entered_ = false;
	int initialized_ = -1; // highest level initialised
};

struct Parameter {
	std::string name;
	godot::Variant::Type type = godot::Variant::NIL;
	std::string class_name; // for objects
	uint32_t hint = 0; // PropertyHint
	std::string hint_string;
	GDExtensionClassMethodArgumentMetadata metadata = GDEXTENSION_METHOD_ARGUMENT_METADATA_NONE;
};

// One method as its record gave it.
struct Method {
	std::string name;
	std::vector<Parameter> parameters;
	bool has_result = false;
	Parameter result;
	uint32_t flags = 0; // GDExtensionClassMethodFlags
	std::size_t default_arguments = 0;
};

struct Class {
	std::string name;
	std::string parent;
	std::vector<Method> methods; // registration order
};

// The registered class, if there is one by that name.
std::optional<Class> class_info(std::string_view p_name);

// A node created by the engine through its class (the class's constructor runs); freed when
// the Instance goes.
class Instance {
public:
	explicit Instance(std::string_view p_class_name);
	~Instance();
	Instance(const Instance &) = delete;
	Instance &operator=(const Instance &) = delete;

	godot::Object *get() const { return object_; }
	explicit operator bool() const { return object_ != nullptr; }
	template <typename T>
	T *as() const { return godot::Object::cast_to<T>(object_); }

private:
	godot::Object *object_ = nullptr;
};

struct CallResult {
	GDExtensionCallError error{ GDEXTENSION_CALL_OK, 0, 0 }; // the binding's call-error record
	godot::Variant value; // what the bind returned
	std::vector<std::string> errors; // printed during the call

	// The call went through and printed no error.
	bool ok() const { return error.error == GDEXTENSION_CALL_OK && errors.empty(); }
};

// A variant call of the object's registered method, as a script's dynamic call makes it, from
// whichever thread calls. An unknown method or a null object is refused with the engine's error
// naming the class and the method; otherwise the bind's call-error record and result come back
// as the bind left them, and the host prints nothing of its own.
CallResult call(godot::Object *p_object, std::string_view p_method, const std::vector<godot::Variant> &p_args);

// A pointer call of the object's registered method through its record's ptrcall_func, as a
// typed call makes it: p_args point to values of the engine's types for the parameters (an
// int64_t for an int, a double for a float, a uint8_t for a bool, the value types themselves
// otherwise) and p_return to a prepared value of the result's type (an ObjectRef for an
// object), or is null for a method without result. Returns what was printed during the call;
// an unknown method or a null object is refused with the engine's error.
std::vector<std::string> ptrcall(godot::Object *p_object, std::string_view p_method, const std::vector<const void *> &p_args, void *p_return);

// A reference the engine holds to a counted object: the result place of a pointer call whose
// result is an object.
using ObjectRef = godot::Ref<godot::RefCounted>;

// The value with its kinds, for comparing whole values in tests: ints as 5, floats always with
// a decimal point or exponent (5.0), texts quoted ("a"), StringNames as &"a", vectors and
// colours as Vector2(1.0, 2.0), arrays as [..], dictionaries as {key: value, ..} in key
// order, packed arrays as PackedInt32Array[..], images as Image(width, height, format F).
std::string typed_text(const godot::Variant &p_value);

} // namespace vardeck::host
