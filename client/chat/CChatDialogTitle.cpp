// The chat window's title row and person card: names, photos, presence, the card's rows, their
// styles, and the actions that start from them or from a person in the message view.
#include "chat/CChatDialog.h"

#include "chat/CKXMemberList.h"
#include "chat/ChatDialogShared.h"

#include "controls/CKxLabel.h"
#include "controls/CKxPushButton.h"
#include "directory/org/CIMVCardModel.h"
#include "directory/types/CIMVCardParam.h"
#include "foundation/CImageCache.h"
#include "foundation/CKXLinkLabel.h"
#include "foundation/CKxHeadPhoto.h"
#include "foundation/CKxTextEdit.h"
#include "foundation/CSkinStyle.h"
#include "input/CKXChatEdit.h"
#include "mainwindow/CKxOrganizationController.h"
#include "mainwindow/CKxSignEdit.h"
#include "mainwindow/CMainDialog.h"
#include "mainwindow/HeadPhotos.h"
#include "messageview/CKXWebView.h"
#include "models/people/CIMGroupModel.h"
#include "models/people/CIMRosterModel.h"
#include "models/people/CIMUserPresenceModel.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/records/CUserOnlineStatus.h"
#include "session/user/CIMUserHandler.h"
#include "session/user/UserEvents.h"
#include "shell/CAppInstance.h"
#include "teams/CTeamMemberParam.h"

#include <QFontMetrics>
#include <QLabel>
#include <QTextDocument>

#include <memory>

using chatwin::ids;
using chatwin::px;

namespace {

// The caller owns the record that comes back. The pointer is empty when there is no card model or
// the model returns none, so callers test it before reading a field.
std::unique_ptr<CIMVCardParam> cardOf(const QString &jid)
{
    CIMVCardModel *cards = CIMModels::GetInstance()->getVCardModel();
    return std::unique_ptr<CIMVCardParam>(cards ? cards->getUserVCardInfo(jid, true) : nullptr);
}

// An 11-character mobile number as "3-4-4"; any other as it is.
QString formatMobile(const QString &mobile)
{
    // Only the length is tested, not whether the characters are digits. "12345678901" becomes
    // "123-4567-8901", while a number with a country prefix has another length and stays as it is.
    if (mobile.size() != 11)
        return mobile;
    return QStringLiteral("%1-%2-%3").arg(mobile.left(3), mobile.mid(3, 4), mobile.right(4));
}

// Asks for the handlers without creating them, so the result can be null and each caller checks it
// before a request.
CIMUserHandler *userHandler()
{
    CIMBussHandlers *handlers = CIMBussHandlers::instanceIfCreated();
    return handlers ? handlers->GetUserHandler() : nullptr;
}

// False means there is no presence model or it gave no record. Callers read the record only after
// true.
bool presenceRecord(const QString &jid, CIMUserPresenceParam &record)
{
    CIMUserPresenceModel *presence = CIMModels::GetInstance()->getPresenceModel();
    return presence && presence->getUserPresence(jid, record);
}

} // namespace

void CChatDialog::fitCardText(CKxTextEdit *text, const QString &value)
{
    // Server texts: never read as markup.
    text->setPlainText(value);
    // adjustSize picks a width of its own, so the fixed text width has to be set after it. The
    // height is read last, when the text is already wrapped at that width; another order would cut
    // off long values or leave a gap.
    text->document()->adjustSize();
    text->document()->setTextWidth(px(100));
    text->setFixedHeight(text->document()->size().toSize().height());
}

// Fills one row of the card and shows it only when there is a value. Either widget to hide may be
// null. The text is written even when it is empty, so a hidden row does not keep the value of an
// earlier card.
void CChatDialog::setCardRow(
    CKxTextEdit *text, QWidget *hide, QWidget *hideAlso, const QString &value)
{
    if (!text)
        return;
    // A value that came later shows its row again.
    const bool empty = value.isEmpty();
    if (hide)
        hide->setVisible(!empty);
    if (hideAlso)
        hideAlso->setVisible(!empty);
    fitCardText(text, value);
}

