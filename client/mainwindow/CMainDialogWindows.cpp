// The main window: the windows it opens, the skin colour picker, the top bar after login and the
// user-information request.
#include "mainwindow/CMainDialog.h"

#include "mainwindow/CMainDialogShared.h"

#include "controls/CKxLabel.h"
#include "directory/org/CIMVCardModel.h"
#include "directory/types/CIMVCardParam.h"
#include "foundation/CDialogManager.h"
#include "foundation/CImageCache.h"
#include "foundation/CKxHeadPhoto.h"
#include "foundation/CKxMessageBox.h"
#include "foundation/CSkinStyle.h"
#include "foundation/CUIEventInstance.h"
#include "foundation/ClientServices.h"
#include "foundation/Localizer.h"
#include "foundation/MainWindowLink.h"
#include "mainwindow/CColorPickDlg.h"
#include "mainwindow/CInformationDialog.h"
#include "mainwindow/CKxContactsController.h"
#include "mainwindow/CKxSignEdit.h"
#include "mainwindow/CKxUserStatus.h"
#include "mainwindow/CServiceManagement.h"
#include "mainwindow/IMainWindowFactory.h"
#include "mainwindow/MainWindowLog.h"
#include "models/hub/CIMModels.h"
#include "models/people/CIMFavoriteModel.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/user/CIMFavoriteHandler.h"
#include "models/people/CIMRosterModel.h"
#include "runtime/CSystemSettings.h"
#include "runtime/CUserSettings.h"
#include "servicenumbers/CZevService.h"
#include "shell/CAppInstance.h"
#include "store/CAccountManager.h"
#include "store/CMessageHistoryManager.h"
#include "store/CMessageNotificationManager.h"
#include "store/CUserAccount.h"
#include "store/messages/CMessageItem.h"

#include <QApplication>
#include <QDateTime>
#include <QDesktopWidget>
#include <QFontMetrics>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <memory>

using KxClient::scaled;

namespace {

using mainwin::ids;
// Null means nobody is signed in, so each caller here tests the result before it reaches settings,
// history or notifications.
CUserAccount *account()
{
    return mainwin::signedInAccount();
}

} // namespace

// Takes the member pointer by reference and clears it before the delete, so code that runs while
// the window is being destroyed finds null and not a dying object. A null pointer is accepted, so
// callers need no test of their own.
void CMainDialog::deleteWindow(CKxGeneralDialog *&window)
{
    CKxGeneralDialog *old = window;
    window = nullptr;
    if (!old)
        return;
    // Its sigDelete would clear the pointer again; it is cleared already.
    disconnect(old, nullptr, this, nullptr);
    delete old;
}

// The slot comes as the text made by SLOT(), which lets one helper serve many windows. Qt looks
// the name up at run time, so a misspelt slot still compiles and then never gets called.
void CMainDialog::connectDelete(CKxGeneralDialog *window, const char *slot)
{
    connect(window, SIGNAL(sigDelete()), this, slot);
}

// For windows that stay alive between openings. A minimized window needs showNormal(), because
// show() alone would leave it minimized.
void CMainDialog::showKept(QWidget *window)
{
    bringToFront(window);
    if (window->isMinimized())
        window->showNormal();
    else
        window->show();
}

