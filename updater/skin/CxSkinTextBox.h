#pragma once

#include "updater/skin/CxCriticalSection.h"
#include "updater/skin/CxSkinCtrl.h"
#include "updater/skin/IxSkinTextBox.h"

#include <QRectF>

#include <functional>
#include <memory>

class CDrawFont;
class CDrawGraphics;
class CDrawImage;
class CDrawStringFormat;
class IxSkinTextBoxListener;

// The kit's single-line edit: a layer that edits its own text with a blinking caret, a
// selection by mouse and keys, the clipboard, a length limit, digit-only and number-only input,
// read-only and password modes, a hint shown while empty, and committed input-method strings.
// Enter, context-menu requests, caret ticks and the loss of focus go to the listener (the
// window's handler). The dialog offers it the key and input-method messages first. UI thread;
// the caret ticks come from a media timer, which runs them on the UI thread as well.
class CxSkinTextBox : public CxSkinCtrl, public virtual IxSkinTextBox
{
public:
    // The longest content: 65534 characters or more are never held.
    static constexpr int kCapacityLimit = 65535;
    // The character a password box shows for each of its characters.
    static constexpr ushort kPasswordMask = 0x25CF;

    CxSkinTextBox();
    ~CxSkinTextBox() override;

    // The seconds the caret blinks by (a steady clock by default); tests put their own.
    static void SetClock(std::function<double()> clock);

    // IxSkinTextBox.
    void SetText(const QString &text, bool redraw) override;
    QString GetText() override;
    bool SetBackgroundImage(const QString &path) override;
    bool SetBackgroundImageDisable(const QString &path) override;
    void SetReadOnly(bool readOnly) override;
    void SetNumberOnly(bool numberOnly) override;
    void SetNatural(bool natural) override;
    void SetPassword(bool password) override;
    void SetMaxLength(int length) override { m_maxLength = length; }
    void SetInputHintText(const QString &text) override { m_hint = text; }
    void SetSelectedBackColor(Draw::Argb argb) override { m_selectionColor = argb; }
    void SetCaretColor(Draw::Argb argb) override { m_caretColor = argb; }
    bool DoCommand(const QString &command) override;
    bool HasSelection() override { return m_caret != m_anchor; }
    bool CanPaste() override;
    bool HasText() override;
    QPoint GetContextMenuPoint() override { return m_menuPoint; }
    void SetClearText(bool clear) override { m_clearText = clear ? 1 : 0; }
    void SetMargin(int left, int top, int right, int bottom) override;

    // The control's "Text": the content, without redraw.
    void SetText(const QString &text) override { SetText(text, false); }

    // The layer's part.
    void Draw(CDrawDC *dc, const SkinRect *rect) override;
    void OnLButtonDown(UINT flags, int x, int y) override;
    void OnRButtonDown(UINT flags, int x, int y) override;
    void OnMouseMove(UINT flags, int x, int y) override;
    void OnLButtonUp(UINT flags, int x, int y) override;
    void OnLButtonDblClk(UINT flags, int x, int y) override;
    void OnRButtonUp(UINT flags, int x, int y) override;
    int OnMouseLeave(int x, int y) override;
    bool PreTranslateMessage(MSG *msg) override;
    void OnKillFocus() override;
    void SetFocus() override;
    void KillFocus() override;
    bool IsEditControl() override { return true; }

    // The box's own steps.
    virtual int Reserved(int, int, int) { return 0; }
    virtual bool OnEditKeyDown(UINT message, WPARAM key, LPARAM flags);
    virtual bool OnEditMouse(UINT message, int x, int y);
    virtual bool OnEditChar(UINT message, WPARAM wParam, LPARAM lParam);
    virtual void UpdateTextArea();
    // Visible and enabled.
    virtual bool IsActive();
    virtual void RestartCaret();

    // The skin object's part.
    int CreateObject() override;

