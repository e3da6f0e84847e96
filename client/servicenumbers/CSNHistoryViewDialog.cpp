/*
 * Shows the push history of one service number in a single window that loads it page by page.
 * ShowHistory stores the record and asks for page 0; the answer arrives later as an event, which
 * HandleEvent appends to the web view while noting the number of the next page. A click on the
 * load-more link asks for that page, and other links go to the view together with the record.
 * Requests go to the replaceable requester if one is set, otherwise to the service-number handler.
 */
#include "servicenumbers/CSNHistoryViewDialog.h"

#include "controls/CKxLabel.h"
#include "foundation/CSkinStyle.h"
#include "foundation/ClientServices.h"
#include "foundation/Localizer.h"
#include "runtime/IMEventType.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "servicenumbers/CKXNumberServiceWebView.h"
#include "servicenumbers/SNWindowsLog.h"
#include "servicenumbers/handler/CIMServiceNumberHandler.h"
#include "servicenumbers/handler/SNEvents.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

CSNHistoryViewDialog *CSNHistoryViewDialog::s_pInstance = nullptr;

namespace {

using KxClient::scaled;

// Held in a function-local static, so it exists from its first use on and setPageRequester does
// not depend on the order in which files are initialised.
CSNHistoryViewDialog::PageRequester &pageRequester()
{
    static CSNHistoryViewDialog::PageRequester requester;
    return requester;
}

} // namespace

// Closing the window deletes it and the destructor clears s_pInstance, so a later call builds a
// new one. Callers should not keep the pointer past a close.
CSNHistoryViewDialog *CSNHistoryViewDialog::GetInstance()
{
    if (!s_pInstance)
        s_pInstance = new CSNHistoryViewDialog;
    return s_pInstance;
}

void CSNHistoryViewDialog::setPageRequester(PageRequester requester)
{
    pageRequester() = std::move(requester);
}

CSNHistoryViewDialog::CSNHistoryViewDialog()
    : CKxGeneralDialog(
        KX_SYSTEM_BUTTON_CLOSE | KX_SYSTEM_BUTTON_MAXIMIZE | KX_SYSTEM_BUTTON_MINIMIZE, nullptr,
        scaled(800), scaled(600), QString(), true, scaled(30), 0, 0, true)
{
    setAttribute(Qt::WA_DeleteOnClose);
    SetTitleBarHeight(scaled(30));
    const QString title
        = Localizer::GetInstance()->Translate(QStringLiteral("IDS_DIALOG_NUMBER_HISTORY_MESSAGE"));
    SetTitle(title);
    setWindowTitle(title);

    auto *header = new QWidget(this);
    header->setAttribute(Qt::WA_StyledBackground);
    // Qt reads a colour of three parts only as rgb().
    header->setStyleSheet(QStringLiteral("background:rgb(240,240,240); "));
    header->setFixedHeight(scaled(55));
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, scaled(20), 0);
    headerLayout->setSpacing(0);
    m_pTitleLabel = new CKxLabel(header);
    m_pTitleLabel->setStyleSheet(
        QStringLiteral("QLabel {color:%1; font-size:%2px;font-family:%3;font-weight: bold;}")
            .arg(QStringLiteral("rgb(51,51,51)"))
            .arg(scaled(14))
            .arg(CSkinStyle::getFontName()));
    m_pTitleLabel->setAlignment(Qt::AlignCenter);
    headerLayout->addWidget(m_pTitleLabel, 1, Qt::AlignCenter);

    m_pView = new CKXNumberServiceWebView(this);
    auto *layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header);
    layout->addWidget(m_pView, 1);
    SetContentLayout(layout, true, true);
    connect(m_pView, &QWebView::linkClicked, this, &CSNHistoryViewDialog::SLOT_linkClicked);
    // From here on page answers reach HandleEvent, so the subscription has to be in place before
    // ShowHistory sends its first request.
    subscribeEvent(IMEVENT_SN_HIS_GOT);
    m_pView->ResetPage();
}

CSNHistoryViewDialog::~CSNHistoryViewDialog()
{
    if (s_pInstance == this)
        s_pInstance = nullptr;
}

// The record is copied, so the caller's may go away afterwards. Null keeps the record of the
// previous call and asks for its first page again.
void CSNHistoryViewDialog::ShowHistory(CSNListItemInfo *info)
{
    if (info)
        m_snInfo = *info;
    m_pTitleLabel->setText(QString::fromStdString(m_snInfo.getTitle()));
    show();
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
    requestPage(0);
}

void CSNHistoryViewDialog::requestPage(int page)
{
    const int sid = m_snInfo.getSid();
    if (pageRequester()) {
        pageRequester()(sid, page);
        return;
    }
    CIMServiceNumberHandler *handler = CIMBussHandlers::GetInstance()->GetSNHandler();
    if (!handler) {
        qCWarning(lcKxSNWindows) << "no service-number handler: history page" << page << "of" << sid
                                 << "not asked for";
        return;
    }
    handler->getSNHistoryPushInfo(sid, page, QString());
}

// Events of another type fail the cast and are ignored.
void CSNHistoryViewDialog::HandleEvent(CIMEvent *pEvent)
{
    auto *got = dynamic_cast<CIMSNHisGotEvent *>(pEvent);
    if (!got)
        return;
    const CSNHisPushMsgResult page = got->getHisItems();
    m_pView->AppendHistoryPage(&page);
    // Kept for the next click on the load-more link; until another page arrives, this number stays
    // the one to ask for.
    m_nNextPage = page.getNextPage();
}

// Looks for the marker anywhere in the decoded path. "@KXLINK:loadmore:2" leaves "loadmore:2",
// whose first colon is at 8, and the 8 characters before it match. "@KXLINK:loadmore" has no
// closing colon and "@KXLINK::2" has it at 0, so both are refused.
bool CSNHistoryViewDialog::IsLoadMoreLink(const QUrl &link)
{
    const QString path = link.path(QUrl::FullyDecoded);
    const int mark = path.indexOf(QLatin1String("@KXLINK:"));
    if (mark < 0)
        return false;
    const QString rest = path.mid(mark + int(qstrlen("@KXLINK:")));
    const int colon = rest.indexOf(QLatin1Char(':'));
    return colon > 0 && rest.left(colon) == QLatin1String("loadmore");
}

void CSNHistoryViewDialog::SLOT_linkClicked(const QUrl &link)
{
    if (IsLoadMoreLink(link)) {
        requestPage(m_nNextPage);
        m_pView->RemoveLoadMore();
        return;
    }
    m_pView->OnLinkClicked(link, m_snInfo);
}