// Fills the top bar from what is known locally, then shows the window, gives it to the tray and
// applies the edge docking. The name comes from the models first; the account's own display name
// replaces it when that result is empty or just the bare id.
void CMainDialog::initUserInfo()
{
    updateMyHeadPhoto();
    const QString me = myId();
    QString name = CIMModels::GetInstance()->getDisplayNameByJID(me, JID_TYPE(100), false, true);
    // The card that came before the window was shown has the better name.
    if (CUserAccount *a = account();
        a && (name.isEmpty() || name == me) && !a->getDisplayName().isEmpty())
        name = a->getDisplayName();
    m_pNameLabel->setText(name);
    // The label is fixed to the width of this very text plus 2 pixels, so a name 80 pixels wide
    // gives 82. Code that sets another name must set the width again, or the text is cut or leaves
    // a gap.
    m_pNameLabel->setFixedWidth(QFontMetrics(m_pNameLabel->font()).horizontalAdvance(name) + 2);
    if (CIMVCardModel *cards = CIMModels::GetInstance()->getVCardModel()) {
        // The returned card is owned here and freed at the end of the block. An empty photo in it
        // leaves the picture that updateMyHeadPhoto() has set.
        std::unique_ptr<CIMVCardParam> card(cards->getUserVCardInfo(me, true));
        if (card) {
            if (!card->photo().isEmpty())
                m_pHeadPhoto->SetHeadPhoto(card->photo(), m_pHeadPhoto->width(),
                    m_pHeadPhoto->height(), KxClient::imageCache()->getImage(17), false);
            m_pSignEdit->SetSignText(card->sign());
        }
    }
    if (CSystemSettings *system = CIMModels::GetInstance()->getSystemSettings())
        SetHideOnClose(system->isMinimizeWhenClose());
    show();
    m_factory->setTrayMainWindow(this);
    snapToDockedEdge();
    hideToEdge();
    // Made once: a further call keeps the running timer and does not move m_idleStart, so the idle
    // time counted so far is not lost.
    if (!m_pIdleTimer) {
        m_pIdleTimer = new QTimer(this);
        connect(m_pIdleTimer, &QTimer::timeout, this, &CMainDialog::checkIdle);
        m_pIdleTimer->start(m_intervals.idleCheck);
        m_idleStart = QDateTime::currentMSecsSinceEpoch();
    }
}

// Sets picture and status mark together from the account's presence, so that the two agree.
// Without an account, a card model or a card, the bar stays as it is.
void CMainDialog::updateMyHeadPhoto()
{
    CUserAccount *a = account();
    CIMVCardModel *cards = CIMModels::GetInstance()->getVCardModel();
    if (!a || !cards)
        return;
    std::unique_ptr<CIMVCardParam> card(cards->getUserVCardInfo(a->getUserId(), true));
    if (!card)
        return;
    // Status 0 counts as not online and any other value as online; the photo call takes the
    // negated result.
    const bool online = a->getUserPresenceStatus() != 0;
    m_pHeadPhoto->SetHeadPhoto(card->photo(), m_pHeadPhoto->width(), m_pHeadPhoto->height(),
        KxClient::imageCache()->getImage(17), !online);
    m_pUserStatus->setUserStatus(a->getUserPresenceStatus());
    m_pHeadPhoto->update();
}

// Deletes the helper page registry but keeps its place in the list as null. Removing the entry
// would shift the ones after it, and registries are looked up by position.
void CMainDialog::deleteDialogManager()
{
    // The list may be shorter than the index, and at() needs a valid position.
    if (m_registries.size() > KxClient::HelperPageRegistry) {
        delete m_registries.at(KxClient::HelperPageRegistry).data();
        m_registries[KxClient::HelperPageRegistry] = nullptr;
    }
}

// Fills the card from what is already known and hands it over at once; the request for fuller data
// follows and does not hold up the window. With a registry the dialog is filed under the JID,
// otherwise it is shown directly.
void CMainDialog::showInformationDialog(const QString &jid)
{
    if (jid.isEmpty())
        return;
    auto *dialog = new CInformationDialog(jid);
    dialog->showUser(jid);
    if (CDialogManager *cards = registry(KxClient::InformationRegistry))
        cards->addDialog(jid, 13, dialog, true);
    else
        dialog->show();
    // Asks the server just for users whose information has not been fetched yet. Without an
    // account manager no request is made.
    CAccountManager *accounts = CIMModels::GetInstance()->getAccountManager();
    if (accounts && !accounts->IsUserInfoFetched(jid))
        fetchUserInfo(jid);
}

