/*
 * Gathers several chat windows into one window, with a row per conversation in a tree list on the
 * left and the chat windows themselves as pages of a stack on the right. The jid ties the two
 * sides together: m_mapChatDialogs finds the page, and a search of the list model finds the row.
 * AddChatDialog saves a window's flags before taking it in, and RemoveChatDialog or the destructor
 * gives it back as a top-level window with those flags. Clicks, keys and new messages end in
 * SelectItem, which clears a row's message count, and ShowPage, which switches the page. Closing
 * is left to the chat window, while server events refresh names and photos.
 */
#include "chat/CKxCombineChatDialog.h"

#include "chat/ChatLog.h"
#include "controls/CKxTreeListData.h"
#include "controls/CKxTreeListItem.h"
#include "controls/CKxTreelist.h"
#include "controls/CTreeModel.h"
#include "dialogs/CKxCloseAllCombineDialog.h"
#include "directory/org/CIMVCardModel.h"
#include "directory/types/CIMVCardParam.h"
#include "foundation/CImageCache.h"
#include "foundation/CSkinStyle.h"
#include "foundation/ClientServices.h"
#include "input/CKXChatEdit.h"
#include "mainwindow/CBasicControllerItem.h"
#include "mainwindow/CKxContactsController.h"
#include "mainwindow/CTreeItemInfo.h"
#include "mainwindow/HeadPhotos.h"
#include "mainwindow/TreeItemFactory.h"
#include "mainwindow/TreeListHelpers.h"
#include "models/hub/CIMModels.h"
#include "models/people/CIMGroupModel.h"
#include "platform/IWindowFacility.h"
#include "platform/KxPlatform.h"
#include "runtime/CIMBaseEvent.h"
#include "runtime/CUserSettings.h"
#include "session/user/UserEvents.h"
#include "store/CUserAccount.h"
#include "teams/CTeamParam.h"
#include "teams/TeamEvents.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMutexLocker>
#include <QSplitter>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QWindow>

#include <memory>

using KxClient::scaled;

namespace {

// Head photos of the list's rows are those of item type 25.
constexpr int kRowType = 25;

// Null while there is no hub or no user account, so callers have to check the result before use.
CUserSettings *userSettings()
{
    CIMModels *hub = CIMModels::GetInstance();
    CUserAccount *account = hub ? hub->getUserAccount() : nullptr;
    return account ? account->getUserSettings() : nullptr;
}

// The data object behind a row, or null for an invalid index. The row getters rely on this: a jid
// that is not in the list gives null data and then their default answer.
const CKxTreeListData *rowData(const QModelIndex &index)
{
    return index.isValid() ? CKxTreeListItem::listItemData(index.data(Qt::DisplayRole)) : nullptr;
}

} // namespace

