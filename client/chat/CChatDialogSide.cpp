// The chat window's side area: the group or discussion panel, the side tab strip with its pages,
// the group's main tab bar, and the width bookkeeping that grows the window for a wider side
// page and shrinks it back.
#include "chat/CChatDialog.h"

#include "chat/CKXAnnounce.h"
#include "chat/CKXChatMainTab.h"
#include "chat/CKXChatTab.h"
#include "chat/CKXMemberList.h"
#include "chat/CKXRemoteHelp.h"
#include "chat/CKxCombineChatDialog.h"
#include "chat/ChatDialogShared.h"

#include "controls/CKxPushButton.h"
#include "controls/CKxPushButtonEx.h"
#include "fileshare/CKXFileShare.h"
#include "fileshare/CKXFileTransmit.h"
#include "foundation/CSkinStyle.h"
#include "mainwindow/CKxGroupController.h"
#include "mainwindow/CMainDialog.h"
#include "mainwindow/TreeListHelpers.h"
#include "messageview/CKXAllHistory.h"
#include "messageview/CKXChatHistory.h"
#include "messageview/CKXWebView.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QMetaObject>
#include <QTimer>
#include <QVBoxLayout>

using chatwin::frameSheet;
using chatwin::ids;
using chatwin::px;
using chatwin::skin;

namespace {

// Side tab keys.
constexpr int kTransfersTab = 0;
constexpr int kHistoryTab = 1;
// showRemoteHelpTab() and hideRemoteHelpTab() use the bare number 2 for this page, so the value
// cannot be changed here alone.
constexpr int kRemoteHelpTab = 2;

} // namespace

// Fills the right side of the chat row: the info panel first, then the tab strip after it. A chat
// type other than 0, 1 or 2 gets no info panel, which is why later code tests m_pInfoPanel. The
// stretch button, history button and message view must exist already, as they are connected here
// without a check.
void CChatDialog::buildSidePanels(QHBoxLayout *mainRow)
{
    if (m_nChatType == 0) {
        buildPersonCard();
        mainRow->addWidget(m_pInfoPanel);
    } else if (m_nChatType == 1 || m_nChatType == 2) {
        buildGroupPanel();
        mainRow->addWidget(m_pInfoPanel);
    }
    buildSideTabs(mainRow);

    connect(m_pStretchBtn, SIGNAL(clicked()), this, SLOT(SLOT_StretchBtnClick()));
    connect(m_pHistoryBtn, SIGNAL(clicked()), this, SLOT(SLOT_HistoryBtnClick()));
    connect(m_pView, SIGNAL(ViewHistory(QString &)), this, SLOT(SLOT_ViewHistory(QString &)));
    if (m_pNewDiscussionBtn)
        connect(
            m_pNewDiscussionBtn, SIGNAL(clicked()), this, SLOT(SLOT_CreateCommunicationBtnClick()));
    if (m_pInviteDiscussBtn)
        connect(m_pInviteDiscussBtn, SIGNAL(clicked()), this, SLOT(SLOT_InviteDiscussBtnClick()));
    if (m_pExitDiscussBtn)
        connect(m_pExitDiscussBtn, SIGNAL(clicked()), this, SLOT(SLOT_ExitDiscussBtnClick()));
}

