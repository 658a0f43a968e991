/*
 * Checks that a Result holds a value or an error, and that ids order by number.
 */
#include <gtest/gtest.h>

#include "sim/id.hpp"
#include "sim/result.hpp"

namespace vardeck {
namespace {

struct TagA {};
using IdA = Id<TagA, std::uint16_t>;

TEST(Result, HoldsValueOrError) {
  Result<int, std::string> good = 5;
  Result<int, std::string> bad = err(std::string("no"));
  ASSERT_TRUE(good.ok());
  EXPECT_EQ(good.value(), 5);
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error(), "no");
}

TEST(Id, OrdersByValueAndIndexesExplicitly) {
  EXPECT_LT(IdA(1), IdA(2));
  // 65535 is the largest 16-bit value, so index() must not narrow it.
  EXPECT_EQ(IdA(65535).index(), 65535u);
}

}  // namespace
}  // namespace vardeck
