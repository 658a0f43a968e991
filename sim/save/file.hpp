#pragma once
// Writing a whole file so that an older one in its place is never lost: the save writer's rule,
// also used by programs that write other files the same way (the headless program's pictures).
#include <optional>
#include <string>
#include <string_view>

namespace vardeck::save {

// Puts the bytes in place of the file at the path, which is taken as the file itself (a link
// there is replaced, not followed): missing folders on the way are made, the bytes go to a new
// temporary file in the same folder, which is flushed to disk and then renamed over the path.
// A target that exists and is not a regular file or a folder (a device, a pipe, a socket) is
// refused, as renaming would put a plain file in its place. On failure the old file is whole
// and the temporary file is gone. Nothing, or why not in the system's words.
std::optional<std::string> replace_file(const std::string& path, std::string_view bytes);

}  // namespace vardeck::save
