#pragma once
// Saved values both ways, driven by the records' field lists (sim/fields.hpp): a record is
// written as an object of all its fields in declaration order and read back, in the object
// form or the array form, by the same list, so the writer and the reader cannot drift apart.
//
// How a field list reads: a field marked required must be present, except that an optional
// member left out of an object is none; a field not marked required takes its default (the
// value the record's default construction gives it) when it is left out of an object or when
// the array form ends before it. In the array form an optional member without a default must
// be present, written null for none.
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "sim/content.hpp"
#include "sim/fields.hpp"
#include "sim/id.hpp"
#include "sim/json.hpp"
#include "sim/result.hpp"
#include "sim/save/reader.hpp"

namespace vardeck::save {

// An enumeration whose variants carry fields, written as {"Variant":{fields}}: specialised
// with the enumeration's name in messages ("Command" gives "struct variant Command::SetOwner").
// Each alternative is a record with a field list whose name is the variant's name.
template <class V>
struct Tagged;

template <class V>
concept TaggedVariant = requires {
  Tagged<V>::name;
};

// How messages name a record: "struct War", "struct variant Command::SetOwner".
struct RecordName {
  std::string_view kind;   // "struct" or "struct variant"
  std::string_view scope;  // the enumeration of a variant, else empty
  std::string_view name;

  std::string text() const;
  // "... with 3 elements" ("element" for one).
  std::string length_text(std::size_t fields) const;
};

// The enumerations' names in messages and their fixed spellings.
inline constexpr std::array<std::string_view, 4> kTemplateRoleNames = {"line", "mobile", "armored", "custom"};

// "unknown variant `{name}`, expected one of `a`, `b`, ..."
std::string unknown_variant(std::string_view name, std::span<const std::string_view> names);
// After the opening brace of a tagged value: its key, matched against the names, and the colon.
bool read_variant_key(Reader& r, std::span<const std::string_view> names, std::size_t& index);
// After the variant's value: the closing brace of the tagged value.
bool close_tagged(Reader& r);
bool read_role(Reader& r, TemplateRole& role);

namespace detail {

template <class>
inline constexpr bool kNoSavedForm = false;

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <class T>
struct IsArray : std::false_type {};
template <class T, std::size_t N>
struct IsArray<std::array<T, N>> : std::true_type {};

template <class T>
struct IsId : std::false_type {};
template <class Tag, class Rep>
struct IsId<Id<Tag, Rep>> : std::true_type {};

template <class T>
struct IsPair : std::false_type {};
template <class A, class B>
struct IsPair<std::pair<A, B>> : std::true_type {};

template <class T>
constexpr std::string_view unsigned_name() {
  if constexpr (std::is_same_v<T, std::uint8_t>) return "u8";
  if constexpr (std::is_same_v<T, std::uint16_t>) return "u16";
  if constexpr (std::is_same_v<T, std::uint32_t>) return "u32";
  if constexpr (std::is_same_v<T, std::uint64_t>) return "u64";
}

// Per record: the keys in declaration order, and which fields have a default or are optional.
template <class R>
struct Table {
  static constexpr std::size_t count = field_count<R>();
  static_assert(count <= 32, "a record's seen fields are kept in 32 bits");
  static constexpr auto names = std::apply(
      [](const auto&... f) { return std::array<std::string_view, sizeof...(f)>{f.name...}; }, Fields<R>::list);
  static constexpr auto defaulted =
      std::apply([](const auto&... f) { return std::array<bool, sizeof...(f)>{!f.required...}; }, Fields<R>::list);
  static constexpr auto optional = std::apply(
      [](const auto&... f) {
        return std::array<bool, sizeof...(f)>{IsOptional<typename std::decay_t<decltype(f)>::Member>::value...};
      },
      Fields<R>::list);

