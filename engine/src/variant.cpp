// Variant, Array and Dictionary of the stand-in.
#include <godot_cpp/classes/ref_counted.hpp>
#include <godot_cpp/core/memory.hpp>
#include <godot_cpp/variant/variant.hpp>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace godot {

namespace {

// Implements a tagged value and its two containers. A Variant keeps its value in a std::variant;
// get_type maps the index of the alternative to a Type, and conversion, hashing, comparison and
// printing branch on that. Array and Dictionary reach their contents through a shared Data, so
// several handles can refer to the same items. Dictionary relies on Variant::hash and same_key
// agreeing: keys that count as the same must hash alike. That key equality is stricter than
// operator==, which lets the integer 1 equal 1.0. Nested containers make printing, deep copying
// and comparing recursive.
template <typename T, typename = void>
struct is_packed : std::false_type {};
// The void_t drops this case for types without a value_type, which then fall to the false case
// above. The base class test keeps other types that happen to have a value_type from counting as
// packed arrays.
template <typename T>
struct is_packed<T, std::void_t<typename T::value_type>> : std::is_base_of<internal::PackedArray<T, typename T::value_type>, T> {};
template <typename T>
constexpr bool is_packed_v = is_packed<T>::value;

} // namespace

// ---- Array ----

struct Array::Data {
	// The typed fields below describe the array as a whole, and they live beside the items so that
	// all handles to this Data agree on them.
	std::vector<Variant> items;
	bool typed = false;
	int64_t typed_builtin = Variant::NIL;
	StringName typed_class;
};

namespace {

// Used by operator[], which returns a reference and so has no value to give back for a bad index.
// get and set print an error and carry on instead.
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

// A negative size leaves the array as it is and returns 31; success returns 0. Growing fills the
// new places with nil variants, and it may move the items, which invalidates pointers from ptrw
// and begin.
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

// A bad index gives nil after an error message, so a caller cannot tell it from a stored nil by
// the result alone.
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

// An empty array gives nil here, without an error message.
Variant Array::front() const { return data_->items.empty() ? Variant() : data_->items.front(); }
Variant Array::back() const { return data_->items.empty() ? Variant() : data_->items.back(); }

Variant Array::pop_back() {
	if (data_->items.empty()) {
		return Variant();
	}
	// The item is copied out first, because pop_back of the vector destroys it.
	Variant last = data_->items.back();
	data_->items.pop_back();
	return last;
}

bool Array::has(const Variant &p_value) const { return find(p_value) >= 0; }

// Compares with Variant's operator==, so searching for 1 also finds 1.0, and a String finds an
// equal StringName. A negative start is treated as 0, and a start past the end finds nothing.
int64_t Array::find(const Variant &p_what, int64_t p_from) const {
	for (size_t i = p_from < 0 ? 0 : static_cast<size_t>(p_from); i < data_->items.size(); ++i) {
		if (data_->items[i] == p_what) {
			return static_cast<int64_t>(i);
		}
	}
	return -1;
}

// Assigning the whole Data gives the copy its own items and the same typed fields. The items
// themselves are plain copies, so nested containers need the deep pass to be separated from the
// original.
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

// Records the element type for later questions and comparisons; the items already present are
// neither checked nor converted.
void Array::set_typed(uint32_t p_type, const StringName &p_class_name, const Variant &p_script) {
	(void)p_script;
	data_->typed = true;
	data_->typed_builtin = p_type;
	data_->typed_class = p_class_name;
}

// Compares only the declared types. Two arrays can be the same typed with quite different items.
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

// The reference points into the vector, so it is valid only until the array grows, shrinks or is
// cleared.
Variant &Array::operator[](int64_t p_index) {
	if (p_index < 0 || static_cast<uint64_t>(p_index) >= data_->items.size()) {
		array_index_crash(p_index, data_->items.size());
	}
	return data_->items[static_cast<size_t>(p_index)];
}

// These pointers cover the items in one contiguous run and obey the same limit: anything that
// makes the vector reallocate leaves them dangling.
const Variant *Array::ptr() const { return data_->items.data(); }
Variant *Array::ptrw() { return data_->items.data(); }
Variant *Array::begin() { return data_->items.data(); }
Variant *Array::end() { return data_->items.data() + data_->items.size(); }
const Variant *Array::begin() const { return data_->items.data(); }
const Variant *Array::end() const { return data_->items.data() + data_->items.size(); }

bool Array::operator==(const Array &p_other) const {
	// Handles to the same Data are equal without a look at the items. This also ends the
	// comparison at once for an array that contains itself and is compared with itself.
	if (data_ == p_other.data_) {
		return true;
	}
	if (data_->items.size() != p_other.data_->items.size()) {
		return false;
	}
	// Items are compared with the loose operator==, so [1] equals [1.0]. The typed fields play no
	// part.
	for (size_t i = 0; i < data_->items.size(); ++i) {
		if (data_->items[i] != p_other.data_->items[i]) {
			return false;
		}
	}
	return true;
}

// ---- Dictionary ----

struct Dictionary::Data {
	struct Entry {
		Variant key;
		Variant value;
		uint32_t hash = 0;
		bool live = false;
	};