// Builds the panel for types 1 and 2 without a parent; it gets one through the row that
// buildSidePanels() adds it to.
void CChatDialog::buildGroupPanel()
{
    m_pInfoPanel = new QFrame;
    m_pInfoPanel->setObjectName(QStringLiteral("ckxinformationbackgroundframe"));
    m_pInfoPanel->setStyleSheet(
        QStringLiteral("QFrame#%1 { background-color: rgba(0, 0, 0, 0); "
                       "border-bottom-right-radius:4px; border-color: rgb(221, 224, 227); }")
            .arg(m_pInfoPanel->objectName()));
    auto *panel = new QVBoxLayout(m_pInfoPanel);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->setSpacing(0);
    m_pInfoPanel->setFixedWidth(px(200));

    // Type 2 shows the member list alone. It leaves before the announcement is created and its
    // timer started, and without the mention signals being connected.
    if (m_nChatType == 2) {
        m_pMemberList = new CKXMemberList(false, this, m_strJid);
        panel->addWidget(m_pMemberList);
        return;
    }
    m_pAnnounce = new CKXAnnounce(m_strJid, m_strOwnId, this);
    panel->addWidget(m_pAnnounce);
    // Not during construction: the window shows first, the bulletin list follows.
    QTimer::singleShot(1000, this, &CChatDialog::SLOT_RefreshBulletin);

    auto *line = new QFrame;
    // The style sheet addresses the frame by this name, so the name has to be set before the sheet
    // is built from it.
    line->setObjectName(QStringLiteral("splitterbackgroundframe"));
    line->setStyleSheet(frameSheet(line->objectName(), QStringLiteral("rgb(204,212,227)")));
    line->setFixedHeight(1);
    panel->addWidget(line);

    m_pMemberList = new CKXMemberList(true, this, m_strJid);
    panel->addWidget(m_pMemberList);
    // Both the normal list and the search list can trigger a mention. Either controller may be
    // missing, hence the test inside the loop.
    for (CKxGroupController *controller :
        { m_pMemberList->groupController(), m_pMemberList->groupSearchController() })
        if (controller)
            connect(controller, &CKxGroupController::atMember, this, &CChatDialog::SLOT_AtMember);
}

void CChatDialog::buildSideTabs(QHBoxLayout *mainRow)
{
    RefreshTitle(true);
    m_pChatTab = new CKXChatTab(this);
    connect(m_pChatTab, SIGNAL(NoTabIsShow()), this, SLOT(SLOT_NoChatTabIsShow()));

    auto *transfers = new QWidget;
    transfers->setStyleSheet(
        QStringLiteral("QWidget { background-color: %1;}").arg(CSkinStyle::getBackgroundColor()));
    auto *transfersLayout = new QVBoxLayout(transfers);
    transfersLayout->setContentsMargins(px(9), px(6), px(12), px(21));
    m_pFileTransmit = new CKXFileTransmit(m_strJid, GetSessionType(), this);
    transfersLayout->addWidget(m_pFileTransmit);
    connect(m_pFileTransmit, SIGNAL(AllTaskIsFinished()), this, SLOT(SLOT_AllFileTaskIsDone()));
    // Pages are found by their key, not by the order of adding: remote help with key 2 is added
    // before the history with key 1.
    m_pChatTab->AddTab(kTransfersTab, QStringLiteral("IDS_TAB_TRANSMIT_FILE"), transfers, false,
        true, false, 361, 361);

    // The remote-help tab (key 2, a person only).
    if (m_nChatType == 0 && remoteHelpPanel())
        m_pChatTab->AddTab(kRemoteHelpTab, QStringLiteral("IDS_TAB_REMOTE_HELP"), m_pRemoteHelp,
            false, true, false, 361, 361);

    m_pAllHistory = new CKXAllHistory(m_strOwnId, m_strJid, m_nChatType, this);
    connect(m_pAllHistory, SIGNAL(MoreBtnClicked()), this, SLOT(SLOT_HistoryMoreBtnClick()));
    if (CKXChatHistory *history = m_pAllHistory->GetHistoryView()) {
        // These signals pass a non-const reference, and the signatures are compared as text at run
        // time. Leaving out the "&" on one side would make the connection fail.
        connect(history, SIGNAL(JIDLinkIsClicked(QString &)), this,
            SLOT(SLOT_JIDLinkIsClicked(QString &)));
        connect(history, SIGNAL(VoiceControlTrigger(QString &, QString &)), this,
            SLOT(SLOT_VoiceControlTrigger(QString &, QString &)));
    }
    connect(m_pAllHistory, SIGNAL(RomingMsgGot()), this, SLOT(SLOT_RoamingMsgGot()));
    m_pChatTab->AddTab(kHistoryTab, QStringLiteral("IDS_CHAT_DIALOG_HISTORY"), m_pAllHistory, false,
        true, false, 421, 421);
    // The history page is built now but stays hidden until SLOT_HistoryBtnClick() or
    // SLOT_ViewHistory() asks for it.
    m_pChatTab->HideTab(kHistoryTab);

    m_pChatTab->hide();
    mainRow->addWidget(m_pChatTab);
    // Connected only after the history tab was hidden above, so that step cannot reach the slot as
    // if the user had closed a tab.
    connect(m_pChatTab, SIGNAL(TabIsClose(int)), this, SLOT(SLOT_ChatTabIsClose(int)));
}

