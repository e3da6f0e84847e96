#include "KxClientTestSupport.h"
#include "foundation/CNativeDialogWindowList.h"
#include "foundation/NativeFileDialogs.h"
#include "input/NativeDialogList.h"
#include "platform/CFileDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A dialog that leaves the list as it closes, as the file dialogs do.
class ListedDialog : public QDialog
{
public:
    ListedDialog()
    {
        registerNativeDialogWindow(this);
        connect(this, &QDialog::finished, this, [this] { unregisterNativeDialogWindow(this); });
    }
};

// The file dialog of the desktop on top, once it shows and is listed.
QFileDialog *openFileDialog()
{
    for (const QPointer<QWidget> &window : CNativeDialogWindowList::windows()) {
        auto *dialog = qobject_cast<QFileDialog *>(window.data());
        if (dialog && dialog->isVisible() && QApplication::activeModalWidget() == dialog)
            return dialog;
    }
    return nullptr;
}

} // namespace

TEST(NativeDialogList, RegistersEachWindowOnce)
{
    QWidget window;
    registerNativeDialogWindow(&window);
    registerNativeDialogWindow(&window);
    EXPECT_EQ(CNativeDialogWindowList::windows().size(), 1);
    unregisterNativeDialogWindow(&window);
    EXPECT_TRUE(CNativeDialogWindowList::windows().isEmpty());
    // With nothing listed there is nothing to cancel.
    closeNativeDialogWindows();
}

TEST(NativeDialogList, CancelsEveryDialogAlsoWhenTheyLeaveWhileClosing)
{
    ListedDialog first;
    auto gone = std::make_unique<ListedDialog>();
    ListedDialog second;
    QWidget plain;
    registerNativeDialogWindow(&plain);
    for (QWidget *w : std::initializer_list<QWidget *> { &first, gone.get(), &second, &plain })
        w->show();
    gone.reset(); // a listed window that no longer exists is passed over
    int firstResult = -1, secondResult = -1;
    QObject::connect(&first, &QDialog::finished, [&](int r) { firstResult = r; });
    QObject::connect(&second, &QDialog::finished, [&](int r) { secondResult = r; });

    closeNativeDialogWindows();
    EXPECT_EQ(firstResult, QDialog::Rejected);
    EXPECT_EQ(secondResult, QDialog::Rejected);
    EXPECT_FALSE(first.isVisible());
    EXPECT_FALSE(second.isVisible());
    EXPECT_FALSE(plain.isVisible());
    unregisterNativeDialogWindow(&plain);
    EXPECT_TRUE(CNativeDialogWindowList::windows().isEmpty());
}

// Sign-out while the user is in a folder picker that opened a file dialog: one call cancels
// both, and both calls return false, leaving their results alone.
TEST(NativeDialogList, CancelsOpenFileDialogsFromInsideTheirLoop)
{
    kxtest::TempDataRoot root;
    kxtest::PrivateSettings settings;
    KxPlatform::ScopedOverride<IFileDialogs> real(
        &KxPlatform::setFileDialogs, std::make_shared<CFileDialogs>());
    QString folder = QStringLiteral("/unchanged/");
    QString file = QStringLiteral("unchanged.txt");
    bool folderResult = true, fileResult = true;
    bool innerRan = false;
    int listedAtClose = 0;

    // Should the cancelling fail, the dialogs still end and the test reports it.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
        while (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    guard.start(20000);

    QTimer::singleShot(0, [&] {
        // Inside the folder picker's modal loop.
        ASSERT_TRUE(kxtest::waitUntil([] { return openFileDialog() != nullptr; }));
        QTimer::singleShot(0, [&] {
            // Inside the file dialog's loop, opened from the folder picker.
            ASSERT_TRUE(kxtest::waitUntil([] {
                auto *top = openFileDialog();
                return top && top->fileMode() == QFileDialog::ExistingFile;
            }));
            listedAtClose = CNativeDialogWindowList::windows().size();
            closeNativeDialogWindows();
        });
        innerRan = true;
        fileResult = OpenFileDialog(file, nullptr, QString(), root.path(), QString());
    });
    folderResult = SelectFolderDialog(folder, nullptr, QString(), root.path());

    EXPECT_TRUE(guard.isActive()) << "the dialogs were not cancelled";
    EXPECT_TRUE(innerRan);
    EXPECT_EQ(listedAtClose, 2);
    EXPECT_FALSE(fileResult);
    EXPECT_FALSE(folderResult);
    EXPECT_EQ(file, QStringLiteral("unchanged.txt"));
    EXPECT_EQ(folder, QStringLiteral("/unchanged/"));
    EXPECT_TRUE(CNativeDialogWindowList::windows().isEmpty());
    std::printf(
        "file dialogs cancelled on the %s platform\n", qPrintable(QGuiApplication::platformName()));
}