// Puts the encoded JID at %1 and the encoded cookie at %2. Encoding keeps characters such as & or
// = from splitting the query. Both values go into one arg() call on purpose: a slash is encoded as
// %2F, and with two chained calls the second would take the %2 in it for its own place marker.
QString CMainDialog::userInfoUrl(const QString &pattern, const QString &jid, const QString &cookie)
{
    auto encode
        = [](const QString &text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); };
    return pattern.arg(encode(jid), encode(cookie));
}

// Keeps the text up to and including the question mark and replaces the rest: "page?u=1&t=2"
// becomes "page?***". An address without a query comes back unchanged.
QString CMainDialog::maskedUrl(const QString &url)
{
    const int query = url.indexOf(QLatin1Char('?'));
    return query < 0 ? url : url.left(query + 1) + QStringLiteral("***");
}

// An empty address pattern in the system settings turns the request off. Without the service
// object the cookie is passed as empty text and the request still goes out.
void CMainDialog::fetchUserInfo(const QString &jid)
{
    CSystemSettings *system = CIMModels::GetInstance()->getSystemSettings();
    const QString pattern = system ? system->getUserInfoUrl() : QString();
    if (pattern.isEmpty() || jid.isEmpty())
        return;
    CZevService *zev = CIMModels::GetInstance()->getZevService();
    const QString url = userInfoUrl(pattern, jid, zev ? zev->getVelkaTokenCookie(12) : QString());
    // One manager serves all these requests. The connection is made together with it, since
    // connecting at each request would run the finished slot several times per reply.
    if (!m_pUserInfoNetwork) {
        m_pUserInfoNetwork = new QNetworkAccessManager();
        connect(m_pUserInfoNetwork, &QNetworkAccessManager::finished, this,
            &CMainDialog::slot_replyUserInfoFinished);
    }
    // The full address carries the token cookie, so the log gets the masked form.
    qCInfo(lcKxMainWindow, "user information: %s", qPrintable(maskedUrl(url)));
    m_pUserInfoNetwork->get(QNetworkRequest(QUrl(url)));
}

void CMainDialog::slot_replyUserInfoFinished(QNetworkReply *reply)
{
    if (!reply)
        return;
    if (reply->error() != QNetworkReply::NoError)
        qCWarning(lcKxMainWindow, "the user-information request failed: %s",
            qPrintable(reply->errorString()));
    // Qt leaves finished replies to the receiver to free. Deleting one directly inside the slot of
    // the finished signal is not allowed, hence deleteLater().
    reply->deleteLater();
}

void CMainDialog::showMessageConfirm(const QString &msgId)
{
    CUserAccount *a = account();
    if (!a)
        return;
    // The item serves as a test that the message exists in the local history; the dialog itself is
    // given the id. The pointer owns the item and frees it on return.
    std::unique_ptr<CMessageItem> item(a->getMessageHistoryManager()->getMessageHistoryItem(msgId));
    if (!item)
        return;
    CKxGeneralDialog *dialog = m_factory->createMessageConfirmDialog(msgId);
    if (!dialog)
        return;
    if (CDialogManager *notices = registry(KxClient::NoticeRegistry))
        notices->addDialog(msgId, 6, dialog, true);
}

// Shares the notice registry and the number 6 with showMessageConfirm(); here the key is the group
// id, there the message id.
void CMainDialog::showGroupSetting(const QString &groupId, int tab)
{
    CKxGeneralDialog *dialog = m_factory->createGroupSettingDialog(groupId, tab);
    if (!dialog)
        return;
    if (CDialogManager *notices = registry(KxClient::NoticeRegistry))
        notices->addDialog(groupId, 6, dialog, true);
}

