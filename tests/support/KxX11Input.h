#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

namespace kxtest {

// Real pointer and key input on the X server the program runs on (XTest), for tests registered with
// the X11 option of kx_add_test: the events take the whole way through the server and the platform
// plugin, as a user's would. Every call returns once the server has taken the event; the test
// then spins the event loop until what it expects has happened.
class X11Input
{
public:
    X11Input();
    ~X11Input();
    X11Input(const X11Input &) = delete;
    X11Input &operator=(const X11Input &) = delete;

    // False when there is no X display or no XTest extension.
    bool isValid() const { return m_display != nullptr; }

    void moveTo(QPoint global);
    // button: 1 left, 2 middle, 3 right.
    void press(int button = 1);
    void release(int button = 1);
    // Where the server has a window: its inside, in root coordinates; null when unknown.
    QRect windowGeometry(unsigned long window) const;
    // The top-level windows from the bottom of the stack to its top, and the window that has
    // the keyboard focus (0 for none).
    QList<unsigned long> stackingOrder() const;
    unsigned long inputFocus() const;
    // Presses at from, moves to to in steps of at most `step` pixels, and releases there.
    void drag(QPoint from, QPoint to, int step = 8);

    // Whether the window is mapped and all its ancestors too.
    bool isViewable(unsigned long window) const;
    // A window's title (_NET_WM_NAME, else WM_NAME); empty when it has none.
    QString windowTitle(unsigned long window) const;
    // The top-level window on view whose title is exactly `title`, of any program; 0 for none.
    unsigned long findWindow(const QString &title) const;
    // Gives the window the keyboard focus, as a window manager does when it is clicked.
    void focus(unsigned long window);
    // Presses and releases a key (an X key symbol, XK_...) while the modifier keys are held.
    void tapKey(unsigned long keysym, const QList<unsigned long> &modifiers = {});

    // Moves the pointer to `global` once no program holds the pointer, and listens on the window
    // there, of any program: pointerArrived() holds once the X server has reported the pointer
    // at that place to that window. Its own program reads that report before any press sent
    // after it, so a click that needs the pointer over a control first spins the event loop
    // until pointerArrived() holds, instead of pausing.
    void moveOver(QPoint global);
    bool pointerArrived();
    // The deepest window at a place of the screen, of any program; 0 for none.
    unsigned long windowAt(QPoint global) const;
    // Whether a program holds the keyboard (an open menu does).
    bool keyboardHeld();

private:
    void *m_display = nullptr;
    bool pointerFree();
    void startMove();
    void unwatch();

    unsigned long m_watched = 0;
    QPoint m_watchedAt;
    bool m_moved = false;
    bool m_arrived = false;
    int m_xiOpcode = 0;
};

} // namespace kxtest
