#pragma once

#include "updater/skin/CxSkinCtrl.h"
#include "updater/skin/SkinListeners.h"

#include <memory>

class CDrawImage;
class CxSkinDropList;
class CxSkinListBox;
class CxSkinTextBox;

// A box that shows the chosen row of a list and opens that list in a drop-down window below
// itself. The rows live in the drop list's list box. Kind 0 shows the row's icon and text and
// opens on a click; kind 1 ("dropdown") is the editable kind: a text box of its own, a child
// layer placed where the label would be, takes the chosen rows' texts and the typed ones.
// Choices, opening, hover changes and closing go to the listener. UI thread.
class CxSkinComboBox : public CxSkinCtrl,
                       public IxSkinComboBoxListener,
                       public IxSkinButtonListener,
                       public IxSkinTextBoxListener
{
public:
    CxSkinComboBox();
    ~CxSkinComboBox() override;

    int GetCount();
    int GetCurSel();
    int SetCurSel(int index, bool redraw);
    void ResetContent();
    int AddString(const QString &text);
    int DeleteString(int index);
    int SetItemName(int index, const QString &name);
    QString GetItemName(int index);
    int GetItemData(int index);
    int SetItemData(int index, int value);
    void GetText(int index, QString &text);
    // The shown text; the edited one for the editable kind.
    QString GetText() override;
    void SetBackgroundImage(const QString &path);
    void SetMouseOverBackgroundImage(const QString &path);
    void SetBackgroundColor(Draw::Argb argb) { m_backColor = argb; }
    void SetForegroundColor(Draw::Argb argb) { m_foreColor = argb; }
    void SetLabelRect(int x, int y, int width, int height);
    void SetLabelLeft(int value);
    void SetLabelTop(int value);
    void SetLabelWidth(int value) { m_labelRect.right = m_labelRect.left + value; }
    void SetLabelHeight(int value) { m_labelRect.bottom = m_labelRect.top + value; }
    void SetDropButtonRect(const SkinRect &rect) { m_dropButtonRect = rect; }
    void SetDropButtonLeft(int value);
    void SetDropButtonTop(int value);
    void SetDropButtonWidth(int value) { m_dropButtonRect.right = m_dropButtonRect.left + value; }
    void SetDropButtonHeight(int value) { m_dropButtonRect.bottom = m_dropButtonRect.top + value; }
    void SetDropButtonImage(const QString &path);
    void SetDropButtonSelectedImage(const QString &path) { m_dropButtonDown = path; }
    void SetDropButtonMouseOverImage(const QString &path) { m_dropButtonOver = path; }
    void SetDropButtonDisableImage(const QString &) { }
    void SetDropListWidth(int pixels) { m_dropWidth = pixels; }
    void SetDropListDynamicWidth(bool on) { m_dynamicWidth = on ? 1 : 0; }
    void SetDropListHeight(int pixels) { m_dropHeight = pixels; }
    void SetItemHeight(int pixels);
    void SetDropListBackgroundImage(const QString &path);
    void SetDropListBottomHeight(int pixels);
    void SetDropListOffsetX(int value) { m_offsetX = value; }
    void SetDropListOffsetY(int value) { m_offsetY = value; }
    void SetItemBackgroundImage(int state, const QString &path);
    void SetDropListMargin(int left, int top, int right, int bottom);
    void SetDropListColor(int state, Draw::Argb argb);
    void SetItemTextColor(int state, Draw::Argb argb);
    void SetItemFontName(int state, const QString &family);
    void SetItemFontWeight(int state, int style);
    void SetItemFontHeight(int state, int size);
    void SetScrollBackgroundImage(const QString &path);
    void SetScrollThumbImage(const QString &path, int state);
    void SetScrollButtonImage(const QString &path, bool top, int state);

    // 1 is the editable kind; it makes the text box once.
    void SetComboType(int kind);
    int GetComboType() const { return m_kind; }
    void SetTextBoxLeft(int value);
    void SetTextBoxTop(int value);
    void SetTextBoxWidth(int value);
    void SetTextBoxHeight(int value);
    void SetTextBoxImage(const QString &path);
    CxSkinTextBox *GetTextBox() const { return m_textBox; }
    SkinRect GetTextBoxRect() const { return m_textBoxRect; }
    int SetItemText(int index, const QString &text);
    int SetItemParentIndex(int index, int parent);
    int SetItemIcon(int index, const QString &normal, const QString &selected);

    // Opens the drop list below the box.
    void ShowDropList();
    bool IsDropListShown() const;
    CxSkinDropList *GetDropList() const { return m_dropList.get(); }
    CxSkinListBox *GetList() const;
    SkinRect GetLabelRect() const { return m_labelRect; }
    int GetDropListWidth() const { return m_dropWidth; }
    CDrawImage *GetChosenIcon() const { return m_chosenIcon; }
    bool IsHovered() const { return m_hoverFlag != 0; }

    // The drop list's choices, hover changes and closing.
    int OnSelChanged(const QString &name, int index) override;
    int OnDropDown(const QString &name) override;
    int OnHoverChanged(const QString &name, int index) override;
    int OnCloseUp(const QString &name) override;
    int OnClick(const QString &name) override;
    int OnRightClick(const QString &) override;
    int OnDoubleClick(const QString &) override;

    // The text box's Enter, context menu, caret ticks and focus loss.
    int OnInputKey(const QString &, const QString &) override { return 0; }
    int OnContextMenu(const QString &) override { return 0; }
    int FocusControl(const QString &name) override;
    int OnInputKillFocus(const QString &, const QString &) override { return 1; }

    int CreateObject() override;
    void Draw(CDrawDC *dc, const SkinRect *clip) override;
    void OnMouseMove(UINT flags, int x, int y) override;
    int OnMouseLeave(int x, int y) override;
    void OnLButtonUp(UINT flags, int x, int y) override;
    void OnRButtonUp(UINT flags, int x, int y) override;
    void RefreshLanguage(bool byKey) override;

private:
    void showRow(int index);
    void clearShown();
    void updateToolTipText();
    void placeTextBox();
    bool isChildLayer(const CLayerWnd *layer);

    IxSkinComboBoxListener *m_listener = nullptr;
    CDrawImage *m_background = nullptr;
    CDrawImage *m_backgroundOver = nullptr;
    int m_hoverFlag = 0;
    SkinRect m_labelRect;
    SkinRect m_dropButtonRect;
    int m_dropWidth = 0;
    int m_dropHeight = 0;
    int m_dynamicWidth = 0;
    CDrawImage *m_chosenIcon = nullptr;
    Draw::Argb m_chosenTextColour = 0xFF000000;
    CDrawImage *m_chosenSelectedIcon = nullptr;
    std::unique_ptr<CxSkinDropList> m_dropList;
    int m_kind = 0;
    QString m_dropButtonNormal;
    QString m_dropButtonDown;
    QString m_dropButtonOver;
    int m_reopenGuard = 0;
    SkinRect m_textBoxRect;
    // Owned; once created it is a child layer, and the layer tree deletes its children first.
    CxSkinTextBox *m_textBox = nullptr;
    bool m_textBoxInTree = false;
    QString m_textBoxImage;
    int m_offsetX = 0;
    int m_offsetY = 0;
};
