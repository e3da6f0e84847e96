// The chat window's remote help: the menu of the title's remote-help button, the requests it
// sends and the reaction to each remote-help signal of the peer.
#include "chat/CChatDialog.h"

#include "chat/CKXChatTab.h"
#include "chat/CKXRemoteHelp.h"
#include "chat/ChatDialogShared.h"
#include "chat/QuestionBox.h"
#include "controls/CKxMenu.h"
#include "controls/CKxPushButtonEx.h"
#include "messageview/CKXWebView.h"
#include "models/people/CIMUserPresenceModel.h"
#include "runtime/CSystemSettings.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/messaging/CIMVNCHandler.h"
#include "session/user/CIMUserHandler.h"
#include "store/messages/CMessageItem.h"
#include "tools/CTestVNCDlg.h"
#include "tools/VncUdpPunch.h"

#include <QAction>
#include <QFrame>

using chatwin::ids;
using chatwin::px;

namespace {

// The remote-help port the punch goes to.
QString punchPort()
{
    // The settings are read for each punch, so a changed port takes effect without a restart of
    // the window. With no settings object the text becomes "5900", the customary VNC port.
    CSystemSettings *settings = CIMModels::GetInstance()->getSystemSettings();
    return QString::number(settings ? settings->getVNCServerPort() : 5900);
}

} // namespace

// Creates the panel on first use and hands out the same one afterwards. Only a person chat (type
// 0) gets one; for other types the pointer stays null, so a caller must have checked the type or
// test the result. The panel starts without a parent, and showRemoteHelpTab() and
// hideRemoteHelpTab() use that to tell a free-standing panel from one inside the tab strip.
CKXRemoteHelp *CChatDialog::remoteHelpPanel()
{
    if (!m_pRemoteHelp && m_nChatType == 0) {
        m_pRemoteHelp = new CKXRemoteHelp(m_strJid);
        // This connection is matched by its text at run time, so renaming the signal or the slot
        // on one side breaks it without a compile error.
        connect(m_pRemoteHelp, SIGNAL(Closem_pChatTab()), this, SLOT(SLOT_Closem_pChatTab()));
    }
    return m_pRemoteHelp;
}

// Chooses between two places for the panel: page 2 of the side strip if it sits there, else a
// separate window if it has no parent. A panel with a parent that is not page 2 is left alone.
void CChatDialog::showRemoteHelpTab()
{
    if (m_pChatTab && m_pChatTab->Page(2) == m_pRemoteHelp) {
        // The strip is left hidden by buildSideTabs(), so selecting a page alone would not bring
        // it up. isHidden() is true only after an explicit hide, not merely because the chat
        // window itself is not on screen yet.
        if (m_pChatTab->isHidden())
            m_pChatTab->show();
        m_pChatTab->ShowTab(2);
        return;
    }
    // A window without the side strip shows the panel as a window of its own beside it.
    if (m_pRemoteHelp && !m_pRemoteHelp->parent()) {
        m_pRemoteHelp->setWindowTitle(ids("IDS_TAB_REMOTE_HELP"));
        // The panel is as tall as the chat window but not below px(360): if px(360) is 360, a chat
        // 300 high gives 360 and one 600 high gives 600.
        m_pRemoteHelp->resize(px(361), qMax(height(), px(360)));
        m_pRemoteHelp->move(frameGeometry().topRight());
        m_pRemoteHelp->show();
    }
}

// Mirrors the two cases of showRemoteHelpTab(). The panel is only hidden, not deleted, so the next
// request reuses it through remoteHelpPanel().
void CChatDialog::hideRemoteHelpTab()
{
    if (m_pChatTab && m_pRemoteHelp && m_pChatTab->Page(2) == m_pRemoteHelp)
        m_pChatTab->HideTab(2);
    else if (m_pRemoteHelp && !m_pRemoteHelp->parent())
        m_pRemoteHelp->hide();
}

