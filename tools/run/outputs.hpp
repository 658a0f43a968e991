#pragma once
// The files the headless program writes at the end of a run: where each one lands, and the
// checks made before the first day, so that a path that cannot be written refuses the run
// instead of losing it.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "failure.hpp"

namespace vardeck::run {

// One file the run is to write: what it holds, the option that asks for it, the name given and
// the file that is put in place (a new file in its folder renamed over it, as saves are written).
struct Output {
  enum class Kind { save, map_picture, news_picture };
  Kind kind;
  std::string option;
  std::string file;
  std::filesystem::path target;
};

// A save over a link replaces the file the link names, or the link when it names nothing; a
// picture goes to the file the link names in either case (made there when it is missing).
Output save_output(std::string file);
Output picture_output(Output::Kind kind, std::string file);

// Every file the run is to write, checked before the first tick against what its write will
// meet; no two of them may be one file, or the later would take the earlier's place, nor may one
// stand where another needs a folder; and no picture may name the save being continued (`load`),
// which the run's own save may replace. Nothing, or the refusal.
std::optional<Failure> check_outputs(const std::vector<Output>& outputs, const std::optional<std::string>& load);

}  // namespace vardeck::run
