/*
 * Checks the window operations on real QWindow objects: bringing to the front, the shadow, and
 * staying on top with or without focus. It also covers two answers worked out from outside a
 * window, namely whether an input method composes and where the taskbar lies. Focus and exposure
 * come from the window system later than the call that causes them, so the tests wait for them in
 * the event loop. The operations tried here accept a null window, and a changed hint must not
 * disturb the window's other properties.
 */
#include "KxTestLoop.h"

#include "platform/CWindowFacility.h"
#include "platform/KxPlatform.h"
#include "platform/fakes/FakeWindowFacility.h"

#include <QGuiApplication>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

TEST(WindowFacility, LinuxBringsAWindowToTheFront)
{
    CWindowFacility facility;
    facility.bringToFront(nullptr);
    QWindow first;
    QWindow second;
    first.setGeometry(10, 10, 100, 80);
    second.setGeometry(20, 20, 100, 80);
    first.show();
    second.show();
    facility.bringToFront(&second);
    // The second window must really have the focus first; otherwise the first could still hold it
    // from show, and the next step would prove nothing.
    ASSERT_TRUE(kxtest::waitUntil([&] { return QGuiApplication::focusWindow() == &second; }));
    facility.bringToFront(&first);
    EXPECT_TRUE(kxtest::waitUntil([&] { return QGuiApplication::focusWindow() == &first; }));
}

TEST(WindowFacility, LinuxDropShadowIsAHintOnTheSameNativeWindow)
{
    CWindowFacility facility;
    facility.removeDropShadow(nullptr);
    QWindow window;
    window.setFlags(Qt::Popup);
    window.create();
    const WId id = window.winId();
    facility.removeDropShadow(&window);
    EXPECT_TRUE(window.flags().testFlag(Qt::NoDropShadowWindowHint));
    // The window type sits in the same value as the hints, so overwriting the flags to set one
    // hint would lose Popup.
    EXPECT_EQ(window.flags() & Qt::WindowType_Mask, Qt::Popup);
    // Another id would mean that the native window was destroyed and made again.
    EXPECT_EQ(window.winId(), id);
}

TEST(WindowFacility, FakeStandsInAndRecords)
{
    EXPECT_NE(dynamic_cast<CWindowFacility *>(KxPlatform::windowFacility().get()), nullptr);
    auto fake = std::make_shared<FakeWindowFacility>();
    {
        KxPlatform::ScopedOverride<IWindowFacility> scope(&KxPlatform::setWindowFacility, fake);
        QWindow window;
        window.show();
        KxPlatform::windowFacility()->removeDropShadow(&window);
        KxPlatform::windowFacility()->bringToFront(&window);
        // Only the two calls through the accessor are recorded, in the order they were made.
        ASSERT_EQ(fake->calls().size(), 2);
        EXPECT_EQ(fake->calls().at(0).what, QStringLiteral("removeDropShadow"));
        EXPECT_EQ(fake->calls().at(1).what, QStringLiteral("bringToFront"));
        EXPECT_EQ(fake->calls().at(1).window, &window);
        EXPECT_TRUE(fake->calls().at(1).visible);
        EXPECT_EQ(fake->count(QStringLiteral("bringToFront")), 1);
    }
    EXPECT_NE(dynamic_cast<CWindowFacility *>(KxPlatform::windowFacility().get()), nullptr);
}