// Builds the splitter with its three panes (list, line, page stack), then subscribes to the events
// that HandleEvent understands. The list and the line start hidden, since no conversation is
// hosted yet.
CKxCombineChatDialog::CKxCombineChatDialog(QWidget *parent, int width, int height)
    : CKxGeneralDialog(0, parent, width, height, QString(), true, 0, 0, 0, false)
{
    SetShowTitle(false);
    SetTitleBarHeight(0);
    SetMovable(true);
    SetResizeable(true);
    setAcceptDrops(false);

    auto *layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_pSplitter = new QSplitter(Qt::Horizontal);
    m_pSplitter->setChildrenCollapsible(false);
    // The handle takes no room of its own. The visible line between list and page is m_pSeparator,
    // a pane that is shown and hidden along with the list.
    m_pSplitter->setHandleWidth(0);
    layout->addWidget(m_pSplitter);

    const int listWidth = scaled(180);
    m_pListFrame = new QFrame(m_pSplitter);
    m_pListFrame->setObjectName(QStringLiteral("ckxcombinebtnframe"));
    // With the maximum set next, this keeps the list between 180 and 240 scaled pixels wide,
    // however the splitter shares out the room.
    m_pListFrame->setMinimumWidth(listWidth);
    m_pListFrame->setMaximumWidth(scaled(240));
    m_pListFrame->resize(listWidth, height);
    m_pListFrame->hide();
    m_pSeparator = createSeparatorLine(false, QStringLiteral("rgb(203,207,214)"), m_pSplitter);
    m_pSeparator->hide();
    m_pPageFrame = new QFrame(m_pSplitter);
    m_pPageFrame->setObjectName(QStringLiteral("ckxcombinedialogframe"));
    m_pPageFrame->resize(width - listWidth, height);
    // The selector names this one frame. A plain QFrame rule would also reach the frames inside
    // the hosted chat windows, because style sheets pass down to children.
    m_pPageFrame->setStyleSheet(
        QStringLiteral("QFrame#%1 { background-color: rgba(255,255,255,0); }")
            .arg(m_pPageFrame->objectName()));
    // The panes are already children of the splitter. Adding them again moves each to the end in
    // turn, which fixes the order that setSizes in UpdateListVisibility counts on: list, line,
    // page.
    m_pSplitter->addWidget(m_pListFrame);
    m_pSplitter->addWidget(m_pSeparator);
    m_pSplitter->addWidget(m_pPageFrame);

    m_pListLayout = new QVBoxLayout(m_pListFrame);
    m_pListLayout->setContentsMargins(0, scaled(12), 0, scaled(4));
    m_pListLayout->setSpacing(0);
    // Created without a parent, so the destructor has to delete it.
    m_pController = new CKxContactsController;
    m_pTreeList = new CKxTreelist(m_pListFrame);
    m_pController->setTreelist(m_pTreeList);
    m_pTreeList->setBackGroundColor(QStringLiteral("rgba(0,0,0,0)"), false);
    m_pTreeList->setDragDropMode(QAbstractItemView::InternalMove);
    m_pTreeList->setDragEnabled(true);
    m_pTreeList->setDropIndicatorShown(false);
    m_pTreeList->viewport()->setAcceptDrops(true);
    // Rows dragged out of the list leave it through the drop overlay.
    m_pTreeList->setAcceptAllDrop(true);
    m_pListLayout->addWidget(m_pTreeList);
    connect(
        m_pTreeList, &CKxTreelist::dragItem, this, &CKxCombineChatDialog::slot_dragCombineListItem);
    connect(m_pTreeList, &CKxTreelist::dragItemOut, this,
        &CKxCombineChatDialog::slot_dragOutCombineListItem);
    connect(m_pTreeList, &CKxTreelist::contactsExClicked, this,
        &CKxCombineChatDialog::SLOT_CloseBtnClick);
    connect(m_pTreeList, &CKxTreelist::mouseRelease, this, &CKxCombineChatDialog::listCombineClick);
    connect(m_pTreeList, &CKxTreelist::doubleClick, this, &CKxCombineChatDialog::listCombineDClick);

    m_pPageStack = new QStackedLayout(m_pPageFrame);
    m_pPageStack->setContentsMargins(0, 0, 0, 0);
    m_pPageStack->setSpacing(0);
    SetContentLayout(layout, true, true);

    // Each subscription has its branch in HandleEvent: group changes, user cards and newly
    // uploaded portraits.
    subscribeEvent(IMEVENT_GROUP_INFO_CHANGED);
    subscribeEvent(IMEVENT_VCARD);
    subscribeEvent(IMEVENT_USER_PORTRAIT_UPLOADED);

    // The list is hidden while fewer than two conversations are hosted.
    resize(width - m_pListFrame->width(), height);
    OnSkinChanged();
    m_bClosing = false;
    // The window filters its own events too, so the page-switching keys also work when the focus
    // is on the dialog and not in a chat.
    installEventFilter(this);
}

CKxCombineChatDialog::~CKxCombineChatDialog()
{
    // The hosted windows are the main window's: they leave the stack before it goes.
    const QList<CChatDialog *> hosted = m_mapChatDialogs.values();
    // The map is emptied first and the loop works on the copy, so nothing called while a window is
    // handed back can find a half-detached one through the map.
    m_mapChatDialogs.clear();
    for (CChatDialog *chat : hosted) {
        disconnect(chat, &QObject::destroyed, this, nullptr);
        m_pPageStack->removeWidget(chat);
        // A window still in the stack would be deleted with it as a child widget. Reparenting to
        // null with the saved flags makes it a top-level window again; its present flags are used
        // if none were saved.
        chat->setParent(nullptr, m_windowFlags.value(chat, chat->windowFlags()));
        chat->detachFromCombineDialog(this);
    }
    delete m_pController;
}

