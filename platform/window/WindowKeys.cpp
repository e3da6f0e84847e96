/*
 * Translates Qt key events into the virtual-key codes and packed lParam bits of window messages,
 * and keeps the modifier state that handlers query while a message is processed. The code lookup
 * tries the keypad, then computed ranges, then a table. The lParam builder relies on the
 * extended-key test for one of its bits. Modifier state is separate from both: it is one
 * process-wide value that must be set before GetKeyState is asked, since nothing here updates it
 * from an event.
 */
#include "platform/window/WindowKeys.h"

#include <QKeyEvent>

#include <atomic>

namespace {

struct KeyCode
{
    int key;
    UINT vk;
};

// Searched from the top by Qt key, so several Qt keys may share one code, but a Qt key listed
// twice would only ever give its first entry. Letters, digits, function keys and plus are absent
// because VirtualKeyFromQt answers them before it gets here.
const KeyCode kKeys[] = {
    { Qt::Key_Backspace, VK_BACK },
    { Qt::Key_Tab, VK_TAB },
    { Qt::Key_Backtab, VK_TAB },
    { Qt::Key_Clear, VK_CLEAR },
    { Qt::Key_Return, VK_RETURN },
    { Qt::Key_Enter, VK_RETURN },
    { Qt::Key_Shift, VK_SHIFT },
    { Qt::Key_Control, VK_CONTROL },
    { Qt::Key_Alt, VK_MENU },
    { Qt::Key_AltGr, VK_MENU },
    { Qt::Key_Pause, VK_PAUSE },
    { Qt::Key_CapsLock, VK_CAPITAL },
    { Qt::Key_Escape, VK_ESCAPE },
    { Qt::Key_Space, VK_SPACE },
    { Qt::Key_PageUp, VK_PRIOR },
    { Qt::Key_PageDown, VK_NEXT },
    { Qt::Key_End, VK_END },
    { Qt::Key_Home, VK_HOME },
    { Qt::Key_Left, VK_LEFT },
    { Qt::Key_Up, VK_UP },
    { Qt::Key_Right, VK_RIGHT },
    { Qt::Key_Down, VK_DOWN },
    { Qt::Key_Print, VK_SNAPSHOT },
    { Qt::Key_Insert, VK_INSERT },
    { Qt::Key_Delete, VK_DELETE },
    { Qt::Key_Help, VK_HELP },
    { Qt::Key_Meta, VK_LWIN },
    { Qt::Key_Super_L, VK_LWIN },
    { Qt::Key_Super_R, VK_RWIN },
    { Qt::Key_Menu, VK_APPS },
    { Qt::Key_NumLock, VK_NUMLOCK },
    { Qt::Key_ScrollLock, VK_SCROLL },
    // The US layout's symbol keys, unshifted and shifted.
    { Qt::Key_Semicolon, VK_OEM_1 },
    { Qt::Key_Colon, VK_OEM_1 },
    { Qt::Key_Equal, VK_OEM_PLUS },
    { Qt::Key_Comma, VK_OEM_COMMA },
    { Qt::Key_Less, VK_OEM_COMMA },
    { Qt::Key_Minus, VK_OEM_MINUS },
    { Qt::Key_Underscore, VK_OEM_MINUS },
    { Qt::Key_Period, VK_OEM_PERIOD },
    { Qt::Key_Greater, VK_OEM_PERIOD },
    { Qt::Key_Slash, VK_OEM_2 },
    { Qt::Key_Question, VK_OEM_2 },
    { Qt::Key_QuoteLeft, VK_OEM_3 },
    { Qt::Key_AsciiTilde, VK_OEM_3 },
    { Qt::Key_BracketLeft, VK_OEM_4 },
    { Qt::Key_BraceLeft, VK_OEM_4 },
    { Qt::Key_Backslash, VK_OEM_5 },
    { Qt::Key_Bar, VK_OEM_5 },
    { Qt::Key_BracketRight, VK_OEM_6 },
    { Qt::Key_BraceRight, VK_OEM_6 },
    { Qt::Key_Apostrophe, VK_OEM_7 },
    { Qt::Key_QuoteDbl, VK_OEM_7 },
    { Qt::Key_Exclam, '1' },
    { Qt::Key_At, '2' },
    { Qt::Key_NumberSign, '3' },
    { Qt::Key_Dollar, '4' },
    { Qt::Key_Percent, '5' },
    { Qt::Key_AsciiCircum, '6' },
    { Qt::Key_Ampersand, '7' },
    { Qt::Key_Asterisk, '8' },
    { Qt::Key_ParenLeft, '9' },
    { Qt::Key_ParenRight, '0' },
};

} // namespace

