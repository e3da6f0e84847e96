// Files dropped on a window from another program: a window that accepts files takes only a
// drag of local files and gets one WM_DROPFILES with their paths and the client point.
#include "RecordingWnd.h"
#include "platform/window/WindowDrops.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

TEST(WindowDrops, LocalFilesArriveWithTheirPointAndOtherPayloadsAreRefused)
{
    RecordingWnd window;
    ASSERT_TRUE(window.CreateEx(
        0, QStringLiteral("drops"), WS_POPUP, QRect(100, 100, 200, 150), nullptr, 0, 0));
    QWidget *host = window.GetHostWidget();
    ASSERT_TRUE(host);
    EXPECT_FALSE(host->acceptDrops()) << "off until the window asks";
    window.DragAcceptFiles(true);
    EXPECT_TRUE(host->acceptDrops());
    QStringList files;
    QPoint point;
    UINT pastTheEnd = 1;
    // Reads the drop while the message is being handled and answers it itself, so the window's own
    // procedure never sees WM_DROPFILES here.
    window.onMessage = [&](UINT message, WPARAM wParam, LPARAM, LRESULT *) {
        if (message != WM_DROPFILES)
            return false;
        const auto drop = HDROP(wParam);
        // The index 0xFFFFFFFF asks for the number of files instead of a name.
        const UINT count = KxWin::DragQueryFile(drop, 0xFFFFFFFFu, nullptr);
        for (UINT i = 0; i < count; ++i) {
            QString file;
            KxWin::DragQueryFile(drop, i, &file);
            files << file;
        }
        // Valid indexes end at count - 1, so count is the first one past the end. The variable
        // starts at 1, so the 0 expected later must come from this call.
        pastTheEnd = KxWin::DragQueryFile(drop, count, nullptr);
        KxWin::DragQueryPoint(drop, &point);
        return true;
    };
    struct Row
    {
        const char *name;
        QList<QUrl> urls;
        bool taken;
        QStringList files;
    };
    // The first row mixes three addresses: the link is left out and the two files keep their
    // order. A drag without a single local file is refused.
    const Row rows[] = {
        { "two files and a link",
            { QUrl::fromLocalFile(QStringLiteral("/tmp/a b.txt")),
                QUrl(QStringLiteral("https://example.com/x")),
                QUrl::fromLocalFile(QStringLiteral("/tmp/c.png")) },
            true, { QStringLiteral("/tmp/a b.txt"), QStringLiteral("/tmp/c.png") } },
        { "a link alone", { QUrl(QStringLiteral("https://example.com/x")) }, false, {} },
        { "nothing", {}, false, {} },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        files.clear();
        window.messages.clear();
        QMimeData data;
        data.setUrls(row.urls);
        QDragEnterEvent enter(
            QPoint(12, 34), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(host, &enter);
        EXPECT_EQ(enter.isAccepted(), row.taken);
        QDropEvent drop(QPoint(12, 34), Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
        // The drop is sent even after a refused enter, so the rows without files also show that a
        // drop by itself raises no message.
        QCoreApplication::sendEvent(host, &drop);
        EXPECT_EQ(window.count(WM_DROPFILES), row.taken ? 1 : 0);
        EXPECT_EQ(files, row.files);
        // Both values are written by the handler alone; in a refused row they would still hold
        // what the first row left.
        if (row.taken) {
            EXPECT_EQ(point, QPoint(12, 34));
            EXPECT_EQ(pastTheEnd, 0u);
        }
    }
    EXPECT_EQ(KxWin::DragQueryFile(nullptr, 0xFFFFFFFFu, nullptr), 0u);
    EXPECT_FALSE(KxWin::DragQueryPoint(nullptr, &point));
    window.DestroyWindow();
}