	// Up to this many entries a lookup scans the stored hashes; beyond it they get an index.
	static constexpr size_t kScanLimit = 16;
	// Must match the arithmetic in block_of and entry: the blocks hold 4, 8, 16 entries and so on,
	// which puts positions 0 to 3 in block 0, 4 to 11 in block 1 and 12 to 27 in block 2.
	static constexpr size_t kFirstBlock = 4;

	// The entries in the order their keys were first set, erased ones left as holes until the
	// next compaction. Block k holds kFirstBlock << k entries and never moves, so a reference
	// to a value survives later insertions.
	std::vector<std::unique_ptr<Entry[]>> blocks;
	// Positions are handed out from this counter, so it drops only in clear and compact. The
	// difference from live is the number of holes.
	size_t used = 0; // entries taken, holes included
	size_t live = 0;
	// Open addressing with linear probing, at most half full: 0 is a free slot, otherwise the
	// entry's position + 1. Empty while the dictionary is small enough to scan.
	std::vector<size_t> slots;

	// Dividing by the first block size and adding 1 makes the block number the index of the
	// highest set bit: position 11 gives 11 / 4 + 1 = 3, whose highest bit is bit 1, so block 1.
	static size_t block_of(size_t p_pos) { return static_cast<size_t>(std::bit_width(p_pos / kFirstBlock + 1)) - 1; }

	Entry &entry(size_t p_pos) {
		const size_t block = block_of(p_pos);
		// All blocks before this one hold kFirstBlock * (2^block - 1) entries together. Position 5
		// is in block 1 and gets offset 5 - 4 * 1 = 1.
		return blocks[block][p_pos - kFirstBlock * ((size_t(1) << block) - 1)];
	}
	const Entry &entry(size_t p_pos) const { return const_cast<Data *>(this)->entry(p_pos); }

	template <typename F>
	void each(F p_f) const {
		// Walks the positions in order and passes over holes, which gives callers insertion order.
		// The callback must not erase from this dictionary, since that may compact or clear the
		// blocks while an entry is still referenced.
		for (size_t pos = 0; pos < used; ++pos) {
			const Entry &e = entry(pos);
			if (e.live) {
				p_f(e);
			}
		}
	}

	// Works as a mask because reindex makes the number of slots a power of two. It is meaningless
	// while slots is empty, so callers test that first.
	size_t mask() const { return slots.size() - 1; }

	// The slot that holds the entry at p_pos.
	size_t slot_of(size_t p_pos) const {
		// The entry must be in the index and still have its hash, because the probe starts from
		// that hash and has no other way to stop than meeting the position.
		size_t i = entry(p_pos).hash & mask();
		while (slots[i] != p_pos + 1) {
			i = (i + 1) & mask();
		}
		return i;
	}

	// Takes the first free slot from the home slot on. The index is never full, so the loop ends;
	// the entry's hash has to be stored before this call.
	void place(size_t p_pos) {
		size_t i = entry(p_pos).hash & mask();
		while (slots[i] != 0) {
			i = (i + 1) & mask();
		}
		slots[i] = p_pos + 1;
	}

	void reindex() {
		slots.clear();
		// A small dictionary goes without an index, and find then scans because slots is empty.
		if (live <= kScanLimit) {
			return;
		}
		// The size leaves at least half of the slots free: 17 live entries give 36, rounded up to
		// 64 slots. Only live entries are put in, so holes never appear in the index.
		slots.assign(std::bit_ceil(live * 2 + 2), 0);
		for (size_t pos = 0; pos < used; ++pos) {
			if (entry(pos).live) {
				place(pos);
			}
		}
	}

