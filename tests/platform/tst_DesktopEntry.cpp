/*
 * Covers the text handling of CDesktopEntry without touching any files: splitting and quoting Exec
 * lines, and reading and escaping values. Quoting is tested mainly by round trip, so quoteExecArg
 * and splitExec have to agree with each other.
 */
#include "platform/CDesktopEntry.h"

#include <gtest/gtest.h>

TEST(DesktopEntry, SplitsExecLines)
{
    // Inside quotes a backslash keeps the next character literal, so \$HOME becomes $HOME. Two
    // spaces separate like one, and %% shrinks to % while %u stays as it is.
    const struct
    {
        QString exec;
        QStringList args;
    } cases[] = {
        { QStringLiteral("firefox %u"), { QStringLiteral("firefox"), QStringLiteral("%u") } },
        { QStringLiteral("\"/opt/my app/run\" --new"),
            { QStringLiteral("/opt/my app/run"), QStringLiteral("--new") } },
        { QStringLiteral("\"/a \\\"q\\\" \\$HOME\"  x"),
            { QStringLiteral("/a \"q\" $HOME"), QStringLiteral("x") } },
        { QStringLiteral("run 100%%"), { QStringLiteral("run"), QStringLiteral("100%") } },
        { QStringLiteral("   "), {} },
    };
    for (const auto &c : cases)
        EXPECT_EQ(CDesktopEntry::splitExec(c.exec), c.args) << qPrintable(c.exec);
    EXPECT_EQ(CDesktopEntry::programOfExec(QString()), QString());
}

TEST(DesktopEntry, QuotesWhatNeedsIt)
{
    const QString args[] = {
        QStringLiteral("/usr/bin/velka"),
        QStringLiteral("/opt/Velka Connect/VelkaConnect"),
        QStringLiteral("/x/\"q\"/$v/`b`/\\"),
        QStringLiteral("/p/100%"),
        QStringLiteral("/a;b&c|d"),
        QString(),
    };
    for (const QString &arg : args) {
        // The %u behind the quoted text shows that the argument ends where it should. The empty
        // argument has to survive as well: if it were quoted to nothing, the split would give one
        // item instead of two.
        const QString quoted = CDesktopEntry::quoteExecArg(arg);
        EXPECT_EQ(CDesktopEntry::splitExec(quoted + QStringLiteral(" %u")),
            (QStringList { arg, QStringLiteral("%u") }))
            << qPrintable(quoted);
    }
    EXPECT_EQ(CDesktopEntry::quoteExecArg(QStringLiteral("/usr/bin/velka")),
        QStringLiteral("/usr/bin/velka"));
}

TEST(DesktopEntry, ReadsOnlyTheDesktopEntryGroup)
{
    // The first Exec stands in another group and must be passed over. The right one has spaces
    // around the equals sign and ends in \r\n, and neither may end up in the value.
    const QByteArray data = "# comment\n"
                            "[Desktop Action new]\nExec=wrong\n"
                            "[Desktop Entry]\nName=Velka\\sConnect\nExec = \"/a b/c\" %u\r\n"
                            "Comment=line\\nbreak \\\\ end\n";
    EXPECT_EQ(CDesktopEntry::readValueFromData(data, QStringLiteral("Exec")),
        QStringLiteral("\"/a b/c\" %u"));
    EXPECT_EQ(CDesktopEntry::readValueFromData(data, QStringLiteral("Name")),
        QStringLiteral("Velka Connect"));
    EXPECT_EQ(CDesktopEntry::readValueFromData(data, QStringLiteral("Comment")),
        QStringLiteral("line\nbreak \\ end"));
    // A missing key gives a null string, which a caller can tell from a key with an empty value.
    EXPECT_TRUE(CDesktopEntry::readValueFromData(data, QStringLiteral("Icon")).isNull());
    EXPECT_EQ(
        CDesktopEntry::escapeValue(QStringLiteral(" a\\b\nc")), QStringLiteral("\\sa\\\\b\\nc"));
}