// Makes a new dialog at each call, because the tab is given at creation. The old one is closed and
// deleted first, so one at most exists.
void CMainDialog::showAddFriendDialog(int tab)
{
    if (m_pAddFriend)
        m_pAddFriend->close();
    // Closing may already have led to sigDelete and a cleared pointer; deleteWindow() accepts
    // null, so both cases end the same way.
    deleteWindow(m_pAddFriend);
    hideToEdge();
    m_pAddFriend = m_factory->createAddFriendDialog(tab);
    if (!m_pAddFriend)
        return;
    connectDelete(m_pAddFriend, SLOT(slot_deleteAddFriendDialog()));
    bringToFront(m_pAddFriend);
    m_pAddFriend->show();
}

// Replaces an open dialog, since the picture path is passed at creation.
void CMainDialog::showChangeHeadPhotoDialog(const QString &path)
{
    deleteWindow(m_pChangeHeadPhoto);
    QString preview = path;
    // Qt uses forward slashes in paths on all platforms, so a Windows path such as "pics\me.png"
    // becomes "pics/me.png".
    preview.replace(QLatin1Char('\\'), QLatin1Char('/'));
    m_pChangeHeadPhoto = m_factory->createChangeHeadPhotoDialog(preview);
    if (!m_pChangeHeadPhoto)
        return;
    connectDelete(m_pChangeHeadPhoto, SLOT(slot_deleteChangeHeadPhoto()));
    m_pChangeHeadPhoto->show();
}

void CMainDialog::showSubjectEditDialog(const QString &jid)
{
    deleteWindow(m_pSubjectEdit);
    m_pSubjectEdit = m_factory->createSubjectEditDialog(jid);
    if (!m_pSubjectEdit)
        return;
    connectDelete(m_pSubjectEdit, SLOT(slot_deleteSubjectEditDialog()));
    m_pSubjectEdit->show();
}

// Uses the same factory call as showNewGroupDialog(), with 1 in place of 0 as its first argument.
// Any non-zero mode becomes true.
void CMainDialog::showNewDiscussionDialog(
    const QStringList &members, const QStringList &fixedMembers, int mode, const QString &text)
{
    Q_UNUSED(fixedMembers);
    if (m_pNewDiscussion)
        m_pNewDiscussion->close();
    deleteWindow(m_pNewDiscussion);
    m_pNewDiscussion = m_factory->createNewGroupDialog(1, mode != 0, text, members, {});
    if (!m_pNewDiscussion)
        return;
    connectDelete(m_pNewDiscussion, SLOT(slot_deleteNewDiscussionDialog()));
    m_pNewDiscussion->show();
}

void CMainDialog::showNewGroupDialog(const QStringList &members, const QStringList &fixedMembers,
    bool restricted, const QString &text, bool addSelf)
{
    CUserAccount *a = account();
    // Either of the two group privileges is enough; the refusal needs both to be missing. The test
    // stands before the old window is closed, so a refused call leaves an open dialog and its
    // entries alone.
    if (restricted && a && !a->GetUserPrivileges().getGroupAccess()
        && !a->GetUserPrivileges().getGroupWithDeptAccess()) {
        ShowMessageBox(ids("IDS_SEND_NOFITY_DIALOG_TITLE"),
            ids("IDS_GROUPFILESHARE_ERROR_Forbidden"), nullptr, 0, 0, scaled(344), scaled(178));
        return;
    }
    if (m_pNewGroup)
        m_pNewGroup->close();
    deleteWindow(m_pNewGroup);
    // Works on a copy, as the caller's list is const. The test keeps the user from being listed
    // twice: a list of one other person grows to two entries, while a list that already has the
    // user stays as it is.
    QStringList preset = members;
    if (addSelf && !preset.contains(myId()))
        preset << myId();
    m_pNewGroup = m_factory->createNewGroupDialog(0, restricted, text, preset, fixedMembers);
    if (!m_pNewGroup)
        return;
    connectDelete(m_pNewGroup, SLOT(slot_deleteNewGroupDialog()));
    m_pNewGroup->show();
}

// Passes restricted as true, so the privilege test applies, and has the user's own id added to the
// members.
void CMainDialog::actionNewGroup()
{
    showNewGroupDialog({}, {}, true, QString(), true);
}

