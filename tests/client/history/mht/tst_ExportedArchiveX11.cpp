// A conversation with pictures exported from the history window to .txt and to .mht, the
// archive then opened in the embedded browser's engine (kx-mhtview, a process of its own) with
// the pictures' own files gone: the messages and both pictures show, drawn from the archive
// alone.
#include "HistoryFixture.h"
#include "KxGrab.h"
#include "foundation/CKxMessageBox.h"
#include "history/CKxChatHisDialog.h"
#include "history/CKxFriendHisMsg.h"
#include "mainwindow/CKxHistoryController.h"
#include "messageview/transfer/KxSaveFolders.h"
#include "platform/KxPlatform.h"
#include "platform/fakes/FakeFileDialogs.h"

#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

namespace {

// The largest count of pixels close to the colour in any one row band, as a rough area.
int pixelsNear(const QImage &image, QRgb colour)
{
    // The count runs over the whole image, so patches of the colour add up wherever they lie.
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // The test yields 0 or 1, so a pixel counts once when each channel is less than 24
            // away. For red (220, 20, 20) a pixel of (200, 40, 30) counts, while the blue (20, 40,
            // 220) fails on its red channel, 200 away; the two pictures cannot be taken for each
            // other.
            n += qAbs(qRed(p) - qRed(colour)) < 24 && qAbs(qGreen(p) - qGreen(colour)) < 24
                && qAbs(qBlue(p) - qBlue(colour)) < 24;
        }
    return n;
}

class ExportedArchiveTest : public historytest::HistoryTest
{
protected:
    void SetUp() override
    {
        historytest::HistoryTest::SetUp();
        // A fatal failure in the base set-up leaves that function alone, so it has to be asked for
        // here before the store is used.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(m_out.isValid());
        m_dialogs = std::make_shared<FakeFileDialogs>();
        // The dialogs are one setting for the whole process; the call hands back the former ones,
        // which TearDown puts back.
        m_previousDialogs = KxPlatform::setFileDialogs(m_dialogs);
    }
    void TearDown() override
    {
        // The window goes before the fake dialogs and the fixture's store are taken away. If no
        // window was made the pointer is null and the delete does nothing.
        delete m_dialog.data();
        KxPlatform::setFileDialogs(m_previousDialogs);
        historytest::HistoryTest::TearDown();
    }
    static void storePicture(const QString &id, const QString &taskId, const QString &when)
    {
        CMessageItem item;
        item.m_strMsgID = id;
        item.m_strScene = QStringLiteral("p2p");
        item.m_nJidType = JID_TYPE_USER;
        item.m_nType = 1;
        item.m_nSubType = 8;
        item.m_strFromJID = QStringLiteral("bob");
        item.m_strToJID = QStringLiteral("alice");
        // The taskId is also the file name under the Images folder: the test saves its picture as
        // "redpic" and stores a message with the taskId "redpic".
        item.m_strBody = QStringLiteral(R"({"type":"image","taskId":"%1"})").arg(taskId);
        item.m_strStamp = when;
        item.m_nMsgState = MSG_STATE_SENT;
        item.m_nReadedFlag = 1;
        ASSERT_TRUE(history()->addMessageHistory(&item)) << id.toStdString();
    }
    CKxFriendHisMsg *bobsPage()
    {
        m_dialog = new CKxChatHisDialog;
        m_dialog->show();
        CKxFriendHisMsg *page = m_dialog->page(0);
        QModelIndex row;
        // The list fills some time after the window shows, so bob's row is waited for. EXPECT is
        // used because ASSERT cannot stand in a function that returns a value.
        EXPECT_TRUE(kxtest::waitUntil([&] {
            row = page->controller()->findItemIndex(QStringLiteral("bob"), QModelIndex());
            return row.isValid();
        }));
        page->listMemberClick(row);
        return page;
    }

    QTemporaryDir m_out;
    std::shared_ptr<FakeFileDialogs> m_dialogs;

private:
    // Cleared by Qt if the window is deleted elsewhere, so the delete in TearDown cannot hit a
    // dead object.
    QPointer<CKxChatHisDialog> m_dialog;
    std::shared_ptr<IFileDialogs> m_previousDialogs;
};

} // namespace