// Redraws the title and, for a person, the card from what the models hold now. With fetch it also
// asks for fresh presence and a fresh card; OnUserInfoChanged passes false, so a change that has
// just come in does not start another request.
void CChatDialog::RefreshTitle(bool fetch)
{
    CIMModels *models = CIMModels::GetInstance();
    const QString name = models->getDisplayNameByJID(m_strJid, JID_TYPE(jidType()), true, true);
    m_pNameLabel->setText(name);
    CImageCache *cache = KxClient::imageCache();

    // A group or discussion has only a name, a subject and a photo. This branch returns, so the
    // presence and card code below runs for type 0 alone.
    if (m_nChatType != 0) {
        QImage *defaultImage = nullptr;
        QImage image;
        getGroupHeadPhoto(getHeadPhotoMutex(), m_strJid, m_nChatType == 1 ? 9 : 10, QString(),
            false, defaultImage, image);
        // A width of 0 means that no photo was put into image, and the default picture is shown
        // instead.
        QImage *photo = image.width() > 0 ? new QImage(image) : defaultImage;
        if (m_pSubjectEdit)
            m_pSubjectEdit->SetSignText(name);
        m_pHeadPhoto->SetImages(photo, cache->getImage(16));
        m_pHeadPhoto->update();
        return;
    }

    if (fetch)
        if (CIMUserHandler *users = userHandler())
            users->fetchUserOnlineStatus(m_strJid, true);
    CIMUserPresenceParam record;
    // The stored record is passed through UpdatePresence like an incoming status, so label, badge
    // and grey photo are set in one place. It must run before grey is worked out below, because it
    // sets the two online flags; without a record they keep their earlier values.
    if (presenceRecord(m_strJid, record)) {
        CUserOnlineStatus status;
        status.setUserId(m_strJid.toStdString());
        status.setUserPCOnlineStatus(USER_ONLINE_STATUS(record.getPCPresenceShow()));
        status.setUserMobileOnlineStatus(record.getPresenceShowMobile());
        UpdatePresence({ status });
    }

    // These two texts are fitted without the fixed width that fitCardText sets for the rows.
    for (const auto &[text, value] :
        { std::pair<CKxTextEdit *, QString>(m_pAccountText, CIMModels::removeAppkey(m_strJid)),
            { m_pNameText, name } }) {
        text->setPlainText(value);
        text->document()->adjustSize();
        text->setFixedHeight(text->document()->size().toSize().height());
    }

    // The local pointer keeps the card alive to the end of the method, where the value lambda
    // still reads it. Without a card the photo name is empty and the rows are hidden.
    std::unique_ptr<CIMVCardParam> card = cardOf(m_strJid);
    QImage *defaultImage = nullptr;
    QImage unused;
    getUserHeadPhoto(getHeadPhotoMutex(), m_strJid, 0, card ? card->photo() : QString(), false,
        defaultImage, unused);
    // Grey needs both to be offline: a person reachable only on the phone keeps a coloured photo.
    const bool grey = !m_bPeerPcOnline && !m_bPeerMobileOnline;
    // The own id's window shows the default photos: the user's own photo stands for the phone.
    if (card && m_strJid != m_strOwnId) {
        m_pHeadPhoto->SetHeadPhoto(card->photo(), m_pHeadPhoto->width(), m_pHeadPhoto->height(),
            cache->getImage(16), grey);
        m_pHeadPhoto->update();
        m_pInfoHeadPhoto->SetHeadPhoto(card->photo(), px(80), px(80), cache->getImage(18), grey);
        m_pInfoHeadPhoto->update();
    } else {
        m_pHeadPhoto->SetImages(defaultImage, cache->getImage(16));
        m_pInfoHeadPhoto->SetImages(defaultImage, cache->getImage(18));
    }

    if (fetch)
        if (CIMVCardModel *cards = models->getVCardModel())
            cards->fetchUserVCardInfo(m_strJid);

    // Reads one text field through a pointer to its getter. With no card each field is empty, so
    // setCardRow hides the rows instead of leaving old values in them.
    const auto value = [&card](QString (CIMVCardParam::*field)() const) {
        return card ? (card.get()->*field)() : QString();
    };
    m_pSignLabel->setText(value(&CIMVCardParam::sign));
    if (m_pOrgLink) {
        const QString department = value(&CIMVCardParam::departmentname);
        m_pOrgLink->setText(department);
        // The link is exactly as wide as its text in its own font plus a small margin, so it has
        // to be measured again whenever the department changes.
        m_pOrgLink->setFixedWidth(
            QFontMetrics(m_pOrgLink->font()).horizontalAdvance(department) + px(5));
    }
    setCardRow(m_pPositionText, m_pPositionRow, nullptr, value(&CIMVCardParam::positionname));
    setCardRow(m_pEmailText, m_pEmailRow, nullptr, value(&CIMVCardParam::mail));
    const QString address = value(&CIMVCardParam::workAddr);
    // The address has no row widget to hide here: its icon and its text are passed separately, and
    // both follow the value.
    setCardRow(m_pAddressText, m_pAddressIcon, m_pAddressText, address);
    setCardRow(m_pWorkPhoneText, m_pWorkPhoneRow, nullptr, value(&CIMVCardParam::telephonenumber));
    setCardRow(m_pSipText, m_pSipRow, nullptr, value(&CIMVCardParam::sipTel));
    const QString mobile = value(&CIMVCardParam::mobile);
    // setCardRow sets the row's visibility and writes the bare number; a number that is not empty
    // is then written again in its grouped form. Any area that UpdatePhoneArea had added is lost
    // by this.
    setCardRow(m_pMobileText, m_pMobileRow, nullptr, mobile);
    if (!mobile.isEmpty())
        fitCardText(m_pMobileText, formatMobile(mobile));
    setCardRow(m_pInnerNumText, m_pInnerNumRow, nullptr, value(&CIMVCardParam::velkaTel));
}

