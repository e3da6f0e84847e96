/*
 * Runs the open, save and folder dialog functions against a fake that answers for the user and
 * records each request. A test sets the answer with choose and calls a function, which hands its
 * request to the fake; the answer runs while the dialog counts as open, and the chosen paths come
 * back through the caller's own argument. The tests then check that result, the recorded request
 * and CNativeDialogWindowList, which must hold the dialog while it is open and be empty
 * afterwards.
 */
#include "KxClientTestSupport.h"
#include "foundation/CNativeDialogWindowList.h"
#include "foundation/Localizer.h"
#include "foundation/NativeFileDialogs.h"
#include "platform/IKnownFolders.h"
#include "platform/fakes/FakeFileDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A label and its pattern, each ended by a null character, with one more null closing the list.
// QString keeps embedded nulls and compares the full length, so a filter cut at the first null
// would not match.
const QString kFilter = QStringLiteral("Image Files(*.png;*.jpg)") + QChar(0)
    + QStringLiteral("*.png;*.jpg") + QChar(0) + QChar(0);

class NativeFileDialogsTest : public ::testing::Test
{
protected:
    // Members are initialised in the order of their declaration, so m_dialogs must stay declared
    // above m_scope, which is given it here.
    NativeFileDialogsTest()
        : m_dialogs(std::make_shared<FakeFileDialogs>())
        , m_scope(&KxPlatform::setFileDialogs, m_dialogs)
    {
    }
    // Drops the language a test may have chosen so that the next one starts anew. It runs before
    // the members go, so whatever Release saves still meets the private settings.
    ~NativeFileDialogsTest() override { Localizer::Release(); }

    // The user picks these paths; while the dialog is open it must be in the list.
    void choose(const QStringList &paths)
    {
        // The answer runs later, inside the dialog call, so the paths are copied into it.
        m_dialogs->setAnswer(
            [this, paths](const FileDialogRequest &, QStringList &chosen, QDialog *dialog) {
                // The dialog is open only during this callback, so its presence in the list is
                // noted here and checked after the call has returned.
                m_listedWhileOpen = CNativeDialogWindowList::contains(dialog);
                chosen = paths;
                // No paths means that the user cancelled.
                return !paths.isEmpty();
            });
    }
    // Needs at least one dialog call before it, as last() must not be used on an empty list.
    const FileDialogRequest &lastRequest() const { return m_dialogs->requests().last(); }

    kxtest::PrivateSettings m_settings;
    kxtest::TempInstallation m_installation;
    std::shared_ptr<FakeFileDialogs> m_dialogs;
    KxPlatform::ScopedOverride<IFileDialogs> m_scope;
    QWidget m_owner;
    bool m_listedWhileOpen = false;
};

} // namespace

TEST_F(NativeFileDialogsTest, OpenFileProposesAndReturnsThePath)
{
    choose({ QStringLiteral("/data/pictures/b.png") });
    // The path goes both ways: its value on entry becomes the proposed name, and on success it is
    // replaced by the chosen path.
    QString path = QStringLiteral("a.png");
    // The output for the selected filter is passed but not written, so the text set here must
    // survive.
    QString selected = QStringLiteral("untouched");
    EXPECT_TRUE(OpenFileDialog(
        path, &m_owner, QStringLiteral("caption"), QStringLiteral("/data"), kFilter, &selected));
    EXPECT_EQ(path, QStringLiteral("/data/pictures/b.png"));
    EXPECT_TRUE(m_listedWhileOpen);
    EXPECT_TRUE(CNativeDialogWindowList::windows().isEmpty());
    EXPECT_EQ(selected, QStringLiteral("untouched"));

    const FileDialogRequest &r = lastRequest();
    EXPECT_EQ(r.mode, FileDialogRequest::OpenFile);
    EXPECT_EQ(r.owner, &m_owner);
    EXPECT_EQ(r.directory, QStringLiteral("/data"));
    EXPECT_EQ(r.proposedName, QStringLiteral("a.png"));
    EXPECT_EQ(r.filter, kFilter);
    EXPECT_TRUE(r.title.isEmpty()); // the caption is not shown
}

TEST_F(NativeFileDialogsTest, CancelledDialogsLeaveTheResult)
{
    // An empty choice makes the fake answer false. Each of the four functions must then return
    // false, leave its argument as it was and take its dialog off the list.
    choose({});
    QString path = QStringLiteral("keep.txt");
    EXPECT_FALSE(OpenFileDialog(path, nullptr, QString(), QString(), QString()));
    EXPECT_EQ(path, QStringLiteral("keep.txt"));
    EXPECT_FALSE(SaveFileDialog(path, nullptr, QString(), QString(), QString()));
    EXPECT_EQ(path, QStringLiteral("keep.txt"));
    // The list starts with an entry to show that a cancelled dialog does not clear it.
    QStringList paths { QStringLiteral("x") };
    EXPECT_FALSE(OpenFilesDialog(paths, nullptr, QString(), QString(), QString()));
    EXPECT_EQ(paths, QStringList { QStringLiteral("x") });
    QString folder = QStringLiteral("/keep/");
    EXPECT_FALSE(SelectFolderDialog(folder, nullptr, QString(), QString()));
    EXPECT_EQ(folder, QStringLiteral("/keep/"));
    EXPECT_TRUE(CNativeDialogWindowList::windows().isEmpty());
}