// The discussion path has no addSelf argument, so the user's own id is given as a member here.
void CMainDialog::actionNewDiscussion()
{
    showNewDiscussionDialog({ myId() }, {}, 1, QString());
}

// The window is kept between calls and made at the first one. When the factory returns null the
// pointer stays null, so the next call tries again.
void CMainDialog::showMessageHistory(int tab, const QString &key, const QString &secondKey)
{
    if (!m_pMessageHistory) {
        m_pMessageHistory = m_factory->createMessageHistoryDialog();
        if (!m_pMessageHistory)
            return;
        connectDelete(m_pMessageHistory, SLOT(slot_deleteMessageHistory()));
    }
    hideToEdge();
    bringToFront(m_pMessageHistory);
    m_factory->messageHistoryShowWithTab(m_pMessageHistory, tab, key, secondKey);
    if (m_pMessageHistory->isMinimized())
        m_pMessageHistory->showNormal();
}

// Also the way locateChatHistory() gets its window: after a failed creation m_pChatHistory is
// still null, and that caller tests it.
void CMainDialog::showChatHistoryDialog()
{
    if (!m_pChatHistory) {
        m_pChatHistory = m_factory->createChatHistoryDialog();
        if (!m_pChatHistory)
            return;
        connectDelete(m_pChatHistory, SLOT(slot_deleteChatHistoryDialog()));
    }
    hideToEdge();
    showKept(m_pChatHistory);
}

// The window is shown first because this is what creates it; the pointer can be tested only
// afterwards. Without an account the window still opens, but no session is selected.
void CMainDialog::locateChatHistory(const QString &jid)
{
    showChatHistoryDialog();
    CUserAccount *a = account();
    if (!m_pChatHistory || !a)
        return;
    const JID_TYPE type = a->getMessageHistoryManager()->getJidType(jid);
    CZevService *zev = CIMModels::GetInstance()->getZevService();
    // Groups go to tab 1, discussions to 2, types the service object accepts to 4, and the rest to
    // 0. Group and discussion are tested first, so they win over a service match. Without the
    // service object a service JID falls to tab 0.
    const int tab = type == JID_TYPE_GROUP ? 1
        : type == JID_TYPE_DISCUSSION      ? 2
        : zev && zev->isValidService(type) ? 4
                                           : 0;
    m_factory->chatHistoryShowSession(m_pChatHistory, tab, jid);
}

void CMainDialog::onMyFavoriteClicked()
{
    if (!m_pFavorite) {
        m_pFavorite = m_factory->createFavoriteDialog();
        if (!m_pFavorite)
            return;
        connectDelete(m_pFavorite, SLOT(slot_deleteMyFavoriteDialog()));
    }
    hideToEdge();
    showKept(m_pFavorite);
    // The list is fetched again from its first page at every opening.
    if (CIMFavoriteModel *favorites = CIMModels::GetInstance()->GetFavoriteModel())
        if (CIMFavoriteGroup *group = favorites->findGroup(0))
            group->clearItems();
    // The request comes after the clearing, so its results do not mix with entries left from the
    // previous opening.
    CIMBussHandlers *handlers = CIMBussHandlers::GetInstance();
    if (handlers && handlers->GetFavoriteHandler())
        handlers->GetFavoriteHandler()->fetchFavoriteList(FAVORITE_ITEM_NONE, 0, QString());
}