  static int find(std::string_view key, std::size_t hint) {
    // Written saves hold the keys in declaration order: try the one after the last first.
    if (hint < count && names[hint] == key) return static_cast<int>(hint);
    for (std::size_t i = 0; i < count; ++i) {
      if (names[i] == key) return static_cast<int>(i);
    }
    return -1;
  }
};

template <class V, std::size_t... I>
constexpr auto variant_names(std::index_sequence<I...>) {
  return std::array<std::string_view, sizeof...(I)>{Fields<std::variant_alternative_t<I, V>>::name...};
}

}  // namespace detail

// The variant names of a tagged enumeration, in declaration order.
template <class V>
inline constexpr auto kVariantNames = detail::variant_names<V>(std::make_index_sequence<std::variant_size_v<V>>{});

template <class T>
bool read_value(Reader& r, T& v);
template <class T>
void write_value(json::Writer& w, const T& v);

// ---- reading

template <class R>
bool read_field(Reader& r, R& record, std::size_t index) {
  std::size_t i = 0;
  bool ok = false;
  any_field<R>([&](const auto& f) {
    if (i++ != index) return false;
    ok = read_value(r, f.of(record));
    return true;
  });
  return ok;
}

template <class R>
bool read_record(Reader& r, R& record, const RecordName& name) {
  using T = detail::Table<R>;
  const int c = r.peek();
  if (c == -1) return r.fail_eof_value();
  if (c == '{') {
    if (!r.enter()) return false;
    std::uint32_t seen = 0;
    bool first = true;
    std::size_t hint = 0;
    for (;;) {
      bool more = false;
      std::string_view key;
      if (!r.next_member(first, more, key)) return false;
      if (!more) break;
      const int i = T::find(key, hint);
      if (i < 0) {
        if (!r.colon() || !r.skip_value()) return false;
        continue;
      }
      const auto bit = std::uint32_t{1} << i;
      if (seen & bit) return r.fail_duplicate(T::names[i]);
      seen |= bit;
      if (!r.colon() || !read_field(r, record, static_cast<std::size_t>(i))) return false;
      hint = static_cast<std::size_t>(i) + 1;
    }
    r.close();
    r.leave();
    for (std::size_t i = 0; i < T::count; ++i) {
      if (!(seen >> i & 1u) && !T::defaulted[i] && !T::optional[i]) {
        return r.fail_back("missing field `" + std::string(T::names[i]) + "`");
      }
    }
    return true;
  }
  if (c == '[') {
    if (!r.enter()) return false;
    bool first = true;
    for (std::size_t i = 0; i < T::count; ++i) {
      bool more = false;
      if (!r.next_element(first, more)) return false;
      if (more) {
        if (!read_field(r, record, i)) return false;
        continue;
      }
      // The array ended early: the rest keep their defaults, up to the first without one.
      r.close();
      for (std::size_t j = i; j < T::count; ++j) {
        if (!T::defaulted[j]) {
          return r.fail_back("invalid length " + std::to_string(j) + ", expected " + name.length_text(T::count));
        }
      }
      r.leave();
      return true;
    }
    if (!r.end_array()) return false;
    r.leave();
    return true;
  }
  return r.invalid_type(name.text());
}

// An array of any length; `element` reads one element and appends it.
template <class F>
bool read_sequence(Reader& r, F&& element) {
  const int c = r.peek();
  if (c == -1) return r.fail_eof_value();
  if (c != '[') return r.invalid_type("a sequence");
  if (!r.enter()) return false;
  bool first = true;
  for (;;) {
    bool more = false;
    if (!r.next_element(first, more)) return false;
    if (!more) break;
    if (!element()) return false;
  }
  r.close();
  r.leave();
  return true;
}

// An array of exactly `count` elements; `element(i)` reads the i-th.
template <class F>
bool read_exactly(Reader& r, std::size_t count, std::string_view expected, F&& element) {
  const int c = r.peek();
  if (c == -1) return r.fail_eof_value();
  if (c != '[') return r.invalid_type(expected);
  if (!r.enter()) return false;
  bool first = true;
  for (std::size_t i = 0; i < count; ++i) {
    bool more = false;
    if (!r.next_element(first, more)) return false;
    if (!more) {
      r.close();
      return r.fail_back("invalid length " + std::to_string(i) + ", expected " + std::string(expected));
    }
    if (!element(i)) return false;
  }
  if (!r.end_array()) return false;
  r.leave();
  return true;
}

template <class V, std::size_t... I>
bool read_alternative(Reader& r, V& v, std::size_t index, std::index_sequence<I...>) {
  bool ok = false;
  (void)((index == I ? (ok = read_record(r, v.template emplace<I>(),
                                         RecordName{"struct variant", Tagged<V>::name,
                                                    Fields<std::variant_alternative_t<I, V>>::name}),
                        true)
                     : false) ||
         ...);
  return ok;
}

template <class V>
bool read_tagged(Reader& r, V& v) {
  const auto& names = kVariantNames<V>;
  const int c = r.peek();
  if (c == -1) return r.fail_eof_value();
  if (c == '"') {
    // Every variant has fields, so a bare name is never a whole value.
    std::string_view text;
    if (!r.string(text)) return false;
    for (const std::string_view n : names) {
      if (n == text) return r.fail_back("invalid type: unit variant, expected struct variant");
    }
    return r.fail_back(unknown_variant(text, names));
  }
  if (c != '{') return r.fail_here("expected value");
  if (!r.enter()) return false;
  std::size_t index = 0;
  if (!read_variant_key(r, names, index)) return false;
  if (!read_alternative(r, v, index, std::make_index_sequence<std::variant_size_v<V>>{})) return false;
  r.leave();
  return close_tagged(r);
}

template <class T>
bool read_value(Reader& r, T& v) {
  using namespace detail;
  if constexpr (std::is_same_v<T, bool>) {
    return r.read_bool(v);
  } else if constexpr (std::is_same_v<T, std::int64_t>) {
    return r.read_i64(v);
  } else if constexpr (std::is_integral_v<T> && std::is_unsigned_v<T>) {
    std::uint64_t u = 0;
    if (!r.read_unsigned(u, std::numeric_limits<T>::max(), unsigned_name<T>())) return false;
    v = static_cast<T>(u);
    return true;
  } else if constexpr (std::is_same_v<T, float>) {
    return r.read_f32(v);
  } else if constexpr (std::is_same_v<T, std::string>) {
    std::string_view text;
    if (!r.read_string(text)) return false;
    v.assign(text.data(), text.size());
    return true;
  } else if constexpr (IsId<T>::value) {
    return read_value(r, v.value);
  } else if constexpr (IsOptional<T>::value) {
    if (r.peek() == 'n') {
      v.reset();
      return r.read_null();
    }
    return read_value(r, v.emplace());
  } else if constexpr (std::is_same_v<T, std::vector<bool>>) {
    v.clear();
    return read_sequence(r, [&] {
      bool b = false;
      if (!r.read_bool(b)) return false;
      v.push_back(b);
      return true;
    });
  } else if constexpr (IsVector<T>::value) {
    v.clear();
    return read_sequence(r, [&] { return read_value(r, v.emplace_back()); });
  } else if constexpr (IsArray<T>::value) {
    static_assert(std::is_same_v<typename T::value_type, std::uint8_t>);
    static constexpr std::size_t kSize = std::tuple_size_v<T>;
    static_assert(kSize == 3 || kSize == 4);
    constexpr std::string_view kExpected = kSize == 3 ? "an array of length 3" : "an array of length 4";
    return read_exactly(r, kSize, kExpected, [&](std::size_t i) { return read_value(r, v[i]); });
  } else if constexpr (IsPair<T>::value) {
    return read_exactly(r, 2, "a tuple of size 2",
                        [&](std::size_t i) { return i == 0 ? read_value(r, v.first) : read_value(r, v.second); });
  } else if constexpr (std::is_same_v<T, TemplateRole>) {
    return read_role(r, v);
  } else if constexpr (TaggedVariant<T>) {
    return read_tagged(r, v);
  } else if constexpr (Described<T>) {
    return read_record(r, v, RecordName{"struct", {}, Fields<T>::name});
  } else {
    static_assert(kNoSavedForm<T>, "this type has no saved form");
  }
}

// ---- writing

template <class R>
void write_record(json::Writer& w, const R& record) {
  w.begin_object();
  for_each_field<R>([&](const auto& f) {
    w.key(f.name);
    write_value(w, f.of(record));
  });
  w.end_object();
}

template <class T>
void write_value(json::Writer& w, const T& v) {
  using namespace detail;
  if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::int64_t> ||
                (std::is_integral_v<T> && std::is_unsigned_v<T>)) {
    w.value(v);
  } else if constexpr (std::is_same_v<T, float>) {
    w.number(v);
  } else if constexpr (std::is_same_v<T, std::string>) {
    w.string(v);
  } else if constexpr (IsId<T>::value) {
    w.value(v.value);
  } else if constexpr (IsOptional<T>::value) {
    if (v) {
      write_value(w, *v);
    } else {
      w.null();
    }
  } else if constexpr (std::is_same_v<T, std::vector<bool>>) {
    w.begin_array();
    for (const bool b : v) w.boolean(b);
    w.end_array();
  } else if constexpr (IsVector<T>::value || IsArray<T>::value) {
    w.begin_array();
    for (const auto& e : v) write_value(w, e);
    w.end_array();
  } else if constexpr (IsPair<T>::value) {
    w.begin_array();
    write_value(w, v.first);
    write_value(w, v.second);
    w.end_array();
  } else if constexpr (std::is_same_v<T, TemplateRole>) {
    w.value(v);
  } else if constexpr (TaggedVariant<T>) {
    w.begin_object();
    std::visit(
        [&](const auto& alternative) {
          using A = std::decay_t<decltype(alternative)>;
          w.key(Fields<A>::name);
          write_record(w, alternative);
        },
        v);
    w.end_object();
  } else if constexpr (Described<T>) {
    write_record(w, v);
  } else {
    static_assert(kNoSavedForm<T>, "this type has no saved form");
  }
}

// ---- whole texts

// The value as compact JSON, the form save files hold.
template <class T>
std::string to_json(const T& value) {
  json::Writer w;
  write_value(w, value);
  return w.take();
}

// One value from a whole text, with nothing but whitespace after it.
template <class T>
Result<T, ReadError> from_json(std::string_view text) {
  Reader r(text);
  T value{};
  if (!read_value(r, value) || !r.finish()) return err(r.error());
  return value;
}

}  // namespace vardeck::save
