#pragma once
// Writing a whole file so that an older one in its place is never lost: the save writer's rule,
// also used by programs that write other files the same way (the headless program's pictures);
// and reading a whole file without ever waiting on a pipe or a device.
#include <optional>
#include <string>
#include <string_view>

#include "sim/result.hpp"

namespace vardeck::save {

// Puts the bytes in place of the file at the path, which is taken as the file itself (a link
// there is replaced, not followed): missing folders on the way are made, the bytes go to a new
// temporary file in the same folder (see create_temporary), which takes the mode of the file it
// replaces, or a new file's (0666 less the umask), is flushed to disk and then renamed over the
// path; the folder is flushed last, so that the new name outlasts a power cut. A target that
// exists and is not a regular file or a folder (a device, a pipe, a socket) is refused, as
// renaming would put a plain file in its place. On a failure before the rename the old file is
// whole and the temporary file is gone; a folder that cannot be flushed after it is reported
// too, with the new file in place. Nothing, or why not in the system's words.
std::optional<std::string> replace_file(const std::string& path, std::string_view bytes);

// A new empty file in the folder (the current one when the folder is empty), made as
// replace_file makes the copy it renames into place: under a name no other writer uses at the
// same time, created exclusively, and readable and writable by its owner alone, so that nobody
// else reads a private file while it is written. A program can make one and remove it to learn
// beforehand whether the folder takes the file. The caller closes the descriptor and renames or
// removes the file. The file, or why not in the system's words.
struct TemporaryFile {
  int fd = -1;
  std::string path;
};
Result<TemporaryFile, std::string> create_temporary(const std::string& folder);

// Why a whole file could not be read, in the system's words: the path leads to no file (it
// names nothing, or a loop of links, or a file on the way), it names no regular file (a folder,
// a device, a pipe), or the system refused to open or read the file.
struct ReadFailure {
  enum class Kind { unresolved, not_regular, unreadable };
  Kind kind = Kind::unreadable;
  std::string why;
};

// The whole text of the regular file at the path (links followed). What the path names is
// looked at before it is opened, so that a pipe is never opened and cannot hang the caller, and
// only a plain file is read (a device such as /dev/zero would never end); the file is opened
// without blocking and looked at again, for a file put in its place between.
Result<std::string, ReadFailure> read_regular_file(const std::string& path);

}  // namespace vardeck::save
