/*
 * Shows one kind of stored conversation as a list on the left and the chosen conversation's
 * messages, a page at a time, on the right. Clicks, searches, page changes and date jumps each
 * adjust the shared m_query or m_strSession and then call loadHistory, which reads the store and
 * redraws the view and pager. The list fills asynchronously through the controller, so a
 * conversation asked for from outside waits in m_strPendingSession until loadListFinish can select
 * it. Export and deletion work on m_strSession, and voice messages go through m_voice.
 */
#include "history/CKxFriendHisMsg.h"

#include "controls/CKxMenu.h"
#include "controls/CKxPushButtonEx.h"
#include "controls/CKxTreeListData.h"
#include "controls/CKxTreeListItem.h"
#include "controls/CKxTreelist.h"
#include "directory/org/CIMVCardModel.h"
#include "directory/types/CIMVCardParam.h"
#include "foundation/CKxMessageBox.h"
#include "foundation/CSkinStyle.h"
#include "foundation/ClientServices.h"
#include "foundation/Localizer.h"
#include "foundation/NativeFileDialogs.h"
#include "history/CDeleteChatHistoryDialog.h"
#include "history/CKxHisPageFrame.h"
#include "history/CKxHisSearchFrame.h"
#include "history/HistoryLog.h"
#include "history/KxMhtWriter.h"
#include "mainwindow/CHistoryItemData.h"
#include "mainwindow/CKxHistoryController.h"
#include "mainwindow/HeadPhotos.h"
#include "mainwindow/TreeListHelpers.h"
#include "messageview/CKXChatHistory.h"
#include "messageview/CKXWebView.h"
#include "models/hub/CIMModels.h"
#include "models/people/CIMGroupModel.h"
#include "runtime/CKxClock.h"
#include "session/voice/CKxAmrPlayer.h"
#include "shell/CAppInstance.h"
#include "store/CJIDItem.h"
#include "store/CMessageHistoryManager.h"
#include "store/CUserAccount.h"
#include "store/messages/CMessageItem.h"
#include "teams/CTeamParam.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QSet>
#include <QSplitter>
#include <QTextCursor>
#include <QVBoxLayout>

#include <memory>

namespace {

const QString kLineColour = QStringLiteral("rgb(224,228,231)");

// Null while no account exists, so callers check the result before reading.
CMessageHistoryManager *history()
{
    CUserAccount *account = CIMModels::GetInstance()->getUserAccount();
    return account ? account->getMessageHistoryManager() : nullptr;
}

QString ownId()
{
    CUserAccount *account = CIMModels::GetInstance()->getUserAccount();
    return account ? account->getUserId() : QString();
}

QString historyPicture(const QString &name)
{
    return CAppInstance::GetInstance()->getSkinPath(
        QStringLiteral(":/History"), QStringLiteral("/History/") + name);
}

} // namespace

void flatButton(CKxPushButtonEx *button)
{
    using KxClient::scaled;
    const struct
    {
        VL_BTN_STATE state;
        const char *colour;
    } looks[] = { { VL_BTN_NORMAL, "rgba(255,255,255,0)" }, { VL_BTN_HOVER, "rgb(229,236,243)" },
        { VL_BTN_PRESSED, "rgb(212,222,232)" } };
    // Hover and pressed differ from normal in background alone; the border is transparent with
    // width 0 in all three states.
    for (const auto &look : looks) {
        button->SetButtonBGColor(look.state, QLatin1String(look.colour), scaled(3));
        button->SetButtonBorderColor(look.state, QStringLiteral("rgba(0,0,0,0)"), 0);
        button->SetTextColorAndSize(look.state, QStringLiteral("rgb(0,0,0)"), scaled(12), false);
    }
}