// Acts only if the panel exists and the handler still knows a session with this peer; otherwise
// there is nothing to cancel and the call has no effect. The work itself is left to the panel's
// own cancel slot, the same one that closing its tab invokes.
void CChatDialog::cancelRemoteHelp()
{
    CIMVNCHandler *vnc = CKXRemoteHelp::vncHandler();
    CVNCStatus status;
    if (m_pRemoteHelp && vnc && vnc->FindVNCByUserID(m_strJid, status))
        m_pRemoteHelp->SLOT_CancelBtnClicked();
}

// Asks for the peer's status first, then reads the presence model once; the menu's content follows
// from that single reading at the moment of the click.
void CChatDialog::SLOT_RemoterMenuClicked()
{
    CIMBussHandlers *handlers = CIMBussHandlers::instanceIfCreated();
    if (handlers && handlers->GetUserHandler())
        handlers->GetUserHandler()->fetchUserOnlineStatus(m_strJid, true);
    // Stays false when there is no presence model or no entry for the peer, so an unknown state is
    // offered as offline.
    bool pcOnline = false;
    if (CIMUserPresenceModel *presence = CIMModels::GetInstance()->getPresenceModel()) {
        // Inside this block the local list hides the text lookup ids(); the menu texts below can
        // use the lookup only because they lie outside it.
        QList<QString> ids { m_strJid };
        for (const CIMUserPresenceParam &p : presence->getUserPresence(ids))
            if (p.getUserId() == m_strJid)
                pcOnline = int(p.getPCPresenceShow()) == 1;
    }
    // The menu and its three actions are built once and kept; each later click changes only their
    // visibility and position. Connecting the slots outside this block would run them once more
    // per click.
    if (!m_pRemoteMenu) {
        m_pRemoteMenu = new CKxMenu(this, false);
        m_pRemoteMenu->setBgImage(chatwin::skin(QStringLiteral("/menu/menu2.png"), ":/Menu"));
        m_pRequestControlAction = m_pRemoteMenu->addAction(ids("IDS_REMOTEHELP_REQUEST_CONTROL"));
        connect(m_pRequestControlAction, SIGNAL(triggered()), this,
            SLOT(SLOT_RequestControlMenuClick()));
        m_pRequestHelpAction = m_pRemoteMenu->addAction(ids("IDS_REMOTEHELP_REQUEST_HELP"));
        connect(m_pRequestHelpAction, SIGNAL(triggered()), this, SLOT(SLOT_RequestHelpMenuClick()));
        m_pRemoteOfflineAction
            = m_pRemoteMenu->addAction(ids("IDS_CHAT_DIALOG_REMOTE_OFFLINE_TOOLTIP"));
    }
    // Either the two requests or the offline notice is visible, never both. The notice has no
    // slot, so choosing it sends nothing.
    m_pRequestControlAction->setVisible(pcOnline);
    m_pRequestHelpAction->setVisible(pcOnline);
    m_pRemoteOfflineAction->setVisible(!pcOnline);
    if (m_pRemoteHelpBtn)
        m_pRemoteMenu->move(m_pRemoteHelpBtn->mapToGlobal(QPoint(0, m_pRemoteHelpBtn->height())));
    m_pRemoteMenu->show();
}

void CChatDialog::SLOT_RequestControlMenuClick()
{
    RequestRemoteAssist(0);
}

void CChatDialog::SLOT_RequestHelpMenuClick()
{
    RequestRemoteAssist(1);
}

void CChatDialog::SLOT_RemoteHelpBtnClick()
{
    RequestRemoteAssist(1);
}

