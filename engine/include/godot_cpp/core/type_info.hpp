/*
 * Maps C++ types to engine types at compile time, for use by the method binds. GetTypeInfo answers
 * what a parameter or result is: MethodBindT checks arguments against VARIANT_TYPE and describes
 * them through get_class_info. VariantCaster then turns each Variant into the C++ argument. Both
 * are looked up with the decayed type, so const String & uses the entry for String.
 */
#pragma once
// What the binding knows of each C++ type that a bound method takes or returns: its engine
// type, how a Variant becomes that type, and (for objects) the class name.
#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/core/property_info.hpp>
#include <godot_cpp/variant/variant.hpp>

#include <type_traits>

namespace godot {

// Left undefined on purpose of the lookup: binding a method with a type that has no specialization
// below fails to compile.
template <typename T, typename = void>
struct GetTypeInfo;

// The PropertyInfo has an empty name; MethodBindT::get_argument_info fills in the parameter's name
// afterwards.
#define VARDECK_ENGINE_TYPE_INFO(m_type, m_variant_type) \
	template <> \
	struct GetTypeInfo<m_type> { \
		static constexpr GDExtensionVariantType VARIANT_TYPE = m_variant_type; \
		static inline PropertyInfo get_class_info() { return PropertyInfo(Variant::Type(VARIANT_TYPE), StringName()); } \
	};

// The void entry describes the result of a method that returns nothing, and also closes the table
// in MethodBindT::get_argument_info, which therefore has an element even without parameters.
VARDECK_ENGINE_TYPE_INFO(void, GDEXTENSION_VARIANT_TYPE_NIL)
VARDECK_ENGINE_TYPE_INFO(bool, GDEXTENSION_VARIANT_TYPE_BOOL)
VARDECK_ENGINE_TYPE_INFO(int64_t, GDEXTENSION_VARIANT_TYPE_INT)
VARDECK_ENGINE_TYPE_INFO(int32_t, GDEXTENSION_VARIANT_TYPE_INT)
VARDECK_ENGINE_TYPE_INFO(int16_t, GDEXTENSION_VARIANT_TYPE_INT)
VARDECK_ENGINE_TYPE_INFO(int8_t, GDEXTENSION_VARIANT_TYPE_INT)
VARDECK_ENGINE_TYPE_INFO(uint64_t, GDEXTENSION_VARIANT_TYPE_INT)
VARDECK_ENGINE_TYPE_INFO(uint32_t, GDEXTENSION_VARIANT_TYPE_INT)
VARDECK_ENGINE_TYPE_INFO(uint16_t, GDEXTENSION_VARIANT_TYPE_INT)
VARDECK_ENGINE_TYPE_INFO(uint8_t, GDEXTENSION_VARIANT_TYPE_INT)
VARDECK_ENGINE_TYPE_INFO(double, GDEXTENSION_VARIANT_TYPE_FLOAT)
VARDECK_ENGINE_TYPE_INFO(float, GDEXTENSION_VARIANT_TYPE_FLOAT)
VARDECK_ENGINE_TYPE_INFO(String, GDEXTENSION_VARIANT_TYPE_STRING)
VARDECK_ENGINE_TYPE_INFO(StringName, GDEXTENSION_VARIANT_TYPE_STRING_NAME)
VARDECK_ENGINE_TYPE_INFO(Vector2, GDEXTENSION_VARIANT_TYPE_VECTOR2)
VARDECK_ENGINE_TYPE_INFO(Vector2i, GDEXTENSION_VARIANT_TYPE_VECTOR2I)
VARDECK_ENGINE_TYPE_INFO(Vector3, GDEXTENSION_VARIANT_TYPE_VECTOR3)
VARDECK_ENGINE_TYPE_INFO(Color, GDEXTENSION_VARIANT_TYPE_COLOR)
VARDECK_ENGINE_TYPE_INFO(Dictionary, GDEXTENSION_VARIANT_TYPE_DICTIONARY)
VARDECK_ENGINE_TYPE_INFO(Array, GDEXTENSION_VARIANT_TYPE_ARRAY)
VARDECK_ENGINE_TYPE_INFO(PackedByteArray, GDEXTENSION_VARIANT_TYPE_PACKED_BYTE_ARRAY)
VARDECK_ENGINE_TYPE_INFO(PackedInt32Array, GDEXTENSION_VARIANT_TYPE_PACKED_INT32_ARRAY)
VARDECK_ENGINE_TYPE_INFO(PackedInt64Array, GDEXTENSION_VARIANT_TYPE_PACKED_INT64_ARRAY)
VARDECK_ENGINE_TYPE_INFO(PackedFloat32Array, GDEXTENSION_VARIANT_TYPE_PACKED_FLOAT32_ARRAY)
VARDECK_ENGINE_TYPE_INFO(PackedFloat64Array, GDEXTENSION_VARIANT_TYPE_PACKED_FLOAT64_ARRAY)
VARDECK_ENGINE_TYPE_INFO(PackedStringArray, GDEXTENSION_VARIANT_TYPE_PACKED_STRING_ARRAY)
VARDECK_ENGINE_TYPE_INFO(PackedVector2Array, GDEXTENSION_VARIANT_TYPE_PACKED_VECTOR2_ARRAY)
VARDECK_ENGINE_TYPE_INFO(PackedVector3Array, GDEXTENSION_VARIANT_TYPE_PACKED_VECTOR3_ARRAY)
VARDECK_ENGINE_TYPE_INFO(PackedColorArray, GDEXTENSION_VARIANT_TYPE_PACKED_COLOR_ARRAY)

#undef VARDECK_ENGINE_TYPE_INFO

// A Variant parameter or result takes any value.
template <>
struct GetTypeInfo<Variant> {
	// NIL makes MethodBindT::call skip the strict type check for this parameter.
	static constexpr GDExtensionVariantType VARIANT_TYPE = GDEXTENSION_VARIANT_TYPE_NIL;
	// This is the same record as for void, so only MethodBind::has_return tells a Variant result
	// from no result.
	static inline PropertyInfo get_class_info() { return PropertyInfo(Variant::NIL, StringName()); }
};

// Carries T's class name as well, because OBJECT alone does not say which class is expected.
template <typename T>
struct GetTypeInfo<Ref<T>> {
	static constexpr GDExtensionVariantType VARIANT_TYPE = GDEXTENSION_VARIANT_TYPE_OBJECT;
	static inline PropertyInfo get_class_info() { return PropertyInfo(Variant::OBJECT, StringName(), T::get_class_static()); }
};

// Matches only pointers to Object or a class derived from it; other pointers fall through to the
// undefined primary template. T must be a complete type here.
template <typename T>
struct GetTypeInfo<T *, std::enable_if_t<std::is_base_of_v<Object, T>>> {
	static constexpr GDExtensionVariantType VARIANT_TYPE = GDEXTENSION_VARIANT_TYPE_OBJECT;
	static inline PropertyInfo get_class_info() { return PropertyInfo(Variant::OBJECT, StringName(), T::get_class_static()); }
};

// A Variant as the parameter type T (references and const stripped).
template <typename T>
struct VariantCaster {
	// MethodBindT::call comes here even after its strict check has marked an argument as wrong, so
	// the Variant may hold another type than T.
	static T cast(const Variant &p_variant) {
		if constexpr (std::is_pointer_v<T>) {
			// An object of another class becomes null, so a bound method taking a pointer has to
			// expect null.
			return Object::cast_to<std::remove_pointer_t<T>>(static_cast<Object *>(p_variant));
		} else if constexpr (std::is_same_v<T, Variant>) {
			return p_variant;
		} else {
			return static_cast<T>(p_variant);
		}
	}
};

// The Ref built here holds its own count while the argument lives, and is null if the object is
// not a T.
template <typename T>
struct VariantCaster<Ref<T>> {
	static Ref<T> cast(const Variant &p_variant) { return Ref<T>(p_variant); }
};

} // namespace godot
