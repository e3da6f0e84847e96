/*
 * Drives real QFileDialog windows through CFileDialogs and checks how filter strings are parsed. A
 * test fills a FileDialogRequest and passes it to run(), which blocks in exec while a queued
 * callback inspects the dialog and then accepts it, rejects it or deletes its owner. What the
 * dialog returned, and which dialogs the two callbacks reported, comes back in a DialogRun. The
 * filter table needs no window and calls parseFilter directly.
 */
#include "KxTestSupport.h"
#include "platform/CFileDialogs.h"

#include <QAbstractProxyModel>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Builds the list format the parser reads: each part is closed by a NUL and one more NUL ends the
// list. The parts A and *.a become A, NUL, *.a, NUL, NUL.
QString filterOf(const QStringList &parts)
{
    QString filter;
    for (const QString &part : parts)
        filter += part + QChar(0);
    return filter + QChar(0);
}

// Runs a dialog; act is called inside its modal loop once it shows.
struct DialogRun
{
    bool accepted = false;
    QStringList chosen;
    // The pointers serve for counting and comparing only; they must not be dereferenced after the
    // run, when the dialogs may be gone.
    QList<QDialog *> opened;
    QList<QDialog *> closed;
};

DialogRun run(const FileDialogRequest &request, const std::function<void(QFileDialog *)> &act)
{
    // The dialog keeps its history in Qt's own settings.
    kxtest::PrivateSettings settings;
    DialogRun result;
    // Has to be queued before exec, which does not return until the dialog closes; the timer then
    // fires inside the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        QFileDialog *dialog = nullptr;
        EXPECT_TRUE(kxtest::waitUntil([&] {
            // The cast gives null for no modal widget and for one of another type, so the wait
            // goes on until the file dialog is really up.
            dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            return dialog != nullptr;
        }));
        if (dialog)
            act(dialog);
    });
    CFileDialogs dialogs;
    result.accepted = dialogs.exec(
        request, result.chosen, [&](QDialog *d) { result.opened << d; },
        [&](QDialog *d) { result.closed << d; });
    return result;
}

} // namespace

TEST(FileDialogs, FilterStringsBecomeNameFilters)
{
    struct Row
    {
        const char *name;
        QString filter;
        QStringList nameFilters;
        QList<bool> executables;
    };
    // Patterns inside a description are dropped and rebuilt from the pattern part, and *.* turns
    // into *. A *.exe pattern, in any letter case, also turns into * but sets the executables
    // flag, while its neighbours stay: *.EXE;*.sh gives (* *.sh). An empty pattern skips only its
    // own pair, but an empty description ends the list, so B never appears.
    const Row rows[] = {
        { "pictures and all files",
            filterOf({ QStringLiteral("Image Files(*.png;*.jpg;*.jpeg)"),
                QStringLiteral("*.png;*.jpg;*.jpeg"), QStringLiteral("All Files (*.*)"),
                QStringLiteral("*.*") }),
            { QStringLiteral("Image Files (*.png *.jpg *.jpeg)"), QStringLiteral("All Files (*)") },
            { false, false } },
        { "programs", filterOf({ QStringLiteral("Programs"), QStringLiteral("*.exe") }),
            { QStringLiteral("Programs (*)") }, { true } },
        { "programs and scripts",
            filterOf({ QStringLiteral("Run (*.exe;*.sh)"), QStringLiteral("*.EXE;*.sh") }),
            { QStringLiteral("Run (* *.sh)") }, { true } },
        { "a pair without a pattern is skipped",
            filterOf({ QStringLiteral("Nothing"), QString(), QStringLiteral("Text"),
                QStringLiteral("*.txt") }),
            { QStringLiteral("Text (*.txt)") }, { false } },
        { "no filter", QString(), {}, {} },
        { "stops at the empty description",
            filterOf({ QStringLiteral("A"), QStringLiteral("*.a"), QString(), QStringLiteral("B"),
                QStringLiteral("*.b") }),
            { QStringLiteral("A (*.a)") }, { false } },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QList<CFileDialogs::Filter> filters = CFileDialogs::parseFilter(row.filter);
        QStringList names;
        QList<bool> executables;
        for (const CFileDialogs::Filter &f : filters) {
            names << f.nameFilter();
            executables << f.executables;
        }
        // Comparing whole lists also checks the number and order of the filters, so a skipped pair
        // must leave no gap.
        EXPECT_EQ(names, row.nameFilters);
        EXPECT_EQ(executables, row.executables);
    }
}