	// The position of the key's entry, or -1.
	int64_t find(const Variant &p_key, uint32_t p_hash) const {
		if (slots.empty()) {
			for (size_t pos = 0; pos < used; ++pos) {
				const Entry &e = entry(pos);
				// The stored hash is compared first, since it rules out nearly all other keys
				// without the costlier key comparison. Holes must be skipped here because the scan
				// meets them.
				if (e.live && e.hash == p_hash && same_key(e.key, p_key)) {
					return static_cast<int64_t>(pos);
				}
			}
			return -1;
		}
		// A free slot ends the search, since place would have used it for this key. Both place and
		// erase keep probe runs free of gaps for that reason.
		for (size_t i = p_hash & mask(); slots[i] != 0; i = (i + 1) & mask()) {
			const Entry &e = entry(slots[i] - 1);
			if (e.hash == p_hash && same_key(e.key, p_key)) {
				return static_cast<int64_t>(slots[i] - 1);
			}
		}
		return -1;
	}

	// Appends a key that is not in the dictionary.
	Variant &append(const Variant &p_key, uint32_t p_hash, const Variant &p_value) {
		// True just when the next position starts a new block: with one block and 4 entries used,
		// block_of(4) is 1, and a block of 8 is added. Existing blocks stay put, so arguments that
		// refer to entries of this dictionary remain valid.
		if (block_of(used) == blocks.size()) {
			blocks.push_back(std::make_unique<Entry[]>(kFirstBlock << blocks.size()));
		}
		const size_t pos = used++;
		Entry &e = entry(pos);
		e.key = p_key;
		e.value = p_value;
		e.hash = p_hash;
		e.live = true;
		++live;
		// Place suffices while fewer than half of the slots are taken. The 17th live entry builds
		// the first index with 64 slots, and the 32nd finds 32 * 2 < 64 false and has it rebuilt
		// with 128. Both paths run after the entry is filled in, because they read its hash and
		// live flag.
		if (!slots.empty() && live * 2 < slots.size()) {
			place(pos);
		} else if (live > kScanLimit) {
			reindex();
		}
		// Rebuilding the index touches only slots, so this reference is still good.
		return e.value;
	}

	// The slot has to be dealt with before the entry is reset, because slot_of finds it through
	// the entry's stored hash.
	void erase(size_t p_pos) {
		if (!slots.empty()) {
			// Backward-shift deletion: pull later entries of the probe run into the hole when
			// their home slot does not lie after it, so no lookup stops early.
			size_t hole = slot_of(p_pos);
			for (size_t j = (hole + 1) & mask(); slots[j] != 0; j = (j + 1) & mask()) {
				const size_t home = entry(slots[j] - 1).hash & mask();
				// The distances are taken round the ring, so a run that wraps past the last slot
				// works too. Say slots 5, 6 and 7 hold entries with homes 5, 5 and 7, and slot 5
				// is erased: the second moves to 5 since 1 >= 1, the third stays since 0 < 1, and
				// slot 6 becomes free.
				if (((j - home) & mask()) >= ((j - hole) & mask())) {
					slots[hole] = slots[j];
					hole = j;
				}
			}
			slots[hole] = 0;
		}
		Entry &e = entry(p_pos);
		// Assigning an empty entry releases the key and value at once and leaves a hole that each
		// and find pass over.
		e = Entry();
		--live;
		// Without live entries no order has to be kept, so the positions can start again from 0.
		if (live == 0) {
			clear();
		} else if (used - live > live && used - live >= kScanLimit) {
			compact();
		}
	}

	// Closes the holes erasing left, keeping the order.
	void compact() {
		Data packed;
		// The stored hashes are passed on, so no key is hashed again. Append also builds the index
		// of the new Data when enough entries are left.
		each([&](const Entry &e) { packed.append(e.key, e.hash, e.value); });
		*this = std::move(packed);
	}

