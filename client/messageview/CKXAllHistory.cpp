/*
 * Shows the stored messages of one conversation page by page, filtered by kind, text and time
 * range, and fetches older ones from the server. The paging, filter, search and date slots write
 * their choice into the shared m_page and then call LoadHistoryPage, which has the store fill
 * m_page and moves the messages into the text view. A server fetch takes two answers:
 * RequestRoamingCounts asks for a count, HandleEvent turns that into a list request, and
 * finishRoaming reloads the newest page. The same finishRoaming also ends a refused, unsent or
 * timed-out fetch, so the hidden parts come back in those cases too.
 */
#include "messageview/CKXAllHistory.h"

#include "controls/CKxComboBox.h"
#include "controls/CKxPushButtonEx.h"
#include "foundation/CKxLineEdit.h"
#include "foundation/CUIPushButton.h"
#include "foundation/ClientGlobals.h"
#include "foundation/Localizer.h"
#include "messageview/CKXChatHistory.h"
#include "messageview/MessageViewLog.h"
#include "models/hub/CIMModels.h"
#include "runtime/CKxClock.h"
#include "runtime/CUtil.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/messaging/CIMRoamingMsgHandler.h"
#include "shell/CAppInstance.h"
#include "store/CMessageHistoryManager.h"
#include "store/CUserAccount.h"
#include "store/messages/CIMMessageEvents.h"
#include "store/messages/CMessageItem.h"

#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QMovie>
#include <QSignalMapper>
#include <QVBoxLayout>

