/*
 * Asks for one line of text and uses it to rename a discussion or to add a contacts group. The
 * constructor only builds the window; InitDiscussionSubject or InitGroupName then fills the prompt
 * and the input and connects the OnOK signal to the slot that does the work. OK emits that signal
 * before the dialog is accepted, and the slot reads the input through GetText. The discussion's id
 * and old name are kept in members between the opening and OK.
 */
#include "dialogs/CSubjectEditDlg.h"

#include "controls/CKxPushButton.h"
#include "dialogs/DialogButtons.h"
#include "dialogs/DialogServices.h"
#include "dialogs/DialogsLog.h"
#include "foundation/CKxMessageBox.h"
#include "foundation/CSkinStyle.h"
#include "foundation/CUIControls.h"
#include "foundation/CUIPushButton.h"
#include "foundation/ClientServices.h"
#include "foundation/MainWindowLink.h"
#include "mainwindow/CKxInputEdit.h"
#include "mainwindow/IMainWindowOps.h"
#include "models/hub/CIMModels.h"
#include "models/people/CIMGroupModel.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/group/CIMGroupHandler.h"
#include "teams/CTeamParam.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

using KxDialogs::translated;

namespace {

// Null when the hub or its group model is missing; the callers treat that like an unknown
// discussion.
CIMGroupModel *groupModel()
{
    CIMModels *hub = CIMModels::GetInstance();
    return hub ? hub->GetGroupModel() : nullptr;
}

} // namespace

// The kind picks the title alone, 0 for a discussion and any other value for a new group. What OK
// does depends on the Init method called afterwards.
CSubjectEditDlg::CSubjectEditDlg(QWidget *parent, const QString &text, const QString &initialText,
    int kind, int width, int height)
    : CKxGeneralDialog(KX_SYSTEM_BUTTON_MINIMIZE | KX_SYSTEM_BUTTON_CLOSE, parent, width, height,
        QString(), true, KxClient::scaled(30), KxClient::scaled(35), 0, true)
    , m_strStartText(initialText)
    , m_nKind(kind)
{
    Q_UNUSED(text);
    using KxClient::scaled;
    const QString title
        = translated(kind == 0 ? "IDS_MENU_DISCUSSION_MODIFY_SUBJECT" : "IDS_MENU_NEW_GROUP");
    SetTitle(title);
    setWindowTitle(title);

    const int fontSize = KxClient::skinStyle()->getFontSize();
    m_pPrompt = new CUILabel(this, QStringLiteral("#303030"), fontSize, false);
    m_pEdit = new CKxInputEdit(this, 4);
    // A plain name field: the style's embedded button has nothing to do here.
    m_pEdit->SetButtonSize(QSize(0, 0));
    m_pEdit->button()->hide();
    m_pEdit->setText(initialText);
    const QSize buttonSize(scaled(69), scaled(24));
    m_pOk = KxDialogs::makeRoundButton(this, 0, buttonSize, translated("IDS_Button_OK"));
    m_pCancel = KxDialogs::makeRoundButton(this, 2, buttonSize, translated("IDS_Button_Cancel"));

    auto *layout = new QVBoxLayout;
    layout->setContentsMargins(scaled(20), scaled(12), scaled(20), scaled(8));
    layout->setSpacing(0);
    layout->addWidget(m_pPrompt);
    layout->addSpacing(scaled(15));
    layout->addWidget(m_pEdit);
    layout->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(0);
    buttons->addStretch();
    buttons->addWidget(m_pOk);
    buttons->addSpacing(scaled(10));
    buttons->addWidget(m_pCancel);
    layout->addLayout(buttons);
    SetContentLayout(layout, true, true);

    connect(m_pOk, &QAbstractButton::clicked, this, &CSubjectEditDlg::OnclickOk);
    connect(m_pCancel, &QAbstractButton::clicked, this, &CSubjectEditDlg::OnclickCancel);
    m_pEdit->setFocus();
}

CSubjectEditDlg::~CSubjectEditDlg() = default;