TEST_F(NativeFileDialogsTest, OpenFilesAppendsInTheDialogsOrder)
{
    choose({ QStringLiteral("/d/2.txt"), QStringLiteral("/d/1.txt") });
    // The chosen files are added behind what the list already holds, and 2.txt staying ahead of
    // 1.txt shows that they are not sorted.
    QStringList paths { QStringLiteral("/before") };
    EXPECT_TRUE(OpenFilesDialog(paths, nullptr, QString(), QStringLiteral("/d"), kFilter));
    EXPECT_EQ(paths, QStringList({ "/before", "/d/2.txt", "/d/1.txt" }));
    EXPECT_EQ(lastRequest().mode, FileDialogRequest::OpenFiles);
    EXPECT_TRUE(m_listedWhileOpen);
}

TEST_F(NativeFileDialogsTest, SaveTakesTheProposedExtension)
{
    // The suffix is what follows the last dot of the file name, so archive.tar.gz gives gz. A dot
    // that begins the name, as in .hidden, starts no suffix, and neither does one in a folder, as
    // in /home/u/a.b/file.
    struct Row
    {
        const char *proposed;
        const char *suffix;
    };
    const Row rows[] = {
        { "report.txt", "txt" },
        { "archive.tar.gz", "gz" },
        { "noextension", "" },
        { ".hidden", "" },
        { "/home/u/a.b/file", "" },
        { "C:\\x.y\\file.doc", "doc" },
    };
    choose({ QStringLiteral("/out/saved.txt") });
    for (const Row &row : rows) {
        SCOPED_TRACE(row.proposed);
        // Set anew for each row, as the call before has replaced it with the chosen path.
        QString path = QString::fromUtf8(row.proposed);
        EXPECT_TRUE(SaveFileDialog(path, nullptr, QString(), QString(), QString()));
        EXPECT_EQ(path, QStringLiteral("/out/saved.txt"));
        EXPECT_EQ(lastRequest().mode, FileDialogRequest::SaveFile);
        // The proposal is passed on whole, folders included.
        EXPECT_EQ(lastRequest().proposedName, QString::fromUtf8(row.proposed));
        EXPECT_EQ(lastRequest().defaultSuffix, QLatin1String(row.suffix));
    }
}

TEST_F(NativeFileDialogsTest, FolderPickerEndsInASlash)
{
    // A slash is added only where none ends the path: /home/u/Downloads gets one, while / and
    // /srv/share/ stay as they are.
    struct Row
    {
        const char *chosen;
        const char *result;
    };
    const Row rows[] = { { "/home/u/Downloads", "/home/u/Downloads/" }, { "/", "/" },
        { "/srv/share/", "/srv/share/" } };
    for (const Row &row : rows) {
        choose({ QLatin1String(row.chosen) });
        QString folder;
        EXPECT_TRUE(SelectFolderDialog(
            folder, &m_owner, QStringLiteral("ignored"), GetDocumentsShortPath()));
        EXPECT_EQ(folder, QLatin1String(row.result));
        EXPECT_TRUE(m_listedWhileOpen);
    }
    const FileDialogRequest &r = lastRequest();
    EXPECT_EQ(r.mode, FileDialogRequest::SelectFolder);
    // The start folder passed in reaches the request unchanged.
    EXPECT_EQ(r.directory, m_installation.folders()->folderPath(IKnownFolders::Documents));
    // Without translations: the fixed texts of the folder picker.
    EXPECT_EQ(r.fileNameLabel, QString::fromUtf8("当前文件夹路径"));
    EXPECT_EQ(r.acceptLabel, QString::fromUtf8("保存"));
    // Neither the caller's title nor a fixed text is used: without translations the title stays
    // empty, while the two labels above have a fallback.
    EXPECT_TRUE(r.title.isEmpty());
}

TEST_F(NativeFileDialogsTest, FolderPickerTextsFollowTheLanguage)
{
    // With the translations loaded, the title and the label come from the language file, though
    // the caller passes no title.
    ASSERT_TRUE(kxclienttest::installTranslations(m_installation.folders()->applicationDir()));
    Localizer::GetInstance()->SetLanguage(Localizer::English);
    ASSERT_TRUE(Localizer::GetInstance()->InitApplication(qApp));
    choose({ QStringLiteral("/tmp") });
    QString folder;
    EXPECT_TRUE(SelectFolderDialog(folder, nullptr, QString(), QString()));
    EXPECT_EQ(lastRequest().title, QStringLiteral("Select Folder"));
    EXPECT_EQ(lastRequest().acceptLabel, QStringLiteral("Save"));
}

TEST_F(NativeFileDialogsTest, DocumentsFolderIsItsLongPath)
{
    const QString documents = m_installation.folders()->folderPath(IKnownFolders::Documents);
    // Without this, two empty paths would pass as equal.
    ASSERT_FALSE(documents.isEmpty());
    EXPECT_EQ(GetDocumentsShortPath(), documents);
}

// The list is shared by the whole process, so the sizes checked here hold only if the tests before
// have left it empty. Adding returns true just for a window not yet listed; a second add and a
// null pointer are refused and leave the size alone.
TEST(NativeDialogWindowList, EachWindowOnceUntilItGoes)
{
    QWidget a;
    auto b = std::make_unique<QWidget>();
    EXPECT_TRUE(CNativeDialogWindowList::add(&a));
    EXPECT_FALSE(CNativeDialogWindowList::add(&a));
    EXPECT_FALSE(CNativeDialogWindowList::add(nullptr));
    EXPECT_TRUE(CNativeDialogWindowList::add(b.get()));
    EXPECT_EQ(CNativeDialogWindowList::windows().size(), 2);
    b.reset(); // deleted without leaving: dropped
    EXPECT_EQ(CNativeDialogWindowList::windows().size(), 1);
    unregisterNativeDialogWindow(&a);
    // Removing a window that is no longer listed does nothing.
    unregisterNativeDialogWindow(&a);
    EXPECT_TRUE(CNativeDialogWindowList::windows().isEmpty());
}