// Must run before buildGroupMainTab(), which adds its pages to this bar without checking for it.
void CChatDialog::createMainTab()
{
    m_pMainTab = new CKXChatMainTab;
    connect(m_pMainTab, SIGNAL(TabChanged(int)), this, SLOT(SLOT_MainTabChanged(int)));
    connect(m_pMainTab, SIGNAL(TabClicked(int)), this, SLOT(SLOT_MainTabClicked(int)));
}

// Wraps the finished chat row into the first page of the main tab bar and adds the file share as
// the second. The returned layout holds the bar and is not yet installed; the caller has to put it
// into the window.
QVBoxLayout *CChatDialog::buildGroupMainTab(QHBoxLayout *mainRow)
{
    auto *content = new QVBoxLayout;
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(0);
    content->addWidget(m_pMainTab);
    // Above 1.0 the icons would crowd the 34-pixel tabs: scaled, then 0.7 of that.
    const double s = KxClient::uiFactor() > 1.0 ? 0.7 : 1.0;
    // The result is cut to a whole pixel: if px(21) is 42 at a factor of 2, the icon becomes 42 *
    // 0.7 = 29 pixels wide.
    const auto icon = [s](int base) { return int(px(base) * s); };

    auto *chatPage = new QWidget;
    // Setting the row as this page's layout also makes the page the parent of the widgets in the
    // row.
    chatPage->setLayout(mainRow);
    m_pMainTab->AddTab(0, QStringLiteral("IDS_GROUPTAB_CHAT"), chatPage, false,
        skin(QStringLiteral("/ChatDialog/MainTabChat_Normal.png")),
        skin(QStringLiteral("/ChatDialog/MainTabChat_Down.png")), 21, 20, -1);
    // The bar scales the base size itself; these icons are sized in pixels here.
    if (CKxPushButtonEx *chatTab = m_pMainTab->Button(0))
        chatTab->setIconSize(QSize(icon(21), icon(20)));

    m_pFileShare = new CKXFileShare(m_strJid, m_strOwnId, false, this);
    m_pMainTab->AddTab(1, QStringLiteral("IDS_GROUPTAB_SHARE"), m_pFileShare, false,
        skin(QStringLiteral("/ChatDialog/MainTabShare_Normal.png")),
        skin(QStringLiteral("/ChatDialog/MainTabShare_Down.png")), 20, 18, -1);
    if (CKxPushButtonEx *shareTab = m_pMainTab->Button(1))
        shareTab->setIconSize(QSize(icon(20), icon(18)));

    // Settings is a plain button placed in the bar, not a tab with a page, so it reports through
    // its own click and not through TabChanged.
    m_pGroupSettingBtn = m_pMainTab->CreateButton(QStringLiteral("IDS_GROUPTAB_SETTING"),
        skin(QStringLiteral("/ChatDialog/MainTabSetting_Normal.png")), false);
    m_pGroupSettingBtn->setToolTip(ids("IDS_CHAT_DIALOG_GROUPSETTING_TOOLTIP"));
    m_pGroupSettingBtn->setIconSize(QSize(px(20), px(20)));
    m_pGroupSettingBtn->SetIconPadding(QStringLiteral("padding-left: -15px;"));
    m_pGroupSettingBtn->SetStyleToControl();
    m_pMainTab->InsertWidget(m_pGroupSettingBtn, false, -1);
    connect(m_pGroupSettingBtn, SIGNAL(clicked()), this, SLOT(SLOT_GroupSettingBtnClick()));

    // The small menu button lies inside the settings button, pushed to its right end by the
    // stretch. Being a child widget it takes its own mouse clicks, so opening the menu does not
    // also open the settings.
    auto *inside = new QHBoxLayout(m_pGroupSettingBtn);
    inside->setContentsMargins(0, 0, px(8), 0);
    inside->setSpacing(0);
    inside->addStretch();
    m_pSettingMenuBtn = new CKxPushButton;
    // The first argument fills both places marked %1, left and right, and the second both marked
    // %2, top and bottom.
    m_pSettingMenuBtn->SetIconPadding(QStringLiteral("padding-left: %1px;padding-top: %2px;"
                                                     "padding-right: %1px; padding-bottom: %2px;")
                                          .arg(px(2))
                                          .arg(px(10)));
    m_pSettingMenuBtn->SetButtonBGImage(
        VL_BTN_NORMAL, skin(QStringLiteral("/ChatDialog/ExtendBtn_Normal.png")), 0);
    m_pSettingMenuBtn->SetButtonBGImage(
        VL_BTN_HOVER, skin(QStringLiteral("/ChatDialog/ExtendBtn_Over.png")), 0);
    m_pSettingMenuBtn->SetButtonBGImage(
        VL_BTN_PRESSED, skin(QStringLiteral("/ChatDialog/ExtendBtn_Down.png")), 0);
    m_pSettingMenuBtn->setFixedSize(px(9), px(6));
    m_pSettingMenuBtn->SetStyleToControl();
    inside->addWidget(m_pSettingMenuBtn);
    connect(m_pSettingMenuBtn, SIGNAL(clicked()), this, SLOT(SLOT_SettingMenuClicked()));

    m_pInviteMemberBtn = m_pMainTab->CreateButton(QStringLiteral("IDS_GROUPTAB_INVITE"),
        skin(QStringLiteral("/ChatDialog/MainTabNewMember_Normal.png")), false);
    m_pInviteMemberBtn->setToolTip(ids("IDS_GROUPTAB_INVITE"));
    m_pInviteMemberBtn->setIconSize(QSize(px(20), px(20)));
    m_pInviteMemberBtn->setFixedWidth(px(98));
    m_pMainTab->InsertWidget(m_pInviteMemberBtn, true, -1);
    connect(m_pInviteMemberBtn, SIGNAL(clicked()), this, SLOT(SLOT_GroupSettingMemberClick()));

    CreateGroupMenu();
    return content;
}

