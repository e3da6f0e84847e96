#pragma once

// What the remote-help windows take from the UI foundation's window base, its skinned icon
// button and its message box. Each stand-in below has the name's interface and constructor
// arguments of the one it stands for, so the windows move onto the general dialog base,
// CUIPushButtonEx and ShowMessageBox by changing this file alone.

#include "controls/CKxDialog.h"
#include "controls/CKxPushButtonEx.h"
#include "foundation/CUIEventListener.h"

class CKxPushButton;

// The general dialog's interface as the windows use it, on the widget library's frameless
// dialog. It registers with the UI event queue (skin changes reach it) and keeps its window id
// from the first resize; with the painted frame it fills a header band in the skin colour and
// the rest white. It has no title-bar buttons of its own (m_pCloseButton stays null).
class CKxVncWindowBase : public CKxDialog, public CUIEventListener
{
    Q_OBJECT
public:
    // The general dialog's arguments: the title-bar buttons (1 close, 2 maximise, 4 minimise),
    // parent, size, background picture, painted frame, header and footer heights, the second
    // set of button pictures, whether the title shows.
    CKxVncWindowBase(int buttons, QWidget *parent, int width, int height, const QString &background,
        bool paintedFrame, int headerHeight, int footerHeight, int alternativeButtons,
        bool showTitle);
    ~CKxVncWindowBase() override;

    // Takes the close button off its default handling.
    virtual void DisconnectCloseButton() { }
    virtual void UpdateSkinColors() { }
    void OnSkinChanged() override { UpdateSkinColors(); }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

    CKxPushButton *m_pCloseButton = nullptr;

private:
    bool m_bPaintedFrame;
    int m_nHeaderHeight;
};

// The skinned icon button in the skin colour: the constructor's colour type and font size, and
// the re-application of the skin colours after a skin change.
class CKxVncSkinButton : public CKxPushButtonEx
{
    Q_OBJECT
public:
    CKxVncSkinButton(QWidget *parent, int colorType, int fontSize);
    virtual void ApplySkinColors();

private:
    int m_nFontSize;
};

// The modal notice without parent: title the translation of "IDS_SEND_NOFITY_DIALOG_TITLE",
// 344 x 178 times the UI factor, the text as it stands, one OK button.
int ShowVncMessageBox(const QString &text);