// Kind 1 offers this side's desktop to the peer, any other kind asks for control of the peer's.
// The checks run before anything is started or shown: being online, having a handler, having no
// session with this peer yet, and being in a person chat.
void CChatDialog::RequestRemoteAssist(int kind)
{
    if (!sendingOnline())
        return;
    CIMVNCHandler *vnc = CKXRemoteHelp::vncHandler();
    if (!vnc)
        return;
    CVNCStatus existing;
    if (vnc->FindVNCByUserID(m_strJid, existing)) {
        showChatBox("IDS_VNC_MSGDLG_ALREADYEXISTS");
        return;
    }
    if (m_nChatType != 0)
        return;
    // The width is adjusted while the info panel still takes up its room, because
    // AdjustWidthForPanels() measures the message view to decide whether the window has to grow.
    if (m_pInfoPanel && m_pInfoPanel->isVisible()) {
        AdjustWidthForPanels(8, true);
        m_pInfoPanel->hide();
    }
    QString sessionId;
    // To be helped, this side must already serve its desktop when the request goes out, since the
    // request carries the server's password. Asking for control needs no local server.
    if (kind == 1) {
        CTestVNCDlg *engine = CTestVNCDlg::GetInstance();
        engine->startServer(CKXRemoteHelp::ownAddress(), false);
        // The engine has told the user why; a request for a desktop nobody can see is not sent.
        if (!engine->isServerRunning()) {
            qCWarning(lcKxChat, "the desktop server did not start; no help request is sent");
            return;
        }
        vnc->RequestRemoteHelp(m_strJid, sessionId, engine->serverPassword());
    } else {
        vnc->RequestControl(m_strJid, sessionId);
    }
    // The panel cannot be null here, as the chat type was checked above. The true marks a request
    // made by this side; showIncomingRequest() passes false.
    remoteHelpPanel()->ShowRequest(sessionId, true);
    showRemoteHelpTab();
}

// Shows a request of the peer, or turns it down at once when a viewer is already connected to this
// side's desktop. In that case neither the panel nor the window's size is touched.
void CChatDialog::showIncomingRequest(const QString &sessionId)
{
    if (CTestVNCDlg::GetInstance()->isViewerConnected()) {
        if (CIMVNCHandler *vnc = CKXRemoteHelp::vncHandler())
            vnc->RejectRemoteControl(m_strJid, sessionId);
        return;
    }
    remoteHelpPanel()->ShowRequest(sessionId, false);
    // The minimum must be set before the resize, which reads it back. If px() leaves the numbers
    // unscaled, the width comes to 361 - 149 + 598 = 810.
    setMinimumWidth(px(361) - px(149) + px(598));
    resize(minimumSize());
    if (m_pInfoPanel)
        m_pInfoPanel->hide();
    showRemoteHelpTab();
}

// Shows the session the handler already holds for this peer, taking the id from the handler's
// record instead of from a message. Without such a session nothing happens.
void CChatDialog::takeUpPendingRemoteHelp()
{
    CIMVNCHandler *vnc = CKXRemoteHelp::vncHandler();
    CVNCStatus status;
    if (vnc && vnc->FindVNCByUserID(m_strJid, status))
        showIncomingRequest(status.m_strSessionId);
}

