#include "sim/fields.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "sim/content.hpp"

namespace vardeck {
namespace {

struct Inner {
  std::int32_t a = 0;
  std::int32_t b = 0;
};

// One member of every kind the records hold, and one the list forgets.
struct Sample {
  std::string id;
  std::optional<std::uint8_t> level;
  std::vector<bool> flags;
  std::map<std::string, std::int64_t> min;
  ResourceId resource;
  std::array<std::uint8_t, 3> color{};
  std::variant<std::int32_t, std::string> either;
  std::unique_ptr<int> owned;
  Inner inner;
  TemplateRole role = TemplateRole::custom;
  bool forgotten = false;
};

}  // namespace

template <>
struct Fields<Sample> {
  [[maybe_unused]] static constexpr std::string_view name = "Sample";
  static constexpr auto list = std::tuple{
      field("id", &Sample::id),          field("level", &Sample::level, false), field("flags", &Sample::flags, false),
      field("min", &Sample::min, false), field("resource", &Sample::resource),  field("color", &Sample::color),
      field("either", &Sample::either),  field("owned", &Sample::owned),        field("inner", &Sample::inner),
      field("role", &Sample::role),
  };
};

namespace {

// The count sees each member as one, whatever its type: nested aggregates and std::array are
// not unpacked, and optional or variant members (whose constructors take anything) still count.
static_assert(member_count<Sample>() == 11);
static_assert(member_count<Inner>() == 2);
static_assert(field_count<Sample>() == 10);
// The forgotten member is what the check next to each list catches.
static_assert(!lists_every_member<Sample>());
static_assert(lists_every_member<Sample>(1));
static_assert(lists_every_member<Rules>() && lists_every_member<NewsDef>() && lists_every_member<Content>(1));

TEST(FieldList, WalksFieldsInListOrderAndStopsWhereAsked) {
  std::vector<std::string_view> names;
  for_each_field<Sample>([&](const auto& f) { names.push_back(f.name); });
  EXPECT_EQ(names, (std::vector<std::string_view>{"id", "level", "flags", "min", "resource", "color", "either", "owned",
                                                  "inner", "role"}));

  std::vector<std::string_view> visited;
  const bool found = any_field<Sample>([&](const auto& f) {
    visited.push_back(f.name);
    return f.name == "min";
  });
  EXPECT_TRUE(found);
  EXPECT_EQ(visited, (std::vector<std::string_view>{"id", "level", "flags", "min"}));
  EXPECT_FALSE(any_field<Sample>([](const auto& f) { return f.name == "forgotten"; }));
}

}  // namespace
}  // namespace vardeck
