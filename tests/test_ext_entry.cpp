// The extension entry: the library asks for the Scene level, registers VardeckGame there and
// nothing below it, and unregisters it when the Scene level is de-initialised.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <vardeck_host/host.hpp>

#include "ext/register_types.hpp"

namespace vardeck {
namespace {

TEST(ExtEntry, TheClassLivesFromSceneInitialisationToItsEnd) {
  {
    host::Extension extension(&vardeck_library_init, GDEXTENSION_INITIALIZATION_CORE);
    ASSERT_TRUE(extension.entered());
    EXPECT_EQ(extension.initialization().minimum_initialization_level, GDEXTENSION_INITIALIZATION_SCENE);
    EXPECT_FALSE(host::class_info("VardeckGame").has_value());
    extension.initialize_up_to(GDEXTENSION_INITIALIZATION_SERVERS);
    EXPECT_FALSE(host::class_info("VardeckGame").has_value());
    extension.initialize_up_to(GDEXTENSION_INITIALIZATION_SCENE);
    ASSERT_TRUE(host::class_info("VardeckGame").has_value());
    EXPECT_EQ(host::class_info("VardeckGame")->methods.size(), 50u);
    host::Instance node("VardeckGame");
    EXPECT_TRUE(node);
  }
  EXPECT_FALSE(host::class_info("VardeckGame").has_value());
}

TEST(ExtEntry, AnEngineWithoutAnInterfaceIsRefused) {
  GDExtensionInitialization initialization{};
  host::ErrorCapture capture;
  EXPECT_EQ(vardeck_library_init(nullptr, nullptr, &initialization), 0);
  EXPECT_EQ(capture.take().size(), 1u);
  // An engine that cannot take method records: the library could register no method.
  const auto nothing = [](const char*) -> GDExtensionInterfaceFunctionPtr { return nullptr; };
  EXPECT_EQ(vardeck_library_init(nothing, host::library(), &initialization), 0);
  EXPECT_EQ(capture.take(),
            std::vector<std::string>{"VardeckGame: the engine offers no classdb_register_extension_class_method"});
}

}  // namespace
}  // namespace vardeck
