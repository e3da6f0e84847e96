#include "history/CKXMessageHistoryDialog.h"

#include "controls/CKxPushButtonEx.h"
#include "controls/CKxTreeListData.h"
#include "controls/CKxTreeListItem.h"
#include "controls/CKxTreelist.h"
#include "foundation/CImageCache.h"
#include "foundation/CSkinStyle.h"
#include "foundation/CUIEventInstance.h"
#include "foundation/ClientServices.h"
#include "foundation/Localizer.h"
#include "history/CKXHistoryDialogTab.h"
#include "history/CKXHistorySelectedWidget.h"
#include "history/HistoryHeadPhotos.h"
#include "history/HistoryKeys.h"
#include "input/EmojiText.h"
#include "mainwindow/CHistoryItemData.h"
#include "mainwindow/CKxHistoryController.h"
#include "mainwindow/HeadPhotos.h"
#include "mainwindow/IMainWindowOps.h"
#include "mainwindow/TreeListHelpers.h"
#include "messageview/CKXChatHistory.h"
#include "models/hub/CIMModels.h"
#include "runtime/CUtil.h"
#include "servicenumbers/CZevService.h"
#include "shell/CAppInstance.h"
#include "store/CMessageHistoryManager.h"
#include "store/CMessageNotificationManager.h"
#include "store/CUserAccount.h"
#include "store/messages/CMessageItem.h"
#include "store/messages/CMessageNotificationItem.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QSplitter>
#include <QVBoxLayout>

#include <memory>

using KxClient::scaled;

namespace {

const QString kLineColour = QStringLiteral("rgb(224,228,231)");
const QString kWhite = QStringLiteral("rgb(255,255,255)");

QString tr_(const QString &key)
{
    return Localizer::GetInstance()->Translate(key);
}

CUserAccount *account()
{
    return CIMModels::GetInstance()->getUserAccount();
}

CMessageNotificationManager *unreadList()
{
    CUserAccount *a = account();
    return a ? a->getMessageNotificationManager() : nullptr;
}

CMessageHistoryManager *store()
{
    CUserAccount *a = account();
    return a ? a->getMessageHistoryManager() : nullptr;
}

QString ownId()
{
    CUserAccount *a = account();
    return a ? a->getUserId() : QString();
}

// The four header groups of the messages list: 0 persons, 1 groups, 2 discussions, 3 others.
int groupOfKind(int kind)
{
    switch (kind) {
    case JID_TYPE_USER:
        return 0;
    case JID_TYPE_GROUP:
        return 1;
    case JID_TYPE_DISCUSSION:
        return 2;
    default:
        return 3;
    }
}

const int kGroupKinds[4] = { JID_TYPE_USER, JID_TYPE_GROUP, JID_TYPE_DISCUSSION, 10 };

CKxTreelist *makeList(QWidget *parent, CKxHistoryController *controller, bool messages)
{
    auto *list = new CKxTreelist(parent);
    CTreeItemStyle &style = controller->firstStyle();
    style.rowHeight = scaled(messages ? 56 : 46);
    style.indentation = scaled(messages ? 11 : 8);
    if (messages) {
        style.textPixelSize = scaled(14);
        style.detailPixelSize = scaled(12);
        list->setHeadphotoTextMargin(scaled(10));
    }
    // The notices list shows its rows in bold.
    controller->setBold(!messages);
    controller->setShakeDelayMs(100);
    list->setBackGroundColor(QStringLiteral("rgba(0,0,0,0)"), false);
    controller->setTreelist(list);
    return list;
}

} // namespace

