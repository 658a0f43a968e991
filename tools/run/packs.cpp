#include "packs.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <utility>
#include <variant>

#include "sim/base_pack.hpp"
#include "sim/content/load.hpp"
#include "sim/result.hpp"
#include "sim/save/file.hpp"

namespace vardeck::run {
namespace {

namespace fs = std::filesystem;

// A file of a pack folder, links followed: its text or, when it is not a regular file, why not.
struct FolderFile {
  std::optional<std::string> text;
  std::string odd;  // why there is no text
};

// A symbolic link whose chain ends in nothing (a loop of links is not one).
bool dangling(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode) && ::stat(path.c_str(), &info) != 0 &&
         errno == ENOENT;
}

// Reads a file of a pack folder; the error says why a regular file could not be read. A pipe is
// never opened, or the run could wait on it for ever.
Result<FolderFile, std::string> read_folder_file(const fs::path& path) {
  using Kind = save::ReadFailure::Kind;
  auto read = save::read_regular_file(path.string());
  if (read) return FolderFile{std::move(read).value(), {}};
  save::ReadFailure& failure = read.error();
  if (failure.kind == Kind::unreadable) return err("cannot read " + path.filename().string() + ": " + failure.why);
  if (failure.kind == Kind::unresolved && dangling(path)) return FolderFile{std::nullopt, "a symbolic link to nothing"};
  return FolderFile{std::nullopt, std::move(failure.why)};
}

// A pack as a script hands it over: every .toml file of the folder (not its subfolders), by
// file name. A file with one of the names loading takes that is not a regular file (a link to
// nothing, a pipe, a folder) would leave the pack quietly without it, so it is refused; other
// files are no part of the pack and are passed over. Nothing on success; otherwise why the
// folder or a file in it could not be read.
std::optional<std::string> read_pack(const std::string& folder, PackSource& pack) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return "cannot read the folder: " + ec.message();
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return "cannot read the folder: " + ec.message();
    const fs::path& path = it->path();
    if (path.extension() != ".toml") continue;
    const std::string name = path.filename().string();
    auto file = read_folder_file(path);
    if (!file) return file.error();
    if (file.value().text) {
      pack[name] = std::move(*file.value().text);
      continue;
    }
    const bool loaded =
        std::find(content::kPackFiles.begin(), content::kPackFiles.end(), name) != content::kPackFiles.end();
    if (loaded) return name + ": " + file.value().odd;
  }
  return std::nullopt;
}

// The id a pack's manifest gives it, when the manifest reads on its own.
std::optional<std::string> manifest_id(const PackSource& pack) {
  auto read = content::read_manifests({pack});
  if (!read) return std::nullopt;
  return read.value().front().info.id;
}

// The position of the pack that brings in an error found in the merged tables (a value of the
// wrong type or out of range, or content that does not fit together): the first pack in load
// order at which the packs loaded so far give that very error. Later packs leave it as it is,
// so that pack is the last to set what the error is about. Nothing when the packs cannot be
// ordered: then the error is about their order and no single pack.
std::optional<std::size_t> brought_in_by(const std::vector<PackSource>& packs, const ContentError& error) {
  auto read = content::read_manifests(packs);
  if (!read) return std::nullopt;
  auto ordered = content::order_packs(std::move(read).value());
  if (!ordered) return std::nullopt;
  std::vector<PackSource> loaded;
  for (const content::ManifestedPack& pack : ordered.value()) {
    loaded.push_back(*pack.source);
    if (loaded.size() == 1) continue;  // the base pack alone loads
    auto attempt = Content::load(loaded);
    if (attempt || !(attempt.error() == error)) continue;
    const auto at = static_cast<std::size_t>(pack.source - packs.data());
    return at == 0 ? std::nullopt : std::optional<std::size_t>(at);
  }
  return std::nullopt;
}

// The position of the pack a load error is about, where it is about one pack: the first
// whose manifest does not read, the one an id names, or the second of two with one id. The
// base pack comes first and is never to blame.
std::optional<std::size_t> blamed_pack(const std::vector<PackSource>& packs, const ContentError& error) {
  std::optional<std::string> id;
  std::size_t skip = 0;  // earlier packs with that id that are not to blame
  if (const auto* parse = std::get_if<ContentError::Parse>(&error.kind)) {
    const std::size_t slash = parse->file.rfind('/');
    if (slash != std::string::npos) id = parse->file.substr(0, slash);
  } else if (const auto* missing = std::get_if<ContentError::MissingDependency>(&error.kind)) {
    id = missing->pack;
  } else if (const auto* twice = std::get_if<ContentError::DuplicatePack>(&error.kind)) {
    id = twice->pack;
    skip = 1;
  } else if (!std::holds_alternative<ContentError::MissingManifest>(error.kind)) {
    return brought_in_by(packs, error);
  }
  for (std::size_t i = 0; i < packs.size(); ++i) {
    const std::optional<std::string> own = i == 0 ? std::optional<std::string>("base") : manifest_id(packs[i]);
    if (!id && !own) return i;
    // Every manifest reads, so a bare file name comes from the merged tables.
    if (!id && i + 1 == packs.size()) return brought_in_by(packs, error);
    if (!id || own != id) continue;
    if (skip == 0) return i == 0 ? std::nullopt : std::optional<std::size_t>(i);
    --skip;
  }
  return std::nullopt;
}

}  // namespace

// The base pack plus the add-on packs, loaded together; nothing but the base content when
// there are no add-ons. A load error about one pack is prefixed with that pack's folder.
std::optional<Failure> load_content(const std::vector<std::string>& folders, std::shared_ptr<const Content>& content) {
  content = Content::base();
  if (folders.empty()) return std::nullopt;
  std::vector<PackSource> packs(1);
  for (const auto& [name, text] : base_pack_files()) packs[0][std::string(name)] = std::string(text);
  for (const std::string& folder : folders) {
    if (std::optional<std::string> problem = read_pack(folder, packs.emplace_back())) {
      return Failure{1, "pack " + folder + ": " + *problem};
    }
  }
  Result<Content, ContentError> loaded = Content::load(packs);
  if (!loaded) {
    const std::optional<std::size_t> blamed = blamed_pack(packs, loaded.error());
    const std::string pack = blamed ? "pack " + folders[*blamed - 1] + ": " : "";
    return Failure{1, pack + loaded.error().display()};
  }
  content = std::make_shared<const Content>(std::move(loaded).value());
  return std::nullopt;
}

}  // namespace vardeck::run
