// Main of the client's test programs: a QApplication on the X display when there is one, else
// offscreen. The settings of the process go to a private temporary folder.
#include "KxClientTestSupport.h"

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <cstring>

int main(int argc, char **argv)
{
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || std::strncmp(argv[i], "--gtest_list_tests", 18) == 0;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        const bool display = !listing && !qEnvironmentVariableIsEmpty("DISPLAY");
        qputenv("QT_QPA_PLATFORM", display ? "xcb" : "offscreen");
    }
    QApplication app(argc, argv);
    kxclienttest::setHasDisplay(QGuiApplication::platformName() == QLatin1String("xcb"));

    // Nothing a test saves in the application's settings reaches the user's own.
    QTemporaryDir settingsDir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());

    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
