// Shared main of the test programs: a QApplication on the offscreen platform, so event loops,
// timers, sockets and widgets all work without a display.
#include <QApplication>

#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char **argv)
{
    // A line at a time: a program stopped at its time limit still shows its failures so far
    // (to a pipe, standard output would otherwise keep them in its buffer).
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