CKXMessageHistoryDialog::CKXMessageHistoryDialog(QWidget *parent)
    : CKXBaseHistoryDialog(scaled(702), scaled(475), parent)
{
    setMinimumSize(scaled(702), scaled(475));
    setAttribute(Qt::WA_DeleteOnClose);

    m_pMessagePage = CreateMessagePage();
    m_pNoticePage = CreateNoticePage();

    auto *content = new QHBoxLayout;
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(0);
    m_pTab = new CKXHistoryDialogTab(this);
    content->addWidget(m_pTab);
    m_pTab->actionBar()->show();
    m_pTab->leftPane()->setMinimumWidth(scaled(275));
    const QString rounded = QStringLiteral("rounded");
    m_pTab->AddTab(MessagesTab, QStringLiteral("IDS_MESSAGE_HISTORY_DIALOG_MESSAGE"),
        m_pMessagePage, false, rounded);
    m_pTab->AddTab(NoticesTab, QStringLiteral("IDS_MESSAGE_HISTORY_DIALOG_NOTICE"), m_pNoticePage,
        true, rounded);
    connect(
        m_pTab, &CKXHistoryDialogTab::TabChanged, this, &CKXMessageHistoryDialog::SLOT_TabChanged);

    const QString openIcons = QStringLiteral("MessageOpen");
    const QString omitIcons = QStringLiteral("MessageOmit");
    m_pOpenAllBtn = createButton(
        "IDS_MESSAGE_HISTORY_DIALOG_OPENALL", openIcons, 12, QSize(89, 39), QSize(20, 15));
    m_pOmitAllBtn = createButton(
        "IDS_MESSAGE_HISTORY_DIALOG_OMITALL", omitIcons, 12, QSize(89, 39), QSize(19, 19));
    QHBoxLayout *bar = m_pTab->GetActionBarLayout();
    bar->addSpacing(scaled(12));
    bar->addWidget(m_pOpenAllBtn);
    bar->addSpacing(scaled(21));
    bar->addWidget(m_pOmitAllBtn);
    bar->addStretch();

    auto *right = new QWidget(this);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    auto *buttons = new QFrame(right);
    const QString buttonsName = QStringLiteral("messagehistorydialogframe");
    buttons->setObjectName(buttonsName);
    buttons->setFixedHeight(scaled(32));
    buttons->setStyleSheet(
        QStringLiteral("QFrame#%2 { background-color: %1; }").arg(kWhite, buttonsName));
    auto *buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(scaled(12), scaled(2), 0, scaled(2));
    buttonRow->setSpacing(scaled(20));
    m_pOpenBtn = createButton(
        "IDS_MESSAGE_HISTORY_DIALOG_OPEN", openIcons, 14, QSize(60, 39), QSize(20, 15));
    m_pReplyBtn = createButton("IDS_MESSAGE_HISTORY_DIALOG_REPLY", QStringLiteral("MessageReply"),
        14, QSize(60, 39), QSize(24, 20));
    m_pOmitBtn = createButton(
        "IDS_MESSAGE_HISTORY_DIALOG_OMIT", omitIcons, 14, QSize(60, 39), QSize(19, 19));
    buttonRow->addWidget(m_pOpenBtn);
    buttonRow->addWidget(m_pReplyBtn);
    buttonRow->addWidget(m_pOmitBtn);
    buttonRow->addStretch();
    rightLayout->addWidget(buttons);

    auto *strip = new QWidget(right);
    strip->setStyleSheet(QStringLiteral("background:%1;").arg(kWhite));
    strip->setFixedHeight(scaled(65));
    auto *stripLayout = new QVBoxLayout(strip);
    stripLayout->setContentsMargins(0, 0, 0, 0);
    stripLayout->setSpacing(0);
    stripLayout->addSpacing(scaled(5));
    m_pSelected = new CKXHistorySelectedWidget(strip);
    stripLayout->addWidget(m_pSelected);
    stripLayout->addSpacing(scaled(5));
    auto *lineRow = new QHBoxLayout;
    lineRow->setContentsMargins(0, 0, 0, 0);
    lineRow->setSpacing(0);
    lineRow->addSpacing(scaled(10));
    lineRow->addWidget(createSeparatorLine(true, kLineColour, strip));
    lineRow->addSpacing(scaled(10));
    stripLayout->addLayout(lineRow);
    rightLayout->addWidget(strip);

    m_pView = new CKXChatHistory(ownId(), false, false, false, right);
    rightLayout->addWidget(m_pView, 1);

    QSplitter *splitter = m_pTab->GetSplitter();
    splitter->addWidget(right);
    splitter->setStretchFactor(0, 21);
    splitter->setStretchFactor(1, 49);

    connect(m_pOpenAllBtn, &QAbstractButton::clicked, this,
        &CKXMessageHistoryDialog::SLOT_OpenAllBtnClick);
    connect(m_pOmitAllBtn, &QAbstractButton::clicked, this,
        &CKXMessageHistoryDialog::SLOT_OmitAllBtnClick);
    connect(
        m_pOpenBtn, &QAbstractButton::clicked, this, &CKXMessageHistoryDialog::SLOT_OpenBtnClick);
    connect(
        m_pReplyBtn, &QAbstractButton::clicked, this, &CKXMessageHistoryDialog::SLOT_ReplyBtnClick);
    connect(
        m_pOmitBtn, &QAbstractButton::clicked, this, &CKXMessageHistoryDialog::SLOT_OmitBtnClick);

    SetContentLayout(content, true, true);
    DisconnectCloseButton();
    if (CKxPushButton *close = GetCloseButton())
        connect(close, &QAbstractButton::clicked, this, &CKXMessageHistoryDialog::OnClose);
    SLOT_TabChanged(MessagesTab);
    RetranslateUi();
}