// Searches only the top level of the model, which is where AddChatDialog puts its rows.
QModelIndex CKxCombineChatDialog::rowIndex(const QString &jid) const
{
    const QAbstractItemModel *model = m_pTreeList->model();
    return findIndexByJid(jid, model, model->rowCount(QModelIndex()), QModelIndex());
}

QString CKxCombineChatDialog::jidOfIndex(const QModelIndex &index) const
{
    const CKxTreeListData *data = rowData(index);
    return data ? data->getJID() : QString();
}

// Jids in the order shown, top to bottom. The map's order is different: it sorts by jid.
QStringList CKxCombineChatDialog::rowJids() const
{
    QStringList out;
    const QAbstractItemModel *model = m_pTreeList->model();
    for (int row = 0; row < model->rowCount(QModelIndex()); ++row)
        out << jidOfIndex(model->index(row, 0, QModelIndex()));
    return out;
}

// -1 means there is no such row, or one whose data is not of the contacts kind; 0 means a row with
// nothing unread.
int CKxCombineChatDialog::rowMessageCount(const QString &jid) const
{
    const auto *data = dynamic_cast<const CKxContactsTreeListData *>(rowData(rowIndex(jid)));
    return data ? data->getMessageCount() : -1;
}

QString CKxCombineChatDialog::rowTip(const QString &jid) const
{
    const auto *data = dynamic_cast<const CKxContactsTreeListData *>(rowData(rowIndex(jid)));
    return data ? data->getExtMessage() : QString();
}

QString CKxCombineChatDialog::rowName(const QString &jid) const
{
    const CKxTreeListData *data = rowData(rowIndex(jid));
    return data ? data->getText() : QString();
}

// True only for a photo of the user's or group's own. A row that shows the default head photo
// gives false.
bool CKxCombineChatDialog::rowHasPhoto(const QString &jid) const
{
    const auto *data = dynamic_cast<const CKxContactsTreeListData *>(rowData(rowIndex(jid)));
    return data && !data->getHeadPhotoUserDefineImg().isNull();
}

// Row data is changed in place through its pointer, which the model does not notice. Emitting the
// model's signal here is what makes the view draw the row again.
void CKxCombineChatDialog::repaintRow(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    QAbstractItemModel *model = m_pTreeList->model();
    emit model->dataChanged(index, index);
}

