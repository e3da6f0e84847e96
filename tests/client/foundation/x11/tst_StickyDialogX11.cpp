// The sticky dialog on an X server of its own: the companion follows its owner, Alt+F4 and
// Escape leave it open, and its close takes the companion along.
#include "KxClientWindows.h"
#include "KxX11Input.h"
#include "controls/CKxPushButton.h"
#include "foundation/CKxStickyDialog.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The login form's way: the subclass sets the companion and its placement.
class Owner : public CKxStickyDialog
{
public:
    // Asks for a close button and has no parent. The 400 by 300 is passed unscaled, unlike the
    // placement rectangles in the tests.
    Owner()
        : CKxStickyDialog(KX_SYSTEM_BUTTON_CLOSE, nullptr, 400, 300, QString())
    {
    }
    // The pointer is kept in the owner but the placement in the companion. An empty rectangle
    // stands for covering the owner's whole area.
    void adopt(CKxStickyDialog *companion, const QRect &placement)
    {
        m_pCompanion = companion;
        // C++ lets a subclass reach a protected member of another object only through its own
        // type, hence the cast. The companion must therefore really be an Owner, as it is in both
        // tests.
        static_cast<Owner *>(companion)->m_companionRect = placement;
    }
};

class StickyDialogX11 : public kxclienttest::WindowTest
{
protected:
    void TearDown() override
    {
        // Objects given to deleteLater() wait for an event loop that the test never enters.
        // Sending those events here destroys them before the base class takes its set-up down.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        WindowTest::TearDown();
    }
};

} // namespace

TEST_F(StickyDialogX11, TheCompanionFollowsEveryMoveAndResize)
{
    for (const bool placed : { true, false }) {
        SCOPED_TRACE(placed ? "placed" : "covering the client area");
        Owner owner;
        QPointer<Owner> companion = new Owner;
        const QRect placement(f(10), f(20), f(120), f(60));
        // The companion is set before the owner is first shown, since the test expects that show
        // to bring up both windows.
        owner.adopt(companion, placed ? placement : QRect());
        owner.move(200, 150);
        owner.show();
        ASSERT_TRUE(kxtest::waitUntil([&] { return owner.windowHandle()->isExposed(); }));
        ASSERT_TRUE(companion->isVisible());
        // Worked out afresh at each call from where the owner is now. With a factor of 1 and the
        // owner's area starting at (200, 150), the placed companion belongs at (210, 170) with a
        // size of 120 by 60.
        const auto expected = [&] {
            const QRect local = placed ? placement : QRect(0, 0, owner.width(), owner.height());
            return QRect(owner.mapToGlobal(local.topLeft()), local.size());
        };
        EXPECT_TRUE(kxtest::waitUntil([&] { return companion->geometry() == expected(); }));
        EXPECT_EQ(owner.GetCompanionRect(), expected());

        owner.move(320, 260);
        // Read without a wait: the companion has to be moved within the owner's move() call. The
        // geometry after a resize is polled instead.
        EXPECT_EQ(companion->pos(), expected().topLeft());
        owner.resize(500, 380);
        EXPECT_TRUE(kxtest::waitUntil([&] { return companion->geometry() == expected(); }));

        // A drag by the title (above the companion): the companion is where it belongs when
        // the drag ends.
        if (placed) {
            kxtest::X11Input server;
            ASSERT_TRUE(server.isValid());
            // The grip is f(12) below the top edge while the placed companion starts at f(20). In
            // the covering round the companion would lie over this point, so the drag is left out
            // there.
            const QPoint grip = owner.mapToGlobal(QPoint(owner.width() / 2, f(12)));
            server.drag(grip, grip + QPoint(90, 70));
            // Waits for the owner to leave its old position first; otherwise the next check could
            // pass on the old geometry before the drag had any effect.
            EXPECT_TRUE(kxtest::waitUntil([&] { return owner.pos() != QPoint(320, 260); }));
            EXPECT_TRUE(kxtest::waitUntil([&] { return companion->geometry() == expected(); }));
        }

        owner.hide();
        EXPECT_FALSE(companion->isVisible());
        // Moved while both are hidden, so the next show must place the companion anew and not
        // bring it back where it was.
        owner.move(100, 100);
        owner.show();
        EXPECT_TRUE(companion->isVisible());
        EXPECT_TRUE(kxtest::waitUntil([&] { return companion->geometry() == expected(); }))
            << companion->geometry().x() << "," << companion->geometry().y() << " "
            << expected().x() << "," << expected().y() << " " << owner.pos().x() << ","
            << owner.pos().y();
    }
}

TEST_F(StickyDialogX11, AltF4AndEscapeLeaveItOpenItsCloseTakesTheCompanion)
{
    Owner owner;
    QPointer<Owner> companion = new Owner;
    owner.adopt(companion, QRect());
    // The login form and its companion point at each other.
    companion->adopt(&owner, QRect());
    owner.show();
    ASSERT_TRUE(kxtest::waitUntil([&] { return owner.windowHandle()->isExposed(); }));

    // Pressed and not released, so the dialog still counts Alt as held when close() is called.
    QTest::keyPress(&owner, Qt::Key_Alt);
    EXPECT_TRUE(owner.isAltDown());
    // close() returns false when the close event is ignored.
    EXPECT_FALSE(owner.close()); // what Alt+F4 asks
    EXPECT_TRUE(owner.isVisible());
    QTest::keyRelease(&owner, Qt::Key_Alt);
    EXPECT_FALSE(owner.isAltDown());
    QTest::keyClick(&owner, Qt::Key_Escape);
    EXPECT_TRUE(owner.isVisible());

    // Alt is up again by now, so the same dialog that refused to close above accepts it from its
    // button.
    owner.GetCloseButton()->click();
    EXPECT_FALSE(owner.isVisible());
    // The companion is deleted later, not inside the click. Once the pending deletions are sent,
    // the QPointer turns null, and the owner must not keep the old address either.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(companion.isNull());
    EXPECT_EQ(owner.companion(), nullptr);
}
