/*
 * Implements a single-line edit box that keeps its text, caret, selection and scrolling itself and
 * paints them. The selection is the range between the caret and the anchor, and m_firstVisible is
 * the first character drawn when the text is wider than its area. Keys, characters, input-method
 * results and mouse events change these indexes and the buffer; SetCaret then scrolls, and
 * painting turns indexes into pixels through BoundaryX. The hint is held in the buffer like
 * ordinary text, so the code compares the two to tell whether the user has entered anything.
 * CreateObject must run before use, since it sets up the text area and finds the listener.
 */
#include "updater/skin/CxSkinTextBox.h"

#include "platform/draw/CDrawBrush.h"
#include "platform/draw/CDrawDC.h"
#include "platform/draw/CDrawFont.h"
#include "platform/draw/CDrawGraphics.h"
#include "platform/draw/CDrawImage.h"
#include "platform/draw/CDrawStringFormat.h"
#include "platform/window/CWnd.h"
#include "platform/window/KxWindowLayer.h"
#include "platform/window/WindowIme.h"
#include "platform/window/WindowKeys.h"
#include "updater/skin/IHandler.h"
#include "updater/skin/SkinDraw.h"
#include "updater/skin/SkinImageCache.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMimeData>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

const int kFirstCapacity = 256;
// Input-method strings are read into a buffer of this many bytes.
const int kCompositionBytes = 256;

// One clock source shared by all text boxes. While it is empty, now() falls back to its own steady
// timer.
std::function<double()> &caretClock()
{
    static std::function<double()> current;
    return current;
}

// Seconds from an arbitrary start. Callers use differences only, so the start does not matter.
double now()
{
    if (caretClock())
        return caretClock()();
    static QElapsedTimer steady;
    if (!steady.isValid())
        steady.start();
    return double(steady.nsecsElapsed()) / 1e9;
}

// Judges one character at a time; the order of signs, points and digits is not looked at.
bool isNumberChar(QChar c)
{
    return c == QLatin1Char('-') || c == QLatin1Char('.')
        || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// GetKeyState sets the high bit of its short result while the key is down, which makes the value
// negative.
bool held(int virtualKey)
{
    return KxWin::GetKeyState(virtualKey) < 0;
}

// Characters a pasted text may not hold: control characters that break a single line, and the
// quote and backslash.
bool refusedInPaste(QChar c)
{
    switch (c.unicode()) {
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
    // 39 is the apostrophe and 92 the backslash; the double quote (34) passes.
    case 39:
    case 92:
        return true;
    default:
        return false;
    }
}

} // namespace

CxSkinTextBox::CxSkinTextBox()
{
    // A system blink time of zero or less gives no usable timer interval, so 530 ms stands in. The
    // time is kept twice: in milliseconds for the timer and in seconds (0.53) for comparison with
    // now().
    const int blink = KxWindowLayer::systemValues()->caretBlinkTime();
    m_blinkTime = blink > 0 ? blink : 530;
    m_blinkPeriod = m_blinkTime / 1000.0;
    m_lastToggle = now();
    SetCursor(IDC_IBEAM, true);
}

CxSkinTextBox::~CxSkinTextBox()
{
    // The timer's callback captures this, so it has to stop before the members go.
    stopCaretTimer();
    m_backImage = nullptr;
    m_backImageDisabled = nullptr;
    // The measuring graphics may draw on the DC's bitmap, so it goes before the DC is released.
    m_measureGraphics.reset();
    if (m_measureDC)
        ReleaseDC(m_measureDC);
    m_measureDC = nullptr;
    // Only a box that still has the focus switches the host's input method off, and only while the
    // host window exists.
    if (m_focused && m_host && CWnd::IsWindow(m_host->GetSafeHwnd()))
        m_host->SetInputMethodEnabled(false);
    m_focused = false;
}

// Replaces the time source of every text box; an empty function brings the steady clock back.
void CxSkinTextBox::SetClock(std::function<double()> source)
{
    caretClock() = std::move(source);
}

// Content.

bool CxSkinTextBox::grow(int needed)
{
    // needed counts one place more than the text, as the callers pass it.
    if (needed <= m_capacity)
        return true;
    if (m_capacity >= kCapacityLimit)
        return false;
    // Capacity doubles, or jumps to twice the need when doubling is too little: from 256, a need
    // of 257 gives 512 and a need of 600 gives 1200. The limit is applied last, so a need above it
    // fails and leaves the buffer as it was.
    int next = m_capacity ? m_capacity * 2 : kFirstCapacity;
    if (next < needed)
        next = needed * 2;
    next = std::min(next, kCapacityLimit);
    if (next < needed)
        return false;
    m_buffer.reserve(next);
    m_capacity = next;
    return true;
}

void CxSkinTextBox::clearContent()
{
    m_buffer.clear();
    m_firstVisible = 0;
    m_caret = 0;
    m_anchor = 0;
}