// Does nothing in chats without an announcement. The timer set in buildGroupPanel() is bound to
// this window, so the call is dropped if the window is destroyed within the first second.
void CChatDialog::SLOT_RefreshBulletin()
{
    if (m_pAnnounce)
        m_pAnnounce->refreshAnnouncement();
}

// --- Width bookkeeping ---

void CChatDialog::AdjustWidthForPanels(int panel, bool showing)
{
    // Showing adds the panel's bit to m_nSidePanels. Not showing does not remove the given bit but
    // makes it the only one left: with 1 and 4 set, a call with 1 and false turns 5 into 1.
    auto *combined = qobject_cast<CKxCombineChatDialog *>(m_pCombineDialog);
    const auto maximised = [](QWidget *window) {
        auto *dialog = qobject_cast<CKxGeneralDialog *>(window);
        return window->isMaximized() || (dialog && dialog->IsMaximizedWindow());
    };
    // A maximised window has no room to grow, so neither its size nor the recorded panels change.
    // The combined window is checked as well, because it is the one resized when there is one.
    if (maximised(this) || (m_pCombineDialog && maximised(m_pCombineDialog)))
        return;
    // Evaluated once before and once after m_nSidePanels changes; the difference is what the
    // window has to gain or lose. In a combined window that window supplies the figure.
    const auto extra = [this, combined]() {
        return combined ? combined->MaxSidePanelWidth() : sidePanelWidth(m_nSidePanels);
    };
    const int oldExtra = extra();
    int panels = m_nSidePanels;
    if (showing) {
        // A panel already counted does not widen the window a second time, so callers may repeat
        // the call freely.
        if (panels & panel)
            return;
        panels |= panel;
    } else {
        if (panels == panel)
            return;
        // Bit 0x10 records an opening that did not widen the window. From 0x15 a call with 1 and
        // false leads to 1 and skips the resize; shrinking here would take away width that was
        // never added.
        if (panels & 0x10) {
            // The view was wide enough when the panel opened: nothing was widened.
            m_nSidePanels = panel;
            return;
        }
        panels = panel;
    }
    m_nSidePanels = panels;
    const int newExtra = extra();
    // A view of at least px(800) can give up the space itself. The bit is set so that the later
    // return to a single panel does not shrink the window.
    if (showing && m_pView && m_pView->width() >= px(800)) {
        m_nSidePanels |= 0x10;
        return;
    }
    QWidget *window = combined ? static_cast<QWidget *>(combined) : this;
    // If the extra width goes from 200 to 361, the window grows by 161; on the way back the
    // difference is negative and it shrinks by the same amount.
    window->resize(window->width() + newExtra - oldExtra, window->height());
    activateLayoutsRecursively(this);
}