CKXMessageHistoryDialog::~CKXMessageHistoryDialog()
{
    m_pMessageController->clearRoot();
    m_pNoticeController->clearRoot();
    delete m_pMessageController;
    delete m_pNoticeController;
}

QWidget *CKXMessageHistoryDialog::CreateMessagePage()
{
    return createPage(true, m_pMessageController, m_pMessageList);
}

QWidget *CKXMessageHistoryDialog::CreateNoticePage()
{
    return createPage(false, m_pNoticeController, m_pNoticeList);
}

QWidget *CKXMessageHistoryDialog::createPage(
    bool messages, CKxHistoryController *&controller, CKxTreelist *&list)
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    controller = new CKxHistoryController;
    list = makeList(page, controller, messages);
    layout->addWidget(list);
    connect(
        controller, &CKxBasicController::finished, this, &CKXMessageHistoryDialog::loadListFinish);
    connect(list, &CKxTreelist::mouseRelease, this,
        messages ? &CKXMessageHistoryDialog::listMessageClick
                 : &CKXMessageHistoryDialog::listNoticeClick);
    connect(list, &CKxTreelist::doubleClick, this, &CKXMessageHistoryDialog::SLOT_OpenBtnClick);
    return page;
}

CKxPushButtonEx *CKXMessageHistoryDialog::createButton(
    const char *textKey, const QString &iconStem, int textSize, QSize size, QSize iconSize)
{
    auto *button = new CKxPushButtonEx(this);
    CAppInstance *app = CAppInstance::GetInstance();
    const QString root = QStringLiteral(":/History");
    const QString stem = QStringLiteral("/History/") + iconStem;
    button->SetButtonIcon(
        VL_BTN_NORMAL, QIcon(app->getSkinPath(root, stem + QStringLiteral("_Normal.png"))));
    button->SetButtonIcon(
        VL_BTN_HOVER, QIcon(app->getSkinPath(root, stem + QStringLiteral("_Over.png"))));
    button->SetButtonIcon(
        VL_BTN_PRESSED, QIcon(app->getSkinPath(root, stem + QStringLiteral("_Down.png"))));
    // Flat: icon and text on the bar, no face of their own.
    for (VL_BTN_STATE state : { VL_BTN_NORMAL, VL_BTN_HOVER, VL_BTN_PRESSED, VL_BTN_DISABLED }) {
        button->SetButtonBGColor(state, QStringLiteral("rgba(0,0,0,0)"), 0);
        button->SetButtonBorderColor(state, QStringLiteral("rgba(0,0,0,0)"), 0);
    }
    button->SetTextColorAndSize(
        VL_BTN_NORMAL, QStringLiteral("rgb(0,0,0)"), scaled(textSize), false);
    button->SetTextColorAndSize(
        VL_BTN_DISABLED, QStringLiteral("rgb(160,160,160)"), scaled(textSize), false);
    button->SetStyleToControl();
    button->setText(tr_(QString::fromLatin1(textKey)));
    button->setFixedSize(scaled(size.width()), scaled(size.height()));
    button->setIconSize(QSize(scaled(iconSize.width()), scaled(iconSize.height())));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QString CKXMessageHistoryDialog::KindHeaderKey(int kind)
{
    switch (kind) {
    case JID_TYPE_USER:
        return QStringLiteral("IDS_MESSAGEDIALOG_HISTORY_CONTACTS");
    case JID_TYPE_GROUP:
        return QStringLiteral("IDS_MESSAGEDIALOG_HISTORY_GROUP");
    case JID_TYPE_DISCUSSION:
        return QStringLiteral("IDS_MESSAGEDIALOG_HISTORY_DISCUSSION");
    default:
        return QStringLiteral("IDS_HISTORY_SERVICE");
    }
}

bool CKXMessageHistoryDialog::isHeaderKey(const QString &key)
{
    for (int kind : kGroupKinds)
        if (key == KindHeaderKey(kind))
            return true;
    return false;
}

QString CKXMessageHistoryDialog::rowKey(const QModelIndex &index)
{
    const CKxTreeListData *data = CKxTreeListItem::listItemData(index.data());
    return data ? data->getJID() : QString();
}

QModelIndex CKXMessageHistoryDialog::rowOf(CKxTreelist *list, const QString &key) const
{
    if (key.isEmpty())
        return {};
    CKxHistoryController *controller
        = list == m_pMessageList ? m_pMessageController : m_pNoticeController;
    return controller->findItemIndex(key, QModelIndex());
}

CKxTreelist *CKXMessageHistoryDialog::visibleList() const
{
    if (m_pMessageList->isVisible())
        return m_pMessageList;
    if (m_pNoticeList->isVisible())
        return m_pNoticeList;
    return nullptr;
}

CHistoryItemData *CKXMessageHistoryDialog::messageRow(const CMessageNotificationItem *entry)
{
    CIMModels *hub = CIMModels::GetInstance();
    auto *row = new CHistoryItemData;
    row->id = entry->m_strJID;
    row->name = entry->m_strName;
    row->sign = parseEmotionText(entry->m_strText, nullptr);
    if (entry->m_nCount > 0)
        row->message = QString::number(entry->m_nCount)
            + tr_(QStringLiteral("IDS_MESSAGEDIALOG_HISTORY_COUNT"));
    row->time = CUtil::formatDatetime(CUtil::getDateTimeString(entry->m_time), true);
    QMutex *mutex = getHeadPhotoMutex();
    QImage *defaultImage = nullptr;
    QImage photo;
    switch (entry->m_nJIDType) {
    case JID_TYPE_USER:
        personHeadPhoto(entry->m_strJID, 0, defaultImage, photo);
        break;
    case JID_TYPE_GROUP:
    case JID_TYPE_DISCUSSION:
        getGroupHeadPhoto(mutex, entry->m_strJID, 7, QString(), false, defaultImage, photo);
        break;
    default: {
        const CZevService *portal = hub->getZevService();
        if (const CServiceItem *service
            = portal ? portal->getServiceItem(JID_TYPE(entry->m_nJIDType)) : nullptr)
            defaultImage = KxClient::imageCache()->getImage(39 + service->kind);
        if (portal && portal->isValidService(JID_TYPE(entry->m_nJIDType)))
            m_extras.insert(entry->m_strJID, entry->m_strText);
        break;
    }
    }
    row->photo = defaultImage;
    row->image = photo;
    return row;
}

CHistoryItemData *CKXMessageHistoryDialog::noticeRow(const CMessageItem *message)
{
    auto *row = new CHistoryItemData;
    row->id = JoinHistoryKey(message->m_strFromJID, message->m_strMsgID);
    row->name = message->m_strFromName;
    QImage *defaultImage = nullptr;
    QImage photo;
    personHeadPhoto(message->m_strFromJID, 18, defaultImage, photo);
    row->photo = defaultImage;
    row->image = photo;
    return row;
}

void CKXMessageHistoryDialog::ShowWithTab(int tab, const QString &a, const QString &b)
{
    m_pTab->SetCurrentTab(tab);
    if (!a.isEmpty() && !b.isEmpty())
        m_strPendingKey = JoinHistoryKey(a, b);
    show();
}

void CKXMessageHistoryDialog::SLOT_TabChanged(int nIndex)
{
    CMessageNotificationManager *unread = unreadList();
    if (nIndex == MessagesTab) {
        m_pView->SLOT_ClearAction();
        m_pSelected->SetSession(QString());
        m_pOpenBtn->setText(tr_(QStringLiteral("IDS_MESSAGE_HISTORY_DIALOG_OPEN")));
        m_pReplyBtn->setEnabled(false);
        m_pMessageController->clearRoot();
        m_extras.clear();
        m_strPendingKey.clear();
        if (!unread)
            return;
        const QList<CMessageNotificationItem *> entries
            = unread->getAllNewMessages(false, 1, false, false);
        QList<CHistoryItemData *> groups[4];
        for (const CMessageNotificationItem *entry : entries)
            groups[groupOfKind(entry->m_nJIDType)].append(messageRow(entry));
        qDeleteAll(entries);
        for (int g = 0; g < 4; ++g) {
            if (groups[g].isEmpty())
                continue;
            AddKindHeader(kGroupKinds[g], -1);
            for (CHistoryItemData *row : qAsConst(groups[g])) {
                if (m_strPendingKey.isEmpty())
                    m_strPendingKey = row->id;
                m_pMessageController->addItem(row, -1);
            }
        }
    } else if (nIndex == NoticesTab) {
        m_pView->SLOT_ClearAction();
        m_strPendingKey.clear();
        m_pSelected->SetSession(QString());
        m_pOpenBtn->setText(tr_(QStringLiteral("IDS_MESSAGE_HISTORY_DIALOG_REPLY")));
        m_pReplyBtn->setEnabled(true);
        m_pNoticeController->clearRoot();
        if (!unread)
            return;
        const QList<CMessageItem *> notices = unread->getAllNotificationItems();
        for (const CMessageItem *notice : notices)
            AddNoticeRow(notice);
        qDeleteAll(notices);
    }
}

bool CKXMessageHistoryDialog::AddKindHeader(int kind, int row)
{
    const QString key = KindHeaderKey(kind);
    if (m_pMessageController->findItemIndex(key, QModelIndex()).isValid())
        return false;
    auto *header = new CHistoryItemData;
    header->header = true;
    header->id = key;
    header->name = tr_(key);
    m_pMessageController->addItem(header, row);
    return true;
}

void CKXMessageHistoryDialog::AddNoticeRow(const CMessageItem *message)
{
    if (message && message->m_nType == 2)
        m_pNoticeController->addItem(noticeRow(message), -1);
}

void CKXMessageHistoryDialog::loadListFinish()
{
    CMessageNotificationManager *unread = unreadList();
    if (!unread)
        return;
    if (m_pMessageList->isVisible()) {
        const std::unique_ptr<CMessageNotificationItem> first(
            unread->getFirstNewMessage(1, false, false));
        if (!first) {
            m_pView->SLOT_ClearAction();
            return;
        }
        const QModelIndex row
            = rowOf(m_pMessageList, m_strPendingKey.isEmpty() ? first->m_strJID : m_strPendingKey);
        if (row.isValid()) {
            m_pMessageList->setCurrentIndex(row);
            listMessageClick(row);
        }
    } else if (m_pNoticeList->isVisible()) {
        const QList<CMessageItem *> notices = unread->getAllNotificationItems();
        if (notices.isEmpty()) {
            m_pView->SLOT_ClearAction();
            return;
        }
        const QString key = m_strPendingKey.isEmpty()
            ? JoinHistoryKey(notices.first()->m_strFromJID, notices.first()->m_strMsgID)
            : m_strPendingKey;
        qDeleteAll(notices);
        const QModelIndex row = rowOf(m_pNoticeList, key);
        if (row.isValid()) {
            m_pNoticeList->setCurrentIndex(row);
            listNoticeClick(row);
        }
    }
}

void CKXMessageHistoryDialog::listMessageClick(const QModelIndex &index)
{
    const QString key = rowKey(index);
    if (key.isEmpty() || isHeaderKey(key))
        return;
    m_strSelectedKey = key;
    m_pSelected->SetSession(key);
    ShowSelectedSession(1);
    if (CMessageNotificationManager *unread = unreadList())
        unread->setNewMessageRead(key);
    CUIEventInstance::GetInstance()->notifyMessageNotificationRead(key);
}

void CKXMessageHistoryDialog::listNoticeClick(const QModelIndex &index)
{
    const QString key = rowKey(index);
    if (key.isEmpty())
        return;
    m_strSelectedKey = key;
    const QString sender = HistoryKeyFirstPart(key);
    const QString id = HistoryKeySecondPart(key);
    if (CMessageHistoryManager *history = store()) {
        const std::unique_ptr<CMessageItem> stored(history->getMessageHistoryItem(id));
        if (stored && stored->m_nReceipt == 1)
            history->setMessageNotificationRead(id);
    }
    m_pSelected->SetSession(sender);
    ShowSelectedSession(2);
    if (CMessageNotificationManager *unread = unreadList())
        unread->setNewNotificationRead(id);
    CUIEventInstance::GetInstance()->notifyMessageNotificationRead(key);
}

void CKXMessageHistoryDialog::ShowSelectedSession(int kind)
{
    m_pView->SLOT_ClearAction();
    if (kind == 1) {
        CMessageNotificationManager *unread = unreadList();
        if (!unread)
            return;
        const QList<CMessageItem *> messages
            = unread->getJIDMessages(m_strSelectedKey, true, false);
        for (CMessageItem *message : messages)
            m_pView->AppendMessage(message, true);
        qDeleteAll(messages);
    } else if (kind == 2) {
        const QString id = HistoryKeySecondPart(m_strSelectedKey);
        CMessageHistoryManager *history = store();
        if (id.isEmpty() || !history)
            return;
        const std::unique_ptr<CMessageItem> message(history->getMessageHistoryItem(id));
        if (message)
            m_pView->AppendMessage(message.get(), true);
    }
}

void CKXMessageHistoryDialog::openRow(CKxTreelist *list, const QModelIndex &index)
{
    const QString key = rowKey(index);
    if (key.isEmpty() || isHeaderKey(key))
        return;
    IMainWindowOps *main = IMainWindowOps::installed();
    const QString id = HistoryKeySecondPart(key);
    if (list == m_pMessageList && id.isEmpty()) {
        CMessageHistoryManager *history = store();
        if (main)
            main->openNewMessage(key, history ? int(history->getJidType(key)) : JID_TYPE_UNKNOWN,
                m_extras.value(key), 1, false);
        return;
    }
    if (list == m_pNoticeList && !id.isEmpty()) {
        if (main)
            main->showSendNoticeDialog({ HistoryKeyFirstPart(key) });
        if (CMessageNotificationManager *unread = unreadList())
            unread->removeNewMessageByID(id);
        CUIEventInstance::GetInstance()->notifyMessageNotificationRemoved(key);
    }
}

void CKXMessageHistoryDialog::SLOT_OpenBtnClick()
{
    const int tab = m_pTab->GetCurrentIndex();
    CKxTreelist *list = tab == MessagesTab ? m_pMessageList
        : tab == NoticesTab                ? m_pNoticeList
                                           : nullptr;
    if (!list || !list->currentIndex().isValid())
        return;
    openRow(list, list->currentIndex());
}

void CKXMessageHistoryDialog::SLOT_ReplyBtnClick()
{
    // Replies to the selected notice, as opening does on the notices tab.
    if (m_pTab->GetCurrentIndex() == NoticesTab && m_pNoticeList->currentIndex().isValid())
        openRow(m_pNoticeList, m_pNoticeList->currentIndex());
}

void CKXMessageHistoryDialog::SLOT_OmitBtnClick()
{
    CKxTreelist *list = visibleList();
    if (!list || !list->currentIndex().isValid())
        return;
    const QString key = rowKey(list->currentIndex());
    if (key.isEmpty() || isHeaderKey(key))
        return;
    const QString id = HistoryKeySecondPart(key);
    if (CMessageNotificationManager *unread = unreadList()) {
        if (id.isEmpty())
            unread->removeNewMessage(key, true);
        else
            unread->removeNewMessageByID(id);
    }
    CUIEventInstance::GetInstance()->notifyMessageNotificationRemoved(key);
}

void CKXMessageHistoryDialog::SLOT_OpenAllBtnClick()
{
    const int kind = m_pMessageList->isVisible() ? 1 : m_pNoticeList->isVisible() ? 2 : 0;
    IMainWindowOps *main = IMainWindowOps::installed();
    if (kind && main)
        main->openAllNewMessages(kind, kind - 1);
}

void CKXMessageHistoryDialog::SLOT_OmitAllBtnClick()
{
    const int kind = m_pMessageList->isVisible() ? 1 : m_pNoticeList->isVisible() ? 2 : 0;
    IMainWindowOps *main = IMainWindowOps::installed();
    if (kind && main)
        main->ignoreNewMessages(kind);
}

void CKXMessageHistoryDialog::OnClose()
{
    close();
}

void CKXMessageHistoryDialog::OnMessageNotificationAdded(
    const CMessageNotificationItem *item, const QString &talkerId)
{
    if (!isVisible() || !item)
        return;
    CMessageNotificationManager *unread = unreadList();
    if (!unread)
        return;
    if (m_pMessageList->isVisible()) {
        const QString jid = item->m_strJID;
        const QModelIndex existing = rowOf(m_pMessageList, jid);
        const std::unique_ptr<CMessageNotificationItem> merged(
            unread->getNewMessage(jid, 1, false));
        if (!merged)
            return;
        int counts[4] = { 0, 0, 0, 0 };
        const QList<CMessageNotificationItem *> all
            = unread->getAllNewMessages(false, 1, false, false);
        for (const CMessageNotificationItem *entry : all)
            ++counts[groupOfKind(entry->m_nJIDType)];
        qDeleteAll(all);
        bool headers[4];
        for (int g = 0; g < 4; ++g)
            headers[g] = rowOf(m_pMessageList, KindHeaderKey(kGroupKinds[g])).isValid();
        const int group = groupOfKind(merged->m_nJIDType);
        int target = -1;
        for (int g = 0; g <= group; ++g)
            target += counts[g] + (headers[g] ? 1 : 0);
        const CZevService *portal = CIMModels::GetInstance()->getZevService();
        const bool onlyOne = counts[group] == 1
            && (group != 3 || (portal && portal->isValidService(JID_TYPE(merged->m_nJIDType))));
        if (onlyOne && AddKindHeader(kGroupKinds[group], target))
            ++target;
        CHistoryItemData *row = messageRow(merged.get());
        if (existing.isValid())
            m_pMessageController->updateItem(row);
        else
            m_pMessageController->addItem(row, target);
    } else if (m_pNoticeList->isVisible()) {
        CMessageHistoryManager *history = store();
        const std::unique_ptr<CMessageItem> message(
            history ? history->getMessageHistoryItem(talkerId) : nullptr);
        if (message)
            AddNoticeRow(message.get());
    }
}

QList<CKXMessageHistoryDialog::VisibleList> CKXMessageHistoryDialog::visibleLists() const
{
    QList<VisibleList> lists;
    if (m_pMessageList->isVisible())
        lists.append({ m_pMessageList, m_pMessageController });
    if (m_pNoticeList->isVisible())
        lists.append({ m_pNoticeList, m_pNoticeController });
    return lists;
}

void CKXMessageHistoryDialog::OnMessageNotificationRemoved(const QString &id)
{
    if (!isVisible())
        return;
    for (const VisibleList &l : visibleLists()) {
        const QModelIndex row = rowOf(l.list, id);
        if (!row.isValid())
            continue;
        m_pSelected->SetSession(QString());
        l.controller->removeIndex(row);
        loadListFinish();
    }
}

void CKXMessageHistoryDialog::OnMessageNotificationRead(const QString &id)
{
    if (!isVisible())
        return;
    for (const VisibleList &l : visibleLists()) {
        CKxTreelist *list = l.list;
        const QModelIndex row = rowOf(list, id);
        if (!row.isValid())
            continue;
        if (auto *data
            = dynamic_cast<CKxHistoryTreeListData *>(CKxTreeListItem::listItemData(row.data()))) {
            data->setMessageString(QString());
            list->update(row);
        }
    }
}

void CKXMessageHistoryDialog::OnNotificationListChanged(bool, bool)
{
    if (!isVisible())
        return;
    for (const VisibleList &l : visibleLists()) {
        l.controller->clearRoot();
        m_pSelected->SetSession(QString());
        m_pView->SLOT_ClearAction();
    }
}

void CKXMessageHistoryDialog::OnSkinChanged()
{
    const QString sheet
        = QStringLiteral("background:%1;").arg(CSkinStyle::getLightSkinColorString());
    m_pMessagePage->setStyleSheet(sheet);
    m_pNoticePage->setStyleSheet(sheet);
    m_pTab->UpdateColors();
    CKxGeneralDialog::UpdateSkinColors();
}

void CKXMessageHistoryDialog::changeEvent(QEvent *event)
{
    CKXBaseHistoryDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        RetranslateUi();
}

void CKXMessageHistoryDialog::RetranslateUi()
{
    const QString title = tr_(QStringLiteral("IDS_MESSAGE_HISTORY_DIALOG_TITLE"));
    SetTitle(title);
    setWindowTitle(title);
}