// The number-only test takes precedence over the natural one. An empty text passes either, which
// the code that clears the box through SetText depends on.
bool CxSkinTextBox::accepts(const QString &text) const
{
    if (m_numberOnly)
        return std::all_of(text.begin(), text.end(), isNumberChar);
    if (m_natural)
        return std::all_of(text.begin(), text.end(), isDigit);
    return true;
}

// A text that is too long or holds a refused character leaves the content unchanged. m_maxLength
// is not applied here; it limits typing, input-method results and pasting. Caret, anchor and
// scroll go back to the start.
void CxSkinTextBox::SetText(const QString &text, bool redraw)
{
    if (text.size() >= kCapacityLimit - 1)
        return;
    if (!accepts(text))
        return;
    clearContent();
    if (!grow(text.size() + 1))
        return;
    m_buffer = text;
    m_firstVisible = 0;
    m_caret = 0;
    m_anchor = 0;
    if (redraw)
        Redraw(false);
}

// A buffer equal to the hint reads as empty, whoever put it there.
QString CxSkinTextBox::GetText()
{
    return m_buffer == m_hint ? QString() : m_buffer;
}

bool CxSkinTextBox::HasText()
{
    return !m_buffer.isEmpty() && m_buffer != m_hint;
}

// An index equal to the length appends. The indexes are not moved, so callers set the caret and
// anchor afterwards.
bool CxSkinTextBox::insertChar(int index, QChar c)
{
    if (index < 0 || index > m_buffer.size() || m_buffer.size() >= kCapacityLimit - 1)
        return false;
    if (!grow(m_buffer.size() + 2))
        return false;
    m_buffer.insert(index, c);
    return true;
}

// Inserts the whole text or nothing.
bool CxSkinTextBox::insertString(int index, const QString &text)
{
    if (index < 0 || index > m_buffer.size())
        return false;
    const int total = m_buffer.size() + text.size();
    if (total >= kCapacityLimit || !grow(total + 1))
        return false;
    m_buffer.insert(index, text);
    return true;
}

void CxSkinTextBox::deleteChar(int index)
{
    if (index >= 0 && index < m_buffer.size())
        m_buffer.remove(index, 1);
}

void CxSkinTextBox::deleteSelection()
{
    // Both values are taken before SetCaret overwrites m_caret. The caret moves while the old text
    // is still there, then the same index is deleted repeatedly because the rest shifts left:
    // "abcdef" with anchor 1 and caret 4 loses three characters at 1 and becomes "aef".
    const int start = std::min(m_caret, m_anchor);
    const int count = std::abs(m_caret - m_anchor);
    SetCaret(start);
    m_anchor = m_caret;
    for (int i = 0; i < count; ++i)
        deleteChar(start);
}

// Settings.

bool CxSkinTextBox::SetBackgroundImage(const QString &path)
{
    // An empty path keeps the present picture, while a path that fails to load leaves the box
    // without one.
    if (path.isEmpty())
        return false;
    m_backImage = LoadSkinImage(path, true);
    return m_backImage != nullptr;
}

bool CxSkinTextBox::SetBackgroundImageDisable(const QString &path)
{
    if (path.isEmpty())
        return false;
    m_backImageDisabled = LoadSkinImage(path, true);
    return m_backImageDisabled != nullptr;
}

// Suppressing the caret also keeps startCaretTimer from starting a timer later.
void CxSkinTextBox::SetReadOnly(bool readOnly)
{
    m_readOnly = readOnly ? 1 : 0;
    m_caretSuppressed = readOnly;
    if (readOnly)
        stopCaretTimer();
}

// Affects later input only; text already in the buffer is not checked again.
void CxSkinTextBox::SetNumberOnly(bool numberOnly)
{
    m_numberOnly = numberOnly ? 1 : 0;
    m_caretSuppressed = false;
}

void CxSkinTextBox::SetNatural(bool natural)
{
    m_natural = natural ? 1 : 0;
    m_caretSuppressed = false;
}

void CxSkinTextBox::SetPassword(bool password)
{
    m_password = password ? 1 : 0;
    m_caretSuppressed = false;
}

// The text area does not follow until UpdateTextArea runs again.
void CxSkinTextBox::SetMargin(int left, int top, int right, int bottom)
{
    m_marginLeft = left;
    m_marginTop = top;
    m_marginRight = right;
    m_marginBottom = bottom;
}

// Creation.

void CxSkinTextBox::UpdateTextArea()
{
    // The area is relative to the control. A box of 200 by 30 with margins 5, 2, 5, 2 and an inset
    // of 1 gets 6, 3, 194, 27.
    m_textArea = SkinRect { m_marginLeft, m_marginTop, m_designWidth - m_marginRight,
        m_designHeight - m_marginBottom };
    m_textArea.left += m_borderInset;
    m_textArea.top += m_borderInset;
    m_textArea.right -= m_borderInset;
    m_textArea.bottom -= m_borderInset;
    m_layout = QRectF(m_textArea.left, m_textArea.top, m_textArea.Width(), m_textArea.Height());
}

