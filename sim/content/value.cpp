#include "sim/content/value.hpp"

namespace vardeck::content {

bool operator==(const Value& a, const Value& b) {
  // std::variant compares the alternative first and then with the alternative's ==, which for
  // double is numeric (NaN unequal to itself) and recurses into arrays and tables.
  return a.data == b.data;
}

}  // namespace vardeck::content
