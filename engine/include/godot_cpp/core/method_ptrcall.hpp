#pragma once
// How a pointer call's values lie in memory: the engine hands each argument as a pointer to a
// value of the engine's own type for it, and a pointer to a prepared value of the result's type.
// PtrToArg<T>::convert reads an argument of the C++ type T from there, and encode writes a
// result there. Ints travel as 64-bit ints, floats as doubles, bools as one byte; the engine's
// value types (texts, vectors, arrays, dictionaries, packed arrays) as themselves, a result
// being assigned to the engine's prepared value. Counted objects: see ref.hpp.
#include <godot_cpp/core/defs.hpp>
#include <godot_cpp/variant/variant.hpp>

#include <cstdint>

namespace godot {

template <typename T>
struct PtrToArg {};

namespace internal {

// T as the engine holds it: as Engine, converted on the way in and out.
template <typename T, typename Engine = T>
struct PtrArgAs {
	typedef Engine EncodeT;
	static T convert(const void *p_ptr) { return static_cast<T>(*static_cast<const Engine *>(p_ptr)); }
	static void encode(const T &p_value, void *p_ptr) { *static_cast<Engine *>(p_ptr) = static_cast<Engine>(p_value); }
};

} // namespace internal

template <>
struct PtrToArg<bool> : internal::PtrArgAs<bool, uint8_t> {};
template <>
struct PtrToArg<int8_t> : internal::PtrArgAs<int8_t, int64_t> {};
template <>
struct PtrToArg<uint8_t> : internal::PtrArgAs<uint8_t, int64_t> {};
template <>
struct PtrToArg<int16_t> : internal::PtrArgAs<int16_t, int64_t> {};
template <>
struct PtrToArg<uint16_t> : internal::PtrArgAs<uint16_t, int64_t> {};
template <>
struct PtrToArg<int32_t> : internal::PtrArgAs<int32_t, int64_t> {};
template <>
struct PtrToArg<uint32_t> : internal::PtrArgAs<uint32_t, int64_t> {};
template <>
struct PtrToArg<int64_t> : internal::PtrArgAs<int64_t> {};
template <>
struct PtrToArg<uint64_t> : internal::PtrArgAs<uint64_t> {};
template <>
struct PtrToArg<float> : internal::PtrArgAs<float, double> {};
template <>
struct PtrToArg<double> : internal::PtrArgAs<double> {};

#define VARDECK_ENGINE_PTRARG(m_type) \
	template <> \
	struct PtrToArg<m_type> : internal::PtrArgAs<m_type> {};

VARDECK_ENGINE_PTRARG(String)
VARDECK_ENGINE_PTRARG(StringName)
VARDECK_ENGINE_PTRARG(Vector2)
VARDECK_ENGINE_PTRARG(Vector2i)
VARDECK_ENGINE_PTRARG(Vector3)
VARDECK_ENGINE_PTRARG(Color)
VARDECK_ENGINE_PTRARG(Dictionary)
VARDECK_ENGINE_PTRARG(Array)
VARDECK_ENGINE_PTRARG(PackedByteArray)
VARDECK_ENGINE_PTRARG(PackedInt32Array)
VARDECK_ENGINE_PTRARG(PackedInt64Array)
VARDECK_ENGINE_PTRARG(PackedFloat32Array)
VARDECK_ENGINE_PTRARG(PackedFloat64Array)
VARDECK_ENGINE_PTRARG(PackedStringArray)
VARDECK_ENGINE_PTRARG(PackedVector2Array)
VARDECK_ENGINE_PTRARG(PackedVector3Array)
VARDECK_ENGINE_PTRARG(PackedColorArray)
VARDECK_ENGINE_PTRARG(Variant)

#undef VARDECK_ENGINE_PTRARG

// A parameter taken by const reference is read as its value type.
template <typename T>
struct PtrToArg<const T &> : PtrToArg<T> {};

} // namespace godot
