#pragma once

#include "updater/skin/CxSkinDialog.h"

#include <QString>

class CMainDlg;

// The base of the updater's dialogs: loads its markup file into itself when it initialises
// (closing itself when that fails), places itself, joins the main window's list of open child
// dialogs for its lifetime, shows error boxes for WM_SHOW_ERROR and redraws a control for
// WM_REDRAW_CONTROL while the control is still in its tree. Its system menu cannot close it.
class CUIDialog : public CxSkinDialog
{
public:
    CUIDialog(UINT templateId, CWnd *parent);

    bool OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Shown again in place without activation, then redrawn with erase.
    virtual void Refresh();

    // The main window of the running updater, or null.
    static CMainDlg *MainDialog();

    QString m_markupFile;
    int m_posX = -1;
    int m_posY = -1;

    // Shows the dialog again in place without activation, then redraws it with erase (what
    // Refresh does, for the updater's other dialogs too).
    static void RefreshInPlace(CxSkinDialog *dialog);

protected:
    // The part of WindowProc every updater dialog shares (true: handled, with *result).
    bool handleShared(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result);
};