	void clear() {
		blocks.clear();
		slots.clear();
		used = 0;
		live = 0;
	}
};

bool Dictionary::same_key(const Variant &p_a, const Variant &p_b) {
	// A String and a StringName with the same text are one key, which is why Variant::hash gives
	// both the same hash. All other keys need the same type, so 1 and 1.0 are separate entries.
	if (const String *a = p_a.text()) {
		const String *b = p_b.text();
		return b != nullptr && *a == *b;
	}
	return p_a.hash_compare(p_b);
}

namespace {

// Gives the const operator[] something to refer to when a key is absent. The object is shared by
// all such lookups and is never changed.
const Variant &nil_value() {
	static const Variant nil;
	return nil;
}

} // namespace

Dictionary::Dictionary() :
		data_(std::make_shared<Data>()) {}

Dictionary::~Dictionary() = default;

int64_t Dictionary::size() const { return static_cast<int64_t>(data_->live); }
bool Dictionary::is_empty() const { return data_->live == 0; }
void Dictionary::clear() { data_->clear(); }

// Asks for the position rather than the value, so a key that holds nil counts as present.
bool Dictionary::has(const Variant &p_key) const { return data_->find(p_key, p_key.hash()) >= 0; }

bool Dictionary::erase(const Variant &p_key) {
	const int64_t pos = data_->find(p_key, p_key.hash());
	if (pos < 0) {
		return false;
	}
	data_->erase(static_cast<size_t>(pos));
	return true;
}

Array Dictionary::keys() const {
	Array out;
	// Each visits exactly live entries, and size returns that number, so the pointer fills the
	// array to its end and not beyond. Keys and values come in the same order, which lets a caller
	// pair them by index.
	out.resize(size());
	Variant *item = out.ptrw();
	data_->each([&](const Data::Entry &e) { *item++ = e.key; });
	return out;
}

Array Dictionary::values() const {
	Array out;
	out.resize(size());
	Variant *item = out.ptrw();
	data_->each([&](const Data::Entry &e) { *item++ = e.value; });
	return out;
}

// The default is returned but not stored; a key present with a nil value gives nil, not the
// default.
Variant Dictionary::get(const Variant &p_key, const Variant &p_default) const {
	const int64_t pos = data_->find(p_key, p_key.hash());
	return pos < 0 ? p_default : data_->entry(static_cast<size_t>(pos)).value;
}

// Goes through operator[], so an existing key keeps its place in the order and only its value
// changes.
bool Dictionary::set(const Variant &p_key, const Variant &p_value) {
	(*this)[p_key] = p_value;
	return true;
}

void Dictionary::merge(const Dictionary &p_dictionary, bool p_overwrite) {
	if (p_dictionary.data_ == data_) {
		return; // every key is there already, with its own value
	}
	p_dictionary.data_->each([&](const Data::Entry &e) {
		// The hash stored in the other dictionary is reused here, since both were filled with
		// results of Variant::hash.
		const int64_t pos = data_->find(e.key, e.hash);
		if (pos < 0) {
			// New keys go behind the existing ones, in the order of the other dictionary. A key
			// found on both sides keeps the value it has here unless p_overwrite is set.
			data_->append(e.key, e.hash, e.value);
		} else if (p_overwrite) {
			data_->entry(static_cast<size_t>(pos)).value = e.value;
		}
	});
}

Dictionary Dictionary::duplicate(bool p_deep) const {
	Dictionary copy;
	// Only live entries are appended, so the copy starts without holes but in the same order. A
	// deep copy duplicates the values; the keys are copied as they are.
	data_->each([&](const Data::Entry &e) { copy.data_->append(e.key, e.hash, p_deep ? e.value.duplicate(true) : e.value); });
	return copy;
}

// An absent key is inserted with nil, so merely reading through this version makes the dictionary
// grow. The reference stays valid while further keys are added, as blocks do not move.
Variant &Dictionary::operator[](const Variant &p_key) {
	const uint32_t hash = p_key.hash();
	const int64_t pos = data_->find(p_key, hash);
	if (pos >= 0) {
		return data_->entry(static_cast<size_t>(pos)).value;
	}
	return data_->append(p_key, hash, Variant());
}

// The const version inserts nothing and answers an absent key with nil; has tells that apart from
// a stored nil.
const Variant &Dictionary::operator[](const Variant &p_key) const {
	const int64_t pos = data_->find(p_key, p_key.hash());
	return pos < 0 ? nil_value() : data_->entry(static_cast<size_t>(pos)).value;
}

bool Dictionary::operator==(const Dictionary &p_other) const {
	if (data_ == p_other.data_) {
		return true;
	}
	// With equal sizes and no repeated keys, finding each key of one side in the other is enough,
	// and the order of insertion does not matter.
	if (size() != p_other.size()) {
		return false;
	}
	bool equal = true;
	data_->each([&](const Data::Entry &e) {
		// Each cannot be left early, so after the first difference the flag skips the remaining
		// lookups. Keys are matched strictly and values loosely: {"a": 1} equals {"a": 1.0}, but
		// {1: "a"} does not equal {1.0: "a"}.
		if (equal) {
			const int64_t pos = p_other.data_->find(e.key, e.hash);
			equal = pos >= 0 && p_other.data_->entry(static_cast<size_t>(pos)).value == e.value;
		}
	});
	return equal;
}

// ---- Variant ----

namespace {

bool is_text(Variant::Type p_type) {
	return p_type == Variant::STRING || p_type == Variant::STRING_NAME;
}

// Spreads the input over the low 32 bits by shifts and wrapping multiplications. Dictionary picks
// slots by the lowest bits alone, so nearby integers used directly would form long probe runs.
uint32_t mix(uint64_t p_value) {
	p_value ^= p_value >> 33;
	p_value *= 0xff51afd7ed558ccdULL;
	p_value ^= p_value >> 33;
	p_value *= 0xc4ceb9fe1a85ec53ULL;
	p_value ^= p_value >> 33;
	return static_cast<uint32_t>(p_value);
}

// The running hash goes into the upper half and the new value into the lower, so order counts: the
// pairs (1, 2) and (2, 1) are fed in differently.
uint32_t combine(uint32_t p_hash, uint32_t p_value) {
	return mix((static_cast<uint64_t>(p_hash) << 32) | p_value);
}

// Works on code points, not bytes, and leaves out any mark of the type, so that String and
// StringName agree.
uint32_t text_hash(const String &p_text) {
	uint64_t h = 0xcbf29ce484222325ULL;
	for (int64_t i = 0; i < p_text.length(); ++i) {
		h = (h ^ p_text[i]) * 0x100000001b3ULL;
	}
	return mix(h);
}

// 0.0 and -0.0 hash alike, and so do all NaNs, since they compare equal as keys.
uint32_t float_hash(double p_value) {
	// Looks idle but is not: -0.0 passes the test as well, and the assignment replaces it by 0.0,
	// whose bits differ in the sign.
	if (p_value == 0.0) {
		p_value = 0.0;
	} else if (std::isnan(p_value)) {
		p_value = std::numeric_limits<double>::quiet_NaN();
	}
	return mix(std::bit_cast<uint64_t>(p_value));
}

// Plain == says NaN differs from itself, which would make a NaN key impossible to find again. This
// must stay in step with float_hash.
bool same_float(double p_a, double p_b) {
	return p_a == p_b || (std::isnan(p_a) && std::isnan(p_b));
}

// The hash and the key equality of the plain values a variant or a packed array holds.
uint32_t scalar_hash(bool p_value) { return mix(p_value ? 1 : 0); }
uint32_t scalar_hash(uint8_t p_value) { return mix(p_value); }
// The widening to 64 bits keeps the sign, so an int32_t and an int64_t of the same value hash
// alike.
uint32_t scalar_hash(int32_t p_value) { return mix(static_cast<uint64_t>(static_cast<int64_t>(p_value))); }
uint32_t scalar_hash(int64_t p_value) { return mix(static_cast<uint64_t>(p_value)); }
uint32_t scalar_hash(float p_value) { return float_hash(p_value); }
uint32_t scalar_hash(double p_value) { return float_hash(p_value); }
uint32_t scalar_hash(const String &p_value) { return text_hash(p_value); }
uint32_t scalar_hash(const StringName &p_value) { return text_hash(p_value.text()); }
// Vectors and colours hash part by part through float_hash, so a zero of either sign in any part
// gives the same hash.
uint32_t scalar_hash(const Vector2 &p_value) { return combine(float_hash(p_value.x), float_hash(p_value.y)); }
uint32_t scalar_hash(const Vector2i &p_value) { return combine(scalar_hash(p_value.x), scalar_hash(p_value.y)); }
uint32_t scalar_hash(const Vector3 &p_value) {
	return combine(combine(float_hash(p_value.x), float_hash(p_value.y)), float_hash(p_value.z));
}
uint32_t scalar_hash(const Color &p_value) {
	return combine(combine(combine(float_hash(p_value.r), float_hash(p_value.g)), float_hash(p_value.b)), float_hash(p_value.a));
}

// Serves the types where == is already right as key equality. The overloads below are preferred
// for floats and for types made of them, because those need NaN to match NaN.
template <typename T>
bool same_scalar(const T &p_a, const T &p_b) { return p_a == p_b; }
bool same_scalar(float p_a, float p_b) { return same_float(p_a, p_b); }
bool same_scalar(double p_a, double p_b) { return same_float(p_a, p_b); }
bool same_scalar(const Vector2 &p_a, const Vector2 &p_b) { return same_float(p_a.x, p_b.x) && same_float(p_a.y, p_b.y); }
bool same_scalar(const Vector3 &p_a, const Vector3 &p_b) {
	return same_float(p_a.x, p_b.x) && same_float(p_a.y, p_b.y) && same_float(p_a.z, p_b.z);
}
bool same_scalar(const Color &p_a, const Color &p_b) {
	return same_float(p_a.r, p_b.r) && same_float(p_a.g, p_b.g) && same_float(p_a.b, p_b.b) && same_float(p_a.a, p_b.a);
}

// Indexed by data_.index() in get_type, so the order must follow the alternatives of data_
// exactly. A new alternative needs its entry at the same place here.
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
	// Written as a negated range test because NaN fails both comparisons and so lands in this
	// branch. The cast below would be undefined for such values.
	if (!(p_value >= -9223372036854775808.0 && p_value < 9223372036854775808.0)) {
		return std::numeric_limits<int64_t>::min();
	}
	return static_cast<int64_t>(p_value);
}

// The test is done on the double before any rounding: 2147483647.5 passes and is cut to
// 2147483647, while 2147483648.0 gives the most negative value.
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
		// Each item goes through Variant's own conversion to the element type, so an item of an
		// unfit type becomes whatever that conversion falls back to. The array is not rejected,
		// and indices stay aligned.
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

// Puts quotes round texts inside containers, so that the text 1 prints as "1" and the number as 1.
// The text goes in unchanged, without escaping.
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
		// The separator goes before each element but the first, so an empty array prints as "[]".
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

// Takes a share in the lifetime of a RefCounted object. For other objects the slot merely stores
// the pointer and does not keep the object alive.
Variant::ObjectSlot::ObjectSlot(Object *p_object) :
		object_(p_object) {
	if (RefCounted *counted = Object::cast_to<RefCounted>(object_)) {
		counted->reference();
	}
}

// Delegating to the constructor above makes each copy count its own reference, which the
// destructor later gives back.
Variant::ObjectSlot::ObjectSlot(const ObjectSlot &p_other) :
		ObjectSlot(p_other.object_) {}

Variant::ObjectSlot &Variant::ObjectSlot::operator=(const ObjectSlot &p_other) {
	if (this != &p_other) {
		// The copy takes its reference to the new object first, and its destructor drops the old
		// one after the swap. In the other order, releasing the old object could destroy the new
		// one if the old one held its last reference.
		ObjectSlot copy(p_other);
		std::swap(object_, copy.object_);
	}
	return *this;
}

Variant::ObjectSlot::~ObjectSlot() {
	if (RefCounted *counted = Object::cast_to<RefCounted>(object_)) {
		// Unreference returns true when the last reference is gone, and whoever receives that
		// answer has to delete the object.
		if (counted->unreference()) {
			memdelete(counted);
		}
	}
}

// The slot stores a plain Object pointer, because counting references changes the object; hence
// the const_cast.
Variant::Variant(const Object *v) :
		data_(ObjectSlot(const_cast<Object *>(v))) {}

Variant::Type Variant::get_type() const {
	return kStorageTypes[data_.index()];
}

// A value is true when it differs from its type's empty or default value. The text "false" is
// therefore true, being non-empty, and an array [0] is true as well.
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
			// The packed arrays are left for this branch, where one test covers them all. The
			// other arm is needed to compile the visitor for the remaining alternatives, which the
			// cases above have already answered.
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

// Fractions are cut toward zero, so 2.9 gives 2 and -2.9 gives -2. Types without a case give 0
// rather than an error.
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
			// Integers beyond 2^53 in size may be rounded here, as a double cannot hold all of
			// them.
			return static_cast<double>(*as<int64_t>());
		case FLOAT:
			return *as<double>();
		case STRING:
			return as<String>()->to_float();
		default:
			return 0.0;
	}
}