// Opening the window also settles the unread mark of the group notices.
void CMainDialog::showGroupSystemNoticeDialog()
{
    if (!m_pGroupNotice) {
        m_pGroupNotice = m_factory->createGroupSystemNoticeDialog();
        if (m_pGroupNotice)
            connectDelete(m_pGroupNotice, SLOT(slot_deleteGroupSystemNoticeDialog()));
    }
    if (m_pGroupNotice)
        showKept(m_pGroupNotice);
    CUserAccount *a = account();
    const QString notice = QStringLiteral("notice==group");
    // The mark is removed before the event goes out, so a listener that asks the manager again
    // finds it gone. With nothing unread, no event is sent.
    if (a && a->getMessageNotificationManager()->checkNewMessageExist(notice, true, false)) {
        a->getMessageNotificationManager()->removeNewMessage(notice, true);
        CUIEventInstance::GetInstance()->notifyMessageNotificationRemoved(notice);
    }
}

void CMainDialog::showSendNoticeDialog(const QStringList &members)
{
    CKxGeneralDialog *dialog = m_factory->createSendNoticeDialog(this, 0, members, QString());
    if (!dialog)
        return;
    // A notice being written has no id yet, so the current time down to the second serves as its
    // registry key.
    const QString key
        = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss ddd"));
    if (CDialogManager *send = registry(KxClient::SendNoticeRegistry))
        send->addDialog(key, 18, dialog, true);
}

// Someone already in the roster gets a notice box, and no request dialog is made.
void CMainDialog::addFriend(const QString &jid)
{
    CIMRosterModel *roster = CIMModels::GetInstance()->GetRosterModel();
    if (roster && roster->findItemByUID(jid)) {
        noticeBox(ids("IDS_ADDFRIEND_ALREADYFRIEND"), QString(), 9);
        return;
    }
    CKxGeneralDialog *dialog = m_factory->createAddFriendRequestDialog(jid);
    if (!dialog)
        return;
    // The factory returns the general dialog type, which need not declare this signal, so its
    // presence is tested before connecting by name. The lookup needs the normalized signature
    // without spaces; SIGNAL() and SLOT() in connect() tolerate the space.
    if (dialog->metaObject()->indexOfSignal("changeItem(QString,QString)") >= 0)
        connect(dialog, SIGNAL(changeItem(QString, QString)), this,
            SLOT(slot_addFriendSelectGroup(QString, QString)));
    if (CDialogManager *add = registry(KxClient::AddContactRegistry))
        add->addDialog(jid, 19, dialog, true);
}

// Raises an open chat or opens one, then looks the window up again, since either branch may have
// supplied it. If there is still no window, nothing is sent.
void CMainDialog::sendFileTo(const QString &jid)
{
    if (!raiseChatDialog(jid, true, nullptr))
        openChatDialog(jid, myId(), 0, 0);
    if (IChatWindow *chat = findChatDialog(jid))
        chat->SendFile();
}

void CMainDialog::sendMail(const QStringList &addresses)
{
    CAppInstance::GetInstance()->sendMail(addresses);
}

// An empty name takes the controller's own new-group action instead of adding a group without a
// name.
void CMainDialog::addContactsGroup(const QString &name)
{
    if (name.isEmpty())
        m_pContactsCtrl->actionNewGroup();
    else
        m_pContactsCtrl->addContactsGroup(name, false);
}

void CMainDialog::onHeadPhotoClick()
{
    showInformationDialog(myId());
}

void CMainDialog::onSettingClicked()
{
    m_factory->showSettings();
}

void CMainDialog::onRV7300Clicked()
{
    m_factory->showServiceDesk();
}

// The position is checked in onServiceClick(), which returns false for one that has no button; the
// result is not needed here.
void CMainDialog::slot_onServiceClick(int index)
{
    if (m_pService)
        m_pService->onServiceClick(index);
}

