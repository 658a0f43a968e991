#pragma once
// The base content pack compiled into the library.
#include "sim/content.hpp"

namespace vardeck::content {

// A fresh copy of the eleven base pack files, file name to text.
PackSource base_source();

}  // namespace vardeck::content
