#pragma once

#include "platform/KxPlatformGlobal.h"

#include <QAbstractNativeEventFilter>
#include <QHash>
#include <QObject>

// System-wide hot keys as the desktop's RegisterHotKey gives them: a key with modifiers,
// grabbed on the root window of the X server (with and without Num Lock and Caps Lock, which
// the user must not have to mind), reported as hotKeyPressed while the event loop runs.
// GUI thread.
class KXPLATFORM_EXPORT CGlobalHotKeys : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT
public:
    // The modifier bits of the desktop's hot keys.
    enum Modifier { ModAlt = 0x1, ModControl = 0x2, ModShift = 0x4, ModWin = 0x8 };

    explicit CGlobalHotKeys(QObject *parent = nullptr);
    ~CGlobalHotKeys() override;

    // Grabs the key under an id of the caller's; false when the display has no such key, when
    // another id or another program holds the combination, or there is no X display.
    bool registerHotKey(int id, int modifiers, int virtualKey);
    bool unregisterHotKey(int id);
    bool isRegistered(int id) const { return m_keys.contains(id); }

    // The X key symbol of a desktop key code (letters, digits, F1 to F24, a few more); 0 for
    // one it does not know.
    static unsigned long keysymOfVirtualKey(int virtualKey);

    bool nativeEventFilter(const QByteArray &eventType, void *message, long *result) override;

signals:
    void hotKeyPressed(int id);

private:
    struct Grab
    {
        unsigned int keycode = 0;
        unsigned int modifiers = 0;
    };
    QHash<int, Grab> m_keys;
};