// Works for all stored types, since stringify has a text for each. A String comes back as it is,
// without quotes.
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
		// The parts are cut toward zero, not rounded: (1.9, -1.9) becomes (1, -1).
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
		// The check comes first because html prints an error for a malformed code; here such text
		// quietly gives the default colour.
		return Color::html_is_valid(*s) ? Color::html(*s) : Color();
	}
	if (const int64_t *i = as<int64_t>()) {
		// Only the low 32 bits are used, read as red, green, blue and alpha from the top byte
		// down.
		return Color::hex(static_cast<uint32_t>(*i));
	}
	return Color();
}

// The pointer is lent without a new reference. For a RefCounted object the caller must keep this
// variant or take a reference of its own.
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
	// A stored array is returned through its handle, whereas a packed array is unpacked into a new
	// Array, so changes to that result do not reach the packed one.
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

// Generates one conversion operator per packed type. The same type is returned directly and an
// Array is converted item by item; everything else gives an empty array, including a packed array
// of a different element type.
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

// The second argument is the type each item is converted to, and it has to suit the element type
// of the packed array.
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

const String *Variant::text() const {
	// Lets hash and same_key treat both kinds of text alike without building a new String. The
	// pointer leads into this variant and is valid only while its value is unchanged.
	if (const String *text = as<String>()) {
		return text;
	}
	if (const StringName *name = as<StringName>()) {
		return &name->text();
	}
	return nullptr;
}

