/*
 * Builds the chat history window around a tab strip with two message pages and passes control
 * between them. The constructor loads just the first page's conversation list; the other is read
 * when its tab becomes current, through SLOT_TabChanged. ShowSession brings the window to the
 * front, makes sure the wanted page is reloading, and leaves the id with that page to be selected
 * when its rows arrive.
 */
#include "history/CKxChatHisDialog.h"

#include "controls/CKxPushButton.h"
#include "foundation/ClientServices.h"
#include "foundation/Localizer.h"
#include "history/CKxFriendHisMsg.h"
#include "history/CKxHistoryTab.h"
#include "shell/CAppInstance.h"

#include <QVBoxLayout>

namespace {

QString tabPicture(const QString &name)
{
    return CAppInstance::GetInstance()->getSkinPath(
        QStringLiteral(":/Tab"), QStringLiteral("/tab/") + name);
}

} // namespace

CKxChatHisDialog::CKxChatHisDialog(QWidget *parent)
    : CKXBaseHistoryDialog(KxClient::scaled(700), KxClient::scaled(560), parent)
{
    using KxClient::scaled;
    setAttribute(Qt::WA_DeleteOnClose);
    const QString title
        = Localizer::GetInstance()->Translate(QStringLiteral("IDS_CHAT_HISTORY_DIALOG_TITLE"));
    SetTitle(title);
    setWindowTitle(title);
    setMinimumSize(scaled(700), scaled(560));

    auto *layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_pTab = new CKxHistoryTab(this);
    layout->addWidget(m_pTab);

    // Page index and conversation kind differ by one: page 0 reads kind 1 and page 1 reads kind 2,
    // which the page casts to JID_TYPE.
    m_pPages[0] = new CKxFriendHisMsg(this, 1);
    m_pPages[1] = new CKxFriendHisMsg(this, 2);
    HistoryTabInfo persons;
    persons.index = PersonTab;
    persons.textKey = QStringLiteral("IDS_HISTORY_DIALOG_TAB_CONTACTS");
    persons.page = m_pPages[0];
    persons.icon = tabPicture(QStringLiteral("tab_contacts2.png"));
    persons.checkedIcon = tabPicture(QStringLiteral("tab_contacts2_checked.png"));
    persons.iconSize = QSize(scaled(19), scaled(20));
    m_pTab->AddTab(persons);
    HistoryTabInfo groups;
    groups.index = GroupTab;
    groups.textKey = QStringLiteral("IDS_HISTORY_DIALOG_TAB_GROUP");
    groups.page = m_pPages[1];
    groups.icon = tabPicture(QStringLiteral("tab_group2.png"));
    groups.checkedIcon = tabPicture(QStringLiteral("tab_group2_checked.png"));
    groups.iconSize = QSize(scaled(22), scaled(18));
    m_pTab->AddTab(groups);
    // Connected only now: the first tab becoming current while it is added loads nothing.
    connect(m_pTab, &CKxHistoryTab::TabChanged, this, &CKxChatHisDialog::SLOT_TabChanged);

    SetContentLayout(layout, true, true);
    m_pPages[0]->loadSessions();

    DisconnectCloseButton();
    if (m_pCloseButton)
        connect(m_pCloseButton, &QAbstractButton::clicked, this, &CKxChatHisDialog::OnClose);
    OnSkinChanged();
}

CKxChatHisDialog::~CKxChatHisDialog() = default;

CKxFriendHisMsg *CKxChatHisDialog::page(int index) const
{
    // The index is tested before the array is touched, as m_pPages has two entries; index 2, for
    // example, gives null.
    return index == PersonTab || index == GroupTab ? m_pPages[index] : nullptr;
}

void CKxChatHisDialog::raiseWindow()
{
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void CKxChatHisDialog::ShowSession(int nTabIndex, const QString &strID)
{
    raiseWindow();
    CKxFriendHisMsg *target = page(nTabIndex);
    if (!target)
        return;
    // A tab that becomes current reloads its list already (SLOT_TabChanged).
    const bool changed = m_pTab->currentTab() != nTabIndex;
    m_pTab->setCurrentTab(nTabIndex);
    if (!changed)
        target->loadSessions();
    // The row may not exist yet, so the id stays pending until the page's loadListFinish finds it.
    target->setPendingSession(strID);
}

void CKxChatHisDialog::SLOT_TabChanged(int nIndex)
{
    if (CKxFriendHisMsg *target = page(nIndex))
        target->loadSessions();
    else
        raiseWindow();
}

void CKxChatHisDialog::OnClose()
{
    // With WA_DeleteOnClose an accepted close deletes through the event loop, so the object still
    // exists when this slot returns to the button's signal.
    close();
}

void CKxChatHisDialog::OnSkinChanged()
{
    // Pages may still be null here, but the tab strip is used unchecked and must exist before the
    // first call.
    for (CKxFriendHisMsg *p : m_pPages) {
        if (p)
            p->applySkin();
    }
    m_pTab->updateSkinColors();
    CKxGeneralDialog::UpdateSkinColors();
}
