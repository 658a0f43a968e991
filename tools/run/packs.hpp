#pragma once
// The content of a headless run: the built-in base pack and the add-on packs read from
// folders, each file by its name as a script would hand it over.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "failure.hpp"
#include "sim/content.hpp"

namespace vardeck::run {

// The base pack plus the add-on packs, loaded together; nothing but the base content when
// there are no add-ons. A load error about one pack is prefixed with that pack's folder.
std::optional<Failure> load_content(const std::vector<std::string>& folders, std::shared_ptr<const Content>& content);

}  // namespace vardeck::run