    // The combo box gives its own listener; not owned.
    void SetListener(IxSkinTextBoxListener *listener) { m_listener = listener; }
    IxSkinTextBoxListener *GetListener() const { return m_listener; }

    // What the state says, for the owner and for tests.
    QString GetContent() const { return m_buffer; }
    int GetCaret() const { return m_caret; }
    int GetAnchor() const { return m_anchor; }
    int GetFirstVisible() const { return m_firstVisible; }
    int GetMaxLength() const { return m_maxLength; }
    QString GetInputHintText() const { return m_hint; }
    bool IsReadOnly() const { return m_readOnly != 0; }
    bool IsPassword() const { return m_password != 0; }
    bool IsNumberOnly() const { return m_numberOnly != 0; }
    bool IsNatural() const { return m_natural != 0; }
    bool IsClearText() const { return m_clearText != 0; }
    bool IsFocused() const { return m_focused; }
    bool IsCaretShown() const { return m_caretShown; }
    bool IsCaretTimerRunning() const { return m_caretTimer != 0; }
    bool IsInOverflow();
    SkinRect GetTextArea() const { return m_textArea; }
    Draw::Argb GetSelectedBackColor() const { return m_selectionColor; }
    Draw::Argb GetCaretColor() const { return m_caretColor; }
    // x of the boundary before character i, in control coordinates (the unscrolled text).
    int BoundaryX(int index);
    // The caret, scrolling the text so that it stays in view.
    void SetCaret(int index);
    // The caret position for a pointer x, control coordinates.
    int CaretFromPoint(int x);

private:
    bool grow(int needed);
    void clearContent();
    bool insertChar(int index, QChar c);
    bool insertString(int index, const QString &text);
    void deleteChar(int index);
    void deleteSelection();
    bool accepts(const QString &text) const;
    bool copy();
    bool paste();
    void startCaretTimer();
    void stopCaretTimer();
    void takeFocus(bool clearing);
    QString shown() const;
    double prefixWidth(int count);
    CDrawGraphics *measurer();
    void ensureFontAndFormat();
    void requestContextMenu(int x, int y);
    void emptyWhenHint();
    void updatePhase();
    void paint(CDrawGraphics *graphics);
    void enterKey();

    QString m_hint;
    IxSkinTextBoxListener *m_listener = nullptr;
    std::unique_ptr<CDrawFont> m_font;
    std::unique_ptr<CDrawStringFormat> m_format;
    CDrawImage *m_backImage = nullptr;
    CDrawImage *m_backImageDisabled = nullptr;
    int m_readOnly = 0;
    int m_password = 0;
    int m_numberOnly = 0;
    int m_natural = 0;
    int m_maxLength = 100;
    int m_marginLeft = 2;
    int m_marginTop = 2;
    int m_marginRight = 2;
    int m_marginBottom = 2;
    int m_borderInset = 1;
    SkinRect m_textArea;
    QRectF m_layout;
    double m_blinkPeriod = 0.53;
    double m_lastToggle = 0;
    bool m_caretShown = true;
    int m_caret = 0;
    int m_anchor = 0;
    int m_firstVisible = 0;
    Draw::Argb m_selectionColor = 0xFF7897FF;
    Draw::Argb m_caretColor = 0xFF000000;
    bool m_mouseSelecting = false;
    bool m_caretSuppressed = false;
    bool m_contextMenuOpen = false;
    bool m_focused = false;
    QString m_buffer;
    int m_capacity = 0;
    UINT m_caretTimer = 0;
    CDrawDC *m_measureDC = nullptr;
    CWnd *m_host = nullptr;
    QPoint m_menuPoint;
    int m_blinkTime = 530;
    CxCriticalSection m_paintLock;
    int m_clearText = 0;
    // Measuring without a back buffer (before creation).
    std::unique_ptr<CDrawImage> m_scratch;
    std::unique_ptr<CDrawGraphics> m_measureGraphics;
    CDrawImage *m_measureTarget = nullptr;
};
