#include "ext/call.hpp"

#include <godot_cpp/core/error_macros.hpp>
#include <godot_cpp/variant/string.hpp>

#include <string>

namespace vardeck::ext {

void fail(const std::string& reason) { throw CallFailure(reason); }

void unbuilt() { fail("this method is not available in this build of the library yet"); }

void report_failure(std::string_view method, std::string_view reason) {
  std::string text = kClassName;
  text += '.';
  text += method;
  text += ": ";
  text += reason;
  ERR_PRINT(godot::String::utf8(text.data(), static_cast<int64_t>(text.size())));
}

bool AccessCounter::acquire(Access access) {
  if (access == Access::shared) {
    if (state_ < 0) return false;
    ++state_;
    return true;
  }
  if (state_ != 0) return false;
  state_ = -1;
  return true;
}

void AccessCounter::release(Access access) {
  if (access == Access::shared) {
    --state_;
  } else {
    state_ = 0;
  }
}

}  // namespace vardeck::ext
