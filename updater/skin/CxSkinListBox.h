/*
 * Declares a scrolling column of text rows, together with the interface through which its content
 * and look are set. Rows sit in a vector and carry their own text, data and pictures, while the
 * list keeps one set of font and colour settings per state. The list is the listener type for its
 * slider and buttons, so their reports arrive as calls on it, and choices leave through the
 * listener set on it. Setters with their body here just store a value; they neither lay out nor
 * repaint.
 */
#pragma once

#include "updater/skin/CxSkinCtrl.h"
#include "updater/skin/SkinListeners.h"

#include <array>
#include <memory>
#include <vector>

// Names are enough here, because the members below hold these classes through pointers, and a
// shared_ptr takes its deleter where the font is created.
class CDrawFont;
class CDrawGraphics;
class CDrawImage;
class CxSkinRepeatButton;
class CxSkinSlider;

// The list box's operations (the combo box reaches its drop list's through them).
class IxSkinListBox
{
public:
    virtual int GetCount() = 0;
    virtual int GetCurSel() = 0;
    virtual int SetCurSel(int index, bool ignored) = 0;
    virtual void ResetContent() = 0;
    virtual int AddString(const QString &text) = 0;
    virtual int DeleteString(int index) = 0;
    virtual int SetItemName(int index, const QString &name) = 0;
    virtual QString GetItemName(int index) = 0;
    virtual int GetItemData(int index) = 0;
    virtual int SetItemData(int index, int value) = 0;
    virtual void GetText(int index, QString &text) = 0;
    virtual void SetItemHeight(int pixels) = 0;
    virtual void SetBackgroundImage(const QString &path) = 0;
    virtual void SetBottomHeight(int pixels) = 0;
    virtual void SetItemBackgroundImage(int state, const QString &path) = 0;
    virtual void SetListMargin(int left, int top, int right, int bottom) = 0;
    virtual void SetColor(int state, Draw::Argb argb) = 0;
    virtual void SetTextColor(int state, Draw::Argb argb) = 0;
    virtual void SetFontName(int state, const QString &family) = 0;
    virtual void SetFontWeight(int state, int style) = 0;
    virtual void SetFontHeight(int state, int size) = 0;
    virtual void SetScrollBackgroundImage(const QString &path) = 0;
    virtual void SetScrollThumbImage(const QString &path, int state) = 0;
    virtual void SetScrollButtonImage(const QString &path, bool top, int state) = 0;

protected:
    // Protected and not virtual: a list cannot be deleted through this interface, so whoever owns
    // it must delete it through its class.
    ~IxSkinListBox() = default;
};

// One row of a list box. The fonts are the list's.
struct SkinListItem
{
    struct Style
    {
        Draw::Argb colour = 0xFF000000;
        Draw::Argb textColour = 0xFF000000;
        // The default text colour is a real colour, opaque black, so it cannot double as a mark
        // for "not set"; this flag carries that.
        bool textColourSet = false;
        // Plain pointers: destroying a row does not release its pictures, so code that drops or
        // replaces them has to see to that itself.
        CDrawImage *background = nullptr;
        CDrawImage *icon = nullptr;
        QString iconPath;
    };
    SkinRect rect;
    QString text;
    QString name;
    int data = 0;
    // -1 stands for no parent, since 0 is a valid row index.
    int parentIndex = -1;
    bool selected = false;
    bool truncated = false;
    bool disabled = false;
    bool separator = false;
    int trimming = 3;
    std::array<Style, 2> styles;
    // Shared ownership keeps a font alive for as long as a row still refers to it, even after the
    // list has switched to another one.
    std::array<std::shared_ptr<CDrawFont>, 2> fonts;
};