// Has to give equal results for whatever same_key calls the same. The type is mixed in for
// everything but texts, so 1 and 1.0 hash differently, as they are different keys.
uint32_t Variant::hash() const {
	const uint32_t type = static_cast<uint32_t>(get_type());
	if (const String *t = text()) {
		return text_hash(*t); // the same for both kinds of text
	}
	return std::visit(
			[type](const auto &value) -> uint32_t {
				using T = std::decay_t<decltype(value)>;
				if constexpr (std::is_same_v<T, std::monostate>) {
					return mix(type);
				} else if constexpr (std::is_same_v<T, ObjectSlot>) {
					// Objects are keys by identity: the address is hashed, not the contents.
					return combine(type, mix(reinterpret_cast<uintptr_t>(value.get())));
				} else if constexpr (std::is_same_v<T, Dictionary>) {
					// Dictionaries with the same entries in another order are the same key, so an
					// order-dependent hash of the entries would be wrong. The size is enough for
					// correctness; same_key separates dictionaries of equal size.
					return combine(type, mix(static_cast<uint64_t>(value.size())));
				} else if constexpr (std::is_same_v<T, Array>) {
					// A nested array or dictionary adds only its size: that keeps equal keys
					// hashing alike without walking the whole tree, which may hold itself.
					uint32_t h = combine(type, mix(static_cast<uint64_t>(value.size())));
					for (const Variant &item : value) {
						const Type t = item.get_type();
						h = combine(h, t == ARRAY ? combine(t, mix(static_cast<uint64_t>(static_cast<Array>(item).size())))
										: t == DICTIONARY ? combine(t, mix(static_cast<uint64_t>(static_cast<Dictionary>(item).size())))
														  : item.hash());
					}
					return h;
				} else if constexpr (is_packed_v<T>) {
					uint32_t h = combine(type, mix(static_cast<uint64_t>(value.size())));
					for (const auto &element : value) {
						// Scalar_hash pairs with same_scalar in hash_compare, so a change to one
						// of them needs the matching change in the other.
						h = combine(h, scalar_hash(element));
					}
					return h;
				} else {
					return combine(type, scalar_hash(value));
				}
			},
			data_);
}

