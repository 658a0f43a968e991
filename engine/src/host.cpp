// The engine's part for tests: loading the library, creating nodes and calling methods.
#include <vardeck_host/host.hpp>

#include <godot_cpp/classes/image.hpp>
#include <godot_cpp/core/class_db.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace vardeck::host {

namespace {

// Guards the chain of captures and the error list of each, since errors can be printed from any
// thread.
std::mutex &capture_mutex() {
	static std::mutex mutex;
	return mutex;
}

// Returns a reference to the pointer itself so that captures can put themselves in and out of the
// chain. The chain is shared by all threads: a capture also collects errors printed by others.
ErrorCapture *&innermost_capture() {
	static ErrorCapture *capture = nullptr;
	return capture;
}

// Only the address counts, as the identity of the library; the value is never read.
int library_token = 0;

void register_extension_class_method(GDExtensionClassLibraryPtr p_library, GDExtensionConstStringNamePtr p_class_name, const GDExtensionClassMethodInfo *p_method_info) {
	if (p_library != &library_token || p_class_name == nullptr || p_method_info == nullptr) {
		godot::_err_print_error("classdb_register_extension_class_method", __FILE__, __LINE__, "The method record comes from no loaded library.");
		return;
	}
	godot::ClassDB::add_method_record(*static_cast<const godot::StringName *>(p_class_name), *p_method_info);
}

// The instance pointer the engine hands to a method: the extension's own object, as its
// binding gave it (the root of its class).
GDExtensionClassInstancePtr instance_of(godot::Object *p_object) {
	// The cast to the base class has to happen while the type is known: once it is an untyped
	// pointer, the address can no longer be adjusted between a class and its base.
	return static_cast<godot::Wrapped *>(p_object);
}

// Built from a zero-terminated string, so the result ends at the first zero character in the text.
std::string utf8(const godot::String &p_text) {
	return p_text.utf8().get_data();
}

Parameter parameter_of(const godot::ClassDB::MethodRecord::Value &p_value) {
	const godot::PropertyInfo &info = p_value.info;
	return Parameter{ utf8(godot::String(info.name)), info.type, utf8(godot::String(info.class_name)), info.hint, utf8(info.hint_string), p_value.metadata };
}

// The method of the object's class by that name, or null with the engine's error printed.
const godot::ClassDB::MethodRecord *find_method(godot::Object *p_object, std::string_view p_method, GDExtensionCallErrorType &r_error) {
	// r_error is written only on failure, so the caller starts it at GDEXTENSION_CALL_OK.
	const godot::String method_name = godot::String::utf8(p_method.data(), static_cast<int64_t>(p_method.size()));
	if (p_object == nullptr) {
		r_error = GDEXTENSION_CALL_ERROR_INSTANCE_IS_NULL;
		godot::_err_print_error("call", __FILE__, __LINE__, godot::String("Invalid call to function '") + method_name + godot::String("' on a null instance."));
		return nullptr;
	}
	const godot::String class_name = p_object->get_class();
	// The lookup begins at the object's actual class, so inherited methods are found as well.
	const godot::ClassDB::MethodRecord *record = godot::ClassDB::get_method(godot::StringName(class_name), godot::StringName(method_name));
	if (record == nullptr) {
		r_error = GDEXTENSION_CALL_ERROR_INVALID_METHOD;
		godot::_err_print_error("call", __FILE__, __LINE__,
				godot::String("Invalid call. Nonexistent function '") + method_name + godot::String("' in base '") + class_name + godot::String("'."));
	}
	return record;
}

// The shortest decimal text that reads back as the same value, always with a decimal point
// or an exponent.
template <typename F>
std::string float_text(F p_value) {
	// NaN equals nothing, itself included, so the read-back test below could never succeed for it.
	if (std::isnan(p_value)) {
		return "nan";
	}
	if (std::isinf(p_value)) {
		return p_value < 0 ? "-inf" : "inf";
	}
	char buf[64];
	// 9 significant digits are enough to restore any 32-bit float, and 17 any 64-bit one, so the
	// loop always ends with an exact text.
	const int max_digits = sizeof(F) == 4 ? 9 : 17;
	for (int digits = 1; digits <= max_digits; ++digits) {
		std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(p_value));
		const double back = std::strtod(buf, nullptr);
		// Compared in the value's own type: the float nearest 0.1 stops at "0.1" after one digit,
		// while compared as a double it would need many more.
		if (static_cast<F>(back) == p_value) {
			break;
		}
	}
	std::string text = buf;
	// %g writes whole numbers without a point: 12.0 first gives "1e+01", which reads back as 10,
	// then "12", which becomes "12.0" here. 100.0 already fits in one digit as "1e+02" and keeps
	// its exponent form.
	if (text.find_first_of(".e") == std::string::npos) {
		text += ".0";
	}
	return text;
}