// Font and format are built on first use and then kept, so a font or alignment field changed later
// is not read here while they exist.
void CxSkinTextBox::ensureFontAndFormat()
{
    if (!m_font)
        m_font = std::make_unique<CDrawFont>(
            m_fontFamily, m_fontSize, m_fontStyle, Draw::Unit(m_fontUnit));
    if (!m_format) {
        m_format = std::make_unique<CDrawStringFormat>(CDrawStringFormat::GenericTypographic());
        // Without wrapping the text stays on one line, and counting trailing spaces lets the caret
        // move when a space is typed at the end.
        m_format->SetFlags(
            m_format->GetFlags() | Draw::StringNoWrap | Draw::StringMeasureTrailingSpaces);
        m_format->SetAlignment(Draw::StringAlignment(m_hAlign));
        m_format->SetLineAlignment(Draw::StringAlignment(m_vAlign));
        m_format->SetTrimming(Draw::StringTrimming(m_trimming));
    }
}

int CxSkinTextBox::CreateObject()
{
    // If either dimension is missing, both come from the picture. This has to precede
    // UpdateTextArea, which computes from the design size.
    if ((m_designWidth == 0 || m_designHeight == 0) && m_backImage) {
        m_designWidth = m_backImage->GetWidth();
        m_designHeight = m_backImage->GetHeight();
    }
    const int created = Create(GetDesignBox(), m_parent, m_ctrlId);
    UpdateTextArea();
    if (!m_host)
        m_host = GetHostWnd();
    if (!m_measureDC)
        m_measureDC = GetDC();
    SetForeground(m_foreColor);
    ensureFontAndFormat();
    // The hint becomes the buffer's content, which is why GetText and HasText compare against it.
    if (!m_hint.isEmpty())
        SetText(m_hint, false);
    if (created) {
        IHandler *handler = FindHandler(this);
        m_listener = handler ? static_cast<IxSkinTextBoxListener *>(handler) : nullptr;
        Refresh();
    }
    return created;
}

// Measuring.

CDrawGraphics *CxSkinTextBox::measurer()
{
    // Measuring needs something to draw on: the DC's bitmap, or a one-pixel image of our own when
    // there is none. The graphics is rebuilt whenever that target changes, so it does not go on
    // using an old bitmap.
    CDrawImage *target = m_measureDC ? m_measureDC->GetBitmap() : nullptr;
    if (!target) {
        if (!m_scratch)
            m_scratch = std::make_unique<CDrawImage>(1, 1);
        target = m_scratch.get();
    }
    if (!m_measureGraphics || m_measureTarget != target) {
        m_measureGraphics = std::make_unique<CDrawGraphics>(target);
        m_measureTarget = target;
    }
    return m_measureGraphics.get();
}

// One mask character per buffer character, so caret indexes and measured prefixes hold for a
// password too.
QString CxSkinTextBox::shown() const
{
    if (!m_password)
        return m_buffer;
    return QString(m_buffer.size(), QChar(kPasswordMask));
}

// Measures the whole prefix at once instead of adding up single characters. The copy of the format
// is aligned near, so the control's own alignment does not enter into the width.
double CxSkinTextBox::prefixWidth(int count)
{
    if (count <= 0)
        return 0;
    ensureFontAndFormat();
    CDrawStringFormat left(*m_format);
    left.SetAlignment(Draw::AlignNear);
    // Measured without the area's right edge, so that widths beyond it stay exact.
    const QRectF unbounded(m_layout.left(), m_layout.top(), 1e6, m_layout.height());
    const QRectF box
        = measurer()->MeasureString(shown().left(count), m_font.get(), unbounded, &left);
    return box.width();
}

// A text exactly as wide as the area already counts as overflowing. Centred and right-aligned text
// is then laid out from the left like left-aligned text.
bool CxSkinTextBox::IsInOverflow()
{
    if (m_buffer.isEmpty())
        return false;
    return prefixWidth(m_buffer.size()) >= m_textArea.Width();
}

// The x of the boundary before character index, in control coordinates and without scrolling;
// callers subtract the boundary of m_firstVisible where the text is scrolled.
int CxSkinTextBox::BoundaryX(int index)
{
    ensureFontAndFormat();
    const int align = m_hAlign;
    if (m_buffer.isEmpty()) {
        if (align == 1)
            return (m_textArea.left + m_textArea.right) / 2;
        return align == 2 ? m_textArea.right : m_textArea.left;
    }
    if (align == 0 || IsInOverflow()) {
        if (index <= 0)
            return m_textArea.left;
        return int(std::trunc(m_layout.left() + prefixWidth(index)));
    }
    // Aligned text starts where its measured box starts. In an area from 10 to 110, a centred text
    // 40 wide starts at 40, and a prefix of 15 puts the boundary at 55.
    const QRectF whole = measurer()->MeasureString(shown(), m_font.get(), m_layout, m_format.get());
    const int start = int(std::trunc(whole.left()));
    if (index <= 0)
        return start;
    return start + int(prefixWidth(index));
}