void CSubjectEditDlg::InitDiscussionSubject(const QString &id)
{
    CIMGroupModel *groups = groupModel();
    CTeamParam discussion;
    // An unknown id ends here, before the slot is connected or the window shown.
    if (!groups || !groups->findGroupByID(id, discussion)) {
        qCInfo(lcKxDialogs) << "no discussion" << id << "to rename";
        return;
    }
    m_pPrompt->setText(translated("IDS_TIP_CHANGE_DISCUSSION_SUBJECT"));
    m_strSubjectId = id;
    m_strStartText = QString::fromStdString(discussion.getName());
    m_pEdit->setText(m_strStartText);
    m_pEdit->selectAll();
    // UniqueConnection keeps a repeated call from connecting the slot again, which would run it
    // twice for one OK.
    connect(this, &CSubjectEditDlg::OnOK, this, &CSubjectEditDlg::OnDiscussionSubjectEdited,
        Qt::UniqueConnection);
    show();
}

void CSubjectEditDlg::InitGroupName()
{
    QString name = translated("IDS_CONTACTS_UNNAME");
    // Appends _1 until the name is free: if the default name and its _1 form are both taken, the
    // result ends in _1_1. Unlike InitDiscussionSubject, this method leaves showing the window to
    // the caller.
    while (KxDialogs::isContactsGroupNameUsed(name))
        name += QStringLiteral("_1");
    m_pPrompt->setText(translated("IDS_PLEASE_INPUT_GROUP_NAME"));
    m_pEdit->setText(name);
    m_pEdit->selectAll();
    connect(this, &CSubjectEditDlg::OnOK, this, &CSubjectEditDlg::OnGroupNameEdited,
        Qt::UniqueConnection);
}

QString CSubjectEditDlg::GetText() const
{
    return m_pEdit ? m_pEdit->text() : QString();
}

void CSubjectEditDlg::OnclickOk()
{
    // The slots connected by the Init methods run to their end before accept(). The dialog is
    // accepted even when such a slot returned early, for example after refusing a name.
    emit OnOK();
    accept();
}

void CSubjectEditDlg::OnclickCancel()
{
    close();
}

void CSubjectEditDlg::OnDiscussionSubjectEdited()
{
    if (!KxDialogs::checkOnline())
        return;
    // Sent as typed: a subject of blanks is a subject, and letter case is a change.
    const QString subject = GetText();
    if (subject == m_strStartText)
        return;
    // Looked up afresh, because the discussion may have changed or gone while the window was open.
    // The update carries the other fields along with the subject, so owner, intro, tag, join mode
    // and level are sent with their present values.
    CIMGroupModel *groups = groupModel();
    CTeamParam discussion;
    if (!groups || !groups->findGroupByID(m_strSubjectId, discussion)) {
        qCWarning(lcKxDialogs) << "the discussion" << m_strSubjectId
                               << "went before its new subject was sent";
        return;
    }
    CIMGroupHandler *teams = CIMBussHandlers::GetInstance()->GetGroupHandler();
    if (!teams)
        return;
    teams->updateGroup(m_strSubjectId, subject, QString::fromStdString(discussion.getOwner()),
        QString::fromStdString(discussion.getIntro()), QString::fromStdString(discussion.getTag()),
        CIMGroupHandler::joinModeFromString(discussion.getJoinMode()),
        uint32_t(discussion.getLevel()), false);
}

void CSubjectEditDlg::OnGroupNameEdited()
{
    const QString name = GetText().trimmed();
    // The name is trimmed first, so blanks around it do not make it a different name. The text
    // about an empty name depends on isContactsGroupNameUsed reporting an empty name as used.
    if (KxDialogs::isContactsGroupNameUsed(name)) {
        auto *box = new CKxMessageBoxEx(QString(),
            translated(name.isEmpty() ? "IDS_NEW_CONTACTS_GROUP_NAME_EMPTY"
                                      : "IDS_NEW_CONTACTS_GROUP_ERROR"),
            nullptr, 0, 0, KxClient::scaled(344), KxClient::scaled(178), false);
        // The main window's registry deletes the box after its run; without one it is ours.
        QPointer<CKxMessageBoxEx> guard(box);
        KxClient::execDialog(box);
        // The guard turns null once the box has been deleted, and deleting null does nothing, so
        // the box is not freed twice.
        delete guard.data();
        return;
    }
    if (IMainWindowOps *ops = IMainWindowOps::installed())
        ops->addContactsGroup(name);
    else
        qCWarning(lcKxDialogs) << "no main window: the contact group was not added";
}

void CSubjectEditDlg::OnSkinChanged()
{
    m_pOk->ApplySkinColors();
    m_pCancel->ApplySkinColors();
    CKxGeneralDialog::UpdateSkinColors();
}