std::string quoted(const godot::String &p_text) {
	std::string out = "\"";
	// Going byte by byte is fine for UTF-8, where a quote or backslash byte is never part of a
	// longer character. Escaping both keeps the closing quote unambiguous: a"b becomes "a\"b".
	for (char c : utf8(p_text)) {
		if (c == '"' || c == '\\') {
			out += '\\';
		}
		out += c;
	}
	return out + "\"";
}

// p_each turns one element into text. Two ints 1 and 2 give PackedInt32Array[1, 2], and an empty
// array gives just the name and [].
template <typename Packed, typename Each>
std::string packed_text(const char *p_name, const Packed &p_packed, Each p_each) {
	std::string out = std::string(p_name) + "[";
	for (int64_t i = 0; i < p_packed.size(); ++i) {
		if (i > 0) {
			out += ", ";
		}
		out += p_each(p_packed[i]);
	}
	return out + "]";
}

std::string vector2_text(const godot::Vector2 &p_v) {
	return "Vector2(" + float_text(p_v.x) + ", " + float_text(p_v.y) + ")";
}

std::string vector3_text(const godot::Vector3 &p_v) {
	return "Vector3(" + float_text(p_v.x) + ", " + float_text(p_v.y) + ", " + float_text(p_v.z) + ")";
}

std::string color_text(const godot::Color &p_c) {
	return "Color(" + float_text(p_c.r) + ", " + float_text(p_c.g) + ", " + float_text(p_c.b) + ", " + float_text(p_c.a) + ")";
}

} // namespace

GDExtensionInterfaceFunctionPtr get_proc_address(const char *p_function_name) {
	// A null name is treated as an empty one and so matches nothing. The functions are returned
	// under one common pointer type, and the caller must cast back to the real signature before
	// calling.
	const std::string_view name = p_function_name != nullptr ? p_function_name : "";
	if (name == "classdb_register_extension_class_method") {
		return reinterpret_cast<GDExtensionInterfaceFunctionPtr>(&register_extension_class_method);
	}
	if (name == "ref_get_object") {
		return reinterpret_cast<GDExtensionInterfaceFunctionPtr>(&godot::gdextension_interface::ref_get_object);
	}
	if (name == "ref_set_object") {
		return reinterpret_cast<GDExtensionInterfaceFunctionPtr>(&godot::gdextension_interface::ref_set_object);
	}
	return nullptr;
}

GDExtensionClassLibraryPtr library() {
	return &library_token;
}

ErrorCapture::ErrorCapture() {
	std::lock_guard<std::mutex> lock(capture_mutex());
	// The captures form a stack linked through outer_, with the newest on top.
	outer_ = innermost_capture();
	innermost_capture() = this;
}

ErrorCapture::~ErrorCapture() {
	std::lock_guard<std::mutex> lock(capture_mutex());
	// Puts the previous capture back, so captures must go in the reverse order of their creation,
	// as block-scoped ones do. Errors not taken by then are lost with this one.
	innermost_capture() = outer_;
}

std::vector<std::string> ErrorCapture::take() {
	std::lock_guard<std::mutex> lock(capture_mutex());
	std::vector<std::string> out;
	// Swapping under the lock hands over and empties the list in one step, so an error arriving
	// from another thread lands either in this batch or in the next.
	out.swap(errors_);
	return out;
}

// False tells the caller that no capture is alive and the text was not stored.
bool ErrorCapture::deliver(const std::string &p_text) {
	std::lock_guard<std::mutex> lock(capture_mutex());
	ErrorCapture *capture = innermost_capture();
	if (capture == nullptr) {
		return false;
	}
	capture->errors_.push_back(p_text);
	return true;
}

Extension::Extension(GDExtensionInitializationFunction p_entry, GDExtensionInitializationLevel p_up_to) {
	// If the entry function refuses, no level is run and initialized_ stays at -1, which also
	// leaves the destructor nothing to undo.
	entered_ = p_entry(&get_proc_address, &library_token, &initialization_) != 0;
	if (entered_) {
		initialize_up_to(p_up_to);
	}
}

