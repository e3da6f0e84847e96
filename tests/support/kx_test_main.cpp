// Shared main of the test programs: a QApplication on the offscreen platform, so event loops,
// timers, sockets and widgets all work without a display. The core is shut down once more after
// the last test, before the application goes, for tests that leave singletons behind.
#include "lifecycle/KxCore.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

class CoreShutdown : public ::testing::Environment
{
public:
    void TearDown() override { KxCore::shutdown(); }
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new CoreShutdown);
    return RUN_ALL_TESTS();
}
