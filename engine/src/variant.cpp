// Variant, Array and Dictionary of the stand-in.
#include <godot_cpp/classes/ref_counted.hpp>
#include <godot_cpp/core/memory.hpp>
#include <godot_cpp/core/method_bind.hpp>
#include <godot_cpp/variant/variant.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

namespace godot {

namespace {

template <typename T, typename = void>
struct is_packed : std::false_type {};
template <typename T>
struct is_packed<T, std::void_t<typename T::value_type>> : std::is_base_of<internal::PackedArray<T, typename T::value_type>, T> {};
template <typename T>
constexpr bool is_packed_v = is_packed<T>::value;

} // namespace

// ---- Array ----

struct Array::Data {
	std::vector<Variant> items;
	bool typed = false;
	int64_t typed_builtin = Variant::NIL;
	StringName typed_class;
};

namespace {

[[noreturn]] void array_index_crash(int64_t p_index, size_t p_size) {
	std::fprintf(stderr, "FATAL: array index %lld is out of bounds (size %zu)\n", static_cast<long long>(p_index), p_size);
	std::abort();
}

} // namespace

Array::Array() :
		data_(std::make_shared<Data>()) {}

Array::Array(std::initializer_list<Variant> p_init) :
		data_(std::make_shared<Data>()) {
	data_->items.assign(p_init.begin(), p_init.end());
}

Array::~Array() = default;

int64_t Array::size() const { return static_cast<int64_t>(data_->items.size()); }
bool Array::is_empty() const { return data_->items.empty(); }
void Array::clear() { data_->items.clear(); }

int64_t Array::resize(int64_t p_size) {
	if (p_size < 0) {
		return 31;
	}
	data_->items.resize(static_cast<size_t>(p_size));
	return 0;
}

void Array::push_back(const Variant &p_value) { data_->items.push_back(p_value); }
void Array::append(const Variant &p_value) { data_->items.push_back(p_value); }

void Array::append_array(const Array &p_array) {
	const std::vector<Variant> copy = p_array.data_->items; // the array may be this one
	data_->items.insert(data_->items.end(), copy.begin(), copy.end());
}

Variant Array::get(int64_t p_index) const {
	if (p_index < 0 || static_cast<uint64_t>(p_index) >= data_->items.size()) {
		_err_print_error("get", __FILE__, __LINE__, "Index out of bounds of an array.");
		return Variant();
	}
	return data_->items[static_cast<size_t>(p_index)];
}

void Array::set(int64_t p_index, const Variant &p_value) {
	if (p_index < 0 || static_cast<uint64_t>(p_index) >= data_->items.size()) {
		_err_print_error("set", __FILE__, __LINE__, "Index out of bounds of an array.");
		return;
	}
	data_->items[static_cast<size_t>(p_index)] = p_value;
}

Variant Array::front() const { return data_->items.empty() ? Variant() : data_->items.front(); }
Variant Array::back() const { return data_->items.empty() ? Variant() : data_->items.back(); }

Variant Array::pop_back() {
	if (data_->items.empty()) {
		return Variant();
	}
	Variant last = data_->items.back();
	data_->items.pop_back();
	return last;
}

bool Array::has(const Variant &p_value) const { return find(p_value) >= 0; }

int64_t Array::find(const Variant &p_what, int64_t p_from) const {
	for (size_t i = p_from < 0 ? 0 : static_cast<size_t>(p_from); i < data_->items.size(); ++i) {
		if (data_->items[i] == p_what) {
			return static_cast<int64_t>(i);
		}
	}
	return -1;
}

Array Array::duplicate(bool p_deep) const {
	Array copy;
	*copy.data_ = *data_;
	if (p_deep) {
		for (Variant &item : copy.data_->items) {
			item = item.duplicate(true);
		}
	}
	return copy;
}

bool Array::is_typed() const { return data_->typed; }
int64_t Array::get_typed_builtin() const { return data_->typed_builtin; }
StringName Array::get_typed_class_name() const { return data_->typed_class; }

void Array::set_typed(uint32_t p_type, const StringName &p_class_name, const Variant &p_script) {
	(void)p_script;
	data_->typed = true;
	data_->typed_builtin = p_type;
	data_->typed_class = p_class_name;
}

bool Array::is_same_typed(const Array &p_array) const {
	return data_->typed == p_array.data_->typed && data_->typed_builtin == p_array.data_->typed_builtin &&
			data_->typed_class == p_array.data_->typed_class;
}

const Variant &Array::operator[](int64_t p_index) const {
	if (p_index < 0 || static_cast<uint64_t>(p_index) >= data_->items.size()) {
		array_index_crash(p_index, data_->items.size());
	}
	return data_->items[static_cast<size_t>(p_index)];
}

Variant &Array::operator[](int64_t p_index) {
	if (p_index < 0 || static_cast<uint64_t>(p_index) >= data_->items.size()) {
		array_index_crash(p_index, data_->items.size());
	}
	return data_->items[static_cast<size_t>(p_index)];
}

const Variant *Array::ptr() const { return data_->items.data(); }
Variant *Array::ptrw() { return data_->items.data(); }
Variant *Array::begin() { return data_->items.data(); }
Variant *Array::end() { return data_->items.data() + data_->items.size(); }
const Variant *Array::begin() const { return data_->items.data(); }
const Variant *Array::end() const { return data_->items.data() + data_->items.size(); }

bool Array::operator==(const Array &p_other) const {
	if (data_ == p_other.data_) {
		return true;
	}
	if (data_->items.size() != p_other.data_->items.size()) {
		return false;
	}
	for (size_t i = 0; i < data_->items.size(); ++i) {
		if (data_->items[i] != p_other.data_->items[i]) {
			return false;
		}
	}
	return true;
}

// ---- Dictionary ----

struct Dictionary::Data {
	std::vector<std::pair<Variant, Variant>> entries; // in the order the keys were first set
};

namespace {

bool is_text(Variant::Type p_type) {
	return p_type == Variant::STRING || p_type == Variant::STRING_NAME;
}

// Two keys are one when they are of the same type and equal, or both texts of the same
// characters.
bool same_key(const Variant &p_a, const Variant &p_b) {
	const Variant::Type ta = p_a.get_type();
	const Variant::Type tb = p_b.get_type();
	if (is_text(ta) && is_text(tb)) {
		return String(p_a) == String(p_b);
	}
	return ta == tb && p_a == p_b;
}

const Variant &nil_value() {
	static const Variant nil;
	return nil;
}

} // namespace

Dictionary::Dictionary() :
		data_(std::make_shared<Data>()) {}

Dictionary::~Dictionary() = default;

int64_t Dictionary::size() const { return static_cast<int64_t>(data_->entries.size()); }
bool Dictionary::is_empty() const { return data_->entries.empty(); }
void Dictionary::clear() { data_->entries.clear(); }

bool Dictionary::has(const Variant &p_key) const {
	for (const auto &entry : data_->entries) {
		if (same_key(entry.first, p_key)) {
			return true;
		}
	}
	return false;
}

bool Dictionary::erase(const Variant &p_key) {
	for (auto it = data_->entries.begin(); it != data_->entries.end(); ++it) {
		if (same_key(it->first, p_key)) {
			data_->entries.erase(it);
			return true;
		}
	}
	return false;
}

Array Dictionary::keys() const {
	Array out;
	for (const auto &entry : data_->entries) {
		out.push_back(entry.first);
	}
	return out;
}

Array Dictionary::values() const {
	Array out;
	for (const auto &entry : data_->entries) {
		out.push_back(entry.second);
	}
	return out;
}

Variant Dictionary::get(const Variant &p_key, const Variant &p_default) const {
	for (const auto &entry : data_->entries) {
		if (same_key(entry.first, p_key)) {
			return entry.second;
		}
	}
	return p_default;
}

bool Dictionary::set(const Variant &p_key, const Variant &p_value) {
	(*this)[p_key] = p_value;
	return true;
}

void Dictionary::merge(const Dictionary &p_dictionary, bool p_overwrite) {
	const std::vector<std::pair<Variant, Variant>> entries = p_dictionary.data_->entries;
	for (const auto &entry : entries) {
		if (p_overwrite || !has(entry.first)) {
			(*this)[entry.first] = entry.second;
		}
	}
}

Dictionary Dictionary::duplicate(bool p_deep) const {
	Dictionary copy;
	*copy.data_ = *data_;
	if (p_deep) {
		for (auto &entry : copy.data_->entries) {
			entry.second = entry.second.duplicate(true);
		}
	}
	return copy;
}

Variant &Dictionary::operator[](const Variant &p_key) {
	for (auto &entry : data_->entries) {
		if (same_key(entry.first, p_key)) {
			return entry.second;
		}
	}
	data_->entries.emplace_back(p_key, Variant());
	return data_->entries.back().second;
}

const Variant &Dictionary::operator[](const Variant &p_key) const {
	for (const auto &entry : data_->entries) {
		if (same_key(entry.first, p_key)) {
			return entry.second;
		}
	}
	return nil_value();
}

bool Dictionary::operator==(const Dictionary &p_other) const {
	if (data_ == p_other.data_) {
		return true;
	}
	if (size() != p_other.size()) {
		return false;
	}
	for (const auto &entry : data_->entries) {
		if (!p_other.has(entry.first) || p_other[entry.first] != entry.second) {
			return false;
		}
	}
	return true;
}

// ---- Variant ----

namespace {

constexpr Variant::Type kStorageTypes[] = {
	Variant::NIL,
	Variant::BOOL,
	Variant::INT,
	Variant::FLOAT,
	Variant::STRING,
	Variant::VECTOR2,
	Variant::VECTOR2I,
	Variant::VECTOR3,
	Variant::COLOR,
	Variant::STRING_NAME,
	Variant::OBJECT,
	Variant::DICTIONARY,
	Variant::ARRAY,
	Variant::PACKED_BYTE_ARRAY,
	Variant::PACKED_INT32_ARRAY,
	Variant::PACKED_INT64_ARRAY,
	Variant::PACKED_FLOAT32_ARRAY,
	Variant::PACKED_FLOAT64_ARRAY,
	Variant::PACKED_STRING_ARRAY,
	Variant::PACKED_VECTOR2_ARRAY,
	Variant::PACKED_VECTOR3_ARRAY,
	Variant::PACKED_COLOR_ARRAY,
};

// A float to an integer as the engine's machines do it (x86-64): out of range and not a
// number give the most negative integer.
int64_t float_to_int(double p_value) {
	if (!(p_value >= -9223372036854775808.0 && p_value < 9223372036854775808.0)) {
		return std::numeric_limits<int64_t>::min();
	}
	return static_cast<int64_t>(p_value);
}

int32_t float_to_int32(double p_value) {
	if (!(p_value >= -2147483648.0 && p_value < 2147483648.0)) {
		return std::numeric_limits<int32_t>::min();
	}
	return static_cast<int32_t>(p_value);
}

template <typename Packed, typename Element>
Packed packed_from_array(const Array &p_array) {
	Packed out;
	out.resize(p_array.size());
	for (int64_t i = 0; i < p_array.size(); ++i) {
		out.set(i, static_cast<Element>(p_array[i]));
	}
	return out;
}

template <typename Packed>
Array array_from_packed(const Packed &p_packed) {
	Array out;
	for (const auto &element : p_packed) {
		out.push_back(Variant(element));
	}
	return out;
}

String quoted(const Variant &p_value) {
	if (is_text(p_value.get_type())) {
		return String("\"") + String(p_value) + String("\"");
	}
	return p_value.stringify();
}

template <typename Packed>
String stringify_packed(const Packed &p_packed) {
	String out("[");
	bool first = true;
	for (const auto &element : p_packed) {
		if (!first) {
			out += ", ";
		}
		first = false;
		out += quoted(Variant(element));
	}
	out += "]";
	return out;
}

} // namespace

Variant::ObjectSlot::ObjectSlot(Object *p_object) :
		object_(p_object) {
	if (RefCounted *counted = Object::cast_to<RefCounted>(object_)) {
		counted->reference();
	}
}

Variant::ObjectSlot::ObjectSlot(const ObjectSlot &p_other) :
		ObjectSlot(p_other.object_) {}

Variant::ObjectSlot &Variant::ObjectSlot::operator=(const ObjectSlot &p_other) {
	if (this != &p_other) {
		ObjectSlot copy(p_other);
		std::swap(object_, copy.object_);
	}
	return *this;
}

Variant::ObjectSlot::~ObjectSlot() {
	if (RefCounted *counted = Object::cast_to<RefCounted>(object_)) {
		if (counted->unreference()) {
			memdelete(counted);
		}
	}
}

Variant::Variant(const Object *v) :
		data_(ObjectSlot(const_cast<Object *>(v))) {}

Variant::Type Variant::get_type() const {
	return kStorageTypes[data_.index()];
}

bool Variant::booleanize() const {
	switch (get_type()) {
		case NIL:
			return false;
		case BOOL:
			return *as<bool>();
		case INT:
			return *as<int64_t>() != 0;
		case FLOAT:
			return *as<double>() != 0.0;
		case STRING:
			return !as<String>()->is_empty();
		case STRING_NAME:
			return !as<StringName>()->is_empty();
		case VECTOR2:
			return *as<Vector2>() != Vector2();
		case VECTOR2I:
			return *as<Vector2i>() != Vector2i();
		case VECTOR3:
			return *as<Vector3>() != Vector3();
		case COLOR:
			return *as<Color>() != Color();
		case OBJECT:
			return as<ObjectSlot>()->get() != nullptr;
		case DICTIONARY:
			return !as<Dictionary>()->is_empty();
		case ARRAY:
			return !as<Array>()->is_empty();
		default:
			return std::visit(
					[](const auto &value) -> bool {
						using T = std::decay_t<decltype(value)>;
						if constexpr (is_packed_v<T>) {
							return !value.is_empty();
						} else {
							return false;
						}
					},
					data_);
	}
}

Variant::operator bool() const { return booleanize(); }

Variant::operator int64_t() const {
	switch (get_type()) {
		case BOOL:
			return *as<bool>() ? 1 : 0;
		case INT:
			return *as<int64_t>();
		case FLOAT:
			return float_to_int(*as<double>());
		case STRING:
			return as<String>()->to_int();
		default:
			return 0;
	}
}

Variant::operator double() const {
	switch (get_type()) {
		case BOOL:
			return *as<bool>() ? 1.0 : 0.0;
		case INT:
			return static_cast<double>(*as<int64_t>());
		case FLOAT:
			return *as<double>();
		case STRING:
			return as<String>()->to_float();
		default:
			return 0.0;
	}
}

Variant::operator String() const { return stringify(); }

Variant::operator StringName() const {
	if (const StringName *name = as<StringName>()) {
		return *name;
	}
	return StringName(stringify());
}

Variant::operator Vector2() const {
	if (const Vector2 *v = as<Vector2>()) {
		return *v;
	}
	if (const Vector2i *v = as<Vector2i>()) {
		return Vector2(static_cast<real_t>(v->x), static_cast<real_t>(v->y));
	}
	return Vector2();
}

Variant::operator Vector2i() const {
	if (const Vector2i *v = as<Vector2i>()) {
		return *v;
	}
	if (const Vector2 *v = as<Vector2>()) {
		return Vector2i(float_to_int32(v->x), float_to_int32(v->y));
	}
	return Vector2i();
}

Variant::operator Vector3() const {
	if (const Vector3 *v = as<Vector3>()) {
		return *v;
	}
	return Vector3();
}

Variant::operator Color() const {
	if (const Color *c = as<Color>()) {
		return *c;
	}
	if (const String *s = as<String>()) {
		return Color::html_is_valid(*s) ? Color::html(*s) : Color();
	}
	if (const int64_t *i = as<int64_t>()) {
		return Color::hex(static_cast<uint32_t>(*i));
	}
	return Color();
}

Variant::operator Object *() const {
	if (const ObjectSlot *slot = as<ObjectSlot>()) {
		return slot->get();
	}
	return nullptr;
}

Variant::operator Dictionary() const {
	if (const Dictionary *d = as<Dictionary>()) {
		return *d;
	}
	return Dictionary();
}

Variant::operator Array() const {
	if (const Array *a = as<Array>()) {
		return *a;
	}
	return std::visit(
			[](const auto &value) -> Array {
				using T = std::decay_t<decltype(value)>;
				if constexpr (is_packed_v<T>) {
					return array_from_packed(value);
				} else {
					return Array();
				}
			},
			data_);
}

#define VARDECK_PACKED_CONVERSION(m_type, m_element) \
	Variant::operator m_type() const { \
		if (const m_type *p = as<m_type>()) { \
			return *p; \
		} \
		if (const Array *a = as<Array>()) { \
			return packed_from_array<m_type, m_element>(*a); \
		} \
		return m_type(); \
	}

VARDECK_PACKED_CONVERSION(PackedByteArray, uint8_t)
VARDECK_PACKED_CONVERSION(PackedInt32Array, int32_t)
VARDECK_PACKED_CONVERSION(PackedInt64Array, int64_t)
VARDECK_PACKED_CONVERSION(PackedFloat32Array, float)
VARDECK_PACKED_CONVERSION(PackedFloat64Array, double)
VARDECK_PACKED_CONVERSION(PackedStringArray, String)
VARDECK_PACKED_CONVERSION(PackedVector2Array, Vector2)
VARDECK_PACKED_CONVERSION(PackedVector3Array, Vector3)
VARDECK_PACKED_CONVERSION(PackedColorArray, Color)

#undef VARDECK_PACKED_CONVERSION

bool Variant::operator==(const Variant &p_other) const {
	const Type ta = get_type();
	const Type tb = p_other.get_type();
	if ((ta == INT || ta == FLOAT) && (tb == INT || tb == FLOAT) && ta != tb) {
		return static_cast<double>(*this) == static_cast<double>(p_other);
	}
	if (is_text(ta) && is_text(tb)) {
		return String(*this) == String(p_other);
	}
	if (ta != tb) {
		return false;
	}
	if (ta == OBJECT) {
		return as<ObjectSlot>()->get() == p_other.as<ObjectSlot>()->get();
	}
	return std::visit(
			[&](const auto &value) -> bool {
				using T = std::decay_t<decltype(value)>;
				if constexpr (std::is_same_v<T, std::monostate> || std::is_same_v<T, ObjectSlot>) {
					return true;
				} else {
					return value == *std::get_if<T>(&p_other.data_);
				}
			},
			data_);
}

String Variant::stringify() const {
	switch (get_type()) {
		case NIL:
			return String("<null>");
		case BOOL:
			return String(*as<bool>() ? "true" : "false");
		case INT:
			return String::num_int64(*as<int64_t>());
		case FLOAT:
			return String::num_real(*as<double>(), true);
		case STRING:
			return *as<String>();
		case STRING_NAME:
			return String(*as<StringName>());
		case VECTOR2: {
			const Vector2 v = *as<Vector2>();
			return String("(") + String::num_real(v.x, false) + String(", ") + String::num_real(v.y, false) + String(")");
		}
		case VECTOR2I: {
			const Vector2i v = *as<Vector2i>();
			return String("(") + String::num_int64(v.x) + String(", ") + String::num_int64(v.y) + String(")");
		}
		case VECTOR3: {
			const Vector3 v = *as<Vector3>();
			return String("(") + String::num_real(v.x, false) + String(", ") + String::num_real(v.y, false) + String(", ") +
					String::num_real(v.z, false) + String(")");
		}
		case COLOR: {
			const Color c = *as<Color>();
			return String("(") + String::num_real(c.r, false) + String(", ") + String::num_real(c.g, false) + String(", ") +
					String::num_real(c.b, false) + String(", ") + String::num_real(c.a, false) + String(")");
		}
		case OBJECT: {
			const Object *object = as<ObjectSlot>()->get();
			return object == nullptr ? String("<Object#null>") : String("<") + object->get_class() + String(">");
		}
		case DICTIONARY: {
			const Dictionary d = *as<Dictionary>();
			const Array keys = d.keys();
			String out("{ ");
			for (int64_t i = 0; i < keys.size(); ++i) {
				if (i > 0) {
					out += ", ";
				}
				out += quoted(keys[i]) + String(": ") + quoted(d[keys[i]]);
			}
			out += " }";
			return out;
		}
		case ARRAY: {
			const Array a = *as<Array>();
			String out("[");
			for (int64_t i = 0; i < a.size(); ++i) {
				if (i > 0) {
					out += ", ";
				}
				out += quoted(a[i]);
			}
			out += "]";
			return out;
		}
		default:
			return std::visit(
					[](const auto &value) -> String {
						using T = std::decay_t<decltype(value)>;
						if constexpr (is_packed_v<T>) {
							return stringify_packed(value);
						} else {
							return String();
						}
					},
					data_);
	}
}

Variant Variant::duplicate(bool p_deep) const {
	if (const Array *a = as<Array>()) {
		return Variant(a->duplicate(p_deep));
	}
	if (const Dictionary *d = as<Dictionary>()) {
		return Variant(d->duplicate(p_deep));
	}
	return *this;
}

String Variant::get_type_name(Variant::Type p_type) {
	static const char *const kNames[] = { "Nil", "bool", "int", "float", "String", "Vector2", "Vector2i", "Rect2", "Rect2i",
		"Vector3", "Vector3i", "Transform2D", "Vector4", "Vector4i", "Plane", "Quaternion", "AABB", "Basis", "Transform3D",
		"Projection", "Color", "StringName", "NodePath", "RID", "Object", "Callable", "Signal", "Dictionary", "Array",
		"PackedByteArray", "PackedInt32Array", "PackedInt64Array", "PackedFloat32Array", "PackedFloat64Array",
		"PackedStringArray", "PackedVector2Array", "PackedVector3Array", "PackedColorArray", "PackedVector4Array" };
	if (p_type < 0 || p_type >= VARIANT_MAX) {
		return String("");
	}
	return String(kNames[p_type]);
}

bool Variant::can_convert_strict(Variant::Type p_from, Variant::Type p_to) {
	if (p_from == p_to) {
		return true;
	}
	if (p_to == NIL) {
		return true;
	}
	if (p_from == NIL) {
		return p_to == OBJECT;
	}
	switch (p_to) {
		case BOOL:
			return p_from == INT || p_from == FLOAT;
		case INT:
			return p_from == BOOL || p_from == FLOAT;
		case FLOAT:
			return p_from == BOOL || p_from == INT;
		case STRING:
			return p_from == NODE_PATH || p_from == STRING_NAME;
		case VECTOR2:
			return p_from == VECTOR2I;
		case VECTOR2I:
			return p_from == VECTOR2;
		case RECT2:
			return p_from == RECT2I;
		case RECT2I:
			return p_from == RECT2;
		case VECTOR3:
			return p_from == VECTOR3I;
		case VECTOR3I:
			return p_from == VECTOR3;
		case VECTOR4:
			return p_from == VECTOR4I;
		case VECTOR4I:
			return p_from == VECTOR4;
		case TRANSFORM2D:
			return p_from == TRANSFORM3D;
		case QUATERNION:
			return p_from == BASIS;
		case BASIS:
			return p_from == QUATERNION;
		case TRANSFORM3D:
			return p_from == TRANSFORM2D || p_from == QUATERNION || p_from == BASIS || p_from == PROJECTION;
		case PROJECTION:
			return p_from == TRANSFORM3D;
		case COLOR:
			return p_from == STRING || p_from == INT;
		case RID:
			return p_from == OBJECT;
		case STRING_NAME:
			return p_from == STRING;
		case NODE_PATH:
			return p_from == STRING;
		case ARRAY:
			return p_from >= PACKED_BYTE_ARRAY && p_from <= PACKED_VECTOR4_ARRAY;
		case PACKED_BYTE_ARRAY:
		case PACKED_INT32_ARRAY:
		case PACKED_INT64_ARRAY:
		case PACKED_FLOAT32_ARRAY:
		case PACKED_FLOAT64_ARRAY:
		case PACKED_STRING_ARRAY:
		case PACKED_VECTOR2_ARRAY:
		case PACKED_VECTOR3_ARRAY:
		case PACKED_COLOR_ARRAY:
		case PACKED_VECTOR4_ARRAY:
			return p_from == ARRAY;
		default:
			return false;
	}
}

bool Variant::can_convert(Variant::Type p_from, Variant::Type p_to) {
	if (can_convert_strict(p_from, p_to)) {
		return true;
	}
	// The loose conversions add texts to and from numbers and booleans.
	const bool from_scalar = p_from == BOOL || p_from == INT || p_from == FLOAT;
	const bool to_scalar = p_to == BOOL || p_to == INT || p_to == FLOAT;
	return (from_scalar && p_to == STRING) || (p_from == STRING && to_scalar) || p_to == STRING;
}

} // namespace godot
