#include "sim/save/file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <fstream>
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

// The process's file mode creation mask. umask() reads it only by setting it, and a file another
// thread makes meanwhile (the engine's, when the extension saves) would get the mask set in
// between, so the kernel's report in /proc/self/status is read instead. Where that is missing,
// the mask is read by setting it, to the most private one meanwhile: a file made by another
// thread at that moment is then at worst too private, never open to others.
mode_t current_umask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  constexpr std::string_view kField = "Umask:";
  while (std::getline(status, line)) {
    if (line.compare(0, kField.size(), kField) != 0) continue;
    const std::size_t at = line.find_first_not_of(" \t", kField.size());
    if (at == std::string::npos) break;
    unsigned mask = 0;
    const auto [end, ec] = std::from_chars(line.data() + at, line.data() + line.size(), mask, 8);
    if (ec == std::errc() && mask <= 0777) return static_cast<mode_t>(mask);
    break;
  }
  const mode_t mask = ::umask(077);
  ::umask(mask);
  return mask;
}

// Flushes a folder's entries to disk after a rename in it. A filesystem that cannot flush a
// folder says so with EINVAL, and a folder the process may not read cannot be opened for it:
// neither is a failure, the rename stands as the system keeps it. Nothing, or why not.
std::optional<std::string> flush_folder(const std::filesystem::path& dir) {
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  const int error = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  if (error == 0 || error == EINVAL) return std::nullopt;
  return system_text(error);
}

// Why a file of the kind in `mode` cannot be read whole; nothing for a regular file.
std::optional<ReadFailure> refuse_kind(mode_t mode) {
  if (S_ISREG(mode)) return std::nullopt;
  return ReadFailure{ReadFailure::Kind::not_regular, S_ISDIR(mode) ? system_text(EISDIR) : "not a regular file"};
}

}  // namespace

Result<TemporaryFile, std::string> create_temporary(const std::string& folder) {
  static std::atomic<unsigned> counter{0};
  const std::filesystem::path dir(folder);
  for (int attempt = 0; attempt < 64; ++attempt) {
    const std::string file = ".vardeck-write-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tmp";
    std::string name = (dir / file).string();
    // 0600 whatever the umask: the copy of a private file must not be readable by others
    // before it is given that file's mode.
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) return TemporaryFile{fd, std::move(name)};
    if (errno != EEXIST) return err(system_text(errno));
  }
  return err(system_text(EEXIST));
}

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
  auto made = create_temporary(dir.string());
  if (!made) return made.error();
  const TemporaryFile temporary = std::move(made).value();
  int error = write_all(temporary.fd, bytes) ? 0 : errno;
  if (error == 0) {
    // A file written over an older one keeps that file's permissions; a new one gets those a
    // file made in the usual way would. A filesystem without modes refuses the change, and the
    // copy then stays private, which is never less safe.
    struct stat old {};
    const bool replaces = ::lstat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    ::fchmod(temporary.fd, replaces ? old.st_mode & 07777 : 0666 & ~current_umask());
    if (::fsync(temporary.fd) != 0) error = errno;
  }
  if (::close(temporary.fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temporary.path.c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temporary.path.c_str());
    return system_text(error);
  }
  return flush_folder(dir);
}

Result<std::string, ReadFailure> read_regular_file(const std::string& path) {
  using Kind = ReadFailure::Kind;
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return err(ReadFailure{Kind::unresolved, system_text(errno)});
  if (auto refused = refuse_kind(info.st_mode)) return err(std::move(*refused));
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return err(ReadFailure{Kind::unreadable, system_text(errno)});
  const auto fail = [fd](ReadFailure failure) {
    ::close(fd);
    return err(std::move(failure));
  };
  if (::fstat(fd, &info) != 0) return fail({Kind::unreadable, system_text(errno)});
  if (auto refused = refuse_kind(info.st_mode)) return fail(std::move(*refused));
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::string data;
  if (info.st_size > 0) data.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail({Kind::unreadable, system_text(errno)});
    }
    data.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return data;
}

}  // namespace vardeck::save