// Takes a chat window in under its jid and shows it. False only for a null window; a jid that is
// already hosted is just brought to the front, and the window passed in is then left as it is.
bool CKxCombineChatDialog::AddChatDialog(const QString &jid, CChatDialog *chat)
{
    if (!chat)
        return false;
    if (m_mapChatDialogs.contains(jid)) {
        SelectItem(jid);
        ShowPage(jid);
        return true;
    }
    setTreelistItemMarginRight(m_pTreeList, scaled(8));
    m_pTreeList->setHeadphotoTextMargin(scaled(12));

    QAbstractItemModel *model = m_pTreeList->model();
    // New conversations go in at row 0, the top of the list. If the model refuses the row, the
    // window is still hosted as a page, only without a row.
    if (model->insertRows(0, 1, QModelIndex())) {
        CTreeItemInfo info;
        info.m_jid = jid;
        QImage *defaultPhoto = nullptr;
        {
            QMutexLocker lock(getHeadPhotoMutex());
            // Type 0 is a chat with one person, whose card gives both photo and name. Other types
            // take the group photo and get their name from the fallback below.
            if (chat->chatType() == 0) {
                std::unique_ptr<CIMVCardParam> card;
                if (CIMVCardModel *cards = CIMModels::GetInstance()->getVCardModel())
                    card.reset(cards->getUserVCardInfo(jid, false));
                getUserHeadPhoto(getHeadPhotoMutex(), jid, kRowType,
                    card ? card->photo() : QString(), false, defaultPhoto,
                    info.m_userDefineHeadPhoto);
                if (card)
                    info.m_name = card->cn();
            } else {
                getGroupHeadPhoto(getHeadPhotoMutex(), jid, kRowType, QString(), false,
                    defaultPhoto, info.m_userDefineHeadPhoto);
            }
        }
        // Reached by groups, by users without a card and by cards with an empty name, so the row
        // has a label in those cases too.
        if (info.m_name.isEmpty())
            info.m_name
                = CIMModels::GetInstance()->getDisplayNameByJID(jid, JID_TYPE_UNKNOWN, false, true);
        info.m_headPhoto = defaultPhoto;
        CImageCache *images = KxClient::imageCache();
        info.m_imageButton = images->getImage(71);
        info.m_imageButtonHover = images->getImage(72);
        info.m_style.rowHeight = scaled(46);
        info.m_style.selectRowHeight = 0;
        info.m_style.indentation = scaled(10);
        info.m_style.textPixelSize = scaled(14);
        info.m_style.detailPixelSize = 0;
        setRowItemData(model, createTreeListData(kRowType, &info), 0, QModelIndex());
    } else {
        qCWarning(lcKxChat) << "no row for" << jid << "in the combined window";
    }

    // Has to come before the stack takes the window: reparenting a widget resets its window flags,
    // and RemoveChatDialog needs the old ones to make it a proper window again.
    m_windowFlags.insert(chat, chat->windowFlags());
    chat->SetMovable(false);
    chat->SetResizeable(false);
    chat->SetMaximizedMargins(true);
    chat->attachToCombineDialog(this);
    // True stands for a window in its normal size. SLOT_CustomMaxRestore keeps to the same meaning
    // when the state changes later.
    chat->UpdateMaxButton(!IsMaximizedWindow());
    m_pPageStack->addWidget(chat);
    chat->setAcceptDrops(true);

    // Must precede ShowPage and UpdateListVisibility below: the first looks the window up in the
    // map, the second counts the map's entries.
    m_mapChatDialogs.insert(jid, chat);
    // The main window deletes its chat windows before this one: a hosted window that goes is
    // forgotten with its row.
    connect(chat, &QObject::destroyed, this, [this, jid, chat] {
        if (m_mapChatDialogs.value(jid) != chat)
            return;
        m_mapChatDialogs.remove(jid);
        m_windowFlags.remove(chat);
        QAbstractItemModel *model = m_pTreeList->model();
        const int row = findRowByJid(jid, model, model->rowCount(QModelIndex()), QModelIndex());
        if (row >= 0)
            model->removeRows(row, 1, QModelIndex());
    });
    ShowPage(jid);
    UpdateListVisibility(jid, true);

    activateWindow();
    if (IsMaximizedWindow())
        showMaximized();
    else
        show();

    // Key presses in the input reach the chat window's filter first, then this window's.
    if (CKXChatEdit *edit = chat->edit()) {
        // Qt calls the filter that was installed last first. The chat window's filter is therefore
        // taken off and put back after this window's, which gives it the first look at each key.
        edit->removeEventFilter(chat);
        chat->installEventFilter(this);
        edit->installEventFilter(this);
        edit->installEventFilter(chat);
    } else {
        chat->installEventFilter(this);
    }
    return true;
}

// A window that is not a CChatDialog becomes null in the cast, and the other overload then does
// nothing.
void CKxCombineChatDialog::AddChatDialog(const QString &jid, IChatWindow *chat, bool select)
{
    Q_UNUSED(select);
    AddChatDialog(jid, dynamic_cast<CChatDialog *>(chat));
}

// Gives the window back as a top-level one. True also for a jid that is not hosted, so it may be
// called twice.
bool CKxCombineChatDialog::RemoveChatDialog(const QString &jid)
{
    CChatDialog *chat = m_mapChatDialogs.value(jid);
    if (!chat)
        return true;
    bool removed = false;
    QAbstractItemModel *model = m_pTreeList->model();
    const int row = findRowByJid(jid, model, model->rowCount(QModelIndex()), QModelIndex());
    if (row >= 0)
        removed = model->removeRows(row, 1, QModelIndex());
    m_pPageStack->removeWidget(chat);
    m_mapChatDialogs.remove(jid);
    // The window lives on outside. Without this, its later destruction would still run the
    // clean-up lambda of AddChatDialog here.
    disconnect(chat, &QObject::destroyed, this, nullptr);
    // A window of its own again: the keys that switch pages here are not for it any more.
    chat->removeEventFilter(this);
    if (CKXChatEdit *edit = chat->edit())
        edit->removeEventFilter(this);
    // Qt hides a widget whose parent changes, so whoever takes the window over has to show it
    // again.
    chat->setParent(nullptr, m_windowFlags.take(chat));
    chat->SetMaximizedMargins(false);
    chat->SetMovable(true);
    chat->SetResizeable(true);
    chat->detachFromCombineDialog(this);
    chat->setAcceptDrops(true);
    // The next page is the one with the smallest jid, not the top row: with "b" above "a" in the
    // list, "a" comes up. During a close-all ShowPage does nothing, so no page is brought up
    // between the closes.
    if (removed && !m_mapChatDialogs.isEmpty()) {
        const QString first = m_mapChatDialogs.firstKey();
        SelectItem(first);
        ShowPage(first);
    }
    UpdateListVisibility(jid, false);
    return true;
}

