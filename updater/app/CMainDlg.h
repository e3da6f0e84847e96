#pragma once

#include "updater/app/CUIDialog.h"

#include <memory>
#include <vector>

class CMainHandler;
class IWindowEndpoint;

// The updater's main window: creates the "MainWindow" handler, loads its markup, starts the
// check (at once in the automatic modes, 300 ms after it opens otherwise), relays the update
// engine's messages to its handler, keeps the dialogs open over it, and closes the updater once.
class CMainDlg : public CUIDialog
{
public:
    CMainDlg();
    ~CMainDlg() override;

    bool OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    void OnCancel() override;
    void Refresh() override;

    // From the last to the first: OnUnload, then IDCANCEL; the list is emptied.
    void CloseChildDialogs();
    void AddChildDialog(CxSkinDialog *dialog);
    void RemoveChildDialog(CxSkinDialog *dialog);
    const std::vector<CxSkinDialog *> &ChildDialogs() const { return m_childDialogs; }
    CMainHandler *Handler() const;
    UINT_PTR TimerId() const { return m_timerId; }
    // How often the window was destroyed and the download manager stopped (once at most).
    int DestroyCount() const { return m_destroyCount; }

private:
    void destroyOnce();
    void onSelfActivated(WPARAM wParam);
    void paintMinimised();

    UINT_PTR m_timerId = 0;
    std::vector<CxSkinDialog *> m_childDialogs;
    std::unique_ptr<IWindowEndpoint> m_endpoint;
    int m_destroyCount = 0;
};