TEST_F(ExportedArchiveTest, TheArchiveShowsItsMessagesAndPicturesInABrowser)
{
    const QDateTime at(QDate(2026, 3, 1), QTime(9, 0));
    storeP2p(QStringLiteral("bob-1"), QStringLiteral("bob"), stamp(at), false,
        QStringLiteral("tea at five?"));
    const QString red = KxSaveFolders::fileIn(KxSaveFolders::Images, QStringLiteral("redpic"));
    const QString blue = KxSaveFolders::fileIn(KxSaveFolders::Images, QStringLiteral("bluepic"));
    // The format is named because "redpic" has no suffix from which Qt could choose one.
    ASSERT_TRUE(kxclienttest::solidImage(QSize(120, 90), qRgb(220, 20, 20)).save(red, "PNG"));
    ASSERT_TRUE(kxclienttest::solidImage(QSize(120, 90), qRgb(20, 40, 220)).save(blue, "PNG"));
    storePicture(QStringLiteral("bob-2"), QStringLiteral("redpic"), stamp(at.addSecs(60)));
    storePicture(QStringLiteral("bob-3"), QStringLiteral("bluepic"), stamp(at.addSecs(120)));

    CKxFriendHisMsg *page = bobsPage();
    // The spy has to exist before the first export, since the signal is looked for as soon as the
    // slot returns, without a wait.
    QSignalSpy finished(page, &CKxFriendHisMsg::exportFinished);
    const QString text = m_out.filePath(QStringLiteral("bob.txt"));
    const QString archive = m_out.filePath(QStringLiteral("bob.mht"));
    for (const QString &target : { text, archive }) {
        // The file name is handed to the fake before the export asks for one; its suffix is what
        // differs between the two rounds.
        m_dialogs->choose({ target });
        page->SLOT_HistoryExport();
        ASSERT_FALSE(finished.isEmpty());
        // Taking the signal out leaves the spy empty again, so the .mht round cannot pass on the
        // signal of the .txt round.
        ASSERT_TRUE(finished.takeLast().at(1).toBool()) << target.toStdString();
    }
    QFile textFile(text);
    ASSERT_TRUE(textFile.open(QIODevice::ReadOnly));
    const QByteArray bytes = textFile.readAll();
    // FF FE is the byte order mark of little-endian UTF-16. The two bytes are skipped below and
    // the rest halved, as each code unit takes two bytes.
    ASSERT_TRUE(bytes.startsWith("\xff\xfe"));
    EXPECT_TRUE(QString::fromUtf16(
        reinterpret_cast<const char16_t *>(bytes.constData() + 2), (bytes.size() - 2) / 2)
                    .contains(QStringLiteral("tea at five?")));

    // What the browser shows comes from the archive alone.
    ASSERT_TRUE(QFile::remove(red));
    ASSERT_TRUE(QFile::remove(blue));
    const QString picture = m_out.filePath(QStringLiteral("shown.png"));
    QProcess viewer;
    // What kx-mhtview prints on stderr, such as an archive that did not load, then appears in this
    // test's own output.
    viewer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    viewer.start(
        QStringLiteral(KX_MHTVIEW_PROGRAM), { archive, picture, QStringLiteral("tea at five?") });
    ASSERT_TRUE(viewer.waitForStarted());
    // The viewer writes what it shows once the text is there; the pictures are painted once
    // decoded: wait for both colours in what it wrote.
    QImage grab;
    const bool shown = kxtest::waitUntil(
        [&] {
            // The viewer replaces the file through QSaveFile, so a read meets a whole earlier
            // picture or a whole new one. Until the first one is written the image is null.
            grab = QImage(picture);
            // Each picture has 120 x 90 = 10800 pixels; three quarters, 8100, must be near its
            // colour, which leaves room for blended edges.
            return !grab.isNull() && pixelsNear(grab, qRgb(220, 20, 20)) > 120 * 90 * 3 / 4
                && pixelsNear(grab, qRgb(20, 40, 220)) > 120 * 90 * 3 / 4;
        },
        60000);
    // The viewer's timer goes on writing, so it is ended here; waiting for its end keeps it from
    // writing into the folder while that is being removed.
    viewer.kill();
    viewer.waitForFinished();
    ASSERT_FALSE(grab.isNull()) << "the viewer showed no text of the conversation";
    // Kept before the colours are judged, so a failed run leaves its picture to look at.
    grab.save(kxtest::grabFolder() + QStringLiteral("/exported-archive.png"));
    EXPECT_TRUE(shown) << "red " << pixelsNear(grab, qRgb(220, 20, 20)) << ", blue "
                       << pixelsNear(grab, qRgb(20, 40, 220));
}
