#pragma once
// Writes the library's raw map pixels as PNG files, for people to look at the world. Kept out
// of the library proper: only the programs that write pictures need libpng.
#include <optional>
#include <string>

#include "sim/map_images.hpp"
#include "sim/result.hpp"

namespace vardeck::png {

// The PNG file of 8-bit pixels (L8, RGB8 or RGBA8), whole in memory; or why they cannot be
// encoded.
Result<std::string, std::string> encode(const map_images::Pixels& pixels);

// Writes the pixels as a PNG file at the path, taken as the file itself, the way saves are
// written: a temporary file in its folder (made when missing), renamed over the path once
// complete and flushed, so that a failed write leaves an older file whole. Nothing on
// success; otherwise "cannot write '<path>': " and the cause.
std::optional<std::string> write(const std::string& path, const map_images::Pixels& pixels);

}  // namespace vardeck::png