// Builds the picker at the first click and keeps it. Its signals form one session: a selected
// colour is applied at once, OK saves it, and Cancel puts back the colour noted at opening.
void CMainDialog::slot_onSkinClicked()
{
    if (!account())
        return;
    if (!m_pColorPicker) {
        m_pColorPicker = new CColorPickDlg(this, 590, 465);
        connect(
            m_pColorPicker, &CColorPickDlg::ColorSelected, this, &CMainDialog::slot_ColorSelected);
        connect(m_pColorPicker, &CColorPickDlg::OkClicked, this, &CMainDialog::slot_ColorOkClicked);
        connect(m_pColorPicker, &CColorPickDlg::CancelClicked, this,
            &CMainDialog::slot_ColorCancelClicked);
        connect(m_pColorPicker, &CColorPickDlg::DefaultClicked, this,
            &CMainDialog::slot_ColorDefaultClicked);
        connect(m_pColorPicker, &CKxGeneralDialog::sigDelete, this,
            &CMainDialog::slot_deleteColorPickerDialog);
        // Placed to the left of the main window if there is room, else to its right, and pulled
        // back inside the screen. With a picker 590 wide and a window 300 wide at 300, x is -290,
        // so it becomes the right edge, 599. On a screen 1000 wide, 599 + 590 is too much and x
        // ends at 410. This runs at creation only, so a picker the user has moved stays there.
        const QRect main = geometry();
        int x = main.left() - m_pColorPicker->width();
        if (x < 0)
            x = main.right();
        const int desktop = m_desktop.screen().width();
        if (x + m_pColorPicker->width() > desktop)
            x = desktop - m_pColorPicker->width();
        m_pColorPicker->move(x, main.top());
    }
    // Returns before the colours are set: a minimized picker is still in its session, and Cancel
    // must lead back to the colour from its start.
    if (m_pColorPicker->isMinimized()) {
        m_pColorPicker->showNormal();
        return;
    }
    // A hidden picker, including one just built, begins a new session, so the present skin colour
    // becomes what Cancel restores. For a visible one this would overwrite that colour with the
    // trial one.
    if (m_pColorPicker->isHidden()) {
        m_pColorPicker->setOriginalColor(CSkinStyle::getSkinQColor());
        m_pColorPicker->setColor(CSkinStyle::getSkinQColor());
    }
    m_pColorPicker->show();
}

// Applies the colour as a live preview; saveSettings() is left to the OK click. The setting is
// changed before the event is posted, so listeners read the new colour.
void CMainDialog::slot_ColorSelected(const QColor &color)
{
    CUserAccount *a = account();
    if (!a)
        return;
    a->getUserSettings()->setSkinColor(CSkinStyle::toColorString(color));
    CUIEventInstance::GetInstance()->postSkinChanged();
}

// The chosen colour is already in the settings through slot_ColorSelected(), so just the saving
// remains.
void CMainDialog::slot_ColorOkClicked()
{
    if (CUserAccount *a = account())
        if (!a->getUserSettings()->saveSettings())
            qCWarning(lcKxMainWindow, "the skin colour could not be saved to user.ini");
}

void CMainDialog::slot_ColorCancelClicked()
{
    CUserAccount *a = account();
    if (!a || !m_pColorPicker)
        return;
    // With no change there is nothing to restore, and the skin event with its repainting is
    // spared.
    if (m_pColorPicker->getOriginalColor() == m_pColorPicker->getColor())
        return;
    a->getUserSettings()->setSkinColor(
        CSkinStyle::toColorString(m_pColorPicker->getOriginalColor()));
    CUIEventInstance::GetInstance()->postSkinChanged();
}

void CMainDialog::slot_ColorDefaultClicked()
{
    CUserAccount *a = account();
    if (!a)
        return;
    const QString color = QStringLiteral("#009CFF");
    // The picker must follow the default colour too: slot_ColorCancelClicked() compares the
    // picker's colour with the original, and without this step it could miss the change and not
    // undo it.
    if (m_pColorPicker)
        m_pColorPicker->setColor(CSkinStyle::parseColor(color));
    a->getUserSettings()->setSkinColor(color);
    CUIEventInstance::GetInstance()->postSkinChanged();
}

// Clears the pointer when the picker goes away; the next skin click then builds a new one instead
// of using a deleted object.
void CMainDialog::slot_deleteColorPickerDialog()
{
    m_pColorPicker = nullptr;
}
