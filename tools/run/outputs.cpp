#include "outputs.hpp"

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <system_error>

#include "sim/save.hpp"
#include "sim/save/file.hpp"

namespace vardeck::run {
namespace {

namespace fs = std::filesystem;

std::string system_text(int error) { return std::system_category().message(error); }

// The file a picture goes to. A name the kernel resolves leads where a save's does, to the file
// a link there names, also through the links /proc has to open files. Only a chain of links
// that ends in nothing is followed here, to where its last link points, which the write then
// makes: the kernel has no answer for it. A name it refuses (a loop of links, a file on the way)
// is left as given, for the check to refuse.
fs::path picture_target(const std::string& file) {
  struct stat named {};
  if (::stat(file.c_str(), &named) == 0 || errno != ENOENT) return save::write_target(file);
  constexpr int kMaxLinks = 40;  // as many as the system follows before giving up
  fs::path target = file;
  std::error_code ec;
  for (int hop = 0; hop < kMaxLinks && fs::is_symlink(fs::symlink_status(target, ec)); ++hop) {
    const fs::path link = fs::read_symlink(target, ec);
    if (ec) break;
    target = link.is_absolute() ? link : target.parent_path() / link;
  }
  return target;
}

// Whether the process may delete or replace entries it does not own in a folder with the
// sticky bit: it has CAP_FOWNER (root has, unless it was dropped).
bool overrides_owners() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  if (::syscall(SYS_capget, &header, data) != 0) return ::geteuid() == 0;
  return (data[CAP_FOWNER / 32].effective & (1u << (CAP_FOWNER % 32))) != 0;
}

// Whether the entry at the target, when there is one, may be renamed over: in a folder with the
// sticky bit (as the system's temporary folder has) only the owner of the entry or of the folder
// may, or a process that overrides owners; and an entry marked immutable or append-only never
// is. The rename would say "Operation not permitted" after the run: nothing, or that.
std::optional<std::string> check_replaceable(const fs::path& target) {
  struct stat entry {};
  if (::lstat(target.c_str(), &entry) != 0) return std::nullopt;  // nothing to replace, or the folder check says why
  const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  struct stat holder {};
  if (::stat(folder.c_str(), &holder) != 0) return system_text(errno);
  const uid_t user = ::geteuid();
  if ((holder.st_mode & S_ISVTX) != 0 && entry.st_uid != user && holder.st_uid != user && !overrides_owners()) {
    return system_text(EPERM);
  }
  struct statx attributes {};
  if (::statx(AT_FDCWD, target.c_str(), AT_SYMLINK_NOFOLLOW, STATX_TYPE, &attributes) == 0) {
    constexpr std::uint64_t kFixed = STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND;
    if ((attributes.stx_attributes & attributes.stx_attributes_mask & kFixed) != 0) return system_text(EPERM);
  }
  return std::nullopt;
}

// Whether the folder takes a new file the way the write makes one, which access() cannot tell
// (/proc and /sys say no even to root, a read-only mount says no to all): one is made there and
// removed. Nothing, or why not.
std::optional<std::string> trial_write(const fs::path& folder) {
  auto made = save::create_temporary(folder.string());
  if (!made) return made.error();
  ::close(made.value().fd);
  if (::unlink(made.value().path.c_str()) != 0) return system_text(errno);
  return std::nullopt;
}

// Whether the folder a file is to be made in exists, or can be made, and takes new files:
// nothing, or why not. An existing folder is tried with a file made and removed; where folders
// are still to be made, nothing is created and the nearest existing one must let the process
// make entries. A folder on the way that is a symbolic link to nothing could not be made (the
// link is in its place), and a loop of links cannot be followed: both are refused here rather
// than after the run.
std::optional<std::string> check_folder(const fs::path& folder) {
  fs::path existing = folder.empty() ? fs::path(".") : folder;
  bool whole = true;  // no folder on the way is missing
  std::error_code ec;
  fs::file_status status = fs::status(existing, ec);
  while (status.type() == fs::file_type::not_found) {
    whole = false;
    if (fs::is_symlink(fs::symlink_status(existing, ec))) {
      // Appended piece by piece: g++ 12 takes "'" + string for an overlapping copy (-Wrestrict).
      std::string why = "'";
      why += existing.string();
      why += "' is a symbolic link to nothing";
      return why;
    }
    fs::path up = existing.parent_path();
    if (up.empty()) up = ".";
    if (up == existing) break;
    existing = std::move(up);
    status = fs::status(existing, ec);
  }
  if (status.type() == fs::file_type::none) return ec.message();  // a loop, or a folder on the way not searchable
  if (status.type() == fs::file_type::not_found) return system_text(ENOENT);
  if (!fs::is_directory(status)) return system_text(ENOTDIR);
  if (whole) return trial_write(existing);
  if (::access(existing.c_str(), W_OK | X_OK) != 0) return system_text(errno);
  return std::nullopt;
}

// Whether the output can be written where its write puts it: nothing, or why not. Its name is
// taken as the kernel resolves it, so that a link to a pipe (/dev/stdout on one) is a pipe. A
// name that resolves must be a regular file: renaming over a device, a pipe or a socket would
// put a plain file in its place.
std::optional<std::string> check_target(const Output& output) {
  struct stat named {};
  if (::stat(output.file.c_str(), &named) == 0) {
    if (S_ISDIR(named.st_mode)) return system_text(EISDIR);
    if (!S_ISREG(named.st_mode)) return std::string("not a regular file");
    // A /proc link to an open file that was deleted resolves, but names no path to rename over.
    std::error_code ec;
    if (fs::canonical(output.file, ec).empty()) return ec.message();
  } else if (errno != ENOENT) {
    return system_text(errno);  // e.g. a loop of links, or a file on the way
  }
  if (!output.target.has_filename()) return system_text(EISDIR);
  if (auto why = check_replaceable(output.target)) return why;
  return check_folder(output.target.parent_path());
}

// The entry in its folder that a path names, with the folder's links followed: two paths that
// give one entry name one file.
fs::path entry_of(const fs::path& path) {
  std::error_code ec;
  const fs::path absolute = fs::absolute(path, ec);
  if (ec) return path.lexically_normal();
  const fs::path folder = fs::weakly_canonical(absolute.parent_path(), ec);
  if (ec) return absolute.lexically_normal();
  return (folder / absolute.filename()).lexically_normal();
}

// A file is named by the path given and by the target it resolves to: a save over a dangling
// link replaces the link, which a picture given the same path would then find.
using Entries = std::vector<fs::path>;

Entries entries_of(const Output& output) { return {entry_of(output.file), entry_of(output.target)}; }

// The save being continued is read from the file its name resolves to.
Entries load_entries(const std::string& load) {
  Entries entries{entry_of(load)};
  std::error_code ec;
  const fs::path real = fs::canonical(load, ec);
  if (!ec) entries.push_back(entry_of(real));
  return entries;
}

bool share(const Entries& a, const Entries& b) {
  return std::any_of(a.begin(), a.end(),
                     [&](const fs::path& p) { return std::find(b.begin(), b.end(), p) != b.end(); });
}

// Whether an entry of `outer` is a folder on the way to an entry of `inner`.
bool on_the_way(const Entries& outer, const Entries& inner) {
  return std::any_of(outer.begin(), outer.end(), [&](const fs::path& o) {
    return std::any_of(inner.begin(), inner.end(), [&](const fs::path& i) {
      return o != i && std::mismatch(o.begin(), o.end(), i.begin(), i.end()).first == o.end();
    });
  });
}

Failure same_file(const std::string& x_option, const std::string& x_file, const std::string& y_option,
                  const std::string& y_file) {
  if (x_file == y_file) return Failure{2, x_option + " and " + y_option + " name the same file '" + x_file + "'"};
  return Failure{2, x_option + " '" + x_file + "' and " + y_option + " '" + y_file + "' name the same file"};
}

}  // namespace