// Returns false only for the repeater link, and there even if the signal was refused; each other
// path returns true, including signals that are ignored.
bool CChatDialog::onRemoteHelpMessage(CMessageItem *item)
{
    const int kind = item->m_nSubType;
    // The test relies on the numeric order of the RC_ constants: the first request must stay the
    // lowest and the repeater link the highest, or a new signal would be dropped here before the
    // switch sees it.
    if (kind < RC_REQUEST_CONTROL || kind > RC_LINK_REPEATER || m_nChatType != 0)
        return true;
    CIMVNCHandler *vnc = CKXRemoteHelp::vncHandler();
    CVNCStatus status;
    const bool found = vnc && vnc->FindVNCByUserID(m_strJid, status);
    // Signals that act on a running session count only from the session's peer; those that
    // drive this side's desktop server only when this side shares.
    const bool fromPeer = item->m_strFromJID == m_strJid;
    // Status fields are read only after the lookup succeeded. A session in which this side is the
    // viewer gives running true and sharing false: it may be punched, but a pause of control is
    // refused.
    const bool running = found && fromPeer && status.m_nStatus == 1;
    const bool sharing = running && !status.m_bViewer;
    const auto refused = [&](const char *what) {
        qCWarning(lcKxChat, "remote-help %s from %s without a session it may drive; ignored", what,
            qPrintable(item->m_strFromJID));
    };
    CTestVNCDlg *engine = CTestVNCDlg::GetInstance();
    switch (kind) {
    case RC_REQUEST_CONTROL:
    case RC_REQUEST_HELP:
        // The session id comes from the handler's record, so a request the handler has not
        // recorded under this peer is not shown.
        if (found && fromPeer)
            showIncomingRequest(status.m_strSessionId);
        break;
    case RC_ACCEPT_CONTROL:
    case RC_ACCEPT_HELP:
        if (!fromPeer)
            break;
        // The event number is set before UpdateState(), which receives no argument. Acceptance
        // sets 2, a rejection 3 and a stop 4.
        g_nRemoteHelpEvent = 2;
        if (m_pRemoteHelp)
            m_pRemoteHelp->UpdateState();
        break;
    case RC_REJECT_CONTROL:
    case RC_REJECT_HELP:
    case RC_STOP:
        if (!fromPeer)
            break;
        g_nRemoteHelpEvent = kind == RC_STOP ? 4 : 3;
        if (m_pRemoteHelp)
            m_pRemoteHelp->UpdateState();
        hideRemoteHelpTab();
        break;
    case RC_START_CONTROL:
        if (!sharing) {
            refused("start of control");
            break;
        }
        // The question may stay open for a while, so the status copied at the top can be out of
        // date by the time of the answer. A refusal changes no input permission, but the panel is
        // refreshed either way.
        if (ShowQuestionBox(this,
                ids("IDS_VNC_ALLOW_CONTROL_QUESTION",
                    QStringLiteral("Allow %1 to control your "
                                   "desktop?"))
                    .arg(CIMModels::GetInstance()->getDisplayNameByJID(
                        m_strJid, JID_TYPE_UNKNOWN)))) {
            // The answer may come after the session ended.
            CVNCStatus still;
            // Repeats the full sharing condition on a fresh record. The handler needs no null
            // check, because sharing can be true only if it was found above.
            if (vnc->FindVNCByUserID(m_strJid, still) && still.m_nStatus == 1 && !still.m_bViewer)
                engine->allowRemoteInput();
        }
        if (m_pRemoteHelp)
            m_pRemoteHelp->UpdateState();
        break;
    case RC_PAUSE_CONTROL:
        if (!sharing) {
            refused("pause of control");
            break;
        }
        // Unlike the start of control this asks nothing, since it only takes a permission away
        // from the peer.
        engine->forbidRemoteInput();
        if (m_pRemoteHelp)
            m_pRemoteHelp->UpdateState();
        break;
    case RC_RESTART_SERVER:
        if (!sharing) {
            refused("restart of the server");
            break;
        }
        engine->restartServer(CKXRemoteHelp::ownAddress());
        if (m_pRemoteHelp)
            m_pRemoteHelp->UpdateState();
        break;
    case RC_UDP_HOLE_PUNCH:
        if (!running) {
            refused("address punch");
            break;
        }
        // Either side of a running session may be asked to punch, so this tests running and not
        // sharing. The address comes from the session, the port from this client's own settings.
        sendUdpPunch(status.m_strIP, punchPort());
        if (m_pRemoteHelp)
            m_pRemoteHelp->UpdateState();
        break;
    case RC_LINK_REPEATER:
        if (!sharing)
            refused("link to the repeater");
        else
            engine->listenForClient(status.m_strRepeaterIP, status.m_strConnectId);
        return false;
    default:
        break;
    }
    return true;
}
