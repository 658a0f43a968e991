#pragma once
// The engine's part, played for tests: load the library through its entry function and
// initialise its levels, list the registered classes and methods, create a node through its
// class, call a method by name with a list of Variants the way a script's dynamic call does
// (the method's bind gets them as they are), and collect what was printed to the error output.
// Like the engine, the host checks no thread and no argument: that is the bind's and the
// library's business.
#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/variant/variant.hpp>

#include <gdextension_interface.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vardeck::host {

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
};

struct Method {
	std::string name;
	std::vector<Parameter> parameters;
	bool has_result = false;
	Parameter result;
	uint32_t flags = 0; // GDExtensionClassMethodFlags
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

// The value with its kinds, for comparing whole values in tests: ints as 5, floats always with
// a decimal point or exponent (5.0), texts quoted ("a"), StringNames as &"a", vectors and
// colours as Vector2(1.0, 2.0), arrays as [..], dictionaries as {key: value, ..} in key
// order, packed arrays as PackedInt32Array[..], images as Image(width, height, format F).
std::string typed_text(const godot::Variant &p_value);

} // namespace vardeck::host
