/*
 * Turns the picked people into a new group or discussion, adds them to an existing one, or hands
 * their ids to another window, depending on the mode and the create flag. The constructor builds
 * the name area that fits before finishConstruction lays it out. OK goes through OnclickCreate,
 * which asks for a connection and then branches to the command for the mode. The commands work on
 * the selection kept by the base class and go out through the group handler; a refused input or a
 * missing handler leaves the window open.
 */
#include "dialogs/CNewGroupDialog.h"

#include "controls/CKxLabel.h"
#include "controls/CKxPushButton.h"
#include "dialogs/DialogsLog.h"
#include "foundation/CSkinStyle.h"
#include "foundation/CUIControls.h"
#include "foundation/CUIPushButton.h"
#include "foundation/ClientServices.h"
#include "mainwindow/CKxContactsController.h"
#include "mainwindow/CKxInputEdit.h"
#include "mainwindow/CKxOrganizationController.h"
#include "mainwindow/CKxRosterSearchEdit.h"
#include "models/hub/CIMModels.h"
#include "runtime/CKxClock.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/group/CIMGroupHandler.h"
#include "store/CUserAccount.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using KxClient::scaled;

namespace {

// The level of every group and discussion the picker makes.
constexpr uint32_t kGroupLevel = 1000;

// Null when the handler registry or its group handler is missing; the callers log that and return
// before hiding the window.
CIMGroupHandler *groupHandler()
{
    CIMBussHandlers *handlers = CIMBussHandlers::GetInstance();
    return handlers ? handlers->GetGroupHandler() : nullptr;
}

QString ownUserId()
{
    const CUserAccount *account = CIMModels::GetInstance()->getUserAccount();
    return account ? account->getUserId() : QString();
}

CKxLabel *makeLabel(QWidget *parent)
{
    auto *label = new CKxLabel(parent);
    label->SetTextColorAndSize(
        QStringLiteral("#303030"), KxClient::skinStyle()->getFontSize(), false);
    label->SetStyleToControl();
    return label;
}

} // namespace

CNewGroupDialog::CNewGroupDialog(QWidget *parent, int mode, bool create, const QString &groupId)
    : CMemberPickerDialog(parent, mode, create, groupId, Behaviour())
{
    // Stays null when members are added and in mode 2. The name input, the labels and the option
    // boxes are then null too, so code shared by the modes has to test them.
    QWidget *area = nullptr;
    if (mode == 0 && create)
        area = createGroupOptionsArea();
    else if (mode == 1 && create)
        area = createDiscussionNameArea();
    finishConstruction(area, create);
    connect(m_pOkButton, &QPushButton::clicked, this, &CNewGroupDialog::OnclickCreate);
}

CNewGroupDialog::~CNewGroupDialog() = default;

CNewGroupDialog *CNewGroupDialog::open(int mode, const QVector<QString> &members,
    const QVector<QString> &fixedMembers, bool create, const QString &groupId, bool addSelf)
{
    auto *picker = new CNewGroupDialog(nullptr, mode, create, groupId);
    QVector<QString> preset = members;
    const QString own = ownUserId();
    // The signed-in user goes first unless already listed. With own id u1, the members u2, u3
    // become u1, u2, u3, while u2, u1 keeps its order.
    if (addSelf && !own.isEmpty() && !preset.contains(own))
        preset.prepend(own);
    picker->SetSelectedMembers(preset, true);
    // SetFixedMembers also adds the signed-in user to the fixed people, so in modes 1 and 2 that
    // user is not fixed either.
    if (mode == 0)
        picker->SetFixedMembers(fixedMembers);
    picker->show();
    return picker;
}

QWidget *CNewGroupDialog::createGroupOptionsArea()
{
    auto *area = new QWidget;
    area->setFixedHeight(scaled(145));
    auto *column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_pNameLabel = makeLabel(area);
    column->addWidget(m_pNameLabel);
    column->addSpacing(scaled(2));
    auto *name = new CKxInputEdit(area, 4);
    // Kinds 4 and 5 have no picture for the button at the end.
    name->button()->hide();
    setNameEdit(name);
    column->addWidget(name);
    column->addSpacing(scaled(16));
    m_pVerifyLabel = makeLabel(area);
    column->addWidget(m_pVerifyLabel);
    column->addSpacing(scaled(2));

    const int fontSize = KxClient::skinStyle()->getFontSize();
    const QString colour = QStringLiteral("#303030");
    auto *options = new QHBoxLayout;
    options->setContentsMargins(0, 0, 0, 0);
    options->setSpacing(scaled(21));
    m_pRadioEveryone = new CUICheckBox(area, colour, fontSize);
    m_pRadioVerify = new CUICheckBox(area, colour, fontSize);
    m_pRadioNotAllow = new CUICheckBox(area, colour, fontSize);
    for (CUICheckBox *option : { m_pRadioEveryone, m_pRadioVerify, m_pRadioNotAllow })
        options->addWidget(option);
    options->addSpacing(scaled(5));
    options->addStretch();
    column->addLayout(options);
    // One option has to be on from the start, as makeExclusive merely preserves that state. It is
    // set before the connects below, so no slot runs while the area is being built.
    m_pRadioEveryone->setChecked(true);
    column->addSpacing(scaled(2));
    m_pInviteLabel = makeLabel(area);
    column->addWidget(m_pInviteLabel);
    column->addSpacing(scaled(2));
    m_pAllowInvite = new CUICheckBox(area, colour, fontSize);
    m_pAllowInvite->setChecked(true);
    column->addWidget(m_pAllowInvite);
    column->addStretch();

    connect(m_pRadioEveryone, &QCheckBox::toggled, this, &CNewGroupDialog::slot_radio1Toggled);
    connect(m_pRadioVerify, &QCheckBox::toggled, this, &CNewGroupDialog::slot_radio2Toggled);
    connect(m_pRadioNotAllow, &QCheckBox::toggled, this, &CNewGroupDialog::slot_radio3Toggled);
    connect(m_pAllowInvite, &QCheckBox::toggled, this, &CNewGroupDialog::slot_radio4Toggled);
    return area;
}

