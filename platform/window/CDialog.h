#pragma once

#include "platform/window/CWnd.h"

// A dialog window: a frameless popup without a template of controls (whoever derives from it
// fills it), initialised through WM_INITDIALOG after its creation, shown modally by DoModal or
// modelessly by Create. Enter and Escape end it as OK and Cancel unless the window asks for all
// keys (WM_GETDLGCODE with DLGC_WANTALLKEYS); a close request cancels it.
class CDialog : public CWnd
{
public:
    CDialog() = default;
    // The template id is kept for whoever derives from it; the owner is the parent window.
    explicit CDialog(UINT templateId, CWnd *parent = nullptr)
        : m_templateId(templateId)
        , m_parentWnd(parent)
    {
    }

    // Creates, initialises and shows the dialog, runs its modal loop with the owner disabled,
    // then destroys it; the value given to EndDialog, -1 when it was destroyed without one, or
    // -1 when it could not be created.
    virtual int DoModal();
    // Creates and initialises the dialog without showing it (modeless); false when it fails.
    virtual bool Create(UINT templateId, CWnd *parent = nullptr);
    // Ends a modal run with the result; a modeless dialog is hidden.
    void EndDialog(int result);

    virtual bool OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool PreTranslateMessage(MSG *msg) override;

    UINT GetTemplateId() const { return m_templateId; }
    // The styles a dialog's window gets; a derived dialog may change them before creation.
    DWORD m_dialogStyle = WS_POPUP | WS_CLIPSIBLINGS;
    DWORD m_dialogExStyle = 0;
    QRect m_dialogRect;

private:
    bool createDialog();

    UINT m_templateId = 0;
    CWnd *m_parentWnd = nullptr;
    bool m_modal = false;
};