void CKxCombineChatDialog::RemoveChatDialog(IChatWindow *chat)
{
    for (auto it = m_mapChatDialogs.constBegin(); it != m_mapChatDialogs.constEnd(); ++it)
        if (static_cast<IChatWindow *>(it.value()) == chat) {
            // The key is copied because the call takes a reference and still uses it after erasing
            // the map entry that holds it. The iterator is no longer valid either, hence the
            // return straight after.
            RemoveChatDialog(QString(it.key()));
            return;
        }
}

bool CKxCombineChatDialog::HasChatDialog(const QString &jid) const
{
    return m_mapChatDialogs.contains(jid);
}

// Null while the stack is empty.
CChatDialog *CKxCombineChatDialog::CurrentChatDialog() const
{
    return qobject_cast<CChatDialog *>(m_pPageStack->currentWidget());
}

void CKxCombineChatDialog::ShowChatDialog(const QString &jid)
{
    if (!m_mapChatDialogs.contains(jid))
        return;
    SelectItem(jid);
    ShowPage(jid);
}

// Moves the conversation to the top of the list. If it is the one being shown, the message counts
// as read at once; otherwise the row gets its at-me mark. Does nothing for a jid that is not
// hosted.
void CKxCombineChatDialog::NotifyNewMessage(const QString &jid, bool atMe)
{
    CChatDialog *chat = m_mapChatDialogs.value(jid);
    if (!chat)
        return;
    const QModelIndex index = rowIndex(jid);
    if (index.isValid()) {
        // Worked out before the row moves, since the row numbers compared here are out of date
        // afterwards.
        const bool current = m_pTreeList->currentIndex().isValid()
            && m_pTreeList->currentIndex().row() == index.row();
        if (current) {
            chat->SendReadNotices();
            SelectItem(jid);
        } else {
            setItemAtMeTip(index, atMe);
            repaintRow(index);
        }
        moveModelRow(m_pTreeList->model(), index.row(), QModelIndex(), 0, QModelIndex());
        // The move may leave the list's current row elsewhere; ShowPage finds the row again by jid
        // and makes it current.
        if (current)
            ShowPage(jid);
        m_pTreeList->scrollToTop();
    }
    // Alerts the user even if the conversation has no row, as long as it is hosted and this window
    // is not the active one. The platform may offer no window facility.
    if (!isActiveWindow())
        if (std::shared_ptr<IWindowFacility> facility = KxPlatform::windowFacility())
            facility->alert(windowHandle());
}

void CKxCombineChatDialog::OnMessageNotificationRemoved(const QString &jid)
{
    SelectItem(jid);
}

// Clears the message count of every row, whichever conversations the change was about.
void CKxCombineChatDialog::OnNotificationListChanged(bool first, bool second)
{
    Q_UNUSED(first);
    Q_UNUSED(second);
    for (const QString &jid : rowJids())
        SelectItem(jid);
}

// Sets the row's message count to zero and redraws it. It changes neither the list's current row
// nor the page; ShowPage does that, so callers that switch conversation call both.
void CKxCombineChatDialog::SelectItem(const QString &jid)
{
    const QModelIndex index = rowIndex(jid);
    if (!index.isValid())
        return;
    setItemMessageCount(index, 0);
    repaintRow(index);
}