// The strict equality behind dictionary keys. It wants the same stored type and, unlike
// operator==, takes NaN as equal to NaN, also inside arrays.
bool Variant::hash_compare(const Variant &p_variant) const {
	if (data_.index() != p_variant.data_.index()) {
		return false;
	}
	return std::visit(
			[&](const auto &value) -> bool {
				using T = std::decay_t<decltype(value)>;
				// The indices were found equal above, so get_if cannot return null here.
				const T &other = *std::get_if<T>(&p_variant.data_);
				if constexpr (std::is_same_v<T, std::monostate>) {
					return true;
				} else if constexpr (std::is_same_v<T, ObjectSlot>) {
					return value.get() == other.get();
				} else if constexpr (std::is_same_v<T, Dictionary>) {
					if (value.size() != other.size()) {
						return false;
					}
					const Array keys = value.keys();
					for (const Variant &key : keys) {
						// The test with has is needed because the const operator[] answers an
						// absent key with nil, which would match a stored nil. Since value is
						// const too, the lookups insert nothing.
						if (!other.has(key) || !value[key].hash_compare(other[key])) {
							return false;
						}
					}
					return true;
				} else if constexpr (std::is_same_v<T, Array>) {
					if (value.size() != other.size()) {
						return false;
					}
					for (int64_t i = 0; i < value.size(); ++i) {
						// Recurses with the strict comparison, so [1] and [1.0] are different keys
						// although operator== calls them equal.
						if (!value[i].hash_compare(other[i])) {
							return false;
						}
					}
					return true;
				} else if constexpr (is_packed_v<T>) {
					if (value.size() != other.size()) {
						return false;
					}
					for (int64_t i = 0; i < value.size(); ++i) {
						if (!same_scalar(value[i], other[i])) {
							return false;
						}
					}
					return true;
				} else {
					return same_scalar(value, other);
				}
			},
			data_);
}

