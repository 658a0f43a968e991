#include "sim/save/file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <system_error>

namespace vardeck::save {
namespace {

std::string system_text(int error) { return std::system_category().message(error); }

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// A temporary file beside the target, created exclusively so that two writers at once never
// share one. Returns the descriptor or -1 with errno set.
int create_temporary(const std::filesystem::path& dir, std::string& name) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 64; ++attempt) {
    const std::string file = ".vardeck-write-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tmp";
    name = (dir / file).string();
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

std::optional<std::string> replace_file(const std::string& path, std::string_view bytes) {
  namespace fs = std::filesystem;
  if (path.find('\0') != std::string::npos) return std::string("path contains a NUL character");
  const fs::path target(path);
  std::error_code ec;
  // Renaming over a device or a pipe would put a plain file in its place.
  const fs::file_status status = fs::symlink_status(target, ec);
  if (fs::exists(status) && !fs::is_regular_file(status) && !fs::is_directory(status) && !fs::is_symlink(status)) {
    return std::string("not a regular file");
  }
  const fs::path dir = target.parent_path();
  if (!dir.empty()) {
    fs::create_directories(dir, ec);
    if (ec) return ec.message();
  }
  std::string temporary;
  const int fd = create_temporary(dir, temporary);
  if (fd < 0) return system_text(errno);
  // A file written over an older one keeps that file's permissions.
  struct stat old {};
  if (::lstat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ::fchmod(fd, old.st_mode & 07777);
  const bool written = write_all(fd, bytes) && ::fsync(fd) == 0;
  int error = written ? 0 : errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temporary.c_str());
    return system_text(error);
  }
  return std::nullopt;
}

}  // namespace vardeck::save
