#pragma once

#include "updater/skin/CxSkinDialog.h"
#include "updater/skin/SkinListeners.h"

class CxSkinListBox;

// The combo box's drop-down window: a popup tool window holding one list box in drop-list
// mode. A chosen row goes to the owner; the window hides after any release on the list and
// when it loses the focus (a click elsewhere), which reports nothing. UI thread.
class CxSkinDropList : public CxSkinDialog, public IxSkinListBoxListener
{
public:
    CxSkinDropList();
    ~CxSkinDropList() override;

    void SetOwner(IxSkinComboBoxListener *owner) { m_owner = owner; }
    CxSkinListBox *GetList() const { return m_list; }
    // Makes the hidden window under the host window (once).
    bool CreateWindowUnder(CWnd *host, int width, int height);

    int OnSelChanged(const QString &name, int index) override;
    int OnHoverChanged(const QString &name, int index) override;

    bool OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    IxSkinComboBoxListener *m_owner = nullptr;
    CxSkinListBox *m_list = nullptr;
};
