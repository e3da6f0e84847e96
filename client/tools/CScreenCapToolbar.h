#pragma once

#include "controls/CKXToolbar.h"
#include "tools/CScreenCapSubToolbar.h"

#include <QColor>

#include <functional>

class CKxPushButtonEx;
class CScreenCapture;
class CUserSettings;

// The floating toolbar beside the capture's region: five drawing tools, undo, save, cancel and
// OK, and under (or over) it the second toolbar of the chosen tool. Each tool keeps its width
// (or text size) and colour in the user's settings; the chosen values are also what new items
// are drawn with.
class CScreenCapToolbar : public CKXToolbar
{
    Q_OBJECT
public:
    enum Tool { NoTool, Rectangle, Ellipse, Arrow, Pen, Text };

    explicit CScreenCapToolbar(CScreenCapture *capture, QWidget *parent);
    ~CScreenCapToolbar() override;

    // Checks the button as the current tool and shows the tool's second toolbar with its values.
    void selectToolButton(CKxPushButtonEx *button, bool shapeTool);
    // Hands the current tool's width (or size) and colour to its second toolbar and to new items.
    void applyToolSettings();
    // Unchecks the current tool's button; it stays the current one.
    void clearToolButton();
    // Below the toolbar, or above it near the bottom of the screen.
    void placeSubToolbars();

    Tool currentTool() const;
    CKxPushButtonEx *button(Tool tool) const;
    CKxPushButtonEx *undoButton() const { return m_pUndoBtn; }
    CKxPushButtonEx *saveButton() const { return m_pSaveBtn; }
    CKxPushButtonEx *cancelButton() const { return m_pCancelBtn; }
    CKxPushButtonEx *okButton() const { return m_pOKBtn; }
    CScreenCapSubToolbar *shapeSubToolbar() const { return m_pSubToolbar; }
    CScreenCapSubTextToolbar *textSubToolbar() const { return m_pSubTextToolbar; }
    // The text size as picked, in points; items get it times the UI factor.
    int textSize() const { return m_nTextSize; }

    // Whether a file is written; tests give their own answer in place of the file dialog.
    using SavePathChooser = std::function<bool(QWidget *parent, QString &path)>;
    static void setSavePathChooser(SavePathChooser chooser);

public slots:
    void OnRectangleBtnClick();
    void OnEllipseBtnClick();
    void OnArrowBtnClick();
    void OnPenBtnClick();
    void OnTextBtnClick();
    void OnUndoBtnClick();
    void OnSaveBtnClick();
    void OnCancelBtnClick();
    void OnOKBtnClick();
    void SLOT_PenColorClicked(QColor clr);
    void SLOT_PenWidthClicked(SCREEN_CAPTURE_TOOL_WIDTH nWidth);
    void SLOT_TextWidthSelected(int nSize);

protected:
    void hideEvent(QHideEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void readSettings();
    void saveSettings();
    int *widthOf(Tool tool);
    QColor *colourOf(Tool tool);

    CScreenCapture *m_pCapture;
    CKxPushButtonEx *m_pRectangleBtn;
    CKxPushButtonEx *m_pEllipseBtn;
    CKxPushButtonEx *m_pArrowBtn;
    CKxPushButtonEx *m_pPenBtn;
    CKxPushButtonEx *m_pTextBtn;
    CKxPushButtonEx *m_pUndoBtn;
    CKxPushButtonEx *m_pSaveBtn;
    CKxPushButtonEx *m_pCancelBtn;
    CKxPushButtonEx *m_pOKBtn;
    CKxPushButtonEx *m_pCurrentBtn = nullptr;
    int m_nRectangleWidth = 2;
    QColor m_rectangleColour;
    int m_nEllipseWidth = 2;
    QColor m_ellipseColour;
    int m_nArrowWidth = 2;
    QColor m_arrowColour;
    int m_nPenWidth = 2;
    QColor m_penColour;
    int m_nTextSize = 12;
    QColor m_textColour;
    CScreenCapSubToolbar *m_pSubToolbar = nullptr;
    CScreenCapSubTextToolbar *m_pSubTextToolbar = nullptr;
    CUserSettings *m_pSettings = nullptr;
};