TEST(FileDialogs, OpenFileReturnsTheChosenPath)
{
    kxtest::TempDataRoot root;
    ASSERT_TRUE(kxtest::writeFile(root.filePath(QStringLiteral("a.txt")), "a"));
    FileDialogRequest request;
    request.mode = FileDialogRequest::OpenFile;
    request.directory = root.path();
    request.proposedName = QStringLiteral("a.txt");
    const DialogRun result = run(request, [](QFileDialog *dialog) {
        EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
        EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
        // QFileDialog::accept is protected, so it is called by name through the meta-object;
        // reject is public and can be called directly.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    EXPECT_TRUE(result.accepted);
    EXPECT_EQ(result.chosen, QStringList { QDir(root.path()).filePath(QStringLiteral("a.txt")) });
    ASSERT_EQ(result.opened.size(), 1);
    // Both callbacks must report the same dialog, once each.
    EXPECT_EQ(result.closed, result.opened);
}

TEST(FileDialogs, RejectedDialogChoosesNothing)
{
    FileDialogRequest request;
    request.mode = FileDialogRequest::SaveFile;
    request.defaultSuffix = QStringLiteral("txt");
    const DialogRun result = run(request, [](QFileDialog *dialog) {
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(dialog->defaultSuffix(), QStringLiteral("txt"));
        dialog->reject();
    });
    EXPECT_FALSE(result.accepted);
    EXPECT_TRUE(result.chosen.isEmpty());
    // The closing callback has to run after a rejection too, not only when a path was chosen.
    EXPECT_EQ(result.closed.size(), 1);
}

// Accepting the folder picker without choosing anything returns the folder it shows.
TEST(FileDialogs, FolderPickerReturnsTheCurrentFolder)
{
    kxtest::TempDataRoot root;
    ASSERT_TRUE(QDir(root.path()).mkdir(QStringLiteral("sub")));
    FileDialogRequest request;
    request.mode = FileDialogRequest::SelectFolder;
    request.directory = root.filePath(QStringLiteral("sub"));
    request.acceptLabel = QStringLiteral("Keep");
    const DialogRun result = run(request, [](QFileDialog *dialog) {
        EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
        EXPECT_EQ(dialog->labelText(QFileDialog::Accept), QStringLiteral("Keep"));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    EXPECT_TRUE(result.accepted);
    EXPECT_EQ(result.chosen, QStringList { QDir::cleanPath(root.filePath(QStringLiteral("sub"))) });
}

TEST(FileDialogs, ExecutableFilterListsProgramsAndFolders)
{
    kxtest::TempDataRoot root;
    ASSERT_TRUE(kxtest::writeFile(root.filePath(QStringLiteral("tool")), "#!/bin/sh\n"));
    // The execute bit is what sets tool apart from notes.txt, as neither name ends in .exe.
    QFile::setPermissions(
        root.filePath(QStringLiteral("tool")), QFile::ReadOwner | QFile::ExeOwner);
    ASSERT_TRUE(kxtest::writeFile(root.filePath(QStringLiteral("notes.txt")), "n"));
    ASSERT_TRUE(QDir(root.path()).mkdir(QStringLiteral("folder")));
    FileDialogRequest request;
    request.mode = FileDialogRequest::OpenFile;
    request.directory = root.path();
    request.filter = filterOf({ QStringLiteral("Programs"), QStringLiteral("*.exe"),
        QStringLiteral("All"), QStringLiteral("*.*") });
    run(request, [&](QFileDialog *dialog) {
        QAbstractProxyModel *proxy = dialog->proxyModel();
        ASSERT_NE(proxy, nullptr);
        // The file system model holds all the entries and the proxy on top hides some, so loading
        // is checked on the source and filtering on the proxy.
        auto *files = qobject_cast<QFileSystemModel *>(proxy->sourceModel());
        ASSERT_NE(files, nullptr);
        const QModelIndex folder = files->index(root.path());
        // QFileSystemModel reads a folder in the background. Without this wait notes.txt could be
        // absent merely because it was not loaded yet, and the first check would prove nothing.
        ASSERT_TRUE(kxtest::waitUntil([&] { return files->rowCount(folder) == 3; }));
        const auto shown = [&] {
            QStringList names;
            // Mapped afresh on each call, because a filter change can make an earlier proxy index
            // invalid. Sorting the names below keeps the view's own order out of the comparison.
            const QModelIndex parent = proxy->mapFromSource(folder);
            for (int i = 0; i < proxy->rowCount(parent); ++i)
                names << proxy->index(i, 0, parent).data().toString();
            names.sort();
            return names;
        };
        EXPECT_EQ(shown(), QStringList({ "folder", "tool" }));
        dialog->selectNameFilter(QStringLiteral("All (*)"));
        // selectNameFilter changes the selection without emitting this signal, which Qt sends when
        // a user picks a filter, so the test emits it itself. The text must equal the parsed name:
        // All with *.* gives "All (*)".
        emit dialog->filterSelected(QStringLiteral("All (*)"));
        EXPECT_EQ(shown(), QStringList({ "folder", "notes.txt", "tool" }));
        dialog->reject();
    });
}

TEST(FileDialogs, OwnerDeletedWhileTheDialogRuns)
{
    auto owner = std::make_unique<QWidget>();
    FileDialogRequest request;
    request.owner = owner.get();
    // Deletes the owner from within the modal loop. exec must still return, report no acceptance
    // and run the closing callback exactly once.
    const DialogRun result = run(request, [&](QFileDialog *) { owner.reset(); });
    EXPECT_FALSE(result.accepted);
    EXPECT_EQ(result.closed.size(), 1);
}
