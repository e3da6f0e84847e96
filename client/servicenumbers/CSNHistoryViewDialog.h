#pragma once

#include "foundation/CKxGeneralDialog.h"
#include "runtime/CIMEventHandler.h"
#include "servicenumbers/CSNRecords.h"

#include <QUrl>

#include <functional>

class CKXNumberServiceWebView;
class CKxLabel;

// Everything a service number has pushed, as the server keeps it, page by page with a
// load-more link at the end of each. One instance at most; deleted on close. GUI thread.
class CSNHistoryViewDialog : public CKxGeneralDialog, public CIMEventHandler
{
    Q_OBJECT
public:
    // The window, created on first use (no parent).
    static CSNHistoryViewDialog *GetInstance();
    static CSNHistoryViewDialog *existingInstance() { return s_pInstance; }
    ~CSNHistoryViewDialog() override;

    // Shows the window for the record and asks for its first page; the view keeps what it
    // showed before.
    void ShowHistory(CSNListItemInfo *info);
    void HandleEvent(CIMEvent *pEvent) override;

    // "@KXLINK:loadmore:...": the action before the first colon, exactly.
    static bool IsLoadMoreLink(const QUrl &link);

    // Where page requests go; tests record. Default: the core's service-number handler.
    using PageRequester = std::function<void(int sid, int page)>;
    static void setPageRequester(PageRequester requester);

    CKXNumberServiceWebView *view() const { return m_pView; }
    CKxLabel *titleLabel() const { return m_pTitleLabel; }
    int nextPage() const { return m_nNextPage; }
    const CSNListItemInfo &serviceNumber() const { return m_snInfo; }

public slots:
    void SLOT_linkClicked(const QUrl &link);

private:
    CSNHistoryViewDialog();
    void requestPage(int page);

    static CSNHistoryViewDialog *s_pInstance;

    CSNListItemInfo m_snInfo;
    int m_nNextPage = 0;
    CKxLabel *m_pTitleLabel = nullptr;
    CKXNumberServiceWebView *m_pView = nullptr;
};