// Turns a click into the nearest caret position by finding the first character whose right edge
// reaches the point. A character spanning 14 to 24 has its middle at 19, so a click at 17 goes
// before it and one at 20 after it. A point beyond the text gives its length.
int CxSkinTextBox::CaretFromPoint(int x)
{
    const int length = m_buffer.size();
    const bool plain = m_hAlign == 0 || IsInOverflow();
    double p;
    double origin;
    if (plain) {
        origin = m_textArea.left;
        // Adds the hidden part: with the area at 4 and the first visible boundary at 34, a click
        // at 24 lies at 54 in the unscrolled text.
        p = x - m_textArea.left + BoundaryX(m_firstVisible);
    } else {
        origin = BoundaryX(0);
        p = x;
    }
    for (int i = 0; i < length; ++i) {
        const double right = origin + prefixWidth(i + 1);
        if (right >= p) {
            const double previous = i == 0 ? (plain ? 0 : origin) : origin + prefixWidth(i);
            const bool rightHalf = p > (previous + right) / 2;
            return rightHalf && i < length ? i + 1 : i;
        }
    }
    return length;
}

// Moves the caret and scrolls just enough to show it. The anchor stays, so a caller that wants no
// selection copies m_caret into it afterwards.
void CxSkinTextBox::SetCaret(int index)
{
    index = std::clamp(index, 0, int(m_buffer.size()));
    m_caret = index;
    m_firstVisible = std::clamp(m_firstVisible, 0, int(m_buffer.size()));
    const int xs = BoundaryX(m_firstVisible);
    const int xc = BoundaryX(index);
    // A caret left of the visible part becomes the first visible character.
    if (xc < xs) {
        m_firstVisible = index;
        return;
    }
    // Finds the first boundary at or beyond the caret less the area's width. With an area at 0,
    // 100 wide, characters of 10 and the caret at 15, the target is 50; the loop stops at 4, whose
    // boundary 40 is short of it, so character 5 comes first and the caret sits at the right edge.
    if (xc > xs + m_textArea.Width()) {
        const double target = xc - m_textArea.Width();
        int j = 0;
        const int length = m_buffer.size();
        while (j < length && m_textArea.left + prefixWidth(j + 1) < target)
            ++j;
        m_firstVisible = j + (BoundaryX(j) < target ? 1 : 0);
        m_firstVisible = std::min(m_firstVisible, index);
    }
}

// Caret.

void CxSkinTextBox::RestartCaret()
{
    // Starts a full visible phase, so the caret does not vanish right after a key or a click.
    m_caretShown = true;
    m_lastToggle = now();
}

void CxSkinTextBox::startCaretTimer()
{
    // Calling this with a timer already running changes nothing.
    if (m_caretSuppressed || m_caretTimer)
        return;
    m_caretTimer = KxWindowLayer::mediaTimers()->setEvent(UINT(m_blinkTime), true, [this]() {
        // The timer does not toggle the caret itself; it only calls the listener. The phase
        // changes in updatePhase when the box is next painted.
        if (m_focused && m_caretTimer && m_listener)
            m_listener->FocusControl(m_ctrlName);
    });
}

void CxSkinTextBox::stopCaretTimer()
{
    if (!m_caretTimer)
        return;
    KxWindowLayer::mediaTimers()->killEvent(m_caretTimer);
    m_caretTimer = 0;
}

void CxSkinTextBox::updatePhase()
{
    if (!m_caretTimer)
        return;
    // Flips at most once per paint, however late it comes: with a period of 0.53 s, a paint after
    // 0.3 s keeps the phase and one after 2 s flips it once.
    const double t = now();
    if (t - m_lastToggle >= m_blinkPeriod) {
        m_caretShown = !m_caretShown;
        m_lastToggle = t;
    }
}

// Focus.

void CxSkinTextBox::emptyWhenHint()
{
    // Takes the hint out before the user edits, so typed text is not mixed with it.
    if (!m_hint.isEmpty() && (m_buffer.isEmpty() || m_buffer == m_hint))
        SetText(QString(), false);
}

// Does nothing when the box already has the focus. clearing allows m_clearText to empty the box;
// DoCommand passes false so that the text it has just changed survives.
void CxSkinTextBox::takeFocus(bool clearing)
{
    if (m_focused)
        return;
    CLayerWnd::SetFocus();
    m_focused = true;
    if (clearing && m_clearText)
        SetText(QString(), false);
    emptyWhenHint();
    if (m_host)
        m_host->SetInputMethodEnabled(true);
    if (!m_caretSuppressed) {
        RestartCaret();
        startCaretTimer();
    }
}

void CxSkinTextBox::SetFocus()
{
    takeFocus(true);
}