TEST(WindowFacility, LinuxKeepsAWindowAboveWithoutTheFocus)
{
    CWindowFacility facility;
    facility.keepAboveWithoutFocus(nullptr);
    QWindow window;
    // This window is never shown, so its flags and geometry are checked without a window manager
    // having a say.
    window.setGeometry(30, 40, 120, 50);
    facility.keepAboveWithoutFocus(&window);
    EXPECT_TRUE(window.flags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(window.flags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_EQ(window.geometry(), QRect(30, 40, 120, 50));
}

TEST(WindowFacility, LinuxTopMostTogglesTheHintInPlace)
{
    CWindowFacility facility;
    facility.setTopMost(nullptr, true);
    QWindow window;
    window.setGeometry(30, 40, 120, 50);
    window.show();
    // The hint is to change on a window already on screen, where a careless switch could move it
    // or replace its native window.
    ASSERT_TRUE(kxtest::waitUntil([&] { return window.isExposed(); }));
    const WId id = window.winId();
    facility.setTopMost(&window, true);
    EXPECT_TRUE(window.flags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(window.geometry(), QRect(30, 40, 120, 50));
    facility.setTopMost(&window, false);
    EXPECT_FALSE(window.flags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(window.geometry(), QRect(30, 40, 120, 50));
    EXPECT_EQ(window.winId(), id);
}

TEST(WindowFacility, InputMethodLayoutByTheStartedModule)
{
    struct Row
    {
        const char *name;
        // Null here and in modifiers means that the variable is unset, not set to an empty text.
        const char *module;
        const char *modifiers;
        bool composes;
    };
    // A module that is set decides alone, so simple beats @im=ibus. Without one the X modifiers
    // are asked, and there @im=none counts as no input method.
    const Row rows[] = {
        { "nothing known", nullptr, nullptr, false },
        { "ibus", "ibus", nullptr, true },
        { "fcitx by its X modifiers", nullptr, "@im=fcitx", true },
        { "the compose table", "compose", nullptr, false },
        { "no X input method", nullptr, "@im=none", false },
        { "the module wins over the modifiers", "simple", "@im=ibus", false },
    };
    // The environment belongs to the whole process, so both values are put back at the end. A null
    // result means unset and differs from empty, which lets the restore tell the two apart.
    const QByteArray savedModule = qgetenv("QT_IM_MODULE");
    const QByteArray savedModifiers = qgetenv("XMODIFIERS");
    // One object serves all rows, so the variables have to be read at each call and not remembered
    // from the first.
    CWindowFacility facility;
    for (const Row &row : rows) {
        row.module ? qputenv("QT_IM_MODULE", row.module) : qunsetenv("QT_IM_MODULE");
        row.modifiers ? qputenv("XMODIFIERS", row.modifiers) : qunsetenv("XMODIFIERS");
        EXPECT_EQ(facility.isImeKeyboardLayout(), row.composes) << row.name;
    }
    savedModule.isNull() ? qunsetenv("QT_IM_MODULE") : qputenv("QT_IM_MODULE", savedModule);
    savedModifiers.isNull() ? qunsetenv("XMODIFIERS") : qputenv("XMODIFIERS", savedModifiers);
}

TEST(WindowFacility, TheTaskbarIsWhatTheWorkAreaLeaves)
{
    struct Row
    {
        const char *name;
        QRect available;
        TaskbarPlace::Edge edge;
        QRect bar;
    };
    const QRect screen(0, 0, 1920, 1080);
    // The bar is the strip between screen and work area, along the full side. For the bottom row
    // the work area ends at 1040 of 1080, which leaves 40 pixels from y 1040; for the right row
    // 1920 - 1860 leaves 60 from x 1860.
    const Row rows[] = {
        { "bottom", QRect(0, 0, 1920, 1040), TaskbarPlace::Bottom, QRect(0, 1040, 1920, 40) },
        { "top", QRect(0, 30, 1920, 1050), TaskbarPlace::Top, QRect(0, 0, 1920, 30) },
        { "left", QRect(60, 0, 1860, 1080), TaskbarPlace::Left, QRect(0, 0, 60, 1080) },
        { "right", QRect(0, 0, 1860, 1080), TaskbarPlace::Right, QRect(1860, 0, 60, 1080) },
        // No panel: an empty bar under the screen.
        { "none", screen, TaskbarPlace::Bottom, QRect(0, 1080, 1920, 0) },
    };
    for (const Row &row : rows) {
        const TaskbarPlace place = TaskbarPlace::fromScreen(screen, row.available);
        EXPECT_EQ(place.edge, row.edge) << row.name;
        EXPECT_EQ(place.rect, row.bar) << row.name;
        EXPECT_EQ(place.workArea, row.available) << row.name;
    }
}