Output save_output(std::string file) {
  fs::path target(save::write_target(file));
  return {Output::Kind::save, "--save", std::move(file), std::move(target)};
}

Output picture_output(Output::Kind kind, std::string file) {
  fs::path target = picture_target(file);
  return {kind, kind == Output::Kind::map_picture ? "--map-png" : "--news-png", std::move(file), std::move(target)};
}

// Every file the run is to write, checked before the first tick, so that a bad path refuses
// the run instead of losing it at the end. Nothing, or the refusal.
std::optional<Failure> check_outputs(const std::vector<Output>& outputs, const std::optional<std::string>& load) {
  for (const Output& o : outputs) {
    if (const auto why = check_target(o)) return Failure{2, "cannot write '" + o.file + "': " + *why};
  }
  if (load) {
    const Entries loaded = load_entries(*load);
    for (const Output& o : outputs) {
      // The run's own save may replace it: that continues the game in place.
      if (o.kind == Output::Kind::save) continue;
      if (share(loaded, entries_of(o))) return same_file("--load", *load, o.option, o.file);
    }
  }
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    for (std::size_t j = i + 1; j < outputs.size(); ++j) {
      const Output& x = outputs[i];
      const Output& y = outputs[j];
      const Entries a = entries_of(x);
      const Entries b = entries_of(y);
      if (share(a, b)) return same_file(x.option, x.file, y.option, y.file);
      // The first write would make a file where the other needs a folder, or the other way round.
      const bool x_outer = on_the_way(a, b);
      if (x_outer || on_the_way(b, a)) {
        const std::string& outer = x_outer ? x.file : y.file;
        return Failure{2, x.option + " '" + x.file + "' and " + y.option + " '" + y.file + "' need '" + outer +
                              "' as a file and as a folder"};
      }
    }
  }
  return std::nullopt;
}

}  // namespace vardeck::run