void CxSkinTextBox::OnKillFocus()
{
    stopCaretTimer();
    m_caretShown = false;
    m_focused = false;
    if (m_host)
        m_host->SetInputMethodEnabled(false);
    // While a context menu is open the caret and anchor are kept, because the menu's command will
    // work on that selection. Otherwise the selection is dropped and an empty box shows its hint
    // again.
    if (!m_contextMenuOpen) {
        m_caret = 0;
        m_anchor = 0;
        if (!m_hint.isEmpty() && m_buffer.isEmpty())
            SetText(m_hint, false);
    }
    // The listener gets the raw buffer, which may be the hint.
    if (m_listener)
        m_listener->OnInputKillFocus(m_ctrlName, m_buffer);
    Redraw(false);
}

// Unlike OnKillFocus, this does not call the listener, bring the hint back, reset the selection or
// switch the input method off.
void CxSkinTextBox::KillFocus()
{
    stopCaretTimer();
    m_caretShown = false;
    m_focused = false;
    Redraw(false);
}

bool CxSkinTextBox::IsActive()
{
    return IsVisible() && IsEnabled(true);
}

// Keys.

void CxSkinTextBox::enterKey()
{
    // Works on a copy, so the box keeps what was typed. A natural number loses its leading zeros
    // but keeps one digit: "007" is reported as "7" and "000" as "0". Callers make sure that
    // m_listener is set.
    QString text = m_buffer;
    if (m_natural) {
        while (text.size() > 1 && text.at(0) == QLatin1Char('0'))
            text.remove(0, 1);
    }
    m_listener->OnInputKey(m_ctrlName, text);
}

void CxSkinTextBox::requestContextMenu(int x, int y)
{
    // The flag covers the whole listener call, so a focus loss during it leaves the selection
    // alone. m_menuPoint is stored first so that it is current when the listener runs.
    m_contextMenuOpen = true;
    if (m_listener) {
        m_menuPoint = QPoint(x, y);
        m_listener->OnContextMenu(m_ctrlName);
    }
    m_contextMenuOpen = false;
}

bool CxSkinTextBox::PreTranslateMessage(MSG *msg)
{
    // A read-only box swallows every message, copy keys included.
    if (m_readOnly)
        return true;
    // The timer is stopped around the key and restarted below, so the next blink counts from this
    // key. A message that is not handled as a key-down goes on to the character handler.
    if (!m_caretSuppressed)
        stopCaretTimer();
    bool handled = OnEditKeyDown(msg->message, msg->wParam, msg->lParam);
    if (handled)
        Redraw(false);
    else
        handled = OnEditChar(msg->message, msg->wParam, msg->lParam);
    if (!m_caretSuppressed && m_focused) {
        RestartCaret();
        startCaretTimer();
    }
    return handled;
}

// Takes the navigation and editing keys; a false result lets the message go on to OnEditChar.
bool CxSkinTextBox::OnEditKeyDown(UINT message, WPARAM key, LPARAM)
{
    if (message != WM_KEYDOWN || !IsActive())
        return false;
    const bool shift = held(VK_SHIFT);
    const bool ctrl = held(VK_CONTROL);
    switch (key) {
    case VK_RETURN:
        if (!m_listener)
            return false;
        enterKey();
        return true;
    case VK_END:
    case VK_HOME:
    case VK_LEFT:
    case VK_RIGHT:
        // With Ctrl the arrows jump to the ends of the text, not by words.
        if (key == VK_END)
            SetCaret(m_buffer.size());
        else if (key == VK_HOME)
            SetCaret(0);
        else if (key == VK_LEFT)
            SetCaret(ctrl ? 0 : (m_caret > 0 ? m_caret - 1 : 0));
        else
            SetCaret(
                ctrl ? int(m_buffer.size()) : (m_caret < m_buffer.size() ? m_caret + 1 : m_caret));
        // With Shift the anchor stays and the range grows: from 3, two steps left give caret 1 and
        // anchor 3, selecting characters 1 and 2.
        if (!shift)
            m_anchor = m_caret;
        RestartCaret();
        return true;
    case VK_INSERT:
        if (ctrl)
            copy();
        else if (shift)
            paste();
        return false;
    case VK_DELETE:
        if (!HasSelection()) {
            if (m_caret < m_buffer.size()) {
                deleteChar(m_caret);
                // Scrolls back by one so that a shortened text refills the area; the next SetCaret
                // corrects this if the caret would fall outside.
                m_firstVisible = std::max(0, m_firstVisible - 1);
            }
        } else {
            deleteSelection();
        }
        RestartCaret();
        return true;
    // There are no other lines to go to, so these keys are consumed without effect.
    case VK_UP:
    case VK_DOWN:
        return true;
    case VK_APPS: {
        // The key has no mouse position, so the menu is requested at the middle of the box, with
        // the hint taken out first.
        emptyWhenHint();
        requestContextMenu(m_designWidth / 2, m_designHeight / 2);
        return true;
    }
    default:
        return false;
    }
}