QWidget *CNewGroupDialog::createDiscussionNameArea()
{
    auto *area = new QWidget;
    area->setFixedHeight(scaled(50));
    auto *column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_pNameLabel = makeLabel(area);
    column->addWidget(m_pNameLabel);
    column->addSpacing(scaled(4));
    auto *name = new CKxInputEdit(area, 5);
    name->button()->hide();
    setNameEdit(name);
    column->addWidget(name);
    return area;
}

void CNewGroupDialog::RetranslateUi()
{
    static const char *const titles[] = { "IDS_ADDGROUP", "IDS_GROUP_ADDMEMBER",
        "IDS_ADDDISCUSSION", "IDS_DISCUSSION_ADDMEMBER" };
    const char *title = "IDS_PLEASE_SELECT_USER";
    // The table holds a create title and an add title per mode: mode 1 without create gives 1 * 2
    // + 1 = 3, the title for adding to a discussion. The test keeps other modes from reading past
    // the four entries.
    if (m_nMode == 0 || m_nMode == 1)
        title = titles[m_nMode * 2 + (m_bCreate ? 0 : 1)];
    SetTitle(translated(title));
    setWindowTitle(translated(title));
    const bool pick = m_nMode == 2;
    m_pOkButton->setText(translated(pick ? "IDS_Button_OK"
            : m_bCreate                  ? "IDS_CREATE"
                                         : "IDS_GROUP_SETTING_ADD_MEMBER"));
    m_pCloseButton->setText(translated(pick ? "IDS_Button_Cancel" : "IDS_BTN_CLOSE_TOOLTIP"));
    // One pointer stands for the whole group area, because createGroupOptionsArea makes its labels
    // and boxes together. A discussion's area has the name label alone.
    if (m_pRadioEveryone) {
        m_pNameLabel->setText(translated("IDS_NEWGROUP_GROUP_NAME"));
        m_pVerifyLabel->setText(translated("IDS_NEWGROUP_ADDGROUP_VERIFICATION"));
        m_pInviteLabel->setText(translated("IDS_NEWGROUP_ADDGROUP_INVITETYPE"));
        m_pRadioEveryone->setText(translated("IDS_NEWGROUP_ALLOW_EVERYONE"));
        m_pRadioVerify->setText(translated("IDS_NEWGROUP_NEED_VERIFICATION"));
        m_pRadioNotAllow->setText(translated("IDS_NEWGROUP_NOT_ALLOW"));
        m_pAllowInvite->setText(translated("IDS_NEWGROUP_ALLOW_INVITE"));
    } else if (m_pNameLabel) {
        m_pNameLabel->setText(translated("IDS_NEWDISCUSSION_SUBJECT"));
    }
    CMemberPickerDialog::RetranslateUi();
}

// Each id is both key and value, and the map folds duplicates, so it does no harm if the list
// already holds the own id. The search box, the contacts and the organisation tree get the same
// map and so agree on who is fixed.
void CNewGroupDialog::SetFixedMembers(const QVector<QString> &ids)
{
    QMap<QString, QString> fixed;
    for (const QString &id : ids)
        fixed.insert(id, id);
    const QString own = ownUserId();
    if (!own.isEmpty())
        fixed.insert(own, own);
    searchEdit()->setHiddenItems(fixed);
    contactsController()->setHiddenItems(fixed);
    organizationController()->setHiddenItems(fixed);
}

// Makes three separate check boxes act as one radio group. If Everyone is on and Verify is
// clicked, Verify stays on and Everyone is switched off, which calls slot_radio1Toggled. The guard
// stops that nested call; without it Everyone would switch itself on again and the boxes would
// keep toggling each other.
void CNewGroupDialog::makeExclusive(CUICheckBox *option, bool checked)
{
    if (m_bRadioGuard)
        return;
    m_bRadioGuard = true;
    Q_UNUSED(checked);
    // Unchecking the checked one leaves it checked.
    option->setChecked(true);
    for (CUICheckBox *other : { m_pRadioEveryone, m_pRadioVerify, m_pRadioNotAllow })
        if (other != option)
            other->setChecked(false);
    m_bRadioGuard = false;
}

