// Linked into every test program of the core: the core is shut down once more after the last
// test, before the application object goes, for tests that leave singletons behind.
#include "lifecycle/KxCore.h"

#include <gtest/gtest.h>

namespace {

class CoreShutdown : public ::testing::Environment
{
public:
    void TearDown() override { KxCore::shutdown(); }
};

// Registered before main runs; gtest owns the environment.
::testing::Environment *const g_coreShutdown
    = ::testing::AddGlobalTestEnvironment(new CoreShutdown);

} // namespace