Extension::~Extension() {
	// After a start up to the scene level (2) this runs 2, 1, 0. Only levels that were really
	// initialised are visited.
	for (int level = initialized_; level >= 0; --level) {
		initialization_.deinitialize(initialization_.userdata, static_cast<GDExtensionInitializationLevel>(level));
	}
}

void Extension::initialize_up_to(GDExtensionInitializationLevel p_level) {
	if (!entered_) {
		return;
	}
	// Each level runs once and in order: going to the scene level runs 0, 1, 2, and a later call
	// for the editor level runs only 3. Asking for a level already reached does nothing.
	while (initialized_ < static_cast<int>(p_level)) {
		++initialized_;
		initialization_.initialize(initialization_.userdata, static_cast<GDExtensionInitializationLevel>(initialized_));
	}
}

// The result is a full copy in standard types, so it stays usable after the class itself has been
// removed. An unregistered name gives no value.
std::optional<Class> class_info(std::string_view p_name) {
	const godot::ClassDB::ClassInfo *info =
			godot::ClassDB::get_class_info(godot::StringName(godot::String::utf8(p_name.data(), static_cast<int64_t>(p_name.size()))));
	if (info == nullptr) {
		return std::nullopt;
	}
	Class out;
	out.name = utf8(godot::String(info->name));
	out.parent = utf8(godot::String(info->parent_name));
	for (const godot::ClassDB::MethodRecord &record : info->methods) {
		Method method;
		method.name = utf8(godot::String(record.name));
		for (const godot::ClassDB::MethodRecord::Value &argument : record.arguments) {
			method.parameters.push_back(parameter_of(argument));
		}
		method.has_result = record.has_return;
		if (method.has_result) {
			method.result = parameter_of(record.result);
		}
		method.flags = record.flags;
		method.default_arguments = record.default_arguments.size();
		out.methods.push_back(std::move(method));
	}
	return out;
}

// For an unknown class the error is printed and object_ stays null, which the bool conversion
// reports.
Instance::Instance(std::string_view p_class_name) :
		object_(godot::ClassDB::instantiate(godot::StringName(godot::String::utf8(p_class_name.data(), static_cast<int64_t>(p_class_name.size()))))) {}

// The Instance owns the object, so a pointer taken from get() or as() must not be used after this.
Instance::~Instance() {
	memdelete(object_);
}

CallResult call(godot::Object *p_object, std::string_view p_method, const std::vector<godot::Variant> &p_args) {
	CallResult result;
	// Begun before the lookup, so that the errors of find_method end up in the result too. An
	// outer capture doesn't see any of them.
	ErrorCapture capture;
	// The lookup writes its failure straight into the result. No call is made then, and the value
	// stays nil.
	if (const godot::ClassDB::MethodRecord *record = find_method(p_object, p_method, result.error.error)) {
		std::vector<GDExtensionConstVariantPtr> pointers;
		for (const godot::Variant &arg : p_args) {
			// These point into p_args, which stays unchanged until the call returns.
			pointers.push_back(&arg);
		}
		// The result place is a nil Variant, as the engine prepares it.
		record->call(record->userdata, instance_of(p_object), pointers.data(), static_cast<GDExtensionInt>(pointers.size()), &result.value, &result.error);
	}
	result.errors = capture.take();
	return result;
}

std::vector<std::string> ptrcall(godot::Object *p_object, std::string_view p_method, const std::vector<const void *> &p_args, void *p_return) {
	ErrorCapture capture;
	// Needed only by find_method; the caller learns of a failure through the returned texts alone.
	GDExtensionCallErrorType error = GDEXTENSION_CALL_OK;
	if (const godot::ClassDB::MethodRecord *record = find_method(p_object, p_method, error)) {
		if (record->ptrcall == nullptr) {
			godot::_err_print_error("ptrcall", __FILE__, __LINE__, godot::String("The method has no pointer call."));
		} else {
			// No argument count is passed along, so p_args must hold an entry of the right type
			// for each parameter.
			record->ptrcall(record->userdata, instance_of(p_object), p_args.data(), p_return);
		}
	}
	return capture.take();
}