CKxFriendHisMsg::CKxFriendHisMsg(QWidget *parent, int kind)
    : QWidget(parent)
    , m_nKind(kind)
{
    using KxClient::scaled;
    // The query counts pages from 1 and the pager from 0, so 0 here means that no page has been
    // chosen.
    m_query.m_nCurPage = 0;
    m_query.m_nPageCount = 0;
    // A plain QWidget subclass paints no style sheet background without this attribute, so
    // applySkin would have no visible effect.
    setAttribute(Qt::WA_StyledBackground);

    // Created without a parent, so the destructor has to delete it.
    m_pController = new CKxHistoryController;
    CTreeItemStyle &style = m_pController->firstStyle();
    style.rowHeight = scaled(35);
    style.indentation = scaled(11);
    style.textPixelSize = scaled(12);
    style.detailPixelSize = scaled(12);
    m_pController->setNameCentred(true);
    connect(m_pController, &CKxBasicController::finished, this, &CKxFriendHisMsg::loadListFinish);
    m_pList = new CKxTreelist(this);
    m_pList->setHeadphotoTextMargin(scaled(10));
    m_pList->setBackGroundColor(QStringLiteral("rgba(255,255,255,0)"), false);
    m_pController->setTreelist(m_pList);
    connect(m_pList, &CKxTreelist::mouseRelease, this, &CKxFriendHisMsg::listMemberClick);
    connect(m_pList, &CKxTreelist::mouseRClickRelease, this, &CKxFriendHisMsg::listMemberRClick);

    m_pView = new CKXChatHistory(ownId(), false, false, false, this);
    connect(m_pView, &CKXChatHistory::VoiceControlTrigger, this,
        &CKxFriendHisMsg::SLOT_VoiceControlTrigger);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setChildrenCollapsible(false);
    splitter->setHandleWidth(0);
    layout->addWidget(splitter);

    auto *left = new QWidget(splitter);
    auto *leftLayout = new QHBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(0);
    leftLayout->addWidget(m_pList);
    leftLayout->addWidget(createSeparatorLine(false, kLineColour, left));

    auto *right = new QWidget(splitter);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    auto *searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(0, 0, 0, 0);
    m_pSearchFrame = new CKxHisSearchFrame(right);
    m_pSearchFrame->setFixedHeight(scaled(44));
    connect(m_pSearchFrame, &CKxHisSearchFrame::DoSearch, this, &CKxFriendHisMsg::SLOT_DoSearch);
    searchRow->addWidget(m_pSearchFrame, 1);

    m_pDeleteBtn = new CKxPushButtonEx(right);
    flatButton(m_pDeleteBtn);
    m_pDeleteBtn->SetButtonIcon(
        VL_BTN_NORMAL, QIcon(historyPicture(QStringLiteral("HistoryDelete_Normal.png"))));
    m_pDeleteBtn->SetButtonIcon(
        VL_BTN_HOVER, QIcon(historyPicture(QStringLiteral("HistoryDelete_Over.png"))));
    m_pDeleteBtn->SetButtonIcon(
        VL_BTN_PRESSED, QIcon(historyPicture(QStringLiteral("HistoryDelete_Down.png"))));
    m_pDeleteBtn->SetStyleToControl();
    m_pDeleteBtn->setText(
        Localizer::GetInstance()->Translate(QStringLiteral("IDS_CHAT_HISTORY_DIALOG_DELETE")));
    m_pDeleteBtn->setFixedSize(scaled(60), scaled(24));
    m_pDeleteBtn->setIconSize(QSize(scaled(14), scaled(18)));
    m_pDeleteBtn->setCursor(Qt::PointingHandCursor);
    connect(m_pDeleteBtn, &QAbstractButton::clicked, this, &CKxFriendHisMsg::SLOT_DeleteBtnClick);
    searchRow->addWidget(m_pDeleteBtn);
    searchRow->addSpacing(scaled(8));
    rightLayout->addLayout(searchRow);
    rightLayout->addSpacing(scaled(2));
    rightLayout->addWidget(createSeparatorLine(true, kLineColour, right));
    rightLayout->addWidget(m_pView, 1);
    rightLayout->addWidget(createSeparatorLine(true, kLineColour, right));
    m_pPager = new CKxHisPageFrame(right);
    m_pPager->setFixedHeight(scaled(30));
    connect(m_pPager, &CKxHisPageFrame::GotoPage, this, &CKxFriendHisMsg::SLOT_GotoPage);
    connect(m_pPager, &CKxHisPageFrame::ChangeDate, this, &CKxFriendHisMsg::SLOT_ChangeDate);
    rightLayout->addWidget(m_pPager);

    // Both widgets are already children of the splitter; adding them again fixes the order left,
    // right, which the indexes of the stretch factors below rely on.
    splitter->addWidget(left);
    splitter->addWidget(right);
    // Extra width is shared 33 to 67, so of 100 added pixels the list gets about a third.
    splitter->setStretchFactor(0, 33);
    splitter->setStretchFactor(1, 67);
    applySkin();
}