void CKxCombineChatDialog::ShowPage(const QString &jid)
{
    // Set while SLOT_DialogCloseAllBtnClick runs. Otherwise each removal would bring up another
    // conversation and send its read notices just before it is closed too.
    if (m_bClosing)
        return;
    CChatDialog *chat = m_mapChatDialogs.value(jid);
    if (!chat)
        return;
    chat->SendReadNotices();
    const QModelIndex index = rowIndex(jid);
    if (index.isValid())
        m_pTreeList->setCurrentIndex(index);
    setWindowTitle(chat->windowTitle());
    m_pPageStack->setCurrentWidget(chat);
}

// Call after the map has changed, as the new count decides. The window grows by the list's width
// when a second conversation arrives and shrinks by it when one is left, so the page keeps its
// width: with a list of 180, 800 becomes 980 and then 800 again.
void CKxCombineChatDialog::UpdateListVisibility(const QString &jid, bool added)
{
    Q_UNUSED(jid);
    const int count = m_mapChatDialogs.size();
    const bool shown = count > 1;
    // The width the list has, or takes when it shows (the splitter would share it out anew).
    const int listWidth = m_pListFrame->isVisible() ? m_pListFrame->width() : scaled(180);
    // The width has to be read before this, because a hidden list would report the default and not
    // the width the user gave it.
    m_pListFrame->setVisible(shown);
    m_pSeparator->setVisible(shown);
    if (added && count == 2 && !IsMaximizedWindow())
        resize(width() + listWidth, height());
    else if (!added && count == 1 && !IsMaximizedWindow())
        resize(width() - listWidth, height());
    if (shown && added && count == 2) {
        const int total = m_pSplitter->width();
        const int line = m_pSeparator->sizeHint().width() > 0 ? 1 : 0;
        // For a splitter 980 wide and a list of 180 the panes get 180, 1 and 799. qMax keeps the
        // page from a negative size in a very narrow splitter.
        m_pSplitter->setSizes({ listWidth, line, qMax(0, total - listWidth - line) });
    }
}

// Closes the conversation on show, not the whole window.
void CKxCombineChatDialog::SLOT_DialogCloseBtnClick()
{
    if (CChatDialog *chat = CurrentChatDialog())
        chat->SLOT_CloseBtnClick();
}

// For the button in a row, so it may close a conversation that is not on show. An index without
// data gives an empty jid and normally finds no window.
void CKxCombineChatDialog::SLOT_CloseBtnClick(const QModelIndex &index)
{
    if (CChatDialog *chat = m_mapChatDialogs.value(jidOfIndex(index)))
        chat->SLOT_CloseBtnClick();
}

void CKxCombineChatDialog::SLOT_DialogCloseAllBtnClick()
{
    // Set before the question, because exec() runs an event loop: a message that arrives meanwhile
    // must not switch the page. Every way out of this method has to reset it.
    m_bClosing = true;
    CUserSettings *settings = userSettings();
    const bool always = settings && settings->isCloseAllCombineChatDialog();
    // The question is skipped for a single conversation or when the user's settings say to close
    // all. Without settings it is asked each time.
    if (!always && m_mapChatDialogs.size() > 1) {
        CKxCloseAllCombineDialog question(nullptr);
        question.exec();
        const int choice = question.GetCloseChoice();
        if (choice == CKxCloseAllCombineDialog::CloseNothing) {
            m_bClosing = false;
            return;
        }
        if (question.IsAlwaysCloseAll() && settings) {
            settings->setCloseAllCombineChatDialog(true);
            settings->saveSettings();
        }
        if (choice == CKxCloseAllCombineDialog::CloseCurrent) {
            // Reset before the close, so that removing the current conversation can bring up the
            // next one.
            m_bClosing = false;
            if (CChatDialog *chat = CurrentChatDialog())
                chat->SLOT_CloseBtnClick();
            return;
        }
    }
    // A copy: each close takes its window out of the map.
    const QList<CChatDialog *> windows = m_mapChatDialogs.values();
    // One close may make other windows leave the map as well. Looking each pointer up again before
    // using it avoids calling a window that has gone.
    for (CChatDialog *chat : windows)
        if (m_mapChatDialogs.values().contains(chat))
            chat->SLOT_CloseBtnClick();
    m_bClosing = false;
}

