#include "sim/content/base.hpp"

#include <cstdio>
#include <cstdlib>

#include "sim/base_pack.hpp"

namespace vardeck {

namespace content {

PackSource base_source() {
  PackSource pack;
  for (const auto& [name, text] : base_pack_files()) pack.emplace(std::string(name), std::string(text));
  return pack;
}

}  // namespace content

namespace {

std::shared_ptr<const Content> load_base() {
  auto loaded = Content::load({content::base_source()});
  if (!loaded) {
    // The texts are compiled in: failing here is a defect of the build, not of user input.
    std::fprintf(stderr, "base content is valid: %s\n", loaded.error().debug().c_str());
    std::abort();
  }
  return std::make_shared<const Content>(std::move(loaded).value());
}

}  // namespace

std::shared_ptr<const Content> Content::base() {
  // A function-local static is initialised exactly once, with concurrent callers waiting.
  static const std::shared_ptr<const Content> kBase = load_base();
  return kBase;
}

}  // namespace vardeck