// A single column of text rows, each with an optional icon, in a normal and a selected style,
// with a vertical slider and two repeat buttons that appear when the rows do not fit. Mode 0 is
// a list box of its own; mode 1 is the combo box's drop list, where the highlight follows the
// mouse and a release chooses. Choices go to the listener. UI thread.
class CxSkinListBox : public CxSkinCtrl,
                      public IxSkinListBox,
                      public IxSkinListBoxListener,
                      public IxSkinSliderListener,
                      public IxSkinButtonListener
{
public:
    // Explicit, so that a plain int is not silently turned into a list box.
    explicit CxSkinListBox(int mode = 0);
    ~CxSkinListBox() override;

    int GetCount() override { return int(m_rows.size()); }
    int GetCurSel() override { return m_selection; }
    int SetCurSel(int index, bool ignored) override;
    void ResetContent() override;
    int AddString(const QString &text) override;
    int DeleteString(int index) override;
    int SetItemName(int index, const QString &name) override;
    QString GetItemName(int index) override;
    int GetItemData(int index) override;
    int SetItemData(int index, int value) override;
    using CxSkinCtrl::GetText;
    // Declaring this overload hides the GetText functions of the base class; the using declaration
    // above makes them callable again.
    void GetText(int index, QString &text) override;
    // Takes effect at the next layout; rows already placed keep their rectangles.
    void SetItemHeight(int pixels) override { m_rowHeight = pixels; }
    void SetBackgroundImage(const QString &path) override;
    void SetBottomHeight(int pixels) override { m_bottomHeight = pixels; }
    void SetItemBackgroundImage(int state, const QString &path) override;
    void SetListMargin(int left, int top, int right, int bottom) override;
    void SetColor(int state, Draw::Argb argb) override;
    void SetTextColor(int state, Draw::Argb argb) override;
    void SetFontName(int state, const QString &family) override;
    void SetFontWeight(int state, int style) override;
    void SetFontHeight(int state, int size) override;
    void SetScrollBackgroundImage(const QString &path) override;
    void SetScrollThumbImage(const QString &path, int state) override;
    void SetScrollButtonImage(const QString &path, bool top, int state) override;

    int SetItemText(int index, const QString &text);
    int SetItemParentIndex(int index, int parent);
    int SetItemIcon(int index, const QString &normal, const QString &selected);
    CDrawImage *GetItemIcon(int index) const;
    CDrawImage *GetItemSelectedIcon(int index) const;
    Draw::Argb GetItemTextColor(int index) const;
    QSize GetPreferredSize();
    int GetScrollBarWidth() const;
    void UpdateLayout();
    void ResetForDropDown();
    int ScrollByItem(bool down);

    // Only the pointer is kept. The listener has to stay alive while the list can still report to
    // it, or be replaced first.
    void SetListener(IxSkinListBoxListener *listener) { m_listener = listener; }
    int GetMode() const { return m_mode; }
    // Not the same value as GetCurSel: that one returns m_selection, this one m_current, and a
    // change to one does not by itself change the other.
    int GetCurrentIndex() const { return m_current; }
    int GetHoverIndex() const { return m_hover; }
    int GetScrollPos() const { return m_scroll; }
    SkinRect GetListArea() const { return m_listArea; }
    const SkinListItem *GetRow(int index) const;
    CxSkinSlider *GetSlider() const { return m_slider; }
    bool IsScrollBarShown() const;

    // Reports a choice: an index of 0 or more becomes the current index and goes to the
    // listener with the list's name.
    int OnSelChanged(const QString &name, int index) override;
    int OnHoverChanged(const QString &, int) override { return 0; }
    int OnSliderPosChanged(const QString &name, float value, int final) override;
    // Gives the same answer for whatever position is asked about, so the list sets no limits of
    // its own on the slider.
    int CanSliderMoveTo(const QString &, float) override { return 1; }
    int OnClick(const QString &name) override;
    int OnRightClick(const QString &) override { return 1; }
    int OnDoubleClick(const QString &) override { return 1; }

    int CreateObject() override;
    void DestroyChildren() override;
    void Draw(CDrawDC *dc, const SkinRect *clip) override;
    void OnLButtonDown(UINT flags, int x, int y) override;
    void OnLButtonUp(UINT flags, int x, int y) override;
    void OnMouseMove(UINT flags, int x, int y) override;
    bool OnMouseWheel(UINT flags, short delta, int x, int y) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;

private:
    // What the list keeps for one state. The font is held beside the family, style and size that
    // describe it, so a change to one of those leaves the font object out of date until it is made
    // again.
    struct Style
    {
        QString family;
        int style = 0;
        int size = 10;
        Draw::Argb colour = 0xFF000000;
        Draw::Argb textColour = 0xFF000000;
        std::shared_ptr<CDrawFont> font;
        CDrawImage *background = nullptr;
    };

    // Rejects -1, the "none" value of the index members, and whatever index is passed while the
    // list is empty. With 3 rows, 0 to 2 pass and 3 fails.
    bool validIndex(int index) const { return index >= 0 && index < int(m_rows.size()); }
    int rowAt(int x, int y);
    void placeRows();
    int heightsBefore(int index) const;
    int totalHeight() const;
    void drawRow(CDrawGraphics *graphics, SkinListItem &row, bool selected);
    void followSlider();
    void ensureFonts();

    IxSkinListBoxListener *m_listener = nullptr;
    QString m_backgroundPath;
    QString m_scrollBackgroundPath;
    CDrawImage *m_scrollBackground = nullptr;
    CxSkinRepeatButton *m_topButton = nullptr;
    CxSkinRepeatButton *m_bottomButton = nullptr;
    int m_bottomHeight = 0;
    // Indexed by state, 0 or 1. The array does not check its index, so a state from a caller must
    // be tested before it is used here.
    std::array<Style, 2> m_styles;
    CxSkinSlider *m_slider = nullptr;
    SkinRect m_margin;
    SkinRect m_listArea;
    int m_rowWidth = 0;
    int m_rowHeight = 0;
    int m_scroll = 0;
    int m_current = -1;
    int m_selection = -1;
    int m_hover = -1;
    CDrawImage *m_background = nullptr;
    // Rows are allocated one by one, so a row's address stays the same when the vector grows or
    // other rows are erased. A pointer to a row is good until that row itself is removed.
    std::vector<std::unique_ptr<SkinListItem>> m_rows;
    int m_mode = 0;
};