namespace KxWin {

UINT VirtualKeyFromQt(int key, Qt::KeyboardModifiers modifiers)
{
    // Must come before the plain digit range: Key_5 with the keypad modifier gives 0x60 + 5 =
    // 0x65, without it '5' (0x35). Keypad keys not named here, such as Enter or Home, fall through
    // to the general lookup.
    if (modifiers & Qt::KeypadModifier) {
        if (key >= Qt::Key_0 && key <= Qt::Key_9)
            return VK_NUMPAD0 + UINT(key - Qt::Key_0);
        switch (key) {
        case Qt::Key_Asterisk:
            return VK_MULTIPLY;
        case Qt::Key_Plus:
            return VK_ADD;
        case Qt::Key_Minus:
            return VK_SUBTRACT;
        case Qt::Key_Period:
        case Qt::Key_Comma:
            return VK_DECIMAL;
        case Qt::Key_Slash:
            return VK_DIVIDE;
        default:
            break;
        }
    }
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return 'A' + UINT(key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return '0' + UINT(key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return VK_F1 + UINT(key - Qt::Key_F1);
    if (key == Qt::Key_Plus)
        return VK_OEM_PLUS;
    for (const KeyCode &code : kKeys) {
        if (code.key == key)
            return code.vk;
    }
    return 0;
}

bool IsExtendedKey(int key)
{
    switch (key) {
    case Qt::Key_Insert:
    case Qt::Key_Delete:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Enter:
    case Qt::Key_Print:
    case Qt::Key_NumLock:
    case Qt::Key_Menu:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
        return true;
    default:
        return false;
    }
}

LPARAM KeyMessageLParam(const QKeyEvent *event, bool release)
{
    // X11 key codes are the evdev codes plus 8, which in turn are the keyboard's scan codes.
    const quint32 native = event->nativeScanCode();
    // Codes below 8, including 0 for an event without one, give 0 instead of wrapping round. The
    // mask keeps the scan code within bits 16 to 23, clear of the flags above.
    const quint32 scan = native >= 8 ? (native - 8) & 0xFF : 0;
    quint32 value = 1u | (scan << 16);
    if (IsExtendedKey(event->key()))
        value |= 1u << 24;
    if (event->modifiers() & Qt::AltModifier)
        value |= 1u << 29;
    // A release sets bit 30 whether or not it is an auto-repeat, so the repeat test matters only
    // for presses.
    if (release)
        value |= (1u << 30) | (1u << 31);
    else if (event->isAutoRepeat())
        value |= 1u << 30;
    // Going through qint32 sign-extends a release, whose bit 31 is set, to a negative LPARAM. X11
    // code 38 is scan code 30 (0x1E): its plain press gives 0x001E0001, its release the 32-bit
    // pattern 0xC01E0001.
    return LPARAM(qint32(value));
}

} // namespace KxWin

namespace {

// Qt modifier flags held as an int; 0 means that no modifier is held.
std::atomic<int> g_modifiers { 0 };

} // namespace

namespace KxWin {

Qt::KeyboardModifiers KeyModifiers()
{
    return Qt::KeyboardModifiers(g_modifiers.load());
}

void SetKeyModifiers(Qt::KeyboardModifiers modifiers)
{
    g_modifiers.store(int(modifiers));
}

short GetKeyState(int virtualKey)
{
    const Qt::KeyboardModifiers held = KeyModifiers();
    bool down = false;
    if (virtualKey == VK_SHIFT)
        down = held & Qt::ShiftModifier;
    else if (virtualKey == VK_CONTROL)
        down = held & Qt::ControlModifier;
    else if (virtualKey == VK_MENU)
        down = held & Qt::AltModifier;
    // As a short, 0x8000 is -32768, hence the negative answer. The low bit, which Windows uses for
    // toggle state, is never set.
    return down ? short(0x8000) : short(0);
}

} // namespace KxWin