// The loose equality, used by Array::find and by both containers' operator==. Numbers compare
// across int and float, and texts across String and StringName; other types must match.
bool Variant::operator==(const Variant &p_other) const {
	const Type ta = get_type();
	const Type tb = p_other.get_type();
	if ((ta == INT || ta == FLOAT) && (tb == INT || tb == FLOAT) && ta != tb) {
		// Going through double means large integers compare after rounding: 9007199254740993
		// equals 9007199254740992.0.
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
				// Two nil values are equal. Objects were settled by the pointer test above and
				// appear here only so that the visitor compiles without needing an operator== on
				// ObjectSlot.
				if constexpr (std::is_same_v<T, std::monostate> || std::is_same_v<T, ObjectSlot>) {
					return true;
				} else {
					// Uses the type's own ==, so a NaN float is not equal to itself here, in
					// contrast to hash_compare.
					return value == *std::get_if<T>(&p_other.data_);
				}
			},
			data_);
}

// A text at the top level is printed bare, but inside a container it passes through quoted: the
// array of "a" and 1 prints as ["a", 1].
String Variant::stringify() const {
	switch (get_type()) {
		case NIL:
			return String("<null>");
		case BOOL:
			return String(*as<bool>() ? "true" : "false");
		case INT:
			return String::num_int64(*as<int64_t>());
		case FLOAT:
			// Asks for the trailing ".0", so that 3.0 stays distinguishable from the integer 3.
			return String::num_real(*as<double>(), true);
		case STRING:
			return *as<String>();
		case STRING_NAME:
			return String(*as<StringName>());
		case VECTOR2: {
			const Vector2 v = *as<Vector2>();
			return String("(") + String::num_real(v.x) + String(", ") + String::num_real(v.y) + String(")");
		}
		case VECTOR2I: {
			const Vector2i v = *as<Vector2i>();
			return String("(") + String::num_int64(v.x) + String(", ") + String::num_int64(v.y) + String(")");
		}
		case VECTOR3: {
			const Vector3 v = *as<Vector3>();
			return String("(") + String::num_real(v.x) + String(", ") + String::num_real(v.y) + String(", ") +
					String::num_real(v.z) + String(")");
		}
		case COLOR: {
			const Color c = *as<Color>();
			return String("(") + String::num_real(c.r) + String(", ") + String::num_real(c.g) + String(", ") +
					String::num_real(c.b) + String(", ") + String::num_real(c.a) + String(")");
		}
		case OBJECT: {
			const Object *object = as<ObjectSlot>()->get();
			return object == nullptr ? String("<Object#null>") : String("<") + object->get_class() + String(">");
		}
		case DICTIONARY: {
			const Dictionary d = *as<Dictionary>();
			// Taking the keys as an array gives insertion order and an index for the separators.
			// The dictionary d is const, so looking up the values adds no entries.
			const Array keys = d.keys();
			String out("{ ");
			for (int64_t i = 0; i < keys.size(); ++i) {
				if (i > 0) {
					out += ", ";
				}
				// Both sides are quoted when they are text, which gives { "a": 1 }. An empty
				// dictionary prints its two brackets with two spaces between them.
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

// Only arrays and dictionaries get storage of their own; with p_deep they call back here for their
// items or values. Anything else is returned as a plain copy, so an object in a deep copy is still
// the same object.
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
	// Indexed directly by the Type, so the names must stay in the order of the enumeration,
	// including those types that kStorageTypes does not hold. The range test below guards the
	// lookup and gives an empty string.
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

// Answers for types alone, without looking at a value. The early tests settle nil: everything
// converts to nil, while nil itself converts only to nil and to an object. After that the switch
// lists, for each target, the sources it accepts.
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
		// Numbers are missing here on purpose of the strict rule: an int becomes a String only
		// under can_convert.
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
			// Matches the Color conversion, which reads a text as an HTML code and an integer as
			// packed channels. The way back is not listed, so a Color does not strictly convert to
			// either.
			return p_from == STRING || p_from == INT;
		case RID:
			return p_from == OBJECT;
		case STRING_NAME:
			return p_from == STRING;
		case NODE_PATH:
			return p_from == STRING;
		case ARRAY:
			// Relies on the packed types being numbered without gaps from the byte array to the
			// Vector4 array. The reverse direction is listed below, but one packed type does not
			// convert to another.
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
	// The last test admits every source for a String, in line with stringify, so a Vector2
	// converts to text loosely. Text to number is allowed by type only: "abc" passes here and then
	// converts to 0.
	return (from_scalar && p_to == STRING) || (p_from == STRING && to_scalar) || p_to == STRING;
}

} // namespace godot
