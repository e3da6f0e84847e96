// The head-photo dialogs against the local server: a system picture or a cut-out stored in the
// card folder and uploaded, the group variant's stops, and a failed copy keeping the old file.
#include "GroupDialogsX11.h"

#include "LocalServerSet.h"
#include "LocalTeamPortraits.h"
#include "LocalUserService.h"
#include "controls/CKxPushButton.h"
#include "controls/CKxTabWidget.h"
#include "dialogs/CChangeHeadphotoDialog.h"
#include "dialogs/CGroupSettingDialog.h"
#include "dialogs/GroupSettingOpeners.h"
#include "foundation/CUIPushButton.h"
#include "models/hub/CIMModels.h"
#include "platform/KxPlatform.h"
#include "platform/fakes/FakeFileDialogs.h"
#include "tools/CHeadCapture.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace groupdialogs;

namespace {

// A file that is missing or cannot be opened gives an empty array, the same as an empty file, so
// two missing files would compare equal. A test that relies on a match should first check that the
// expected bytes are not empty.
QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class HeadPhotoX11 : public GroupDialogsX11
{
protected:
    void SetUp() override
    {
        GroupDialogsX11::SetUp();
        ASSERT_TRUE(m_pictures.isValid());
        m_dialogs = std::make_shared<FakeFileDialogs>();
        // The fake replaces the real file dialogs for the whole process. The fixture keeps its own
        // pointer to script the answers, and keeps the returned previous one so that TearDown can
        // put it back.
        m_previousDialogs = KxPlatform::setFileDialogs(m_dialogs);
        // A local picture wider than high, a ring on a bar, to cut from.
        QImage picture(400, 250, QImage::Format_RGB32);
        picture.fill(QColor(0x30, 0x90, 0xD0));
        QPainter p(&picture);
        p.fillRect(0, 100, 400, 50, QColor(0xF0, 0xC0, 0x30));
        // Painting has to be finished before the image is saved below, as the painter itself lives
        // until the end of SetUp.
        p.end();
        m_localPicture = m_pictures.filePath(QStringLiteral("holiday.png"));
        ASSERT_TRUE(picture.save(m_localPicture));
    }
    void TearDown() override
    {
        // The guard is null if the dialog has already deleted itself, and deleting null does
        // nothing. The dialog goes first, while the fake dialogs and the base fixture's set-up
        // still exist.
        delete m_dialog.data();
        KxPlatform::setFileDialogs(m_previousDialogs);
        GroupDialogsX11::TearDown();
    }
    // Builds the dialog without a parent argument of its own and hands it to m_dialog, so Dialog
    // must derive from CChangeHeadphotoDialog. The guard follows one dialog only: a test that
    // opens several deletes each before opening the next, or TearDown would miss the earlier ones.
    template <class Dialog, class... Args> Dialog *open(Args &&...args)
    {
        auto *dialog = new Dialog(std::forward<Args>(args)...);
        m_dialog = dialog;
        dialog->show();
        return dialog;
    }
    // Picks the local picture through the open-file button; the crop follows.
    void cutOut(CChangeHeadphotoDialog *dialog)
    {
        // The answer must be in place before the click, because the click is what asks for a file.
        // Tab 1 is brought to the front first so that the button is on the visible page. A failed
        // assertion here leaves only this helper, hence the HasFatalFailure checks in the callers.
        m_dialogs->choose({ m_localPicture });
        dialog->tabs()->SetCurrentIndex(1);
        QTest::mouseClick(dialog->openFileButton(), Qt::LeftButton);
        ASSERT_TRUE(dialog->headCapture()->isLoaded());
    }
    // Joins the parts as they are, so the card path must end in a separator and the id must be a
    // plain one. Unlike cardCopyPath, nothing in the id is replaced.
    QString cardFile(const QString &id, const QString &ext) const
    {
        return hub()->getVCardPath() + id + QLatin1Char('.') + ext;
    }

    QTemporaryDir m_pictures;
    QString m_localPicture;
    std::shared_ptr<FakeFileDialogs> m_dialogs;
    std::shared_ptr<IFileDialogs> m_previousDialogs;
    // Becomes null when the dialog is destroyed, which lets the tests tell a hidden dialog from a
    // deleted one.
    QPointer<CChangeHeadphotoDialog> m_dialog;
};

using KX_HEADPHOTO_SUITE = HeadPhotoX11;

TEST_F(KX_HEADPHOTO_SUITE, TheWindowAsItsUserSeesIt)
{
    signInAlice();
    // A fatal assertion inside a helper returns from that helper alone, so the test has to stop
    // itself here.
    ASSERT_FALSE(HasFatalFailure());
    auto *dialog = open<CChangeHeadphotoDialog>();
    EXPECT_EQ(dialog->size(), QSize((*f)(510), (*f)(444)));
    EXPECT_TRUE(dialog->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(dialog->okButton()->size(), QSize((*f)(70), (*f)(24)));
    EXPECT_EQ(dialog->smallPreview()->size(), QSize((*f)(50), (*f)(50)));
    EXPECT_EQ(dialog->largePreview()->size(), QSize((*f)(130), (*f)(130)));
    EXPECT_EQ(dialog->tabs()->CurrentIndex(), 0);
    EXPECT_TRUE(dialog->selectedPath().isEmpty());
    // Four to a row, numbered from 1 in their files; each a picture drawn beside the program.
    ASSERT_EQ(dialog->systemImagePaths().size(), 16);
    // The index counts from 0 and the file names from 1: button 0 belongs to head_1.jpg, button 15
    // to head_16.jpg.
    for (int i = 0; i < 16; ++i) {
        const QString path = dialog->systemImagePaths().at(i);
        EXPECT_TRUE(path.endsWith(QStringLiteral("/SysHeadImages/head_%1.jpg").arg(i + 1)));
        EXPECT_FALSE(QImage(path).isNull()) << path.toStdString();
        EXPECT_EQ(dialog->systemButton(i)->size(), QSize((*f)(60), (*f)(60)));
    }
    const QPoint first = dialog->systemButton(0)->pos();
    EXPECT_EQ(dialog->systemButton(4)->pos().x(), first.x());
    EXPECT_GT(dialog->systemButton(1)->pos().x(), first.x());
    // The rows' spacing gives way where four rows do not fit the page, never the pictures.
    EXPECT_GT(dialog->systemButton(4)->pos().y() - first.y(), (*f)(60));
    EXPECT_EQ(dialog->systemButton(15)->size(), QSize((*f)(60), (*f)(60)));
    // The tab bar and the preview strip make one band of one height to the window's right side.
    QWidget *bar = dialog->tabs()->getTabWidgetLayout()->parentWidget();
    ASSERT_NE(bar, nullptr);
    QWidget *strip = dialog->previewStrip();
    // The bar and the strip have different parents, so both are mapped into the dialog's
    // coordinates before their edges are compared.
    const QRect barArea(bar->mapTo(dialog, QPoint()), bar->size());
    const QRect stripArea(strip->mapTo(dialog, QPoint()), strip->size());
    EXPECT_EQ(barArea.height(), (*f)(33));
    EXPECT_EQ(stripArea.top(), barArea.top());
    EXPECT_EQ(stripArea.bottom(), barArea.bottom());
    EXPECT_GE(stripArea.left(), barArea.right());
    QWidget *content = strip->parentWidget()->parentWidget();
    // QRect::right() is the last column inside the rectangle, hence the width less one: content
    // 100 wide from column 0 ends at 99.
    EXPECT_EQ(stripArea.right(), content->mapTo(dialog, QPoint(content->width() - 1, 0)).x());
    grab(dialog, QStringLiteral("headphoto-system"));
    // Taken while the system page is still in front. The two pixels compared lie on the band's
    // bottom row, one under the strip and one near the bar's right end, so a line drawn under only
    // one part would show. Positions are multiplied by the pixel ratio because the image holds
    // device pixels: at ratio 2, point 100 is pixel 200.
    const QImage band = dialog->grab().toImage();
    const QPoint belowStrip(stripArea.center().x(), barArea.bottom());
    EXPECT_EQ(QColor(band.pixel(belowStrip * band.devicePixelRatio())),
        QColor(
            band.pixel(QPoint(barArea.right() - 2, barArea.bottom()) * band.devicePixelRatio())));
    cutOut(dialog);
    ASSERT_FALSE(HasFatalFailure());
    // The crop widget fits into the page, the button lies over its top right.
    const QRect page(QPoint(), dialog->localPage()->size());
    EXPECT_TRUE(
        kxtest::waitUntil([&] { return page.contains(dialog->headCapture()->geometry()); }));
    EXPECT_TRUE(page.contains(dialog->openFileButton()->geometry()));
    grab(dialog, QStringLiteral("headphoto-local"));
}

// The own photo: what was clicked or cut out last is stored in the card folder and uploaded.
TEST_F(KX_HEADPHOTO_SUITE, SystemPictureOrCutOutBecomesTheOwnPhoto)
{
    signInAlice();
    ASSERT_FALSE(HasFatalFailure());
    struct Row
    {
        const char *name;
        bool cut;
        int picture; // system picture clicked (-1: none)
    };
    const Row rows[] = {
        { "system picture 1", false, 0 },
        { "system picture 16", false, 15 },
        { "cut-out after a system picture", true, 3 },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        auto *dialog = open<CChangeHeadphotoDialog>();
        // The cut-out row clicks a picture too, index 3 and so head_4.jpg, to show that the later
        // cut-out takes its place.
        QTest::mouseClick(dialog->systemButton(row.picture), Qt::LeftButton);
        EXPECT_TRUE(
            dialog->selectedPath().endsWith(QStringLiteral("/head_%1.jpg").arg(row.picture + 1)));
        EXPECT_FALSE(dialog->largePreview()->pixmap(Qt::ReturnByValue).isNull());
        QString ext = QStringLiteral("jpg");
        if (row.cut) {
            cutOut(dialog);
            ASSERT_FALSE(HasFatalFailure());
            // From here the selection is the temporary PNG in the root folder, so the stored copy
            // is expected as png instead of jpg.
            EXPECT_EQ(
                dialog->selectedPath(), hub()->getRootPath() + QStringLiteral("head_tmp.png"));
            const QImage crop(dialog->selectedPath());
            // Only the longer side is fixed; the crop need not be square for this check.
            EXPECT_EQ(qMax(crop.width(), crop.height()), CHeadCapture::kCropSize);
            EXPECT_EQ(dialog->smallPreview()->pixmap(Qt::ReturnByValue).size(), crop.size());
            ext = QStringLiteral("png");
        }
        // Read before OK is clicked, so the expectation is independent of what the click does to
        // the source. The check for emptiness keeps a missing source from matching a missing copy.
        const QByteArray chosen = bytesOf(dialog->selectedPath());
        ASSERT_FALSE(chosen.isEmpty());
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_TRUE(m_dialog);
        // The card file is expected as soon as the click returns, whereas the upload reaches the
        // server later and is waited for.
        EXPECT_EQ(bytesOf(cardFile(QStringLiteral("alice"), ext)), chosen);
        EXPECT_TRUE(kxtest::waitUntil(
            [&] { return servers->userService()->photoOf(QStringLiteral("alice")) == chosen; }));
        delete m_dialog.data();
    }
}

TEST_F(KX_HEADPHOTO_SUITE, OpenedAsTheMainWindowOpensIt)
{
    signInAlice();
    ASSERT_FALSE(HasFatalFailure());
    QString system
        = QCoreApplication::applicationDirPath() + QStringLiteral("/SysHeadImages/head_2.jpg");
    // The path is passed with backslashes, and the preview below must still load it. Keeping the
    // result in m_dialog leaves the deletion to TearDown.
    m_dialog
        = KxDialogs::openChangeHeadPhotoDialog(system.replace(QLatin1Char('/'), QLatin1Char('\\')));
    EXPECT_TRUE(m_dialog->isVisible());
    EXPECT_EQ(m_dialog->largePreview()->pixmap(Qt::ReturnByValue).size(), QSize(120, 120));
    // Showing the current photo does not count as choosing one.
    EXPECT_TRUE(m_dialog->selectedPath().isEmpty());
    // The argument 3 leads to tab index 2. This dialog is not covered by the fixture's guard, so
    // the test deletes it itself.
    QPointer<CGroupSettingDialog> settings = KxDialogs::openGroupSetting(OPS, 3);
    EXPECT_TRUE(settings->isVisible());
    EXPECT_EQ(settings->tabs()->CurrentIndex(), 2);
    delete settings.data();
}

TEST_F(KX_HEADPHOTO_SUITE, NothingChosenOnlyHidesAndCancelDeletes)
{
    signInAlice();
    ASSERT_FALSE(HasFatalFailure());
    auto *dialog = open<CChangeHeadphotoDialog>();
    // An empty list stands for a file dialog left without a choice.
    m_dialogs->choose({});
    dialog->OpenLocalFile();
    EXPECT_FALSE(dialog->headCapture()->isLoaded());
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(QFile::exists(cardFile(QStringLiteral("alice"), QStringLiteral("jpg"))));
    // The same object is shown again, which works because OK with nothing chosen has only hidden
    // it. Cancel's deletion runs through the event loop and is therefore waited for.
    dialog->show();
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    EXPECT_TRUE(kxtest::waitUntil([&] { return m_dialog.isNull(); }));
}

// The group's portrait: the stored copy is what is uploaded; offline, a hostile id or a copy
// that fails send nothing and keep the old file.
TEST_F(KX_HEADPHOTO_SUITE, GroupPortraitStoredAndUploadedOrKept)
{
    signInAlice();
    ASSERT_FALSE(HasFatalFailure());
    struct Row
    {
        const char *name;
        QString group;
        bool online;
        bool loseTheCut; // the cut-out is gone when OK is clicked
        bool uploaded;
    };
    const Row rows[] = {
        { "offline", OPS, false, false, false },
        { "the copy fails", OPS, true, true, false },
        { "online", OPS, true, false, true },
        { "a hostile group id", QStringLiteral("../../outside"), true, false, false },
        { "no group", QString(), true, false, false },
    };
    // This is the OPS file in every row, also where the dialog gets another id: those rows check
    // that this portrait is left alone.
    const QString old = cardFile(OPS, QStringLiteral("png"));
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QFile::remove(old);
        {
            // The inner block closes the file, so the old bytes are on disk before the dialog
            // opens.
            QFile file(old);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("old portrait");
        }
        mainWindow->online = row.online;
        // Uploads add up over the rows, so each row compares with the count at its own start.
        const int uploads = servers->teamPortraits()->uploads().size();
        auto *dialog = open<CChangeGroupPhotoDialog>(row.group);
        cutOut(dialog);
        ASSERT_FALSE(HasFatalFailure());
        // The bytes are read before the cut-out may be removed. Removing it leaves the dialog with
        // a selected path whose file is gone, which makes the copy fail.
        const QByteArray chosen = bytesOf(dialog->selectedPath());
        if (row.loseTheCut)
            QFile::remove(dialog->selectedPath());
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        EXPECT_FALSE(dialog->isVisible());
        if (row.uploaded) {
            EXPECT_EQ(bytesOf(old), chosen);
            EXPECT_TRUE(kxtest::waitUntil(
                [&] { return servers->teamPortraits()->uploads().size() > uploads; }));
            EXPECT_EQ(servers->teamPortraits()->uploads().last().teamId, OPS);
            EXPECT_EQ(servers->teamPortraits()->uploads().last().bytes, chosen);
        } else {
            EXPECT_EQ(bytesOf(old), QByteArray("old portrait"));
            // The card folder's parent holds no file the id named.
            EXPECT_FALSE(QFile::exists(
                QDir(hub()->getVCardPath()).absoluteFilePath(QStringLiteral("../../outside.png"))));
            EXPECT_FALSE(QFile::exists(hub()->getRootPath() + QStringLiteral("outside.png")));
            // Lets events already waiting run first, so that an upload started by the click has a
            // chance to show before the count is compared.
            QApplication::processEvents();
            EXPECT_EQ(servers->teamPortraits()->uploads().size(), uploads);
        }
        delete m_dialog.data();
    }
}

TEST_F(KX_HEADPHOTO_SUITE, CardCopyNamesStayInTheFolder)
{
    signInAlice();
    ASSERT_FALSE(HasFatalFailure());
    const QString folder = hub()->getVCardPath();
    struct Row
    {
        const char *name;
        QString id;
        QString chosen;
        QString expected; // below the card folder; empty: nothing
    };
    // In "../x/y" each dot and slash becomes an underscore, giving "___x_y". The extension comes
    // from the file name alone: the dot in the folder "a.b" plays no part. An unfit extension or
    // an empty id yields an empty path, not a shortened name.
    const Row rows[] = {
        { "a plain id", QStringLiteral("alice"), QStringLiteral("/p/x.jpg"),
            QStringLiteral("alice.jpg") },
        { "a team id", OPS, QStringLiteral("/p/a.b/head_tmp.png"), OPS + QStringLiteral(".png") },
        { "separators in the id", QStringLiteral("../x/y"), QStringLiteral("/p/x.png"),
            QStringLiteral("___x_y.png") },
        { "a long extension", OPS, QStringLiteral("/p/x.picture"), QString() },
        { "an extension with a separator", OPS, QStringLiteral("/p/x.p\\g"), QString() },
        { "no extension", OPS, QStringLiteral("/p/x"), QString() },
        { "an empty id", QString(), QStringLiteral("/p/x.png"), QString() },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Only names are worked out here, so the chosen files need not exist.
        const QString path = CChangeHeadphotoDialog::cardCopyPath(row.id, row.chosen);
        EXPECT_EQ(path.toStdString(),
            (row.expected.isEmpty() ? QString() : folder + row.expected).toStdString());
    }
}

} // namespace