bool CxSkinTextBox::OnEditChar(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!IsActive())
        return false;
    if (message == WM_CHAR) {
        const ushort c = ushort(wParam);
        if (c == 0)
            return true;
        // Control characters arrive as codes: 1, 3, 22 and 24 are Ctrl+A, C, V and X, 8 is
        // Backspace and 13 Enter. The others are swallowed, so none of them reaches the text.
        if (c < 30) {
            switch (c) {
            case 1:
                m_anchor = 0;
                SetCaret(m_buffer.size());
                break;
            case 3:
                copy();
                break;
            case 24:
                copy();
                if (HasSelection())
                    deleteSelection();
                Redraw(false);
                break;
            case 8:
                if (!HasSelection() && m_caret == 0) {
                    RestartCaret();
                    break;
                }
                if (!HasSelection()) {
                    // The caret steps back first, then the character now behind it goes: "abc"
                    // with the caret at 2 becomes "ac" with the caret at 1.
                    SetCaret(m_caret - 1);
                    m_anchor = m_caret;
                    deleteChar(m_caret);
                    m_firstVisible = std::max(0, m_firstVisible - 1);
                } else {
                    deleteSelection();
                }
                Redraw(false);
                RestartCaret();
                break;
            case 13:
                if (m_listener)
                    enterKey();
                break;
            case 22:
                if (paste())
                    Redraw(false);
                break;
            default:
                break;
            }
            return true;
        }
        const QChar ch(c);
        if (m_numberOnly && !isNumberChar(ch))
            return true;
        if (m_natural && !isDigit(ch))
            return true;
        // The limit is compared with the present length, selected characters included.
        if (m_readOnly || m_buffer.size() + 1 > m_maxLength)
            return true;
        if (HasSelection())
            deleteSelection();
        if (insertChar(m_caret, ch)) {
            SetCaret(m_caret + 1);
            m_anchor = m_caret;
        }
        RestartCaret();
        Redraw(false);
        return true;
    }
    // Places the input method's window at the caret. The position is built from the box's
    // rectangle in the host, because the composition window belongs to the host. False leaves the
    // message to further handling.
    if (message == WM_IME_STARTCOMPOSITION) {
        if (m_host) {
            const HWND hwnd = m_host->GetSafeHwnd();
            if (HIMC context = KxWin::ImmGetContext(hwnd)) {
                const SkinRect inHost = GetRectInHost();
                COMPOSITIONFORM form;
                form.dwStyle = CFS_POINT;
                form.ptCurrentPos
                    = QPoint(inHost.left + BoundaryX(m_caret), inHost.top + m_textArea.top + 1);
                KxWin::ImmSetCompositionWindow(context, &form);
                KxWin::ImmReleaseContext(hwnd, context);
            }
        }
        return false;
    }
    if (message == WM_IME_ENDCOMPOSITION)
        return false;
    // Only a committed result enters the buffer; intermediate composition states fall through to
    // false.
    if (message == WM_IME_COMPOSITION && (lParam & GCS_RESULTSTR) && m_host) {
        const HWND hwnd = m_host->GetSafeHwnd();
        HIMC context = KxWin::ImmGetContext(hwnd);
        if (!context)
            return false;
        QString committed;
        KxWin::ImmGetCompositionString(context, GCS_RESULTSTR, &committed, kCompositionBytes);
        KxWin::ImmReleaseContext(hwnd, context);
        if (!accepts(committed) || m_readOnly)
            return true;
        // Unlike a paste, a result that is too long is cut to the room left. The cut may fall
        // inside a surrogate pair, so a lone first half is dropped: with room for 3, two
        // characters of two units each leave one whole character.
        if (m_buffer.size() + committed.size() > m_maxLength) {
            const int room = m_maxLength - m_buffer.size();
            committed = room > 0 ? committed.left(room) : QString();
            if (!committed.isEmpty() && committed.at(committed.size() - 1).isHighSurrogate())
                committed.chop(1);
        }
        if (committed.isEmpty())
            return true;
        if (HasSelection())
            deleteSelection();
        if (insertString(m_caret, committed)) {
            SetCaret(m_caret + committed.size());
            m_anchor = m_caret;
        }
        Redraw(false);
        return true;
    }
    return false;
}

// Clipboard.

bool CxSkinTextBox::copy()
{
    // A password is not put on the clipboard.
    if (!HasSelection() || m_password)
        return false;
    // The clipboard needs a QGuiApplication. Without an application, or with a plain
    // QCoreApplication, the cast gives null and nothing is copied.
    QClipboard *board = qobject_cast<QGuiApplication *>(QCoreApplication::instance())
        ? QGuiApplication::clipboard()
        : nullptr;
    if (!board)
        return false;
    const int start = std::min(m_caret, m_anchor);
    board->setText(m_buffer.mid(start, std::abs(m_caret - m_anchor)));
    return true;
}

bool CxSkinTextBox::CanPaste()
{
    QClipboard *board = qobject_cast<QGuiApplication *>(QCoreApplication::instance())
        ? QGuiApplication::clipboard()
        : nullptr;
    const QMimeData *data = board ? board->mimeData() : nullptr;
    return data && data->hasText();
}