void CKxCombineChatDialog::SLOT_CustomMaxRestore()
{
    // The base keeps the normal place and the maximised geometry (the work area grown by 5 on
    // each side), which a desktop without a window manager does not keep.
    const bool wasMaximized = IsMaximizedWindow();
    slot_MaxRestore();
    // The state from before the toggle is the opposite of the present one, so it equals
    // !IsMaximizedWindow() now: a window that was maximised and is restored passes true.
    for (CChatDialog *chat : qAsConst(m_mapChatDialogs))
        chat->UpdateMaxButton(wasMaximized);
}

// The widest set of side panels among the hosted windows, or 0 when there are none.
int CKxCombineChatDialog::MaxSidePanelWidth() const
{
    int widest = 0;
    for (CChatDialog *chat : m_mapChatDialogs)
        if (chat)
            widest = qMax(widest, chat->sidePanelWidth(chat->sidePanels()));
    return widest;
}

void CKxCombineChatDialog::SLOT_resizeDialog(int width)
{
    Q_UNUSED(width);
}

void CKxCombineChatDialog::listCombineClick(const QModelIndex &index)
{
    const QString jid = jidOfIndex(index);
    SelectItem(jid);
    ShowPage(jid);
}

// A double click takes the conversation out of the window, just as dragging its row out does.
void CKxCombineChatDialog::listCombineDClick(const QModelIndex &index)
{
    slot_dragOutCombineListItem(jidOfIndex(index));
}

// Changes only the order of the rows. Pages are found by jid and not by position, so the stack and
// the map need no change.
void CKxCombineChatDialog::slot_dragCombineListItem(
    const QString &source, const QString &destination)
{
    QAbstractItemModel *model = m_pTreeList->model();
    const int rows = model->rowCount(QModelIndex());
    if (!destination.isEmpty()) {
        moveItemByJid(model, source, QModelIndex(), rows, destination, QModelIndex(), rows);
        return;
    }
    // An empty destination means the end of the list. With 4 rows, row 1 goes to position 3, and
    // row 3 stays because it is already last.
    const int row = findRowByJid(source, model, rows, QModelIndex());
    // The model counts the destination without the moved row.
    if (row >= 0 && row != rows - 1)
        moveModelRow(model, row, QModelIndex(), rows - 1, QModelIndex());
}

// Only asks for the window to be taken out. It stays hosted here until the receiver of the signal
// calls RemoveChatDialog.
void CKxCombineChatDialog::slot_dragOutCombineListItem(const QString &jid)
{
    SelectItem(jid);
    if (CChatDialog *chat = m_mapChatDialogs.value(jid))
        emit RestoreChatDialog(chat);
}

void CKxCombineChatDialog::showNeighbour(int step)
{
    const int rows = m_pTreeList->model()->rowCount(QModelIndex());
    if (m_mapChatDialogs.size() < 2 || rows < 2)
        return;
    // Without a current row the index gives -1, which is counted as the first row.
    const int current = qMax(0, m_pTreeList->currentIndex().row());
    // Adding rows keeps the sum from going negative, as % in C++ keeps the sign. With 3 rows, a
    // step of 1 from row 2 gives 6 % 3 = 0, and a step of -1 from row 0 gives 2 % 3 = 2, so both
    // ends wrap round.
    const int next = (current + step + rows) % rows;
    const QString jid = jidOfIndex(m_pTreeList->model()->index(next, 0, QModelIndex()));
    SelectItem(jid);
    ShowPage(jid);
}

bool CKxCombineChatDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers mods = key->modifiers();
        const bool shift = mods.testFlag(Qt::ShiftModifier);
        const bool control = mods.testFlag(Qt::ControlModifier);
        // Qt reports Shift+Tab as Key_Backtab. It goes down the list like Ctrl+Down, and Ctrl+Up
        // goes the other way. The keys are swallowed even when there is only one conversation to
        // show.
        if ((shift && key->key() == Qt::Key_Backtab) || (control && key->key() == Qt::Key_Down)) {
            qCDebug(lcKxChat, "CKxCombineChatDialog::eventFilter:%d\r\n", key->key());
            showNeighbour(1);
            return true;
        }
        if (control && key->key() == Qt::Key_Up) {
            showNeighbour(-1);
            return true;
        }
    }
    return CKxGeneralDialog::eventFilter(watched, event);
}

