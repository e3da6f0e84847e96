// The transfers tab of a real chat window as its user sees it after a drop, at the UI factor of
// the screen: the side tab strip beside the conversation, the file's row with its name drawn.
#include "KxClientCoreTest.h"
#include "KxClientTestSupport.h"
#include "KxClientWindows.h"
#include "KxGrab.h"
#include "KxTestLoop.h"
#include "chat/CChatDialog.h"
#include "chat/CKXChatTab.h"
#include "fileshare/CKXFileTransmit.h"
#include "fileshare/CKXFileTransmitItem.h"
#include "filetransfer/CIMFileTransferManager.h"
#include "foundation/Localizer.h"
#include "input/CKXEmotionToolbar.h"
#include "input/CKXTextToolbar.h"
#include "messageview/CKXWebView.h"
#include "messageview/transfer/CKxMsgSender.h"
#include "resources/KxClientResources.h"

#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QUrl>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

#define KX_FILES_PASTE(a, b) a##b
#define KX_FILES_NAME(a, b) KX_FILES_PASTE(a, b)
#define KX_FILES_SUITE KX_FILES_NAME(ChatFilesLookOn, KX_SCREEN)

namespace {

const char kLookFixture[] = R"({
  "enterprise": {"appKey": "velka-test"},
  "im": {"key": "VelkaTestKey0001"},
  "servers": {"user_server": {"ip": "127.0.0.1"}, "file_server": {"ip": "127.0.0.1"}},
  "users": [
    {"username": "alice", "password": "alice-pass", "accessToken": "alice-token",
     "privileges": {"FILE_ACCESS": "1"}},
    {"username": "bob", "password": "bob-pass", "accessToken": "bob-token"}
  ]
})";

class KX_FILES_SUITE : public kxclienttest::ClientCoreTest
{
protected:
    void TearDown() override
    {
        window.reset();
        CKxMsgSender::Release();
        CKXTextToolbar::Release();
        CKXEmotionToolbar::Release();
        CIMFileTransferManager::Release();
        kxclienttest::ClientCoreTest::TearDown();
    }
    // The block's darkest grey: text drawn in it is far darker than the light page.
    static int darkest(const QImage &image, const QRect &block)
    {
        int dark = 255;
        for (int y = block.top(); y <= block.bottom(); ++y)
            for (int x = block.left(); x <= block.right(); ++x)
                dark = qMin(dark, qGray(image.pixel(x, y)));
        return dark;
    }

    kxclienttest::ScreenFactor f;
    std::unique_ptr<CChatDialog> window;
    kxtest::TempDataRoot files;
};

} // namespace

TEST_F(KX_FILES_SUITE, ADroppedFileShowsItsRowInTheTransfersTab)
{
    startClient(kLookFixture, "alice", "alice-pass");
    ASSERT_FALSE(HasFatalFailure());
    KxInitClientResources();
    window
        = std::make_unique<CChatDialog>(nullptr, 0, QStringLiteral("bob"), QStringLiteral("alice"));
    window->move(20, 20);
    window->show();
    ASSERT_TRUE(kxtest::waitUntil([this] { return window->windowHandle()->isExposed(); }));
    // As the main window does once it shows a window: the view then loads its page.
    window->CheckNewMessage();
    ASSERT_TRUE(kxtest::waitUntil([this] { return window->view()->isPageLoaded(); }, 20000));
    const int before = window->width();

    const QString path = files.filePath(QStringLiteral("quarterly-report.pdf"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'r'));
    }
    QMimeData data;
    data.setUrls({ QUrl::fromLocalFile(path) });
    QDropEvent drop(QPoint(30, 30), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // The application delivers a drop only during a drag of its own: straight to the handler.
    static_cast<QObject *>(window.get())->event(&drop);

    ASSERT_NE(window->fileTransmit(), nullptr);
    ASSERT_EQ(window->fileTransmit()->GetTaskCount(), 1);
    CKXFileTransmitItem *row = window->fileTransmit()->items().first();
    // bob is not connected: the online offer waits, so the row stays as the user sees it.
    ASSERT_TRUE(kxtest::waitUntil([&] { return row->isBuilt(); }, 20000));
    ASSERT_TRUE(kxtest::waitForPostedEvents());

    CKXChatTab *strip = window->chatTab();
    ASSERT_NE(strip, nullptr);
    EXPECT_TRUE(strip->isVisible());
    EXPECT_EQ(strip->CurrentTab(), 0);
    ASSERT_NE(strip->Item(0), nullptr);
    EXPECT_EQ(strip->Item(0)->text(),
        Localizer::GetInstance()->Translate(QStringLiteral("IDS_TAB_TRANSMIT_FILE")));
    EXPECT_NE(strip->Item(0)->text(), QStringLiteral("IDS_TAB_TRANSMIT_FILE"));
    // The window grew for the tab; the strip lies right of the conversation.
    EXPECT_GT(window->width(), before);
    const QRect view(window->view()->mapTo(window.get(), QPoint(0, 0)), window->view()->size());
    const QRect side(strip->mapTo(window.get(), QPoint(0, 0)), strip->size());
    EXPECT_GE(side.left(), view.right());
    EXPECT_LE(side.right(), window->width());

    const QImage shot
        = kxtest::grabToFile(window.get(), QStringLiteral("transfers-%1").arg(f.factor()));
    ASSERT_FALSE(shot.isNull());
    const QRect name(row->nameLabel()->mapTo(window.get(), QPoint(0, 0)), row->nameLabel()->size());
    ASSERT_TRUE(side.contains(name)) << name.x() << "," << name.y();
    EXPECT_TRUE(row->nameLabel()->text().startsWith(QStringLiteral("quarterly-report.pdf")));
    // The name is drawn: dark text on the light row.
    EXPECT_LT(darkest(shot, name), 110);
    EXPECT_GT(qGray(shot.pixel(side.right() - f(4), side.bottom() - f(4))), 200);

    // Its end closes the tab and gives the width back.
    window->fileTransmit()->CancelAllTasks();
    EXPECT_FALSE(strip->IsTabVisible(0));
    EXPECT_EQ(window->width(), before);
}
