/*
 * Tests how CDefaultBrowser finds a browser, using shell scripts in place of xdg-settings and
 * xdg-mime and small desktop entries in a temporary folder. A script prints a desktop id, the
 * entry of that id supplies an Exec line, and the program on that line is the expected answer. The
 * fixture holds the options, which tests adjust before building a new CDefaultBrowser from them.
 */
#include "KxTestSupport.h"
#include "platform/CDefaultBrowser.h"

#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Stand-ins for the desktop tools and entries, all inside the test's folder.
class DefaultBrowserTest : public ::testing::Test
{
protected:
    // Each path leads into m_root, so the machine's own tools and browsers cannot affect a result.
    // Only bin/browser exists at first; a tool is absent until a test writes it.
    DefaultBrowserTest()
    {
        m_options.applicationDirs = QStringList { m_root.filePath(QStringLiteral("applications")) };
        m_options.searchPaths = QStringList { m_root.filePath(QStringLiteral("bin")) };
        m_options.xdgSettings = m_root.filePath(QStringLiteral("tools/xdg-settings"));
        m_options.xdgMime = m_root.filePath(QStringLiteral("tools/xdg-mime"));
        m_options.timeoutMs = 2000;
        m_browser = program(QStringLiteral("bin/browser"));
    }

    QString program(const QString &name, const QByteArray &script = "#!/bin/sh\nexit 0\n")
    {
        const QString path = m_root.filePath(name);
        EXPECT_TRUE(kxtest::writeFile(path, script));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    // The output sits between single quotes in the script, so it must not contain one itself. echo
    // adds a line feed, so even an empty output prints a blank line.
    void tool(const QString &name, const QByteArray &output, int exitCode = 0)
    {
        program(QStringLiteral("tools/") + name,
            "#!/bin/sh\necho '" + output + "'\nexit " + QByteArray::number(exitCode) + "\n");
    }
    // Writing the same id again replaces the entry, which lets one test try several Exec lines.
    void entry(const QString &id, const QByteArray &exec)
    {
        ASSERT_TRUE(kxtest::writeFile(m_root.filePath(QStringLiteral("applications/") + id),
            "[Desktop Entry]\nType=Application\nExec=" + exec + "\n"));
    }

    kxtest::TempDataRoot m_root;
    CDefaultBrowser::Options m_options;
    QString m_browser;
};

} // namespace

TEST_F(DefaultBrowserTest, TakesTheProgramOfTheDefaultEntry)
{
    tool(QStringLiteral("xdg-settings"), "web.desktop");
    entry(QStringLiteral("web.desktop"), m_browser.toUtf8() + " %u");
    EXPECT_EQ(CDefaultBrowser(m_options).defaultBrowser(), m_browser);

    // A program named without a path is looked up in the search path.
    entry(QStringLiteral("web.desktop"), "browser --new-window %u");
    EXPECT_EQ(CDefaultBrowser(m_options).defaultBrowser(), m_browser);
}

TEST_F(DefaultBrowserTest, AsksXdgMimeWhenXdgSettingsKnowsNothing)
{
    tool(QStringLiteral("xdg-settings"), "", 1);
    tool(QStringLiteral("xdg-mime"), "other.desktop");
    entry(QStringLiteral("other.desktop"), "\"" + m_browser.toUtf8() + "\"");
    EXPECT_EQ(CDefaultBrowser(m_options).defaultBrowser(), m_browser);
}

TEST_F(DefaultBrowserTest, EmptyWhenUnknown)
{
    const struct
    {
        const char *name;
        QByteArray id;
        QByteArray exec;
    } cases[] = {
        { "entry missing", "none.desktop", "" },
        { "program missing", "web.desktop", "/nowhere/browser %u" },
        { "not a desktop id", "web", "browser" },
        { "id leaves the folder", "../web.desktop", "browser" },
    };
    // With xdg-mime failing as well, the fallback cannot supply an id and hide the outcome of a
    // case.
    tool(QStringLiteral("xdg-mime"), "", 1);
    for (const auto &c : cases) {
        tool(QStringLiteral("xdg-settings"), c.id);
        // An empty exec writes no entry. The last two cases use "browser", which the search path
        // can resolve, so their empty result comes from the id and not from the program.
        if (!c.exec.isEmpty())
            entry(QStringLiteral("web.desktop"), c.exec);
        EXPECT_EQ(CDefaultBrowser(m_options).defaultBrowser(), QString()) << c.name;
    }
    m_options.xdgSettings = m_root.filePath(QStringLiteral("tools/missing"));
    m_options.xdgMime = QString();
    EXPECT_EQ(CDefaultBrowser(m_options).defaultBrowser(), QString());
}

TEST_F(DefaultBrowserTest, AHangingToolIsCutOff)
{
    // exec replaces the shell with sleep, so ending the started process ends the sleep too instead
    // of leaving a child that holds the output pipe open.
    program(QStringLiteral("tools/xdg-settings"), "#!/bin/sh\nexec sleep 30\n");
    tool(QStringLiteral("xdg-mime"), "web.desktop");
    entry(QStringLiteral("web.desktop"), m_browser.toUtf8());
    // The same wait applies to xdg-mime, which must still answer on a loaded machine.
    m_options.timeoutMs = 1000;
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(CDefaultBrowser(m_options).defaultBrowser(), m_browser);
    // The bound lies well above two waits of 1000 ms, to allow for a loaded machine, and below the
    // 30 seconds of the sleep, so waiting for the script to finish would fail.
    EXPECT_LT(timer.elapsed(), 20000);
}

TEST_F(DefaultBrowserTest, SystemBrowser)
{
    program(QStringLiteral("bin/x-www-browser"));
    EXPECT_EQ(CDefaultBrowser(m_options).systemBrowser(),
        m_root.filePath(QStringLiteral("bin/x-www-browser")));
    m_options.systemBrowserName = QStringLiteral("no-such-browser");
    EXPECT_EQ(CDefaultBrowser(m_options).systemBrowser(), QString());
}