void CKxCombineChatDialog::OnSkinChanged()
{
    const QColor skin = CSkinStyle::getSkinQColor();
    // Each arg() fills every place of the lowest number left, so the colour is passed once though
    // it appears twice. The order of the calls must follow the numbers.
    m_pListFrame->setStyleSheet(QStringLiteral(
        "QFrame#%1 { background-color: rgba(%2,%3,%4,%5); border-top-left-radius:4px; "
        "border-bottom-left-radius:4px; border-width: 0px; border-style: solid; "
        "border-color: rgba(%2,%3,%4,%5); }")
                                    .arg(m_pListFrame->objectName())
                                    .arg(skin.red())
                                    .arg(skin.green())
                                    .arg(skin.blue())
                                    .arg(skin.alpha()));
    // White text on a dark skin, black on a light one.
    const QColor text = CSkinStyle::isDarkColor(CSkinStyle::getSkinColor())
        ? QColor(255, 255, 255, 255)
        : QColor(0, 0, 0, 255);
    const QAbstractItemModel *model = m_pTreeList->model();
    for (int row = 0; row < model->rowCount(QModelIndex()); ++row) {
        const QModelIndex index = model->index(row, 0, QModelIndex());
        // The data is reached through a const pointer but changed in place, so repaintRow has to
        // follow.
        auto *data = const_cast<CKxTreeListData *>(rowData(index));
        if (!data)
            continue;
        for (int state : { 7, 1, 4, 2, 5 })
            data->setTextColor(text, state);
        repaintRow(index);
    }
    for (CChatDialog *chat : qAsConst(m_mapChatDialogs))
        chat->OnSkinChanged();
}

// The lock covers only the fetching of the photo and is released before the controller updates the
// row.
void CKxCombineChatDialog::loadUserPhoto(const QString &uid, const QString &photoPath)
{
    QImage *defaultPhoto = nullptr;
    QImage photo;
    {
        QMutexLocker lock(getHeadPhotoMutex());
        getUserHeadPhoto(getHeadPhotoMutex(), uid, kRowType, photoPath, false, defaultPhoto, photo);
    }
    m_pController->slot_updateHeadPhoto(uid, photo, defaultPhoto, QModelIndex());
}

// Refreshes rows after changes from the server. Conversations that are not hosted are passed over,
// and an event is handled by one branch at most.
void CKxCombineChatDialog::HandleEvent(CIMEvent *event)
{
    if (auto *changed = eventAs<CIMGroupInfoChangedEvent>(event)) {
        const QString id = QString::fromStdString(changed->getTeamID());
        CIMGroupModel *groups = CIMModels::GetInstance()->GetGroupModel();
        CTeamParam team;
        // findGroupByID also fills team, whose name is used below, so an unknown group has to stop
        // here.
        if (!m_mapChatDialogs.contains(id) || !groups || !groups->findGroupByID(id, team))
            return;
        QImage *defaultPhoto = nullptr;
        QImage photo;
        {
            QMutexLocker lock(getHeadPhotoMutex());
            getGroupHeadPhoto(
                getHeadPhotoMutex(), id, kRowType, QString(), false, defaultPhoto, photo);
        }
        m_pController->slot_updateHeadPhoto(id, photo, defaultPhoto, QModelIndex());
        CBasicControllerItem item;
        item.m_jid = id;
        item.m_name = QString::fromStdString(team.getName());
        m_pController->updateItemName(&item);
        return;
    }
    if (auto *cards = eventAs<CIMVCardEvent>(event)) {
        if (cards->getErrorCode() != 0)
            return;
        // One event may carry many cards; those of users without a conversation here are skipped,
        // and the rest update both photo and name.
        for (const CIMVCardParam &card : cards->getUserInfo()) {
            if (!m_mapChatDialogs.contains(card.uid()))
                continue;
            loadUserPhoto(card.uid(), card.photo());
            CBasicControllerItem item;
            item.m_jid = card.uid();
            item.m_name = card.cn();
            m_pController->updateItemName(&item);
        }
        return;
    }
    if (auto *uploaded = eventAs<CIMUserPortraitUploadedEvent>(event)) {
        // A new portrait changes only the photo; the row's name stays.
        if (uploaded->getErrorCode() == 0 && m_mapChatDialogs.contains(uploaded->getUID()))
            loadUserPhoto(uploaded->getUID(), uploaded->getPortraiPath());
    }
}
