#include "outputs.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "sim/save.hpp"

namespace vardeck::run {
namespace {

namespace fs = std::filesystem;

std::string system_text(int error) { return std::system_category().message(error); }

// The file a picture goes to: the file a symbolic link there names, also through a chain of
// links and also when that file does not exist yet (it is then made). A loop of links is left
// at a link of the loop, which the check refuses.
fs::path picture_target(const std::string& file) {
  constexpr int kMaxLinks = 40;  // as many as the system follows before giving up
  fs::path target = file;
  std::error_code ec;
  for (int hop = 0; hop < kMaxLinks && fs::is_symlink(target, ec); ++hop) {
    const fs::path link = fs::read_symlink(target, ec);
    if (ec) break;
    target = link.is_absolute() ? link : target.parent_path() / link;
  }
  return target;
}

// Whether the folder a file is to be made in exists, or can be made, and takes new files:
// nothing, or why not. Nothing is created. A folder on the way that is a symbolic link to
// nothing could not be made (the link is in its place), and a loop of links cannot be
// followed: both are refused here rather than after the run.
std::optional<std::string> check_folder(const fs::path& folder) {
  fs::path existing = folder.empty() ? fs::path(".") : folder;
  std::error_code ec;
  fs::file_status status = fs::status(existing, ec);
  while (status.type() == fs::file_type::not_found) {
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
  if (::access(existing.c_str(), W_OK | X_OK) != 0) return system_text(errno);
  return std::nullopt;
}

// Whether the target can be written: nothing, or why not. A target that exists must be a
// regular file: renaming over a device, a pipe or a socket would put a plain file in its place.
std::optional<std::string> check_target(const fs::path& target) {
  std::error_code ec;
  const fs::file_status status = fs::status(target, ec);
  if (status.type() == fs::file_type::none) return ec.message();  // e.g. a loop of links
  if (fs::is_directory(status) || !target.has_filename()) return system_text(EISDIR);
  if (fs::exists(status) && !fs::is_regular_file(status)) return std::string("not a regular file");
  return check_folder(target.parent_path());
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
// the run instead of losing it at the end; and no two of them one file, or the later would
// take the earlier's place. Nothing, or the refusal.
std::optional<Failure> check_outputs(const std::vector<Output>& outputs) {
  for (const Output& o : outputs) {
    if (const auto why = check_target(o.target)) return Failure{2, "cannot write '" + o.file + "': " + *why};
  }
  // A file is named by the path given and by the target it resolves to: a save over a
  // dangling link replaces the link, which a picture given the same path would then find.
  const auto entries = [](const Output& o) { return std::vector<fs::path>{entry_of(o.file), entry_of(o.target)}; };
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    for (std::size_t j = i + 1; j < outputs.size(); ++j) {
      const std::vector<fs::path> a = entries(outputs[i]);
      const std::vector<fs::path> b = entries(outputs[j]);
      const bool shared = std::any_of(a.begin(), a.end(),
                                      [&](const fs::path& p) { return std::find(b.begin(), b.end(), p) != b.end(); });
      if (!shared) continue;
      const Output& x = outputs[i];
      const Output& y = outputs[j];
      if (x.file == y.file) return Failure{2, x.option + " and " + y.option + " name the same file '" + x.file + "'"};
      return Failure{2, x.option + " '" + x.file + "' and " + y.option + " '" + y.file + "' name the same file"};
    }
  }
  return std::nullopt;
}


}  // namespace vardeck::run
