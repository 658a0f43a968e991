#pragma once
// The engine's dynamically typed value. Integers (64-bit) and floats (64-bit) are distinct
// kinds. The conversion operators follow the engine's loose conversions (a float to an int
// truncates, a String to an int parses); which conversions a method call accepts is the
// strict table of can_convert_strict.
#include <godot_cpp/core/defs.hpp>
#include <godot_cpp/variant/builtin_types.hpp>

#include <gdextension_interface.h>

#include <cstddef>
#include <variant>

namespace godot {

class Object;

class Variant {
public:
	enum Type {
		NIL,
		BOOL,
		INT,
		FLOAT,
		STRING,
		VECTOR2,
		VECTOR2I,
		RECT2,
		RECT2I,
		VECTOR3,
		VECTOR3I,
		TRANSFORM2D,
		VECTOR4,
		VECTOR4I,
		PLANE,
		QUATERNION,
		AABB,
		BASIS,
		TRANSFORM3D,
		PROJECTION,
		COLOR,
		STRING_NAME,
		NODE_PATH,
		RID,
		OBJECT,
		CALLABLE,
		SIGNAL,
		DICTIONARY,
		ARRAY,
		PACKED_BYTE_ARRAY,
		PACKED_INT32_ARRAY,
		PACKED_INT64_ARRAY,
		PACKED_FLOAT32_ARRAY,
		PACKED_FLOAT64_ARRAY,
		PACKED_STRING_ARRAY,
		PACKED_VECTOR2_ARRAY,
		PACKED_VECTOR3_ARRAY,
		PACKED_COLOR_ARRAY,
		PACKED_VECTOR4_ARRAY,
		VARIANT_MAX
	};

private:
	// An object slot keeps a reference-counted object alive while the Variant holds it.
	class ObjectSlot {
		Object *object_ = nullptr;

	public:
		ObjectSlot() = default;
		explicit ObjectSlot(Object *p_object);
		ObjectSlot(const ObjectSlot &p_other);
		ObjectSlot &operator=(const ObjectSlot &p_other);
		~ObjectSlot();
		Object *get() const { return object_; }
	};

	using Storage = std::variant<std::monostate, bool, int64_t, double, String, Vector2, Vector2i, Vector3, Color,
			StringName, ObjectSlot, Dictionary, Array, PackedByteArray, PackedInt32Array, PackedInt64Array,
			PackedFloat32Array, PackedFloat64Array, PackedStringArray, PackedVector2Array, PackedVector3Array,
			PackedColorArray>;
	Storage data_;

	template <typename T>
	const T *as() const { return std::get_if<T>(&data_); }

	// The dictionary finds text keys by their characters without copying them.
	friend class Dictionary;
	const String *text() const;

public:
	Variant() = default;
	Variant(std::nullptr_t) {}
	Variant(const Variant &) = default;
	Variant(Variant &&) = default;
	Variant &operator=(const Variant &) = default;
	Variant &operator=(Variant &&) = default;
	~Variant() = default;

	Variant(bool v) :
			data_(v) {}
	Variant(int64_t v) :
			data_(v) {}
	Variant(int32_t v) :
			Variant(static_cast<int64_t>(v)) {}
	Variant(int16_t v) :
			Variant(static_cast<int64_t>(v)) {}
	Variant(int8_t v) :
			Variant(static_cast<int64_t>(v)) {}
	Variant(uint64_t v) :
			Variant(static_cast<int64_t>(v)) {}
	Variant(uint32_t v) :
			Variant(static_cast<int64_t>(v)) {}
	Variant(uint16_t v) :
			Variant(static_cast<int64_t>(v)) {}
	Variant(uint8_t v) :
			Variant(static_cast<int64_t>(v)) {}
	Variant(double v) :
			data_(v) {}
	Variant(float v) :
			Variant(static_cast<double>(v)) {}
	Variant(const String &v) :
			data_(v) {}
	Variant(const char *v) :
			Variant(String(v)) {}
	Variant(const char32_t *v) :
			Variant(String(v)) {}
	Variant(const Vector2 &v) :
			data_(v) {}
	Variant(const Vector2i &v) :
			data_(v) {}
	Variant(const Vector3 &v) :
			data_(v) {}
	Variant(const Color &v) :
			data_(v) {}
	Variant(const StringName &v) :
			data_(v) {}
	Variant(const Object *v);
	Variant(const Dictionary &v) :
			data_(v) {}
	Variant(const Array &v) :
			data_(v) {}
	Variant(const PackedByteArray &v) :
			data_(v) {}
	Variant(const PackedInt32Array &v) :
			data_(v) {}
	Variant(const PackedInt64Array &v) :
			data_(v) {}
	Variant(const PackedFloat32Array &v) :
			data_(v) {}
	Variant(const PackedFloat64Array &v) :
			data_(v) {}
	Variant(const PackedStringArray &v) :
			data_(v) {}
	Variant(const PackedVector2Array &v) :
			data_(v) {}
	Variant(const PackedVector3Array &v) :
			data_(v) {}
	Variant(const PackedColorArray &v) :
			data_(v) {}

	operator bool() const;
	operator int64_t() const;
	operator int32_t() const { return static_cast<int32_t>(operator int64_t()); }
	operator int16_t() const { return static_cast<int16_t>(operator int64_t()); }
	operator int8_t() const { return static_cast<int8_t>(operator int64_t()); }
	operator uint64_t() const { return static_cast<uint64_t>(operator int64_t()); }
	operator uint32_t() const { return static_cast<uint32_t>(operator int64_t()); }
	operator uint16_t() const { return static_cast<uint16_t>(operator int64_t()); }
	operator uint8_t() const { return static_cast<uint8_t>(operator int64_t()); }
	operator double() const;
	operator float() const { return static_cast<float>(operator double()); }
	operator String() const;
	operator StringName() const;
	operator Vector2() const;
	operator Vector2i() const;
	operator Vector3() const;
	operator Color() const;
	operator Object *() const;
	operator Dictionary() const;
	operator Array() const;
	operator PackedByteArray() const;
	operator PackedInt32Array() const;
	operator PackedInt64Array() const;
	operator PackedFloat32Array() const;
	operator PackedFloat64Array() const;
	operator PackedStringArray() const;
	operator PackedVector2Array() const;
	operator PackedVector3Array() const;
	operator PackedColorArray() const;

	Type get_type() const;
	// Equality as the engine's == operator: an int equals a float of the same value, a
	// String equals a StringName of the same text; arrays element by element.
	bool operator==(const Variant &p_other) const;
	bool operator!=(const Variant &p_other) const { return !(*this == p_other); }

	// The hash and the equality a dictionary finds its keys with: the same type and the same
	// value, an int and a float are never equal, NaN equals NaN and 0.0 equals -0.0. Equal
	// values have equal hashes; a String and a StringName of the same text hash alike.
	uint32_t hash() const;
	bool hash_compare(const Variant &p_variant) const;

	bool booleanize() const;
	// The text the engine prints for the value.
	String stringify() const;
	Variant duplicate(bool p_deep = false) const;
	void clear() { data_ = std::monostate{}; }

	static String get_type_name(Variant::Type p_type);
	// Whether a method call accepts a value of type `from` for a parameter of type `to`.
	static bool can_convert_strict(Variant::Type p_from, Variant::Type p_to);
	static bool can_convert(Variant::Type p_from, Variant::Type p_to);
};

} // namespace godot