// Flips the hidden state first and then arranges the side to match. When it is shown again, an
// open tab takes precedence and the info panel appears only if there is none.
void CChatDialog::SLOT_StretchBtnClick()
{
    m_bSideHidden = !m_bSideHidden;
    // Counted before the strip is hidden or shown, and by its tabs instead of its visibility: a
    // collapsed strip keeps its tabs, so the same page returns on expanding.
    const bool tabs = m_pChatTab && m_pChatTab->VisibleTabCount() > 0;
    if (m_bSideHidden) {
        m_pSideLine->hide();
        if (tabs)
            AdjustWidthForPanels(4, true);
        else
            AdjustWidthForPanels(1, false);
        if (m_pChatTab)
            m_pChatTab->hide();
        if (m_pInfoPanel)
            m_pInfoPanel->hide();
    } else {
        m_pSideLine->show();
        if (tabs) {
            AdjustWidthForPanels(4, true);
            m_pChatTab->show();
        } else {
            AdjustWidthForPanels(1, false);
            if (m_pInfoPanel)
                m_pInfoPanel->show();
        }
    }
    UpdateStretchButton();
}

void CChatDialog::UpdateStretchButton()
{
    if (!m_pStretchBtn)
        return;
    // The face names what the next click will do, not the present state: a hidden side shows the
    // expand images and the tip for showing it.
    const QString face
        = m_bSideHidden ? QStringLiteral("StretchBtnExpand") : QStringLiteral("StretchBtnShrink");
    m_pStretchBtn->SetButtonBGImage(
        VL_BTN_NORMAL, skin(QStringLiteral("/ChatDialog/%1_Normal.png").arg(face)), 0);
    m_pStretchBtn->SetButtonBGImage(
        VL_BTN_HOVER, skin(QStringLiteral("/ChatDialog/%1_Over.png").arg(face)), 0);
    m_pStretchBtn->SetButtonBGImage(
        VL_BTN_PRESSED, skin(QStringLiteral("/ChatDialog/%1_Down.png").arg(face)), 0);
    m_pStretchBtn->setToolTip(
        ids(m_bSideHidden ? "IDS_BUTTON_SHOW_RIGHT" : "IDS_BUTTON_HIDE_RIGHT"));
    m_pStretchBtn->SetStyleToControl();
}