// A paste goes in whole or not at all. A line break, a refused character or too great a length
// leaves both the text and the selection untouched, because every such test comes before the
// selection is deleted.
bool CxSkinTextBox::paste()
{
    if (!CanPaste())
        return false;
    const QString text = QGuiApplication::clipboard()->text();
    if (std::any_of(text.begin(), text.end(), refusedInPaste))
        return false;
    if (!accepts(text) || m_readOnly)
        return false;
    if (m_maxLength < m_buffer.size() + text.size())
        return false;
    if (HasSelection())
        deleteSelection();
    if (!insertString(m_caret, text))
        return false;
    SetCaret(m_caret + text.size());
    m_anchor = m_caret;
    return true;
}

// Runs a context-menu command by name and tells whether it applied. An unknown name gives false,
// yet the box still takes the focus and is redrawn.
bool CxSkinTextBox::DoCommand(const QString &command)
{
    bool result = false;
    if (command == QLatin1String("TextBox_Cut")) {
        result = HasSelection();
        if (result) {
            copy();
            deleteSelection();
        }
    } else if (command == QLatin1String("TextBox_Copy")) {
        result = HasSelection();
        if (result)
            copy();
    } else if (command == QLatin1String("TextBox_Paste")) {
        result = paste();
    } else if (command == QLatin1String("TextBox_Delete")) {
        result = HasSelection();
        if (result)
            deleteSelection();
    } else if (command == QLatin1String("TextBox_SelectAll")) {
        m_anchor = 0;
        SetCaret(m_buffer.size());
        result = true;
    }
    // Comes after the command, so the command sees the selection kept while the menu was open.
    takeFocus(false);
    RestartCaret();
    Redraw(false);
    return result;
}

// Mouse.

void CxSkinTextBox::OnLButtonDown(UINT flags, int x, int y)
{
    if (m_readOnly)
        return;
    ShowHoverCursor(true);
    if (!m_caretSuppressed)
        stopCaretTimer();
    // The caret timer is stopped before the click is applied and restarted after it, so the caret
    // shows at its new place for a full phase.
    OnEditMouse(WM_LBUTTONDOWN, x, y);
    Redraw(false);
    if (!m_caretSuppressed && m_focused) {
        RestartCaret();
        startCaretTimer();
    }
    CxSkinCtrl::OnLButtonDown(flags, x, y);
}

void CxSkinTextBox::OnMouseMove(UINT flags, int x, int y)
{
    if (m_readOnly)
        return;
    ShowHoverCursor(true);
    const bool selecting = m_mouseSelecting;
    // A move without a drag changes nothing in the text, so it needs no redraw here.
    if (selecting) {
        if (!m_caretSuppressed)
            stopCaretTimer();
        OnEditMouse(WM_MOUSEMOVE, x, y);
        Redraw(false);
        if (!m_caretSuppressed && m_focused) {
            RestartCaret();
            startCaretTimer();
        }
    }
    CxSkinCtrl::OnMouseMove(flags, x, y);
}

void CxSkinTextBox::OnLButtonUp(UINT flags, int x, int y)
{
    if (m_readOnly)
        return;
    ShowHoverCursor(true);
    OnEditMouse(WM_LBUTTONUP, x, y);
    Redraw(false);
    CxSkinCtrl::OnLButtonUp(flags, x, y);
}

void CxSkinTextBox::OnLButtonDblClk(UINT flags, int x, int y)
{
    if (m_readOnly)
        return;
    ShowHoverCursor(true);
    if (!m_caretSuppressed)
        stopCaretTimer();
    OnEditMouse(WM_LBUTTONDBLCLK, x, y);
    Redraw(false);
    if (!m_caretSuppressed && m_focused) {
        RestartCaret();
        startCaretTimer();
    }
    CxSkinCtrl::OnLButtonDblClk(flags, x, y);
}

void CxSkinTextBox::OnRButtonDown(UINT, int x, int y)
{
    if (m_readOnly)
        return;
    OnEditMouse(WM_RBUTTONDOWN, x, y);
}

void CxSkinTextBox::OnRButtonUp(UINT, int x, int y)
{
    if (m_readOnly)
        return;
    OnEditMouse(WM_RBUTTONUP, x, y);
}

// m_mouseSelecting stays as it is, so leaving the box does not itself end a drag.
int CxSkinTextBox::OnMouseLeave(int, int)
{
    ShowHoverCursor(false);
    SetHover(false);
    return 0;
}

