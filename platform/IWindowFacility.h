#pragma once

#include "platform/KxPlatformGlobal.h"

#include <QRect>

class QWindow;

// Where the desktop's taskbar lies: the screen edge it lines, its rectangle and the work area
// the rest of the screen leaves.
struct KXPLATFORM_EXPORT TaskbarPlace
{
    enum Edge { Left, Top, Right, Bottom };
    Edge edge = Bottom;
    QRect rect;
    QRect workArea;

    // The place on a screen from its whole and its available geometry: the side the available
    // area leaves free; the bottom, with an empty rectangle below the screen, when none does.
    static TaskbarPlace fromScreen(const QRect &screen, const QRect &available);
};

// What the widgets ask of the desktop for their top-level windows. Each operation takes the
// widget's native window (QWidget::windowHandle()); a null window is ignored.
class KXPLATFORM_EXPORT IWindowFacility
{
public:
    virtual ~IWindowFacility();
    // Puts the window above the others and gives it the keyboard focus.
    virtual void bringToFront(QWindow *window) = 0;
    // Asks that the window be drawn without the drop shadow the desktop gives menus.
    virtual void removeDropShadow(QWindow *window) = 0;
    // Whether a compositing manager runs, so that translucent windows are see-through.
    virtual bool isCompositingManagerRunning();
    // Keeps the window above the others, also above a full-screen one, without ever taking the
    // keyboard focus from them; where it is and its size stay.
    virtual void keepAboveWithoutFocus(QWindow *window) = 0;
    // Keeps the window above the others (on) or lets it be covered again (off), without moving
    // or resizing it.
    virtual void setTopMost(QWindow *window, bool on) = 0;
    // Whether the keyboard input goes through an input method that composes text (the
    // layouts of Chinese input, for one); false when that cannot be told.
    virtual bool isImeKeyboardLayout();
    // Draws the user's eye to a window that is not in front (its taskbar entry flashes once);
    // nothing for a window in front.
    virtual void alert(QWindow *window);
    // The taskbar of the primary screen (a default place without one).
    virtual TaskbarPlace taskbarPlace();
};
