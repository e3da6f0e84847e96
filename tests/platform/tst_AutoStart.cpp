/*
 * Runs CAutoStart against real files in a temporary folder. A test registers a program under a
 * name, then reads the entry back as raw text, through registeredProgram, or by checking that the
 * file exists. Two tests hand the folder to the constructor, and one takes it from
 * XDG_CONFIG_HOME. Refused names and absent entries come back as an empty string or false.
 */
#include "KxTestSupport.h"
#include "platform/CAutoStart.h"

#include <QFileInfo>

#include <gtest/gtest.h>

TEST(AutoStart, WritesAndRemovesTheDesktopFile)
{
    kxtest::TempDataRoot root;
    CAutoStart autoStart(root.path() + QStringLiteral("/config"));
    EXPECT_TRUE(autoStart.canWrite());
    const QString file = root.path() + QStringLiteral("/config/autostart/VelkaConnect.desktop");
    EXPECT_EQ(autoStart.desktopFilePath(QStringLiteral("VelkaConnect")), file);
    EXPECT_EQ(autoStart.registeredProgram(QStringLiteral("VelkaConnect")), QString());

    const QString program = QStringLiteral("/opt/Velka Connect/VelkaConnect");
    ASSERT_TRUE(autoStart.registerProgram(QStringLiteral("VelkaConnect"), program));
    const QByteArray text = kxtest::readFile(file);
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(text.contains("\nType=Application\n"));
    // The space in the path makes the quotes necessary: without them the line would split into
    // /opt/Velka and Connect/VelkaConnect.
    EXPECT_TRUE(text.contains("\nExec=\"/opt/Velka Connect/VelkaConnect\"\n"));
    EXPECT_EQ(autoStart.registeredProgram(QStringLiteral("VelkaConnect")), program);

    // A program path with the characters the format escapes comes back unchanged.
    const QString odd = QStringLiteral("/opt/a\\b/\"q\"/$x/100%/run");
    ASSERT_TRUE(autoStart.registerProgram(QStringLiteral("VelkaConnect"), odd));
    EXPECT_EQ(autoStart.registeredProgram(QStringLiteral("VelkaConnect")), odd);

    EXPECT_TRUE(autoStart.unregisterProgram(QStringLiteral("VelkaConnect")));
    EXPECT_FALSE(QFileInfo::exists(file));
    // Removing an entry that is already gone still succeeds, so a caller need not check for it
    // first.
    EXPECT_TRUE(autoStart.unregisterProgram(QStringLiteral("VelkaConnect")));
    EXPECT_EQ(autoStart.registeredProgram(QStringLiteral("VelkaConnect")), QString());
}

TEST(AutoStart, RefusesNamesThatAreNoPlainFileName)
{
    kxtest::TempDataRoot root;
    CAutoStart autoStart(root.path());
    for (const QString &name : { QStringLiteral("../evil"), QStringLiteral("a/b"),
             QStringLiteral("a\\b"), QStringLiteral(".hidden"), QString() }) {
        EXPECT_EQ(autoStart.desktopFilePath(name), QString()) << qPrintable(name);
        EXPECT_FALSE(autoStart.registerProgram(name, QStringLiteral("/bin/true")));
    }
    EXPECT_FALSE(autoStart.registerProgram(QStringLiteral("ok"), QString()));
    // A refused call must leave nothing on disk, not even the autostart folder.
    EXPECT_FALSE(QFileInfo::exists(root.path() + QStringLiteral("/autostart")));
}

TEST(AutoStart, FollowsTheXdgConfigFolderAndHiddenEntries)
{
    kxtest::TempDataRoot root;
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    // Set before autoStart is constructed, so the test holds whether the folder is looked up then
    // or later.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root.path()));
    CAutoStart autoStart;
    EXPECT_EQ(autoStart.autostartDir(), root.path() + QStringLiteral("/autostart"));
    ASSERT_TRUE(autoStart.registerProgram(QStringLiteral("App"), QStringLiteral("/bin/app")));
    EXPECT_TRUE(QFileInfo::exists(root.path() + QStringLiteral("/autostart/App.desktop")));

    // An entry the desktop hides does not start anything.
    ASSERT_TRUE(kxtest::writeFile(root.path() + QStringLiteral("/autostart/Hidden.desktop"),
        "[Desktop Entry]\nExec=/bin/app\nHidden=true\n"));
    EXPECT_EQ(autoStart.registeredProgram(QStringLiteral("Hidden")), QString());
    // qgetenv gives a null array for an unset variable and an empty one for a variable set to
    // nothing, so isNull restores either state exactly.
    if (saved.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", saved);
}
