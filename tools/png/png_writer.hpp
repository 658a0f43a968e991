#pragma once
// Writes the library's raw map pixels as PNG files, for people to look at the world. Kept out
// of the library proper: only the programs that write pictures need libpng.
#include <optional>
#include <string>

#include "sim/map_images.hpp"

namespace vardeck::png {

// Writes 8-bit pixels (L8, RGB8 or RGBA8) to the file at the path, creating or truncating it.
// Nothing on success; otherwise why the file could not be written.
std::optional<std::string> write(const std::string& path, const map_images::Pixels& pixels);

}  // namespace vardeck::png