// Calls itself for what is inside arrays and dictionaries, so nested values show their kinds as
// well: an array of int 1 and float 1.0 gives [1, 1.0].
std::string typed_text(const godot::Variant &p_value) {
	using godot::Variant;
	switch (p_value.get_type()) {
		case Variant::NIL:
			return "null";
		case Variant::BOOL:
			return static_cast<bool>(p_value) ? "true" : "false";
		case Variant::INT:
			return std::to_string(static_cast<int64_t>(p_value));
		case Variant::FLOAT:
			return float_text(static_cast<double>(p_value));
		case Variant::STRING:
			return quoted(godot::String(p_value));
		case Variant::STRING_NAME:
			// The & keeps a StringName apart from a String of the same text, which the == of
			// Variant treats as equal.
			return "&" + quoted(godot::String(p_value));
		case Variant::VECTOR2:
			return vector2_text(p_value);
		case Variant::VECTOR2I: {
			const godot::Vector2i v = p_value;
			return "Vector2i(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ")";
		}
		case Variant::VECTOR3:
			return vector3_text(p_value);
		case Variant::COLOR:
			return color_text(p_value);
		case Variant::OBJECT: {
			godot::Object *object = p_value;
			if (object == nullptr) {
				return "Object(null)";
			}
			// Images are tested before the general case, which gives only the class name and so
			// can't tell two objects of one class apart.
			if (const godot::Image *image = godot::Object::cast_to<godot::Image>(object)) {
				return "Image(" + std::to_string(image->get_width()) + ", " + std::to_string(image->get_height()) + ", format " +
						std::to_string(static_cast<int>(image->get_format())) + ")";
			}
			return utf8(object->get_class());
		}
		case Variant::DICTIONARY: {
			const godot::Dictionary d = p_value;
			// Keys come in the order they were first set, so two equal dictionaries filled in a
			// different order give different texts.
			const godot::Array keys = d.keys();
			std::string out = "{";
			for (int64_t i = 0; i < keys.size(); ++i) {
				// d is const, so this picks the operator[] that only reads and never adds a key.
				out += (i > 0 ? ", " : "") + typed_text(keys[i]) + ": " + typed_text(d[keys[i]]);
			}
			return out + "}";
		}
		case Variant::ARRAY: {
			const godot::Array a = p_value;
			std::string out = "[";
			for (int64_t i = 0; i < a.size(); ++i) {
				out += (i > 0 ? ", " : "") + typed_text(a[i]);
			}
			return out + "]";
		}
		case Variant::PACKED_BYTE_ARRAY:
			// std::to_string takes the byte as a number: 65 is written as 65, not as a letter.
			return packed_text("PackedByteArray", godot::PackedByteArray(p_value), [](uint8_t v) { return std::to_string(v); });
		case Variant::PACKED_INT32_ARRAY:
			return packed_text("PackedInt32Array", godot::PackedInt32Array(p_value), [](int32_t v) { return std::to_string(v); });
		case Variant::PACKED_INT64_ARRAY:
			return packed_text("PackedInt64Array", godot::PackedInt64Array(p_value), [](int64_t v) { return std::to_string(v); });
		case Variant::PACKED_FLOAT32_ARRAY:
			// Passing the element on as a float picks the 9-digit limit; widened to a double
			// first, 0.1 would come out with a long tail of digits.
			return packed_text("PackedFloat32Array", godot::PackedFloat32Array(p_value), [](float v) { return float_text(v); });
		case Variant::PACKED_FLOAT64_ARRAY:
			return packed_text("PackedFloat64Array", godot::PackedFloat64Array(p_value), [](double v) { return float_text(v); });
		case Variant::PACKED_STRING_ARRAY:
			return packed_text("PackedStringArray", godot::PackedStringArray(p_value), [](const godot::String &v) { return quoted(v); });
		case Variant::PACKED_VECTOR2_ARRAY:
			return packed_text("PackedVector2Array", godot::PackedVector2Array(p_value), vector2_text);
		case Variant::PACKED_VECTOR3_ARRAY:
			return packed_text("PackedVector3Array", godot::PackedVector3Array(p_value), vector3_text);
		case Variant::PACKED_COLOR_ARRAY:
			return packed_text("PackedColorArray", godot::PackedColorArray(p_value), color_text);
		default:
			// Kinds without a case above give only their type name, so two different values of
			// such a kind have the same text.
			return utf8(Variant::get_type_name(p_value.get_type()));
	}
}

} // namespace vardeck::host
