#pragma once
// The engine's side for the extension's tests: the library loaded once per test program
// through its entry function (Scene level initialised), and nodes made by the engine.
#include <memory>
#include <string>
#include <vector>

#include <godot_cpp/variant/variant.hpp>
#include <vardeck_host/host.hpp>

#include "ext/register_types.hpp"
#include "ext/vardeck_game.hpp"

namespace vardeck::test {

inline host::Extension& loaded_extension() {
  static host::Extension extension(&vardeck_library_init);
  return extension;
}

// A VardeckGame node created by the engine (its constructor builds the default game).
class Node {
 public:
  Node() : instance_(loaded_class()) {}

  VardeckGame& game() const { return *instance_.as<VardeckGame>(); }
  VardeckGame* operator->() const { return instance_.as<VardeckGame>(); }
  godot::Object* object() const { return instance_.get(); }

  // A script's dynamic call of the method.
  host::CallResult call(const std::string& method, const std::vector<godot::Variant>& args = {}) const {
    return host::call(instance_.get(), method, args);
  }

 private:
  static const char* loaded_class() {
    loaded_extension();
    return "VardeckGame";
  }

  host::Instance instance_;
};

}  // namespace vardeck::test
