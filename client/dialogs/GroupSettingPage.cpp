// The settings page of CGroupSettingDialog: how others join, who invites, how the user is told
// of the group's messages; saved by OK.
#include "dialogs/CGroupSettingDialog.h"

#include "controls/CKxRadioButton.h"
#include "dialogs/DialogServices.h"
#include "dialogs/DialogsLog.h"
#include "foundation/CKxMessageBox.h"
#include "foundation/CSkinStyle.h"
#include "foundation/ClientServices.h"
#include "models/hub/CIMModels.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/group/CIMGroupHandler.h"
#include "session/user/CIMUserHandler.h"
#include "store/CUserAccount.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using KxClient::scaled;
using KxDialogs::translated;

namespace {

// Compared with QString::size, which counts UTF-16 units: 15 pass, 16 are refused.
constexpr int kNameLimit = 15;

CUserAccount *account()
{
    CIMModels *hub = CIMModels::GetInstance();
    return hub ? hub->getUserAccount() : nullptr;
}

} // namespace

// Links a join-mode number to its button; the numbers do not follow the order on the page, where
// mode 1 stands above mode 0. Null for any other number.
CKxRadioButton *CGroupSettingDialog::joinModeButton(int value) const
{
    switch (value) {
    case 0:
        return m_pJoinVerify;
    case 1:
        return m_pJoinAll;
    case 2:
        return m_pJoinNone;
    default:
        return nullptr;
    }
}

// The same for the notification choice. OnclickOk maps the buttons back to numbers, so the two
// have to agree.
CKxRadioButton *CGroupSettingDialog::muteButton(int value) const
{
    switch (value) {
    case 0:
        return m_pMuteNo;
    case 1:
        return m_pMuteNoAlarm;
    case 2:
        return m_pMuteHelper;
    default:
        return nullptr;
    }
}

// Builds the page with three local helpers, then checks the buttons that match the group's record
// and the user's account. The rights are read once while building, so m_bAdmin and m_bOwner must
// be set before the call. Headings and captions stay without text here and are collected in
// m_settingTexts.
QWidget *CGroupSettingDialog::initSettingPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(scaled(20), scaled(10), scaled(20), scaled(10));
    layout->setSpacing(scaled(8));
    const int fontSize = KxClient::skinStyle()->getFontSize();
    QFont font(CSkinStyle::getFontName());
    font.setPixelSize(fontSize);
    QFont bold = font;
    bold.setWeight(75);

    auto heading = [&] {
        auto *label = new QLabel(page);
        label->setFont(bold);
        label->setFixedHeight(scaled(30));
        // Texts are found by position in this list, so the order of the heading and row calls
        // below fixes which label gets which text; the thin line is not added.
        m_settingTexts.append(label);
        layout->addWidget(label);
        auto *line = new QLabel(page);
        line->setFixedHeight(1);
        line->setStyleSheet(QStringLiteral("QLabel { background-color: rgba(120,120,120,100);}"));
        layout->addWidget(line);
        layout->addSpacing(scaled(5));
    };
    auto radio = [&](QWidget *box) {
        auto *button = new CKxRadioButton(box);
        button->setFont(font);
        button->SetRadioButtonBGImage(VL_RADIOBUTTON_UNCHECKED,
            QStringLiteral(":/ChatDialog/skin/ChatDialog/RadioAllow_Normal.png"), scaled(16));
        button->SetRadioButtonBGImage(VL_RADIOBUTTON_CHECKED,
            QStringLiteral(":/ChatDialog/skin/ChatDialog/RadioAllow_Down.png"), scaled(16));
        button->SetStyleToControl();
        return button;
    };
    // Each group in a container of its own, so that each is exclusive.
    auto row = [&](std::initializer_list<CKxRadioButton **> buttons) {
        auto *line = new QHBoxLayout;
        line->setSpacing(scaled(40));
        auto *caption = new QLabel(page);
        caption->setFont(font);
        m_settingTexts.append(caption);
        line->addWidget(caption, 0, Qt::AlignTop);
        auto *box = new QWidget(page);
        auto *boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(0, 0, 0, 0);
        boxLayout->setSpacing(scaled(8));
        // The list holds the addresses of the member pointers, so that creating a button also
        // fills its member.
        for (CKxRadioButton **button : buttons) {
            *button = radio(box);
            boxLayout->addWidget(*button);
        }
        line->addWidget(box, 1);
        layout->addLayout(line);
    };
    heading();
    row({ &m_pJoinAll, &m_pJoinVerify, &m_pJoinNone });
    row({ &m_pInviteAdmins, &m_pInviteMembers });
    layout->addSpacing(scaled(10));
    heading();
    row({ &m_pMuteNo, &m_pMuteNoAlarm, &m_pMuteHelper });
    layout->addStretch();
    // m_settingTexts: heading, join caption, invite caption, heading, notification caption.

    joinModeButton(CIMGroupHandler::joinModeFromString(m_teamInfo.getJoinMode()))->setChecked(true);
    inviteButton(m_teamInfo.getEnableMemberInvite())->setChecked(true);
    // The access rules can be changed by the owner and administrators only. The notification
    // buttons are not in this list, because that choice belongs to each user.
    for (CKxRadioButton *button :
        { m_pJoinAll, m_pJoinVerify, m_pJoinNone, m_pInviteAdmins, m_pInviteMembers })
        button->setEnabled(m_bAdmin || m_bOwner);
    // Without an account the choice falls back to 0.
    CUserAccount *user = account();
    if (CKxRadioButton *mute = muteButton(user ? int(user->GetGroupMuteType(m_strGroupId)) : 0))
        mute->setChecked(true);
    return page;
}