CKxFriendHisMsg::~CKxFriendHisMsg()
{
    // The controller goes while the list widget still exists, since the list is a child that
    // QWidget's destructor removes later. The menu has no parent and is deleted here too; it is
    // null if no row was ever right-clicked, which delete accepts.
    freeResults();
    m_pController->clearRoot();
    delete m_pController;
    delete m_pMenu;
}

void CKxFriendHisMsg::applySkin()
{
    setStyleSheet(QStringLiteral("CKxFriendHisMsg{background-color:%1;}")
                      .arg(CSkinStyle::getLightSkinColorString()));
}

void CKxFriendHisMsg::freeResults()
{
    // Clearing after the deletion leaves no dangling pointers, so a second call does nothing.
    qDeleteAll(m_query.m_listItems);
    m_query.m_listItems.clear();
}

// --- Conversations ---

void CKxFriendHisMsg::loadSessions()
{
    // Old rows and their count go first, so without a store the list ends up empty and
    // loadListFinish waits for no rows.
    m_pController->clearRoot();
    m_nListedRows = 0;
    CMessageHistoryManager *h = history();
    if (!h)
        return;
    CIMModels *models = CIMModels::GetInstance();
    // The deleter frees the entries as well as the list holding them, however the scope is left.
    // Rows therefore copy the id and name they need.
    const std::unique_ptr<QList<CJIDItem *>, void (*)(QList<CJIDItem *> *)> entries(
        new QList<CJIDItem *>(h->getJIDsByType(JID_TYPE(m_nKind))), [](QList<CJIDItem *> *list) {
            qDeleteAll(*list);
            delete list;
        });
    QSet<QString> listed;
    for (const CJIDItem *entry : *entries) {
        auto *row = new CHistoryItemData;
        row->id = entry->m_strJid;
        row->name = entry->m_strName;
        QImage *picture = nullptr;
        if (entry->m_nType == JID_TYPE_USER) {
            QString photoPath;
            if (CIMVCardModel *cards = models->getVCardModel()) {
                // The card returned is owned here and freed at the end of the block, so the photo
                // path is copied out of it.
                std::unique_ptr<CIMVCardParam> card(cards->getUserVCardInfo(row->id, false));
                if (card)
                    photoPath = card->photo();
            }
            getUserHeadPhoto(
                getHeadPhotoMutex(), row->id, 18, photoPath, false, picture, row->image);
        } else {
            getGroupHeadPhoto(
                getHeadPhotoMutex(), row->id, 3, QString(), false, picture, row->image);
            // A group's current team name wins over the name stored with the history, but only
            // when the team is found and its name is not empty. An entry with neither name is
            // listed under its id.
            CTeamParam team;
            if (CIMGroupModel *groups = models->GetGroupModel()) {
                if (groups->findGroupByID(row->id, team) && !team.getName().empty())
                    row->name = QString::fromStdString(team.getName());
            }
        }
        row->photo = picture;
        if (row->name.isEmpty())
            row->name = row->id;
        // Copied beforehand because the row is not touched again once addItem has it.
        const QString id = row->id;
        if (m_pController->addItem(row, -1))
            listed.insert(id);
    }
    // A second entry of one id replaces the first row.
    m_nListedRows = listed.size();
}

QString CKxFriendHisMsg::rowId(const QModelIndex &index)
{
    // An item without data gives an empty id, which both click slots take as nothing to choose.
    const CKxTreeListData *data = CKxTreeListItem::listItemData(index.data());
    return data ? data->getJID() : QString();
}

void CKxFriendHisMsg::choose(const QString &id)
{
    m_strSession = id;
    m_query.m_nCurPage = 0;
    loadHistory(true, QString());
}

void CKxFriendHisMsg::listMemberClick(const QModelIndex &index)
{
    const QString id = rowId(index);
    if (!id.isEmpty())
        choose(id);
}