namespace {

int L(int n)
{
    // The product is cut, not rounded: with a factor of 1.25, 35 becomes 43 rather than 44.
    return int(n * KxClient::uiFactor());
}

QString translated(const char *key, const char *fallback = nullptr)
{
    // The fallback replaces only an empty translation. Without one, the empty text is returned as
    // it is.
    const QString text = Localizer::GetInstance()->Translate(QLatin1String(key));
    return text.isEmpty() && fallback ? QString::fromLatin1(fallback) : text;
}

QString chatPicture(const char *name)
{
    return CAppInstance::GetInstance()->getSkinPath(
        QStringLiteral(":/ChatDialog"), QStringLiteral("/ChatDialog/") + QLatin1String(name));
}

CMessageHistoryManager *history()
{
    // Null while there is no user account, so callers test the result before each use.
    CUserAccount *account = CIMModels::GetInstance()->getUserAccount();
    return account ? account->getMessageHistoryManager() : nullptr;
}

QString transparent(const QString &name)
{
    // The id selector limits the rule to the named frame, so child widgets don't inherit the
    // transparent background. It matches only if the object name was set to the same text.
    return QStringLiteral("QFrame#%1 { background-color: %2;}")
        .arg(name, QStringLiteral("rgba(0,0,0,0)"));
}

// Takes the size unscaled and scales it here, so callers must not pass it through L() first. The
// pictures are matched by position to normal, hover and pressed; a shorter list leaves the later
// states without an icon of their own, and entries past the third are ignored.
CKxPushButtonEx *toolButton(
    QWidget *parent, QSize size, const QStringList &pictures, const QString &tooltip, bool border)
{
    auto *button = new CKxPushButtonEx(parent);
    button->setFixedSize(L(size.width()), L(size.height()));
    button->setIconSize(QSize(L(16), L(16)));
    const VL_BTN_STATE states[] = { VL_BTN_NORMAL, VL_BTN_HOVER, VL_BTN_PRESSED };
    for (int i = 0; i < pictures.size() && i < 3; ++i)
        button->SetButtonIcon(states[i], QIcon(chatPicture(pictures.at(i).toLatin1().constData())));
    if (border) {
        for (VL_BTN_STATE state : { VL_BTN_HOVER, VL_BTN_PRESSED, VL_BTN_CHECKED })
            button->SetButtonBorderColor(state, QStringLiteral("rgba(174, 179, 186,255)"), 1);
    }
    button->SetStyleToControl();
    button->setToolTip(tooltip);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

CKXAllHistory::RoamingChooser &roamingChooser()
{
    // One chooser serves the panes of the whole process. It starts as an empty function, which
    // SLOT_RoamBtnClick tests before calling.
    static CKXAllHistory::RoamingChooser chooser;
    return chooser;
}

} // namespace

// Replaces the chooser for panes already open as well, since each click reads the shared one
// again.
void CKXAllHistory::setRoamingChooser(RoamingChooser chooser)
{
    roamingChooser() = std::move(chooser);
}

CKXAllHistory::CKXAllHistory(
    const QString &viewText, const QString &jid, int chatKind, QObject *owner, QWidget *parent)
    : QFrame(parent)
    , m_strJid(jid)
    , m_strViewText(viewText)
    , m_nChatKind(chatKind)
    , m_pOwner(owner)
{
    // A discussion is a group for the store and for roaming.
    m_nJidType = chatKind == 1 || chatKind == 2 ? JID_TYPE_GROUP : JID_TYPE_USER;
    // The store reads the page size from m_page along with the current page, the kind and the
    // search.
    m_page.m_nPageSize = 20;
    // Single shot, so one wait ends at most once; each start() begins a full interval again, which
    // gives the count and the list a wait of their own.
    m_timerRoaming.setSingleShot(true);
    m_timerRoaming.setInterval(60000);
    connect(&m_timerRoaming, &QTimer::timeout, this, [this] {
        qCWarning(lcKxMessageView) << "the roamed messages of" << m_strJid << "did not come";
        finishRoaming();
    });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The roaming frame and the history view share the stretch factor 1 and take turns:
    // setRoamingShown hides one when it shows the other, so the waiting picture fills the space of
    // the messages.
    m_pRoamingFrame = new QFrame(this);
    auto *roaming = new QHBoxLayout(m_pRoamingFrame);
    roaming->addStretch();
    auto *spinner = new QLabel(m_pRoamingFrame);
    // The spinner label owns the movie, so both go when the frame is destroyed.
    auto *movie = new QMovie(chatPicture("ShareLoading.gif"), QByteArray(), spinner);
    spinner->setMovie(movie);
    movie->start();
    roaming->addWidget(spinner);
    roaming->addWidget(new QLabel(translated("IDS_ROMAMSG_TIP_ROAMING"), m_pRoamingFrame));
    roaming->addStretch();
    m_pRoamingFrame->hide();
    layout->addWidget(m_pRoamingFrame, 1);

    // Each build method creates its frame and leaves adding it to the layout to the constructor,
    // so the order of these calls sets the order from top to bottom.
    buildTypeBar();
    layout->addWidget(m_pTypeFrame);
    m_pHistoryView = new CKXChatHistory(m_strViewText, false, false, false, this);
    layout->addWidget(m_pHistoryView, 1);
    buildSearchPanel();
    layout->addWidget(m_pSearchFrame);
    buildFooter();
    layout->addWidget(m_pFooterFrame);

    // The pane listens to its own signal: OnDateSelected emits ChangeDate, and the reload then
    // runs through the same signal that outside receivers get.
    connect(this, &CKXAllHistory::ChangeDate, this, &CKXAllHistory::SLOT_ChangeDate);
    showType(0);
    // The member starts at 3, which is no valid index. From here on it names the kind whose
    // position is held in m_page rather than in its TypeRecord. No page is loaded yet; that is
    // left to the creator.
    m_nCurrentType = 0;
    m_listTypes[0].fresh = false;
    subscribeEvent(IMEVENT_ROAM_MSG_COUNTS);
    subscribeEvent(IMEVENT_ROAM_MSG_LIST_GOT);
}

CKXAllHistory::~CKXAllHistory()
{
    // existing() is used so that closing a pane doesn't create a calendar merely to close it. The
    // popup is closed only if it was opened for this pane, as another pane may be using it.
    if (CKXCalendar *calendar = CKXCalendar::existing()) {
        if (calendar->listener() == this)
            calendar->close();
    }
}

void CKXAllHistory::buildTypeBar()
{
    m_pTypeFrame = new QFrame(this);
    m_pTypeFrame->setObjectName(QStringLiteral("msgtypeframe"));
    m_pTypeFrame->setStyleSheet(transparent(m_pTypeFrame->objectName()));
    m_pTypeFrame->setFixedHeight(L(35));
    auto *row = new QHBoxLayout(m_pTypeFrame);
    row->setContentsMargins(L(16), 0, 0, 0);
    row->setSpacing(L(10));
    // The mapper turns a click into the button's index, which SLOT_onTypeClick also stores as the
    // content kind. The order of the labels is therefore part of the query: 0 all, 1 image, 2
    // file.
    m_pTypeMapper = new QSignalMapper(this);
    const struct
    {
        const char *key;
        const char *fallback;
    } labels[] = { { "IDS_MESSAGE_TYPE_ALL", "All" }, { "IDS_MESSAGE_TYPE_IMAGE", "Image" },
        { "IDS_MESSAGE_TYPE_FILE", "File" } };
    for (int i = 0; i < 3; ++i) {
        TypeRecord record;
        record.button = new CUIPushButton(m_pTypeFrame, 3, L(12));
        record.button->setText(translated(labels[i].key, labels[i].fallback));
        record.button->setFixedSize(L(50), L(19));
        // A checkable button toggles itself on each click, before the slot runs; showType then
        // puts the checks right.
        record.button->setCheckable(true);
        record.button->SetButtonBGColor(VL_BTN_CHECKED, QStringLiteral("rgb(47,154,245)"), L(3));
        record.button->SetTextColorAndSize(VL_BTN_CHECKED, QStringLiteral("#FFFFFF"), L(12), false);
        record.button->SetStyleToControl();
        connect(
            record.button, &QPushButton::clicked, m_pTypeMapper, qOverload<>(&QSignalMapper::map));
        m_pTypeMapper->setMapping(record.button, i);
        row->addWidget(record.button);
        m_listTypes.append(record);
    }
    // The first kind is the one shown at the start, so its first load comes from the pane's
    // creator and not from a click.
    m_listTypes[0].fresh = false;
    row->addStretch();
    connect(m_pTypeMapper, &QSignalMapper::mappedInt, this, &CKXAllHistory::SLOT_onTypeClick);
}

void CKXAllHistory::buildSearchPanel()
{
    m_pSearchFrame = new QFrame(this);
    m_pSearchFrame->setObjectName(QStringLiteral("announcefooterframe"));
    m_pSearchFrame->setStyleSheet(transparent(m_pSearchFrame->objectName()));
    m_pSearchFrame->setFixedHeight(L(32));
    auto *row = new QHBoxLayout(m_pSearchFrame);
    row->setContentsMargins(L(8), 0, L(8), 0);
    row->setSpacing(L(5));
    row->addWidget(new QLabel(translated("IDS_SEARCH_HISTORY_RANGE_TITLE"), m_pSearchFrame));
    m_pRangeBox = new CKxComboBox(m_pSearchFrame);
    // The index of the chosen entry goes to the store as m_nDateRange, so the order of these keys
    // must stay in step with the ranges the store knows.
    for (const char *key : { "IDS_SEARCH_HISTORY_RANGE_ALL", "IDS_SEARCH_HISTORY_RANGE_1MONTH",
             "IDS_SEARCH_HISTORY_RANGE_3MONTH", "IDS_SEARCH_HISTORY_RANGE_1YEAR" })
        m_pRangeBox->addItem(translated(key));
    row->addWidget(m_pRangeBox);
    row->addWidget(new QLabel(translated("IDS_SEARCH_HISTORY_CONTENT_TITLE"), m_pSearchFrame));
    m_pSearchEdit = new CKxLineEdit(m_pSearchFrame);
    connect(
        m_pSearchEdit, &QLineEdit::returnPressed, this, &CKXAllHistory::SLOT_StartSearchBtnClick);
    row->addWidget(m_pSearchEdit, 1);
    m_pStartSearchBtn = new CUIPushButton(m_pSearchFrame, 0, L(12));
    m_pStartSearchBtn->setText(translated("IDS_SEARCH_HISTORY_BTN_TITLE"));
    m_pStartSearchBtn->setFixedHeight(L(22));
    m_pStartSearchBtn->setMinimumWidth(L(50));
    connect(
        m_pStartSearchBtn, &QPushButton::clicked, this, &CKXAllHistory::SLOT_StartSearchBtnClick);
    row->addWidget(m_pStartSearchBtn);
    // Stays hidden until the search button is clicked.
    m_pSearchFrame->hide();
}

void CKXAllHistory::buildFooter()
{
    m_pFooterFrame = new QFrame(this);
    m_pFooterFrame->setObjectName(QStringLiteral("announcefooterframe"));
    m_pFooterFrame->setFixedHeight(L(28));
    auto *row = new QHBoxLayout(m_pFooterFrame);
    row->setContentsMargins(L(8), 0, L(8), 0);
    row->setSpacing(L(5));
    m_pSearchBtn = toolButton(m_pFooterFrame, QSize(21, 20),
        { QStringLiteral("SearchBtn_Normal.png") }, translated("IDS_SEARCHHISTORY_TOOLTIP"), true);
    m_pSearchBtn->SetButtonIcon(VL_BTN_CHECKED, QIcon(chatPicture("SearchBtn_Checked.png")));
    // The checked state mirrors whether the search panel is open; SLOT_SearchBtnClick sets it
    // again from the panel itself.
    m_pSearchBtn->setCheckable(true);
    connect(m_pSearchBtn, &QPushButton::clicked, this, &CKXAllHistory::SLOT_SearchBtnClick);
    m_pMoreBtn = toolButton(m_pFooterFrame, QSize(21, 20),
        { QStringLiteral("MoreBtn_Normal.png"), QStringLiteral("MoreBtn_Over.png"),
            QStringLiteral("MoreBtn_Down.png") },
        translated("IDS_MOREHISTORY_TOOLTIP"), true);
    connect(m_pMoreBtn, &QPushButton::clicked, this, &CKXAllHistory::SLOT_MoreBtnClick);
    m_pRoamBtn = toolButton(m_pFooterFrame, QSize(21, 20),
        { QStringLiteral("FileShareRefresh_Normal.png") }, translated("IDS_ROMAMSG_TITLE"), true);
    connect(m_pRoamBtn, &QPushButton::clicked, this, &CKXAllHistory::SLOT_RoamBtnClick);
    row->addWidget(m_pSearchBtn);
    row->addWidget(m_pMoreBtn);
    row->addWidget(m_pRoamBtn);
    row->addStretch();

    m_pPageLabel = new QLabel(translated("IDS_ALLHISTORY_PAGECOUNT"), m_pFooterFrame);
    row->addWidget(m_pPageLabel);
    m_pCalendarBtn = toolButton(
        m_pFooterFrame, QSize(22, 22), { QStringLiteral("Calendar.png") }, QString(), false);
    connect(m_pCalendarBtn, &QPushButton::clicked, this, &CKXAllHistory::SLOT_CalendarBtnClick);
    row->addWidget(m_pCalendarBtn);
    m_pDateLabel = new QLabel(m_pFooterFrame);
    row->addWidget(m_pDateLabel);

    // Builds the three picture names from one word: "Begin" gives AllHistoryBegin_Normal.png,
    // AllHistoryBegin_Over.png and AllHistoryBegin_Down.png.
    auto paging = [this](const char *name, const char *tooltip) {
        const QString base = QStringLiteral("AllHistory%1_").arg(QLatin1String(name));
        return toolButton(m_pFooterFrame, QSize(16, 16),
            { base + QStringLiteral("Normal.png"), base + QStringLiteral("Over.png"),
                base + QStringLiteral("Down.png") },
            translated(tooltip), false);
    };
    m_pBeginBtn = paging("Begin", "IDS_ALLHISTORY_BEGIN_TOOLTIP");
    m_pPreviousBtn = paging("Previous", "IDS_ALLHISTORY_PREVIOUS_TOOLTIP");
    m_pNextBtn = paging("Next", "IDS_ALLHISTORY_NEXT_TOOLTIP");
    m_pEndBtn = paging("End", "IDS_ALLHISTORY_END_TOOLTIP");
    m_pPageEdit = new CKxLineEdit(m_pFooterFrame);
    m_pPageEdit->setAlignment(Qt::AlignCenter);
    // This only limits what can be typed and entered. The real upper bound, the page count,
    // changes with each load and is checked in SLOT_PageEditReturn.
    m_pPageEdit->setValidator(new QIntValidator(1, 999999, m_pPageEdit));
    m_pPageEdit->setFixedSize(L(40), L(18));
    connect(m_pPageEdit, &QLineEdit::returnPressed, this, &CKXAllHistory::SLOT_PageEditReturn);
    connect(m_pBeginBtn, &QPushButton::clicked, this, &CKXAllHistory::SLOT_PageBeginBtnClick);
    connect(m_pPreviousBtn, &QPushButton::clicked, this, &CKXAllHistory::SLOT_PagePreviousBtnClick);
    connect(m_pNextBtn, &QPushButton::clicked, this, &CKXAllHistory::SLOT_PageNextBtnClick);
    connect(m_pEndBtn, &QPushButton::clicked, this, &CKXAllHistory::SLOT_PageEndBtnClick);
    auto *pages = new QHBoxLayout();
    pages->setSpacing(L(5));
    pages->setContentsMargins(0, 0, 0, 0);
    for (QWidget *w : std::initializer_list<QWidget *> {
             m_pBeginBtn, m_pPreviousBtn, m_pPageEdit, m_pNextBtn, m_pEndBtn })
        pages->addWidget(w);
    row->addLayout(pages);
}

CUIPushButton *CKXAllHistory::typeButton(int index) const
{
    // An index outside the list gives null instead of failing in at().
    return index >= 0 && index < m_listTypes.size() ? m_listTypes.at(index).button : nullptr;
}

void CKXAllHistory::RefreshStyle()
{
    m_pSearchFrame->setStyleSheet(transparent(m_pSearchFrame->objectName()));
    m_pStartSearchBtn->ApplySkinColors();
}

// --- Pages ---

void CKXAllHistory::LoadHistoryPage(bool reset, const QString &jumpDate)
{
    m_pHistoryView->ClearPendingList();
    m_pHistoryView->SLOT_ClearAction();
    if (reset) {
        // Page 0 of 0 names no page and leaves the choice to the store, which fills in the newest
        // page and a new count. Without a reset, m_page goes in with the page set by the caller.
        m_page.m_nCurPage = 0;
        m_page.m_nPageCount = 0;
    }
    // Without an account nothing is read, and a failed read is only logged. In both cases the
    // method goes on with whatever m_page holds.
    if (CMessageHistoryManager *h = history()) {
        if (!h->getMessageHistoryItems(m_strJid, JID_TYPE(m_nJidType), m_page))
            qCWarning(lcKxMessageView) << "the history of" << m_strJid << "could not be read";
    }
    // Written after the read, because the store may have changed both numbers, above all when page
    // 0 was asked for.
    m_pPageEdit->setText(QString::number(m_page.m_nCurPage));
    m_pPageLabel->setText(QStringLiteral("%1/%2").arg(m_page.m_nCurPage).arg(m_page.m_nPageCount));
    int noted = -1;
    // The pointers are taken out of m_page before the items are deleted below; otherwise page()
    // would hand out a list of dangling pointers.
    const QList<CMessageItem *> items = m_page.m_listItems;
    m_page.m_listItems.clear();
    for (CMessageItem *item : items) {
        if (noted < 0 && !jumpDate.isEmpty()) {
            // Finds the first message of the jump day or later. Year, month and day stand in that
            // order with fixed widths, so comparing text compares dates: for "2024-03-05" a stamp
            // "2024-03-07 09:00:00" is cut to "2024-03-07" and matches, even if the day itself has
            // no messages.
            const QString &stamp = item->m_strStamp;
            if (stamp.size() > jumpDate.size() && stamp.left(jumpDate.size()) >= jumpDate)
                noted = m_pHistoryView->document()->characterCount() - 1;
        }
        m_pHistoryView->AppendMessage(item, true);
        // The items belong to this method once the store has returned them, so each is freed after
        // the view has taken its content.
        delete item;
    }
    // With no jump date, or no message late enough on this page, the cursor is left alone.
    if (noted >= 0) {
        QTextCursor cursor(m_pHistoryView->document());
        // Clamped, since a position past the end of the document would be refused by the cursor.
        cursor.setPosition(qMin(noted, m_pHistoryView->document()->characterCount() - 1));
        m_pHistoryView->setTextCursor(cursor);
        m_pHistoryView->ensureCursorVisible();
    }
}

void CKXAllHistory::goToPage(int page)
{
    // Asking for the page already shown does no reload, so code that needs fresh content must call
    // LoadHistoryPage itself.
    if (page == m_page.m_nCurPage)
        return;
    m_page.m_nCurPage = page;
    LoadHistoryPage(false, QString());
}

void CKXAllHistory::SLOT_PageBeginBtnClick()
{
    // A count of 0 means no page is known, and the button does nothing. The other paging slots
    // keep the same rule.
    if (m_page.m_nPageCount >= 1)
        goToPage(1);
}

void CKXAllHistory::SLOT_PagePreviousBtnClick()
{
    // On page 1 this gives max(1, 0) = 1, which goToPage drops as no change.
    if (m_page.m_nPageCount >= 1)
        goToPage(qMax(1, m_page.m_nCurPage - 1));
}

void CKXAllHistory::SLOT_PageNextBtnClick()
{
    // On page 5 of 5 this gives min(5, 6) = 5, so the last page isn't loaded again.
    if (m_page.m_nPageCount >= 1)
        goToPage(qMin(m_page.m_nPageCount, m_page.m_nCurPage + 1));
}

void CKXAllHistory::SLOT_PageEndBtnClick()
{
    if (m_page.m_nPageCount >= 1)
        goToPage(m_page.m_nPageCount);
}

void CKXAllHistory::SLOT_PageEditReturn()
{
    if (m_page.m_nPageCount < 1)
        return;
    bool number = false;
    const int n = m_pPageEdit->text().toInt(&number);
    // A number outside the pages is ignored: with 12 pages, 15 loads nothing and stays in the
    // field until the next load writes the page number over it.
    if (number && n >= 1 && n <= m_page.m_nPageCount)
        goToPage(n);
}

// --- Kinds ---

void CKXAllHistory::showType(int index)
{
    // Exactly the given button ends up checked. setChecked() doesn't emit clicked(), so this can't
    // lead back into SLOT_onTypeClick.
    for (int i = 0; i < m_listTypes.size(); ++i)
        m_listTypes[i].button->setChecked(i == index);
}

void CKXAllHistory::SLOT_onTypeClick(int nIndex)
{
    // A click on the active kind has just unchecked its button, so the check is restored and
    // nothing is loaded.
    if (nIndex == m_nCurrentType || nIndex < 0 || nIndex >= m_listTypes.size()) {
        showType(m_nCurrentType);
        return;
    }
    // The position of the kind being left must be saved before m_page is changed for the next one.
    // The search text and range aren't saved here; they stay in m_page and apply to whichever kind
    // is shown.
    if (m_nCurrentType >= 0 && m_nCurrentType < m_listTypes.size()) {
        TypeRecord &previous = m_listTypes[m_nCurrentType];
        previous.currentPage = m_page.m_nCurPage;
        previous.pageCount = m_page.m_nPageCount;
        previous.jump = m_page.m_strAnchorStamp;
    }
    showType(nIndex);
    m_page.m_nContentKind = nIndex;
    m_nCurrentType = nIndex;
    TypeRecord &next = m_listTypes[nIndex];
    // A kind opened for the first time has no saved position, so it starts with a reset.
    if (next.fresh) {
        next.fresh = false;
        LoadHistoryPage(true, QString());
        return;
    }
    // A kind left on page 3 of 7 comes back on page 3. One left on page 7 of 7 is loaded with a
    // reset, which sets these two numbers to 0 again.
    m_page.m_nPageCount = next.pageCount;
    m_page.m_nCurPage = next.currentPage;
    m_page.m_strAnchorStamp = next.jump;
    // Its last page is recounted, as messages may have come since.
    LoadHistoryPage(next.currentPage == next.pageCount, QString());
}

// --- Search ---

void CKXAllHistory::SLOT_SearchBtnClick()
{
    // The button has already toggled itself, so its check is set from the panel's real state and
    // the two can't drift apart. Closing the panel leaves the last search in m_page.
    m_pSearchFrame->setVisible(!m_pSearchFrame->isVisible());
    m_pSearchBtn->setChecked(m_pSearchFrame->isVisible());
}

void CKXAllHistory::SLOT_StartSearchBtnClick()
{
    m_page.m_nDateRange = m_pRangeBox->currentIndex();
    m_page.m_strSearchText = m_pSearchEdit->text();
    // A new search changes how many pages there are, so the old page number means nothing and the
    // load starts over.
    LoadHistoryPage(true, QString());
}

void CKXAllHistory::SLOT_MoreBtnClick()
{
    emit MoreBtnClicked();
}

// --- Dates ---

void CKXAllHistory::SLOT_CalendarBtnClick()
{
    const QDate today = CKxClock::now().date();
    QDate first = today;
    QDate last = today;
    // Both dates start as today and are replaced by the store's range. With no account, or when
    // the store gives back an invalid date, today stands in, so the calendar gets valid limits.
    if (CMessageHistoryManager *h = history())
        h->getMessageHistoryDateRange(m_strJid, JID_TYPE(m_nJidType), first, last);
    if (!first.isValid())
        first = today;
    if (!last.isValid())
        last = today;
    // The top middle of the button, in screen coordinates, as the popup stands above it with its
    // arrow at the bottom.
    const QPointF anchor = m_pCalendarBtn->mapToGlobal(QPoint(m_pCalendarBtn->width() / 2, 0));
    // The calendar reports the selection it moves while it is set up: that is no pick.
    m_bOpeningCalendar = true;
    CKXCalendar::GetInstance()->ShowCalendar(this, anchor, m_selectedDate, first, last);
    m_bOpeningCalendar = false;
}

void CKXAllHistory::OnDateSelected(const QDate &date)
{
    if (m_bOpeningCalendar)
        return;
    CKXCalendar::GetInstance()->close();
    // Kept so that the next opening of the calendar starts on this day.
    m_selectedDate = date;
    m_pDateLabel->setText(CUtil::getDateString(date));
    emit ChangeDate(date);
}

void CKXAllHistory::SLOT_ChangeDate(QDate date)
{
    // For 5 March 2024 the day is "2024-03-05" and the anchor "2024-03-05 00:00:00". Page 0
    // together with the anchor leaves it to the store to find the page, and the day then lets
    // LoadHistoryPage scroll to the message.
    const QString day = date.toString(QStringLiteral("yyyy-MM-dd"));
    m_page.m_strAnchorStamp = QStringLiteral("%1 00:00:00").arg(day);
    m_page.m_nCurPage = 0;
    LoadHistoryPage(false, day);
    // The anchor holds for this one load; left in place, it would go along with later page
    // requests.
    m_page.m_strAnchorStamp.clear();
}

// --- Roaming ---

void CKXAllHistory::SLOT_RoamBtnClick()
{
    const RoamingChooser &chooser = roamingChooser();
    // An unset chooser is a normal state and is only logged as information.
    if (!chooser) {
        qCInfo(lcKxMessageView) << "no roaming dialog to ask how many messages to fetch";
        return;
    }
    const int count = chooser(this);
    // A negative answer means the user wants none, while 0 is a valid request for all of them.
    if (count >= 0)
        RequestRoamingCounts(count);
}

// Used for both the count and the list request, so the two name the same conversation.
void CKXAllHistory::roamingIds(QString &from, QString &to, QString &session, bool &group) const
{
    group = m_nJidType == JID_TYPE_GROUP || m_nJidType == JID_TYPE_DISCUSSION;
    // A group request carries the own user id, empty without an account, and uses the group's id
    // both as target and as session. A request for a person leaves both ends empty and relies on
    // the session id alone.
    if (group) {
        CUserAccount *account = CIMModels::GetInstance()->getUserAccount();
        from = account ? account->getUserId() : QString();
        to = m_strJid;
        session = m_strJid;
    } else {
        from.clear();
        to.clear();
        session = CMessageItem::getSessionId(m_strJid, QStringLiteral("p2p"));
    }
}

void CKXAllHistory::setRoamingShown(bool roaming)
{
    m_pRoamingFrame->setVisible(roaming);
    m_pTypeFrame->setVisible(!roaming);
    m_pFooterFrame->setVisible(!roaming);
    m_pHistoryView->setVisible(!roaming);
    // The search panel returns only if it was open before the fetch, unlike the other parts, which
    // always come back.
    m_pSearchFrame->setVisible(!roaming && m_bSearchShownBeforeRoaming);
}

// Starts the first of two steps, the count; HandleEvent sends the second when the answer comes. A
// call during a running fetch replaces the command id, so answers to the earlier request no longer
// match and are dropped.
void CKXAllHistory::RequestRoamingCounts(int count)
{
    QString from;
    QString to;
    QString session;
    bool group = false;
    roamingIds(from, to, session, group);
    CIMRoamingMsgHandler *roaming = CIMBussHandlers::GetInstance()->GetRoamingHandler();
    // During a fetch the panel is hidden by the fetch itself, so a second request must not
    // overwrite the remembered state. isHidden() asks about the panel's own flag and stays right
    // while the whole pane is out of sight.
    if (!m_bRoaming)
        m_bSearchShownBeforeRoaming = !m_pSearchFrame->isHidden();
    m_nRoamingCmdId = roaming
        ? roaming->getRoamingMsgCounts(from, to, session, QString(), QString(), 0, 1, group ? 1 : 0)
        : 0;
    m_nRoamingCount = count;
    m_bRoaming = true;
    setRoamingShown(true);
    // Id 0 means that no request went out and no answer will come. Ending the fetch here brings
    // the parts back and emits RomingMsgGot at once.
    if (m_nRoamingCmdId == 0) {
        qCWarning(lcKxMessageView) << "the roamed messages of" << m_strJid << "were not asked for";
        finishRoaming();
        return;
    }
    m_timerRoaming.start();
}

void CKXAllHistory::HandleEvent(CIMEvent *event)
{
    // Events not meant for this pane arrive here too. Outside a fetch they are all ignored, and
    // during one the command id below picks out the answer to the latest request.
    if (!m_bRoaming || m_nRoamingCmdId == 0)
        return;
    if (auto *counts = eventAs<CIMRoamMsgCountsEvent>(event)) {
        if (counts->getCommandID() != m_nRoamingCmdId)
            return;
        // A refused count asks for no list.
        if (counts->getErrorCode() != 0) {
            qCWarning(lcKxMessageView) << "the server refused to count the roamed messages of"
                                       << m_strJid << "with code" << counts->getErrorCode();
            finishRoaming();
            return;
        }
        QString from;
        QString to;
        QString session;
        bool group = false;
        roamingIds(from, to, session, group);
        // The user's number wins unless it is 0: with 50 asked and 350 counted, 50 are fetched;
        // with 0 asked, 350.
        const int maximum = m_nRoamingCount != 0 ? m_nRoamingCount : counts->getMsgCounts();
        CIMRoamingMsgHandler *roaming = CIMBussHandlers::GetInstance()->GetRoamingHandler();
        // The list request's id replaces that of the count, so from now on only the list answer
        // matches.
        m_nRoamingCmdId = roaming ? roaming->getRoamingMsgList(
                              from, to, session, QString(), QString(), maximum, 0, 1, group ? 1 : 0)
                                  : 0;
        if (m_nRoamingCmdId == 0) {
            finishRoaming();
            return;
        }
        // The list gets a full wait of its own, not what the count left over.
        m_timerRoaming.start();
        return;
    }
    if (auto *list = eventAs<CIMRoamMsgListGotEvent>(event)) {
        if (list->getCommandID() != m_nRoamingCmdId)
            return;
        // A refused list is logged but still ends the fetch like a good one, showing what the
        // store holds.
        if (list->getErrorCode() != 0)
            qCWarning(lcKxMessageView) << "the server refused the roamed messages of" << m_strJid
                                       << "with code" << list->getErrorCode();
        finishRoaming();
    }
}

void CKXAllHistory::finishRoaming()
{
    // Stopped first, so that a timeout can't end the same fetch a second time.
    m_timerRoaming.stop();
    LoadHistoryPage(true, QString());
    m_bRoaming = false;
    // With the id cleared, an answer that comes after a timeout is ignored by HandleEvent.
    m_nRoamingCmdId = 0;
    setRoamingShown(false);
    // Scrolls a second later, when the view is visible again. The pane is the context object, so
    // the call is dropped if the pane is destroyed before then.
    QTimer::singleShot(1000, this, &CKXAllHistory::SLOT_ScrollToEnd);
    emit RomingMsgGot();
}

void CKXAllHistory::SLOT_ScrollToEnd()
{
    m_pHistoryView->ScrollToBottom();
}