// Sends only what differs from the stored values: first the user's own notification choice, then,
// for an owner or administrator, the access rules. Offline or with a name that is too long the
// window stays open. A request that could not be sent is only logged, and the window closes all
// the same.
void CGroupSettingDialog::OnclickOk()
{
    if (!KxDialogs::checkOnline())
        return;
    CIMBussHandlers *handlers = CIMBussHandlers::GetInstance();
    CUserAccount *user = account();
    const int mute = m_pMuteNo->isChecked() ? 0 : m_pMuteNoAlarm->isChecked() ? 1 : 2;
    // The conditions run from left to right, so the request goes out only when the choice has
    // changed; a result of 0 or less means it was not sent.
    if (user && handlers && mute != int(user->GetGroupMuteType(m_strGroupId))
        && handlers->GetUserHandler()->setGroupMute(m_strGroupId, GROUP_MUTE_TYPE(mute)) <= 0)
        qCWarning(lcKxDialogs) << "the notification choice of" << m_strGroupId << "was not sent";
    if (!m_teamInfo.getTeamId().empty() && (m_bAdmin || m_bOwner)) {
        // The choice is compared with the record fetched now, not with m_teamInfo, from which the
        // buttons were set.
        const CTeamParam record = currentRecord();
        const int stored = CIMGroupHandler::joinModeFromString(record.getJoinMode());
        const int chosen = m_pJoinNone->isChecked() ? 2 : m_pJoinVerify->isChecked() ? 0 : 1;
        const bool invite = m_pInviteMembers->isChecked();
        const QString name = QString::fromStdString(record.getName());
        // The page does not edit the name, but updateGroup sends it along with the rules, so its
        // length is checked before sending.
        if (name.size() > kNameLimit) {
            ShowMessageBox(QString(), translated("IDS_PROMPT_GROUP_NAME_TOOLONG").arg(kNameLimit),
                this, 0, 0, scaled(344), scaled(178));
            return;
        }
        // Name, owner and level are passed on as they are in the record. If the record says 0 and
        // the user picks the button of mode 1, one update goes out; with both rules unchanged none
        // does.
        if ((chosen != stored || invite != record.getEnableMemberInvite()) && handlers
            && handlers->GetGroupHandler()->updateGroup(m_strGroupId, name,
                   QString::fromStdString(record.getOwner()), QString(), QString(),
                   CTeamParam::GROUP_JOIN_MODE(chosen), uint32_t(record.getLevel()), invite)
                <= 0)
            qCWarning(lcKxDialogs) << "the access rules of" << m_strGroupId << "were not sent";
    }
    accept();
}