// Takes a list that may cover many users and uses the first entry for this window's person. With
// no such entry nothing changes. A group has no presence of its own, so only its name is
// refreshed.
void CChatDialog::UpdatePresence(const QList<CUserOnlineStatus> &statuses)
{
    const QString name
        = CIMModels::GetInstance()->getDisplayNameByJID(m_strJid, JID_TYPE_UNKNOWN, true, true);
    if (m_nChatType != 0) {
        m_pNameLabel->setText(name);
        return;
    }
    const std::string jid = m_strJid.toStdString();
    const CUserOnlineStatus *entry = nullptr;
    for (const CUserOnlineStatus &status : statuses)
        if (status.getUserId() == jid) {
            entry = &status;
            break;
        }
    if (!entry)
        return;
    // The incoming status and the stored record are joined with "or": either can make a device
    // online, but neither alone can make it offline. The status counts any value but 0, the record
    // only 1. A status of 0 with a record of 1 gives online; 0 with 2 gives offline.
    bool pc = entry->getUserPCOnlineStatus() != 0;
    bool mobile = entry->getUserMobileOnlineStatus() != 0;
    CIMUserPresenceParam record;
    if (presenceRecord(m_strJid, record)) {
        pc = pc || record.getPCPresenceShow() == 1;
        mobile = mobile || record.getPresenceShowMobile() == 1;
    }
    const char *key = pc && mobile ? "IDS_PRESENCE_RosterPswOnline"
        : pc                       ? "IDS_PRESENCE_PCOnline"
        : mobile                   ? "IDS_PRESENCE_MobileOnline"
                                   : "IDS_PRESENCE_RosterPswOffline";
    // The badge says "on the phone only"; it goes again when that no longer holds.
    m_pHeadPhoto->SetBadgeVisible(!pc && mobile);
    // Kept so that RefreshTitle can grey a photo it sets later without a new status.
    m_bPeerPcOnline = pc;
    m_bPeerMobileOnline = mobile;
    m_pPresenceLabel->setText(QStringLiteral("[%1]").arg(ids(key)));
    const bool grey = !pc && !mobile;
    m_pHeadPhoto->SetGrey(grey);
    if (m_pInfoHeadPhoto)
        m_pInfoHeadPhoto->SetGrey(grey);
    m_pNameLabel->setText(name);
}

