#pragma once
// A text in double quotes with quotes, backslashes and control characters (C0, DEL and C1)
// escaped: how error messages and debug forms show a text, in content and save files alike.
#include <string>
#include <string_view>

namespace vardeck {

std::string quoted(std::string_view text);

}  // namespace vardeck
