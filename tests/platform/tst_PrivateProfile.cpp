// The INI section reader and writer as the updater's settings use them.
#include "KxTestSupport.h"
#include "platform/CPrivateProfile.h"

#include <QDir>

#include <gtest/gtest.h>

TEST(PrivateProfile, ReadsAKeyAsTheSystemDoes)
{
    kxtest::TempDataRoot root;
    const QString file = root.filePath(QStringLiteral("update.ini"));
    // The text is built to mislead a simple reader. It opens with a byte order mark and a comment,
    // [Other] has a Skin of its own that must not be returned, and the second Skin in [setting]
    // must lose to the first.
    const QByteArray body = "\xEF\xBB\xBF; shipped settings\r\n"
                            "[Other]\r\n"
                            "Skin=NotThis\r\n"
                            "[setting]\r\n"
                            "  skin  =  Blue Sky  \r\n"
                            "FileServer=\"ftp.example.com\"\r\n"
                            "ServerIP='10.0.0.1'\r\n"
                            "Quoted=\"open\r\n"
                            "Equals=a=b\r\n"
                            "Skin=Second\r\n"
                            "Long="
        + QByteArray(300, 'x')
        + "\r\n"
          "[Setting]\r\n"
          "Late=ignored\r\n";
    ASSERT_TRUE(kxtest::writeFile(file, body));
    // The first matching section is spelled [setting], so section names are matched without regard
    // to case too. The later [Setting] has the exact spelling and still must not be used, which is
    // why Late gives the default.
    const QString section = QStringLiteral("Setting");
    const struct
    {
        const char *row;
        const char *key;
        QString expected;
    } rows[] = {
        { "names without regard to case, blanks trimmed", "Skin", QStringLiteral("Blue Sky") },
        { "double quotes removed", "FileServer", QStringLiteral("ftp.example.com") },
        { "single quotes removed", "ServerIP", QStringLiteral("10.0.0.1") },
        { "an unclosed quote stays", "Quoted", QStringLiteral("\"open") },
        { "the value runs past a second equals sign", "Equals", QStringLiteral("a=b") },
        { "a buffer of 255 holds 254 characters", "Long", QString(254, QLatin1Char('x')) },
        { "only the first section of a name counts", "Late", QStringLiteral("none") },
        { "a missing key gives the default", "Missing", QStringLiteral("none") },
    };
    for (const auto &row : rows) {
        // The last argument is a buffer size with one place kept for the terminator: with 255, the
        // 300 characters of Long are cut to 254.
        EXPECT_EQ(CPrivateProfile::getString(
                      file, section, QLatin1String(row.key), QStringLiteral("none"), 255),
            row.expected)
            << row.row;
    }
    // A missing section and a missing file end in the default just as a missing key does, so a
    // caller cannot tell the three apart.
    EXPECT_EQ(CPrivateProfile::getString(file, QStringLiteral("Absent"), QStringLiteral("Skin"),
                  QStringLiteral("none"), 255),
        QStringLiteral("none"));
    EXPECT_EQ(CPrivateProfile::getString(root.filePath(QStringLiteral("no.ini")), section,
                  QStringLiteral("Skin"), QStringLiteral("none"), 255),
        QStringLiteral("none"));
}

TEST(PrivateProfile, WritesAKeyAndKeepsEveryOtherLine)
{
    kxtest::TempDataRoot root;
    const QString file = root.filePath(QStringLiteral("update.ini"));
    const QString section = QStringLiteral("Setting");

    // A missing file is made with the section.
    ASSERT_TRUE(CPrivateProfile::writeString(
        file, section, QStringLiteral("Skin"), QStringLiteral("Liftgate")));
    // A new file gets plain newlines and no byte order mark.
    EXPECT_EQ(kxtest::readFile(file), QByteArray("[Setting]\nSkin=Liftgate\n"));

    // Everything here could be lost by a careless write: the mark, the CRLF line ends, the
    // comment, and the blank line before the next section.
    ASSERT_TRUE(kxtest::writeFile(file,
        "\xEF\xBB\xBF[Setting]\r\n; kept\r\nskin=Old\r\n\r\n"
        "[Next]\r\nA=1\r\n"));
    ASSERT_TRUE(
        CPrivateProfile::writeString(file, section, QStringLiteral("Skin"), QStringLiteral("New")));
    ASSERT_TRUE(CPrivateProfile::writeString(
        file, section, QStringLiteral("ServerIP"), QStringLiteral("10.0.0.2")));
    ASSERT_TRUE(CPrivateProfile::writeString(
        file, QStringLiteral("Last"), QStringLiteral("B"), QStringLiteral("2")));
    // skin=Old is replaced where it stands and takes the caller's spelling. ServerIP goes after
    // the section's last key but before the blank line, so it does not drift towards [Next]. The
    // unknown section is appended at the end, and new lines take the file's CRLF.
    EXPECT_EQ(kxtest::readFile(file),
        QByteArray("\xEF\xBB\xBF[Setting]\r\n; kept\r\nSkin=New\r\n"
                   "ServerIP=10.0.0.2\r\n\r\n[Next]\r\nA=1\r\n"
                   "[Last]\r\nB=2\r\n"));
    EXPECT_EQ(CPrivateProfile::getString(file, section, QStringLiteral("skin"), QString(), 255),
        QStringLiteral("New"));

    // A value that would open a line of its own is refused; so is a file that cannot be made,
    // and the old file stays.
    const QByteArray before = kxtest::readFile(file);
    EXPECT_FALSE(CPrivateProfile::writeString(
        file, section, QStringLiteral("Skin"), QStringLiteral("a\n[Evil]")));
    // A folder under the file's name makes the write fail without relying on permissions, which
    // root would pass.
    const QString folderInTheWay = root.filePath(QStringLiteral("folder.ini"));
    ASSERT_TRUE(QDir().mkpath(folderInTheWay));
    EXPECT_FALSE(CPrivateProfile::writeString(
        folderInTheWay, section, QStringLiteral("Skin"), QStringLiteral("x")));
    // Comparing the bytes shows that the refused value did not leave the file emptied or half
    // written.
    EXPECT_EQ(kxtest::readFile(file), before);
}