void CKxFriendHisMsg::listMemberRClick(const QModelIndex &index)
{
    const QString id = rowId(index);
    if (id.isEmpty())
        return;
    // The export action reads m_strSession when it is triggered, so the clicked row must become
    // the session before the menu opens.
    m_strSession = id;
    m_query.m_nCurPage = 0;
    if (!m_pMenu) {
        m_pMenu = new CKxMenu(nullptr);
        m_pMenu->setBgImage(CAppInstance::GetInstance()->getSkinPath(
            QStringLiteral(":/Menu"), QStringLiteral("/menu/menu2.png")));
        m_pMenu->setStyleSheetToControl();
        m_pMenu->addAction(
            Localizer::GetInstance()->Translate(QStringLiteral("IDS_MESSAGE_EXPORT")), this,
            &CKxFriendHisMsg::SLOT_HistoryExport);
    }
    // popup returns at once while the menu is still open, which is why the menu is a member, built
    // on the first right click and reused.
    m_pMenu->popup(QCursor::pos());
}

void CKxFriendHisMsg::loadListFinish()
{
    if (m_strPendingSession.isEmpty())
        return;
    // With 5 rows listed and 3 present, an id not found stays pending for the next finished
    // signal; with all 5 present it is dropped.
    const QModelIndex index = m_pController->findItemIndex(m_strPendingSession, QModelIndex());
    // The worker may report an empty queue while rows are still being queued: an id is absent
    // only once every row listed has come.
    if (!index.isValid() && m_pList->getRootIndexRowCount() < m_nListedRows)
        return;
    // Taken and cleared before selecting, so a later end of loading does not select it again and
    // override the user's own choice.
    const QString pending = m_strPendingSession;
    m_strPendingSession.clear();
    if (!index.isValid())
        return;
    // Making the row current loads no messages, as only mouse releases are connected to the click
    // slots; hence the explicit choose.
    m_pList->setCurrentIndex(index);
    choose(pending);
}

// --- Messages ---

void CKxFriendHisMsg::loadHistory(bool reset, const QString &dateText)
{
    m_pView->SLOT_ClearAction();
    if (reset) {
        m_query.m_nCurPage = 0;
        m_query.m_nPageCount = 0;
    }
    m_nJumpPosition = -1;
    // Today serves as both ends of the pager's date range when there is no conversation, no store
    // or no valid date from it.
    const QDate today = CKxClock::now().date();
    QDate first = today;
    QDate last = today;
    CMessageHistoryManager *h = history();
    if (h && !m_strSession.isEmpty()) {
        // m_query goes in with the page, search text and anchor, and comes back with the messages
        // in m_listItems. A failed read is logged and the rest of the method still runs.
        if (!h->getMessageHistoryItems(m_strSession, JID_TYPE(m_nKind), m_query))
            qCWarning(lcKxHistory) << "the history of" << m_strSession << "could not be read";
        h->getMessageHistoryDateRange(m_strSession, JID_TYPE(m_nKind), first, last);
        if (!first.isValid())
            first = today;
        if (!last.isValid())
            last = today;
    }
    // Shifts to the pager's count from 0: page 3 is passed as 2, and no page as -1.
    m_pPager->setPageState(m_query.m_nPageCount, m_query.m_nCurPage - 1, first, last);

    // The pointers leave the query before the loop deletes the messages, so freeResults cannot
    // delete them a second time.
    const QList<CMessageItem *> items = m_query.m_listItems;
    m_query.m_listItems.clear();
    for (CMessageItem *item : items) {
        // The first message on or after the wanted day fixes the jump position, and later ones are
        // skipped. Year-first text sorts like the dates themselves: with stamps of the 3rd, 7th
        // and 9th and the 5th wanted, the 7th is taken. If no stamp qualifies the position stays
        // -1 and the cursor is not moved.
        if (m_nJumpPosition < 0 && !dateText.isEmpty()) {
            const QString &stamp = item->m_strStamp;
            // The message is drawn at the end of the document.
            if (stamp.size() > dateText.size() && stamp.left(dateText.size()) >= dateText)
                m_nJumpPosition = m_pView->document()->characterCount() - 1;
        }
        // The message is freed as soon as it is drawn, so the view must not keep the pointer.
        m_pView->AppendMessage(item, true);
        delete item;
    }
    if (m_nJumpPosition >= 0) {
        QTextCursor cursor(m_pView->document());
        // characterCount includes the final paragraph separator, so the last valid cursor position
        // is one less; the position is capped there because setPosition refuses anything beyond
        // it.
        cursor.setPosition(qMin(m_nJumpPosition, m_pView->document()->characterCount() - 1));
        m_pView->setTextCursor(cursor);
        m_pView->ensureCursorVisible();
    }
}

