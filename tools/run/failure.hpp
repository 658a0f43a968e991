#pragma once
#include <string>

namespace vardeck::run {

// Why the program stops early: the message after the program's name, and the exit status: 2
// for arguments refused and files that cannot be written, 1 for packs and saves that do not
// load and for writes that fail.
struct Failure {
  int status = 1;
  std::string message;
};

}  // namespace vardeck::run
