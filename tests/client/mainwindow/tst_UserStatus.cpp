// The presence button: the picture of each presence, a repeated presence, and its menu.
#include "KxClientWindows.h"
#include "controls/CKxImage.h"
#include "controls/CKxMenu.h"
#include "mainwindow/CKxUserStatus.h"

#include <QAction>
#include <QLayout>

#include <gtest/gtest.h>

namespace {

class UserStatusTest : public kxclienttest::WindowTest
{
};

// Builds the full resource path that shownImagePath() reports, so the tests name only the file:
// "busy_small.png" gives ":/Userstatus/skin/userstatus/busy_small.png".
QString picture(const char *file)
{
    return QStringLiteral(":/Userstatus/skin/userstatus/%1").arg(QString::fromLatin1(file));
}

} // namespace

TEST_F(UserStatusTest, ThePictureOfEachPresence)
{
    struct Row
    {
        int status;
        const char *file;
    };
    // Presence 1 stands last on purpose of order: a new button already has it, and setting it
    // again would change nothing and keep the large picture. Coming from 5 it is a real change and
    // gives the small online picture, the same one as 3.
    const Row rows[] = {
        { 0, "offline_small.png" },
        { 2, "leave_small.png" },
        { 3, "online_small.png" },
        { 4, "distorted_small.png" },
        { 5, "busy_small.png" },
        { 1, "online_small.png" },
    };
    CKxUserStatus status(nullptr, true);
    EXPECT_EQ(status.userStatus(), 1);
    EXPECT_EQ(status.shownImagePath(), picture("online_big.png"));
    for (const Row &row : rows) {
        status.setUserStatus(row.status);
        EXPECT_EQ(status.userStatus(), row.status);
        EXPECT_EQ(status.shownImagePath(), picture(row.file)) << row.status;
        EXPECT_FALSE(status.statusImage()->pixmap(Qt::ReturnByValue).isNull()) << row.status;
    }
    // Above 5: no picture, the value kept.
    status.setUserStatus(6);
    EXPECT_EQ(status.userStatus(), 6);
    EXPECT_TRUE(status.shownImagePath().isEmpty());
    EXPECT_TRUE(status.statusImage()->pixmap(Qt::ReturnByValue).isNull());
}

TEST_F(UserStatusTest, TheSamePresenceAgainChangesNothing)
{
    CKxUserStatus status(nullptr, true);
    // The large online picture survives a repeated "online".
    status.OnlineState();
    EXPECT_EQ(status.shownImagePath(), picture("online_big.png"));
    status.busyAction()->trigger();
    EXPECT_EQ(status.shownImagePath(), picture("busy_small.png"));
    // The cache key identifies the contents of a pixmap. An equal key after the second trigger
    // shows that the picture was not loaded and set again, which comparing paths could not tell.
    const qint64 shown = status.statusImage()->pixmap(Qt::ReturnByValue).cacheKey();
    status.busyAction()->trigger();
    EXPECT_EQ(status.statusImage()->pixmap(Qt::ReturnByValue).cacheKey(), shown);
    status.leaveAction()->trigger();
    EXPECT_EQ(status.userStatus(), 2);
    status.distortedAction()->trigger();
    EXPECT_EQ(status.userStatus(), 4);
}

TEST_F(UserStatusTest, SizesAndTheMenu)
{
    CKxUserStatus compact(nullptr, true);
    CKxUserStatus plain(nullptr, false);
    EXPECT_EQ(compact.size(), QSize(f(16), f(19)));
    EXPECT_EQ(plain.size(), QSize(f(16), f(16)));
    EXPECT_EQ(compact.layout()->contentsMargins(), QMargins(0, f(3), f(1), 0));
    EXPECT_EQ(compact.statusImage()->size(), QSize(f(16), f(16)));
    EXPECT_TRUE(plain.composedStyleSheet().contains(QStringLiteral("rgba(255,255,255,0)")));

    EXPECT_FALSE(compact.isMenuVisible());
    // The order matters as well as the texts, because the loop below compares by position. The
    // count is asserted first, so no index runs past the list.
    const QList<QAction *> entries = compact.menu()->actions();
    ASSERT_EQ(entries.size(), 4);
    const char *texts[] = { "Online", "Away", "Do not disturb", "Busy" };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(entries.at(i)->text(), QString::fromLatin1(texts[i]));
        EXPECT_FALSE(entries.at(i)->icon().isNull());
    }
    // This form of QRect takes the bottom right corner as inclusive, so the width is right - left
    // + 1. Here that gives 0, and the height comes to -f(30).
    EXPECT_EQ(compact.menu()->sliceWidths(),
        QRect(QPoint(f(15), f(35)), QPoint(f(15) - 1, f(35) - f(30) - 1)));
    EXPECT_EQ(compact.menu()->contentsMargins(), QMargins(f(2), f(12), f(2) - 1, f(12) - f(6) - 1));

    compact.move(300, 200);
    compact.show();
    compact.selectUserStatus();
    EXPECT_TRUE(compact.isMenuVisible());
    // The menu opens with its top at the button's lower edge, in screen coordinates, and shifted
    // left by f(20) + f(70). The button is moved well into the screen first, which leaves room for
    // that shift.
    const QPoint corner = compact.mapToGlobal(QPoint(0, compact.height()));
    EXPECT_EQ(compact.menu()->pos(), QPoint(corner.x() - (f(20) + f(70)), corner.y()));
    compact.menu()->hide();
    EXPECT_FALSE(compact.isMenuVisible());
}
