#pragma once

#include "updater/app/IDownloadManager.h"
#include "updater/skin/CDynamicClass.h"
#include "updater/skin/CxCriticalSection.h"
#include "updater/skin/IHandler.h"

#include <QString>

#include <functional>
#include <vector>

class CxSkinCtrl;
class CxSkinDialog;
class CxSkinMenu;
class ICmlObject;

// The updater's base of every window handler: finds controls by markup name, loads frames and
// pages from further markup files, shows the error box, gives the window's text boxes their
// edit menu, and answers every other listener call with the default. UI thread, except
// FocusControl (the caret's tick), which only posts.
class CBaseHandler : public IHandler, public CDynamicObject, public IDownloadManagerListener
{
public:
    // The edit commands of the text boxes' menu: its item names.
    static const QString kCommandKeys[5];

    CBaseHandler();
    ~CBaseHandler() override;

    // Depth first, pre-order, below the root (or the parent); the first control of the name.
    CxSkinCtrl *FindControl(const QString &name) const;
    static CxSkinCtrl *FindControlIn(CLayerWnd *parent, const QString &name);
    // The same search for the first control the test accepts.
    static CxSkinCtrl *FindControlWhere(
        CLayerWnd *parent, const std::function<bool(CxSkinCtrl *)> &accepts);

    // IHandler.
    void OnPanelScroll(bool, int) override { }
    QString GetName() override { return m_name; }
    void OnInit() override { Update(true); }
    void Reserved(int, int) override { }
    void SetRootCtrl(CLayerWnd *root) override { m_root = root; }
    void OnUnload() override { }
    bool KeepAlive() override { return true; }
    void Release() override { delete this; }
    bool OnCreateElement(
        const QString &name, ICmlObject *parent, const SkinRect &rect, bool visible) override;
    void Update(bool redraw) override;
    void UpdateUI() override { }
    IHandler *FindChildHandler(const QString &text) override;
    int ShowError(int code) override;
    void OnReselect() override { }

    // The base's own.
    virtual int Reserved14(int) { return 1; }
    virtual int Reserved15(int) { return 1; }
    virtual void BroadcastToChildren(int value);
    virtual int Reserved17() { return 1; }
    virtual void RefreshChildrenLanguage(CLayerWnd *control, bool byKey);
    virtual bool ShowPage(const QString &name, bool keepCurrent);
    virtual QString GetDefaultPageName() { return QString(); }
    virtual void OnPagesChanged(bool) { }
    // The markup object of the root, parent of the pages; null without a root. The caller
    // releases it.
    virtual ICmlObject *CreateCmlWindow();
    virtual void OnShow() { }
    virtual void OnClose() { }
    virtual bool IsVisible();

    // Listener defaults.
    int OnClick(const QString &) override { return 0; }
    int OnRightClick(const QString &) override { return 0; }
    int OnDoubleClick(const QString &) override { return 0; }
    int OnSelChanged(const QString &, int) override { return 0; }
    int OnDropDown(const QString &) override { return 0; }
    int OnHoverChanged(const QString &, int) override { return 0; }
    int OnCloseUp(const QString &) override { return 0; }
    int OnInputKey(const QString &, const QString &) override { return 1; }
    int OnContextMenu(const QString &name) override;
    int FocusControl(const QString &name) override;
    int OnInputKillFocus(const QString &, const QString &) override { return 1; }
    void OnMenuShow(const QString &, int) override { }
    void OnMenuItem(const QString &menuName, int itemId, const QString &itemName) override;
    int OnSpeakerMoved(int, float, float, int) override { return 0; }
    int OnSpeakersRotated(const float *, int) override { return 0; }
    void OnSpeakersAnimated() override { }
    int OnSliderPosChanged(const QString &, float, int) override { return 0; }
    int CanSliderMoveTo(const QString &, float) override { return 1; }
    int OnTabItemClick(const QString &, const QString &) override { return 0; }
    int OnPlayStarted(const QString &) override { return 0; }
    int OnPlayStopped(const QString &) override { return 0; }
    int OnItemClick(const QString &, int) override { return 0; }
    int OnItemAction(const QString &) override { return 0; }
    int OnScroll(const QString &, float) override { return 0; }
    int CanScrollTo(const QString &, float) override { return 1; }

    // The download manager never reports in the updater.
    void OnTaskFinished(int, const QString &) override { }
    void OnProgress(qint64, qint64) override { }
    void OnError(int, const QString &, const QString &, const QString &) override { }

    CLayerWnd *GetRoot() const { return m_root; }
    // The skinned dialog the root belongs to.
    CxSkinDialog *HostDialog() const;
    CxSkinMenu *GetContextMenu() const { return m_contextMenu; }
    QString GetContextMenuTarget() const { return m_contextMenuTarget; }
    QString GetCurrentPageName() const { return m_currentPageName; }
    CxSkinCtrl *GetCurrentPage() const { return m_currentPage; }
    void SetPageRect(const SkinRect &rect) { m_pageRect = rect; }
    int GetErrorBoxX() const { return m_errorBoxX; }
    int GetErrorBoxY() const { return m_errorBoxY; }

    // The error table: the title and text keys of a code (the text key empty for none).
    static void ErrorKeys(int code, QString *titleKey, QString *textKey);

protected:
    bool LoadPage(const SkinRect &rect, bool skipInit, const QString &name);
    void destroyContextMenu();

    CxCriticalSection m_lock;
    CxSkinCtrl *m_currentPage = nullptr;
    QString m_currentPageName;
    SkinRect m_pageRect;
    struct Page
    {
        QString name;
        CxSkinCtrl *page = nullptr;
    };
    std::vector<Page> m_pages;
    int m_pageLoadResult = 0;
    CLayerWnd *m_root = nullptr;
    QString m_name;
    CxSkinMenu *m_contextMenu = nullptr;
    QString m_contextMenuTarget;
    int m_errorBoxX = 360;
    int m_errorBoxY = 185;
};
