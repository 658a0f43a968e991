#pragma once
// The extension's tests on the small hand-made world: a test edits `w` (the world, map and
// content of fixture::World::small on the built-in base content), then play() hands a copy of
// it to the node's game.
#include <gtest/gtest.h>

#include "support/ext_host.hpp"
#include "support/fixture.hpp"

namespace vardeck::test {

class SmallWorldNode : public ::testing::Test {
 protected:
  void SetUp() override { w = fixture::World::small(fixture::base_content()); }
  void play() { node->simulation() = w.simulation(); }

  fixture::World w;
  Node node;
};

}  // namespace vardeck::test