// The title is redrawn only for this window's person, but the member list and the message view
// hear of each user, since a group shows many people besides its own id.
void CChatDialog::OnUserInfoChanged(const QString &userId)
{
    if (userId == m_strJid) {
        RefreshTitle(false);
        std::unique_ptr<CIMVCardParam> card = cardOf(m_strJid);
        // RefreshTitle has just written the number without its area, so the area is asked for
        // again here.
        if (card && !card->mobile().isEmpty())
            if (CIMUserHandler *users = userHandler())
                users->getPhoneNumberArea(card->mobile());
    }
    if (m_pMemberList)
        m_pMemberList->updateMemberInfo(userId);
    if (m_pView) {
        m_pView->UpdateHeadPhoto(userId);
        m_pView->UpdateUserName(userId);
    }
}

void CChatDialog::UpdatePhoneArea(CIMPhoneAreaGotEvent *event)
{
    if (!event || !m_pMobileText)
        return;
    std::unique_ptr<CIMVCardParam> card = cardOf(m_strJid);
    if (!card)
        return;
    const QString phone = QString::fromStdString(event->getPhone());
    // The answer may belong to another person or to a number the card no longer has. Both sides
    // are compared ungrouped, before formatMobile adds its dashes.
    if (phone != card->mobile())
        return;
    if (phone.isEmpty()) {
        m_pMobileRow->hide();
        return;
    }
    QString text = formatMobile(phone);
    const QString city = QString::fromStdString(event->getCity());
    const QString province = QString::fromStdString(event->getProvince());
    // One known part is enough: with province P and city C the text is "123-4567-8901" and, on a
    // second line, "(P,C)"; without the city it is "(P,)". All three values go into one arg call,
    // so a percent sign in a server text is not taken for a marker.
    if (!city.isEmpty() || !province.isEmpty())
        text = QStringLiteral("%1\n(%2,%3)").arg(text, province, city);
    fitCardText(m_pMobileText, text);
}

void CChatDialog::ApplyTitleStyles()
{
    const QString font = CSkinStyle::getFontName();
    const QString nameColour = CSkinStyle::isDarkColor(CSkinStyle::getSkinColor())
        ? QStringLiteral("#000000")
        : QStringLiteral("#303030");
    // The first arg call fills the lowest marker, the size; the second fills the two that are
    // left, font and colour.
    m_pNameLabel->setStyleSheet(
        QStringLiteral("QLabel { background-color : rgba(0,0,0,0); color : %3; font-size:%1px; "
                       "font-family:%2;}")
            .arg(px(16))
            .arg(font, nameColour));
    if (m_pSubjectEdit) {
        m_pSubjectEdit->ApplySkinColors();
        // The edit takes white on a dark skin, made for the main window's skin-coloured band;
        // this window's band is the light background, so the subject is written as the name.
        if (CKxPushButton *subject = m_pSubjectEdit->button()) {
            // Has to follow ApplySkinColors, which would otherwise put the skin's own text colour
            // back.
            subject->SetTextColorAndSize(
                VL_BTN_NORMAL, nameColour, m_pSubjectEdit->fontSize(), false);
            subject->SetStyleToControl();
        }
    }
    if (m_nChatType != 0)
        return;
    const QString small = QStringLiteral("QLabel { background-color : rgba(0,0,0,0); color : "
                                         "rgb(0,0,0); font-size:%1px; font-family:%2;}")
                              .arg(px(12))
                              .arg(font);
    // Used without a null check, so a person's window must have built these labels before styles
    // are applied.
    for (CKxLabel *label : { m_pSignLabel, m_pPresenceLabel, m_pInputtingLabel })
        label->setStyleSheet(small);
}