// --- History ---

namespace {

// Shared by the history button and the message view's link. The width is adjusted before the info
// panel gives up its space, because the adjustment depends on the view's width at that time.
void showHistoryTab(CChatDialog *chat, CKXChatTab *tabs, QWidget *infoPanel)
{
    chat->AdjustWidthForPanels(4, true);
    if (infoPanel)
        infoPanel->hide();
    tabs->ShowTab(kHistoryTab);
    tabs->show();
}

} // namespace

void CChatDialog::SLOT_HistoryBtnClick()
{
    if (!m_pChatTab || !m_pAllHistory)
        return;
    // The button has already toggled when its click arrives, so checked means that the history is
    // to be opened now.
    if (m_pHistoryBtn->isChecked()) {
        showHistoryTab(this, m_pChatTab, m_pInfoPanel);
        // Opening the history also ends the collapsed state; otherwise the stretch button would
        // still offer to expand a side that is already visible.
        if (m_bSideHidden) {
            m_pSideLine->show();
            m_bSideHidden = false;
            UpdateStretchButton();
        }
        m_pAllHistory->RequestRoamingCounts(1000);
        return;
    }
    m_pChatTab->HideTab(kHistoryTab);
    // The info panel returns only when no other tab, such as a file transfer, remains and the side
    // is not collapsed. Should the strip have reported its last tab already, the repeated width
    // call finds 1 recorded and changes nothing.
    if (m_pChatTab->VisibleTabCount() == 0 && !m_bSideHidden) {
        AdjustWidthForPanels(1, false);
        if (m_pInfoPanel)
            m_pInfoPanel->show();
    }
}

void CChatDialog::SLOT_ViewHistory(QString &)
{
    if (!m_pChatTab || !m_pAllHistory)
        return;
    // Setting the check mark from code does not raise a click, so SLOT_HistoryBtnClick() does not
    // run and its steps for opening are done here.
    m_pHistoryBtn->setChecked(true);
    m_pHistoryBtn->ReloadButtonIcon();
    showHistoryTab(this, m_pChatTab, m_pInfoPanel);
    if (m_bSideHidden) {
        m_pSideLine->show();
        m_bSideHidden = false;
        UpdateStretchButton();
    }
    m_pAllHistory->LoadHistoryPage(true, QString());
}

void CChatDialog::SLOT_HistoryMoreBtnClick()
{
    if (m_pMainDialog)
        m_pMainDialog->locateChatHistory(m_strJid);
}

// Resets the side after the last tab has gone. While the side is collapsed it stops after hiding
// the strip, so the info panel does not appear against the user's choice.
void CChatDialog::SLOT_NoChatTabIsShow()
{
    m_pHistoryBtn->setChecked(false);
    m_pHistoryBtn->ReloadButtonIcon();
    m_pChatTab->hide();
    if (m_bSideHidden)
        return;
    AdjustWidthForPanels(1, false);
    if (m_pInfoPanel)
        m_pInfoPanel->show();
}

void CChatDialog::SLOT_ChatTabIsClose(int key)
{
    // Closing the history only has to release its button; the return of the info panel is handled
    // by SLOT_NoChatTabIsShow() once no tab is left.
    if (key == kHistoryTab) {
        m_pHistoryBtn->setChecked(false);
    } else if (key == kRemoteHelpTab) {
        // The remote-help panel cancels what it shows.
        if (QWidget *page = m_pChatTab->Page(kRemoteHelpTab))
            QMetaObject::invokeMethod(page, "SLOT_CancelBtnClicked");
    }
}

// The answer to the panel's own closing signal, connected in remoteHelpPanel(). It hides the tab
// and keeps the page, so the panel can be shown again for a later session.
void CChatDialog::SLOT_Closem_pChatTab()
{
    if (m_pChatTab)
        m_pChatTab->HideTab(kRemoteHelpTab);
}
