/*
 * Checks what reaches the desktop and child processes when the program opens something. A catcher
 * registers with QDesktopServices for a few schemes, so those URLs land in a list and not in a
 * browser. The file manager is looked for under a service name that should not exist, which forces
 * the fallback to opening a folder. Started programs are real: a shell script records its
 * arguments in a file that the test reads back.
 */
#include "KxTestSupport.h"
#include "platform/CShellOpen.h"

#include <QDesktopServices>
#include <QFile>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Receives the URLs QDesktopServices would have handed to the desktop.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    explicit UrlCatcher(const QStringList &schemes)
        : m_schemes(schemes)
    {
        // Qt calls the handler by this text, so handle has to stay a slot of that name taking a
        // QUrl.
        for (const QString &scheme : m_schemes)
            QDesktopServices::setUrlHandler(scheme, this, "handle");
    }
    ~UrlCatcher() override
    {
        // Handlers are registered for the whole process, so they are taken off again before the
        // next test.
        for (const QString &scheme : m_schemes)
            QDesktopServices::unsetUrlHandler(scheme);
    }
    QList<QUrl> urls;

public slots:
    void handle(const QUrl &url) { urls.append(url); }

private:
    QStringList m_schemes;
};

CShellOpen::Options withoutFileManager()
{
    CShellOpen::Options options;
    options.fileManagerService = QStringLiteral("org.kxtest.NoSuchFileManager");
    options.fileManagerTimeoutMs = 500;
    return options;
}

} // namespace

TEST(ShellOpen, UrlsGoToTheDesktopsHandler)
{
    UrlCatcher catcher({ QStringLiteral("https"), QStringLiteral("mailto") });
    CShellOpen shell;
    EXPECT_TRUE(shell.openUrl(QUrl(QStringLiteral("https://example.com/a?b=c"))));
    EXPECT_TRUE(shell.openUrl(QUrl(QStringLiteral("mailto:a%3Fcc=x@y.com"))));
    EXPECT_FALSE(shell.openUrl(QUrl()));
    ASSERT_EQ(catcher.urls.size(), 2);
    EXPECT_EQ(catcher.urls.at(0), QUrl(QStringLiteral("https://example.com/a?b=c")));
    // Compared fully encoded so that the %3F stays visible. Decoded, it would be a question mark
    // and turn the rest of the recipient into a cc field.
    EXPECT_EQ(
        catcher.urls.at(1).toString(QUrl::FullyEncoded), QStringLiteral("mailto:a%3Fcc=x@y.com"));
}

TEST(ShellOpen, FolderOfAPlace)
{
    struct Row
    {
        const char *place;
        const char *folder;
    };
    // Below the share, a last part without a slash is taken for a file and cut off: dir/file.exe
    // gives dir/. The share itself stays whole, since cutting it would leave only the host.
    const Row rows[] = {
        { "smb://host/share", "smb://host/share" },
        { "smb://host/share/", "smb://host/share/" },
        { "smb://host/share/dir/file.exe", "smb://host/share/dir/" },
        { "smb://host/share/dir/sub/", "smb://host/share/dir/sub/" },
    };
    for (const Row &row : rows)
        EXPECT_EQ(CShellOpen::folderOf(QUrl(QLatin1String(row.place))).toString(),
            QLatin1String(row.folder))
            << row.place;
}

// Without a file manager to show the place, its folder is opened: never the file itself.
TEST(ShellOpen, PlacesOpenTheirFolderWithoutAFileManager)
{
    UrlCatcher catcher({ QStringLiteral("smb") });
    CShellOpen shell(withoutFileManager());
    EXPECT_TRUE(shell.showInFileManager(QUrl(QStringLiteral("smb://host/share/dir/run.exe"))));
    EXPECT_FALSE(shell.showInFileManager(QUrl()));
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls.first(), QUrl(QStringLiteral("smb://host/share/dir/")));
}

TEST(ShellOpen, ProgramsGetTheirArgumentsAsGiven)
{
    kxtest::TempDataRoot root;
    const QString program = root.filePath(QStringLiteral("record"));
    const QString out = root.filePath(QStringLiteral("args.txt"));
    // The script writes under another name and renames at the end, so the wait below cannot see a
    // half-written file.
    ASSERT_TRUE(kxtest::writeProgram(program,
        "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + out.toUtf8()
            + ".tmp\"\n"
              "mv \""
            + out.toUtf8() + ".tmp\" \"" + out.toUtf8() + "\"\n"));

    CShellOpen shell;
    // A shell in between would split the blank, run the $(...) and act on the ampersand; all must
    // arrive unchanged.
    const QStringList args { QStringLiteral("-flag"), QStringLiteral("a b"),
        QStringLiteral("$(touch x)"), QStringLiteral("https://example.com/?a=1&b=2") };
    ASSERT_TRUE(shell.startDetached(program, args));
    ASSERT_TRUE(kxtest::waitUntil([&] { return QFile::exists(out); }));
    EXPECT_EQ(QString::fromUtf8(kxtest::readFile(out)).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
        args);
    EXPECT_FALSE(QFile::exists(root.filePath(QStringLiteral("x"))));
    EXPECT_FALSE(shell.startDetached(QString(), args));
}

#include "tst_ShellOpen.moc"