// The texts are looked up at the time of the call, so the tips stay in the old language until this
// runs again.
void CChatDialog::RetranslateTips()
{
    if (m_pSubjectEdit)
        m_pSubjectEdit->setToolTip(ids("IDS_MENU_DISCUSSION_MODIFY_SUBJECT"));
    if (m_pOrgLink)
        m_pOrgLink->setToolTip(ids("IDS_LOCATE_TO_ORGANIZATION"));
}

void CChatDialog::ShowInputtingTip(const QString &, bool inputting)
{
    // The label is emptied, not hidden. The user id is ignored, so the caller must pass on only
    // events that belong to this chat.
    if (m_pInputtingLabel)
        m_pInputtingLabel->setText(inputting ? ids("IDS_CHAT_TIP_INPUTTING") : QString());
}

void CChatDialog::SLOT_InformationHeadPhotoClicked()
{
    if (m_nChatType == 0 && m_pMainDialog)
        m_pMainDialog->showInformationDialog(m_strJid);
}

void CChatDialog::Slot_anchorClicked(const QString &)
{
    if (!m_pMainDialog)
        return;
    // The controller locates by the user id; the department's text is not needed.
    if (CKxOrganizationController *org = m_pMainDialog->organizationController()) {
        // An earlier search is reset before the new one starts. The tab is switched afterwards,
        // and also when there is no controller.
        org->resetLocate();
        org->locateMember(m_strJid, false);
    }
    m_pMainDialog->setMainTabIndex(3);
}

void CChatDialog::slot_emailButton()
{
    // The address is read from the card's text, and a hidden row means there is none to write to.
    if (!m_pEmailText || !m_pEmailText->isVisible())
        return;
    const QString address = m_pEmailText->toPlainText();
    if (!address.isEmpty())
        CAppInstance::GetInstance()->sendMail({ address });
}

void CChatDialog::SLOT_GroupEmailBtnClick()
{
    QStringList addresses;
    // A person gives at most one address, a group one for each member with a known mail except the
    // user. They all go into a single mail, and an empty list opens none.
    if (m_nChatType == 0) {
        std::unique_ptr<CIMVCardParam> card = cardOf(m_strJid);
        if (card && !card->mail().isEmpty())
            addresses << card->mail();
    } else if (CIMGroupModel *groups = CIMModels::GetInstance()->GetGroupModel()) {
        QList<CTeamMemberParam> members;
        groups->getGroupMembers(m_strJid, members);
        for (const CTeamMemberParam &member : qAsConst(members)) {
            const QString account = QString::fromStdString(member.getAccount());
            if (account == m_strOwnId)
                continue;
            // Members whose card is not known yet are skipped; no card is fetched.
            std::unique_ptr<CIMVCardParam> card = cardOf(account);
            if (card && !card->mail().isEmpty())
                addresses << card->mail();
        }
    }
    if (!addresses.isEmpty())
        CAppInstance::GetInstance()->sendMail(addresses);
}

void CChatDialog::SLOT_JIDLinkIsClicked(QString &jid)
{
    SLOT_actionChat(jid);
}

void CChatDialog::SLOT_actionChat(const QString &jid)
{
    // A chat with oneself or with the person already open here is not started.
    if (jid == m_strOwnId || jid == m_strJid || !m_pMainDialog)
        return;
    m_pMainDialog->openChatDialog(jid, m_strOwnId, 0, 0);
}

void CChatDialog::SLOT_actionAddFriend(const QString &jid)
{
    if (m_pMainDialog)
        m_pMainDialog->addFriend(jid);
}

void CChatDialog::SLOT_actionMemberInfo(const QString &jid)
{
    if (m_pMainDialog)
        m_pMainDialog->showInformationDialog(jid);
}