void CKxFriendHisMsg::SLOT_DoSearch(const QString &strSearch)
{
    // The text stays in the query, so paging, or choosing another conversation, reads with it
    // until the next search replaces it.
    m_query.m_strSearchText = strSearch;
    m_query.m_nCurPage = 0;
    m_query.m_nPageCount = 0;
    loadHistory(false, QString());
}

void CKxFriendHisMsg::SLOT_GotoPage(int nIndex)
{
    // Accepts 0 up to the page count less one: with 5 pages, index 4 loads page 5 and index 5 is
    // ignored. Nothing is loaded while the count is 0.
    if (m_query.m_nPageCount > 0 && m_query.m_nPageCount >= nIndex + 1 && nIndex >= 0) {
        m_query.m_nCurPage = nIndex + 1;
        loadHistory(false, QString());
    }
}

void CKxFriendHisMsg::SLOT_ChangeDate(QDate date)
{
    const QString day = date.toString(QStringLiteral("yyyy-MM-dd"));
    // The anchor, midnight at the start of the day, applies to a single read. It is cleared
    // afterwards so that later paging and searching do not carry it along.
    m_query.m_strAnchorStamp = QStringLiteral("%1 00:00:00").arg(day);
    m_query.m_nCurPage = 0;
    loadHistory(false, day);
    m_query.m_strAnchorStamp.clear();
}

void CKxFriendHisMsg::SLOT_DeleteBtnClick()
{
    if (m_strSession.isEmpty())
        return;
    // The slot itself removes nothing: the dialog gets the id, and after a confirmation the
    // history is read afresh from the store. Any other result leaves the view as it is.
    CDeleteChatHistoryDialog dialog(m_strSession, this);
    if (dialog.exec() == CDeleteChatHistoryDialog::Confirmed)
        loadHistory(true, QString());
}

QString getExportFolder()
{
    return GetDocumentsShortPath();
}

void CKxFriendHisMsg::SLOT_HistoryExport()
{
    if (m_strSession.isEmpty())
        return;
    QString target;
    // Each filter is a label and a pattern, both ended by a null character, with one more null
    // closing the list. Cancelling or an empty path ends the export without a signal.
    if (!SaveFileDialog(target, this, QStringLiteral("Export Message"), getExportFolder(),
            QStringLiteral("Mht file (*.mht)") + QChar(0) + QStringLiteral("*.mht") + QChar(0)
                + QStringLiteral("Text files (*.txt)") + QChar(0) + QStringLiteral("*.txt")
                + QChar(0) + QChar(0))
        || target.isEmpty())
        return;
    // Has to be set before ExportToHtml runs, as the writer is given to the class and not to the
    // view below.
    CKXWebView::setMhtWriter(ConvertHtmlToMht);
    bool written = false;
    {
        // A separate view does the export, so the messages on screen stay untouched; the block
        // destroys it before the result is announced.
        CKXWebView view(ownId(), false, false, false, nullptr, false);
        // The ending picks the format, ignoring case: "log.TXT" is written as text, and a name
        // with any other ending or none goes through ExportToHtml.
        written = target.right(4).toLower() == QLatin1String(".txt")
            ? view.ExportToText(target, m_strSession, m_nKind)
            : view.ExportToHtml(target, m_strSession, m_nKind);
    }
    // Sent for success and failure alike, before any message box appears.
    emit exportFinished(target, written);
    // The user would otherwise take an unwritten file for the export.
    if (!written)
        ShowMessageBox(
            Localizer::GetInstance()->Translate(QStringLiteral("IDS_SEND_NOFITY_DIALOG_TITLE")),
            Localizer::GetInstance()->Translate(QStringLiteral("IDS_MESSAGE_EXPORT_FAILED")), this,
            0, 0, KxClient::scaled(344), KxClient::scaled(178));
}

// --- Voice ---

void CKxFriendHisMsg::SLOT_VoiceControlTrigger(QString &strID, QString &strFilePath)
{
    if (!m_voice.trigger(strID, strFilePath))
        qCWarning(lcKxHistory) << "the voice message" << strID << "could not be played";
}

void CKxFriendHisMsg::SLOT_StateChanged(QMediaPlayer::State state)
{
    // The id is read after setState, so it belongs to the new state. Paused and stopped both count
    // as not playing in the view.
    m_voice.setState(state);
    m_pView->SetVoicePlaying(m_voice.playingId(), state == QMediaPlayer::PlayingState);
}