bool CxSkinTextBox::OnEditMouse(UINT message, int x, int y)
{
    if (!IsActive())
        return false;
    switch (message) {
    case WM_LBUTTONDOWN:
        // The press sets both ends of the selection; later moves shift only the caret, so the
        // range runs from here to the pointer.
        m_mouseSelecting = true;
        SetCaret(CaretFromPoint(x));
        m_anchor = m_caret;
        RestartCaret();
        return true;
    case WM_MOUSEMOVE:
        if (m_mouseSelecting)
            SetCaret(CaretFromPoint(x));
        return false;
    case WM_LBUTTONUP:
        m_mouseSelecting = false;
        return false;
    case WM_LBUTTONDBLCLK:
        // A double click selects the whole text, not a word.
        m_anchor = 0;
        SetCaret(m_buffer.size());
        RestartCaret();
        return true;
    case WM_RBUTTONDOWN:
        // Set at the press already, so that losing the focus before the release does not drop the
        // selection. requestContextMenu clears it again.
        m_contextMenuOpen = true;
        return false;
    case WM_RBUTTONUP:
        // The hint is removed so that the menu's commands do not work on it.
        if (!m_hint.isEmpty() && (m_buffer.isEmpty() || m_buffer == m_hint)) {
            SetText(QString(), false);
            Redraw(false);
        }
        requestContextMenu(x, y);
        return false;
    default:
        return false;
    }
}

// Painting.

void CxSkinTextBox::Draw(CDrawDC *dc, const SkinRect *)
{
    // Painting also changes state (scroll position and caret phase), so one paint at a time holds
    // the lock.
    std::lock_guard<CxCriticalSection> guard(m_paintLock);
    CDrawGraphics graphics(dc);
    PrepareGraphics(&graphics);
    paint(&graphics);
    graphics.ResetTransform();
}

void CxSkinTextBox::paint(CDrawGraphics *graphics)
{
    if (!IsVisible())
        return;
    ensureFontAndFormat();
    graphics->SetTextRenderingHint(Draw::TextHintAntiAlias);
    const int width = m_rect.Width();
    const int height = m_rect.Height();
    const bool enabled = IsEnabled(true);
    if (m_backImage || m_backImageDisabled) {
        // A disabled box prefers its own picture. An enabled one with m_transparency below 1 is
        // drawn plainly; the last case passes the transparency and the disabled state on to the
        // drawing.
        if (!enabled && m_backImageDisabled)
            DrawImageStretched(graphics, m_backImageDisabled, 0, 0, width, height, 0, 0, false);
        else if (m_backImage && enabled && m_transparency < 1)
            DrawImageStretched(graphics, m_backImage, 0, 0, width, height, 0, 0, false);
        else if (m_backImage)
            DrawImageStretched(
                graphics, m_backImage, 0, 0, width, height, 0, m_transparency, !enabled);
    }
    // Clamps the caret and scrolls again, since the buffer may have changed since the caret was
    // last set.
    SetCaret(m_caret);
    const bool overflow = IsInOverflow();
    const bool plain = overflow || m_hAlign == 0;
    const int xs = BoundaryX(m_firstVisible);
    const int xc = BoundaryX(m_caret);
    const int xa = BoundaryX(m_anchor);
    if (m_caret != m_anchor) {
        // Moves unscrolled boundaries into the visible area: with the area at 4 and the first
        // visible boundary at 34 the shift is -30, so a boundary at 64 is painted at 34.
        const int shift = plain ? m_textArea.left - xs : -1;
        SkinRect selection { std::min(xc, xa) + shift, m_textArea.top, std::max(xc, xa) + shift,
            m_textArea.bottom };
        // A selection can reach into the part scrolled out of view, so it is clipped to the text
        // area.
        selection = RectIntersection(selection, m_textArea);
        if (!selection.IsEmpty()) {
            const CDrawBrush brush(m_selectionColor);
            graphics->FillRectangle(&brush,
                QRectF(selection.left, selection.top, selection.Width(), selection.Height()));
        }
    }
    CDrawStringFormat format(*m_format);
    // Overflowing text is drawn from the left edge whatever the alignment, matching the boundaries
    // computed above.
    format.SetAlignment(overflow ? Draw::AlignNear : Draw::StringAlignment(m_hAlign));
    const CDrawBrush textBrush(enabled ? m_foreColor : m_disabledColor);
    // The mask is applied before the hidden characters are cut off, so a password scrolls like
    // plain text.
    const QString text = shown().mid(m_firstVisible);
    if (!text.isEmpty())
        DrawTextOffscreen(graphics, text, m_textArea.left, m_textArea.top, m_textArea.right,
            m_textArea.bottom, m_font.get(), &textBrush, &format, nullptr, true);
    // The blink phase moves on only here, so the caret keeps its state between paints.
    updatePhase();
    if (m_focused && m_caretShown && !m_caretSuppressed) {
        // The caret is one pixel wide and centred on its boundary, hence the half pixel. In an
        // empty right-aligned box it is drawn 2.5 left of the edge, so with an edge at 110 it
        // covers 107.5 to 108.5 and stays inside.
        double x;
        if (m_buffer.isEmpty() && m_hAlign == 1)
            x = (m_textArea.left + m_textArea.right) / 2.0 - 0.5;
        else if (m_buffer.isEmpty() && m_hAlign == 2)
            x = m_textArea.right - 2.5;
        else if (plain)
            x = m_textArea.left + (xc - xs) - 0.5;
        else
            x = xc - 0.5;
        const CDrawBrush caret(m_caretColor);
        graphics->FillRectangle(&caret, QRectF(x, m_textArea.top, 1.0, m_textArea.Height()));
    }
}