void CNewGroupDialog::slot_radio1Toggled(bool checked)
{
    makeExclusive(m_pRadioEveryone, checked);
}

void CNewGroupDialog::slot_radio2Toggled(bool checked)
{
    makeExclusive(m_pRadioVerify, checked);
}

void CNewGroupDialog::slot_radio3Toggled(bool checked)
{
    makeExclusive(m_pRadioNotAllow, checked);
}

void CNewGroupDialog::slot_radio4Toggled(bool)
{
}

// Falls back to JOIN_NO_VERIFY, which covers both the Everyone option and a window built without
// the options.
int CNewGroupDialog::joinMode() const
{
    if (m_pRadioNotAllow && m_pRadioNotAllow->isChecked())
        return CTeamParam::JOIN_REJECT_ALL;
    if (m_pRadioVerify && m_pRadioVerify->isChecked())
        return CTeamParam::JOIN_NEED_VERIFY;
    return CTeamParam::JOIN_NO_VERIFY;
}

void CNewGroupDialog::OnclickCreate()
{
    if (!checkOnline())
        return;
    switch (m_nMode) {
    case 0:
        if (m_bCreate)
            createGroup();
        else
            invite();
        break;
    case 1:
        createDiscussionOrInvite();
        break;
    default:
        emit selectedMember(selectedIds());
        hide();
        break;
    }
}

void CNewGroupDialog::invite()
{
    CIMGroupHandler *teams = groupHandler();
    if (!teams) {
        qCWarning(lcKxDialogs) << "no group handler: the members are not added";
        return;
    }
    const QVector<QString> ids = selectedIds();
    teams->inviteGroupMembers(m_strGroupId, QList<QString>(ids.begin(), ids.end()));
    hide();
}

void CNewGroupDialog::createGroup()
{
    const QString name = nameEdit() ? nameEdit()->text() : QString();
    // The size counts UTF-16 units, so an emoji outside the basic plane uses two of the 15. An
    // empty name passes and is sent as it is.
    if (name.size() > MaxGroupNameLength) {
        showWarning(
            translated("IDS_PROMPT_GROUP_NAME_TOOLONG").arg(QString::number(MaxGroupNameLength)));
        return;
    }
    const QString own = ownUserId();
    // The signed-in user is left out of the count, picked or not. Two others are needed, which
    // with the user makes the 3 named in the warning: the user plus one other gives others = 1 and
    // is refused.
    int others = 0;
    for (auto it = m_mapSelected.constBegin(); it != m_mapSelected.constEnd(); ++it)
        if (it.key() != own)
            ++others;
    if (others < 2) {
        showWarning(translated("IDS_PROMPT_GROUP_MEMBER_TOOLITTLE").arg(QStringLiteral("3")));
        return;
    }
    if (others > MaxMembers) {
        showWarning(translated("IDS_ADDGROUP_MEMBER_COUNT_ERROR"));
        return;
    }
    CIMGroupHandler *teams = groupHandler();
    if (!teams) {
        qCWarning(lcKxDialogs) << "no group handler: the group is not created";
        return;
    }
    const QVector<QString> ids = selectedIds();
    // The first argument is the local time as twelve digits, from the two-digit year down to the
    // second on the 24-hour clock; two calls within one second give the same text. The invite box
    // needs no null test, since createGroup runs only in mode 0 with create, where the constructor
    // has built it.
    const int seq = teams->createGroup(
        CKxClock::now().toLocalTime().toString(QStringLiteral("yyMMddhhmmss")), name, QString(),
        QString(), static_cast<CTeamParam::GROUP_JOIN_MODE>(joinMode()), kGroupLevel,
        QList<QString>(ids.begin(), ids.end()), false, m_pAllowInvite->isChecked());
    // The window hides only for a positive number; otherwise it stays open and the name, options
    // and selection are kept.
    if (seq > 0)
        hide();
    else
        qCWarning(lcKxDialogs) << "the create-group command was not issued";
}

void CNewGroupDialog::createDiscussionOrInvite()
{
    // Tested before the create flag, so that adding members is held to the same limit as creating.
    if (m_mapSelected.size() > MaxMembers) {
        showWarning(translated("IDS_ADDDISCUSSION_MEMBER_COUNT_ERROR"));
        return;
    }
    if (!m_bCreate) {
        invite();
        return;
    }
    CIMGroupHandler *teams = groupHandler();
    if (!teams) {
        qCWarning(lcKxDialogs) << "no group handler: the discussion is not created";
        return;
    }
    QString name = nameEdit() ? nameEdit()->text() : QString();
    if (name.isEmpty())
        name = translated("IDS_GROUP_MYDISCUSSION");
    const QVector<QString> ids = selectedIds();
    // A discussion has no option boxes, so its join mode is fixed and the last argument, which
    // createGroup takes from the invite box, is false.
    teams->createGroup(QString(), name, QString(), QString(), CTeamParam::JOIN_NO_VERIFY,
        kGroupLevel, QList<QString>(ids.begin(), ids.end()), true, false);
    hide();
}
