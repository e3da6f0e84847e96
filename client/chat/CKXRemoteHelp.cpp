/*
 * Takes one remote-help session with a peer from the request to its end. Each step looks the
 * session up again in the core's records by the peer's id, so the page keeps little more than its
 * role, its viewer window and a cancelling flag. ShowRequest fills the page from the record; the
 * accept slot answers the peer and goes on to UpdateState, which acts on the record's status and
 * the shared g_nRemoteHelpEvent. Endings that UpdateState finds, and the viewer's own close, run
 * through SLOT_CancelBtnClicked, which informs the peer, removes the record, closes the viewer and
 * lets stopIdleServer decide about the desktop server.
 */
#include "chat/CKXRemoteHelp.h"

#include "chat/ChatDialogShared.h"
#include "controls/CKxLabel.h"
#include "controls/CKxPushButton.h"
#include "foundation/CSkinStyle.h"
#include "messageview/transfer/CKxMsgSender.h"
#include "models/IMJidType.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/messaging/CIMVNCHandler.h"
#include "session/records/CVNCControlInfo.h"
#include "tools/CKxVNCDialog.h"
#include "tools/CTestVNCDlg.h"

#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

using chatwin::ids;
using chatwin::px;

// Put back to 5 as soon as an answer is used; a value left standing would be taken by the next
// page that runs UpdateState.
int g_nRemoteHelpEvent = 5;

CIMVNCHandler *CKXRemoteHelp::vncHandler()
{
    CIMBussHandlers *handlers = CIMBussHandlers::instanceIfCreated();
    return handlers ? handlers->GetVNCHandler() : nullptr;
}

QString CKXRemoteHelp::ownAddress()
{
    CUserAccount *account = chatwin::signedInAccount();
    return account ? account->getUserIP() : QString();
}

CKXRemoteHelp::CKXRemoteHelp(const QString &peerJid, QWidget *parent)
    : QFrame(parent)
    , m_strPeerJid(peerJid)
{
    setObjectName(QStringLiteral("remotehelpframe"));
    setStyleSheet(
        QStringLiteral("QFrame#%1 { background-color: %2; border-bottom-right-radius:4px; "
                       "border-color: %2;}")
            .arg(objectName(), CSkinStyle::getBackgroundColor()));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(px(5), px(33), px(5), 0);
    layout->setSpacing(0);

    m_pImageLabel = new CKxLabel;
    m_pImageLabel->setFixedSize(px(141), px(166));
    m_pImageLabel->setStyleSheet(QStringLiteral("QLabel { background-color : rgba(0,0,0,0);}"));
    layout->addWidget(m_pImageLabel, 0, Qt::AlignHCenter);
    layout->addSpacing(10);

    m_pInfoEdit = new QTextEdit;
    m_pInfoEdit->setStyleSheet(
        QStringLiteral("QTextEdit { background-color : rgba(0,0,0,0); color : rgb(0,0,0); "
                       "font-size:%1px; font-family:%2;}")
            .arg(px(13))
            .arg(CSkinStyle::getFontName()));
    m_pInfoEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pInfoEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pInfoEdit->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_pInfoEdit->setReadOnly(true);
    m_pInfoEdit->setFrameShape(QFrame::NoFrame);
    m_pInfoEdit->setFixedHeight(px(55));
    layout->addWidget(m_pInfoEdit, 0, Qt::AlignHCenter);
    layout->addSpacing(10);

    m_pAcceptBtn = CreateButton("IDS_CHATREMOTEHELP_ACCEPT");
    layout->addWidget(m_pAcceptBtn, 0, Qt::AlignHCenter);
    layout->addSpacing(9);
    m_pRejectBtn = CreateButton("IDS_CHATREMOTEHELP_REJECT");
    layout->addWidget(m_pRejectBtn, 0, Qt::AlignHCenter);
    layout->addStretch();

    connect(m_pAcceptBtn, SIGNAL(clicked()), this, SLOT(SLOT_AcceptBtnClicked()));
    connect(m_pRejectBtn, SIGNAL(clicked()), this, SLOT(SLOT_CancelBtnClicked()));
}

CKXRemoteHelp::~CKXRemoteHelp()
{
    // The viewer has no parent widget, so it would outlive the page if it were not closed here.
    closeViewerWindow();
}

CKxPushButton *CKXRemoteHelp::CreateButton(const char *textId)
{
    auto *button = new CKxPushButton;
    button->setText(ids(textId));
    button->SetTextColorAndSize(VL_BTN_NORMAL, QStringLiteral("rgb(0, 0, 0)"), px(12), false);
    button->SetButtonBGStyleSheet(VL_BTN_NORMAL,
        QStringLiteral("border-radius:3px; border-width: 1px; border-style: solid; border-color: "
                       "rgb(189, 208, 222); background-color: rgb(255, 255, 255);"));
    button->setFixedSize(px(69), px(24));
    button->SetStyleToControl();
    return button;
}

void CKXRemoteHelp::setPicture(const QString &file)
{
    m_strPicture = chatwin::skin(file);
    m_pImageLabel->setPixmap(
        QPixmap(m_strPicture)
            .scaled(m_pImageLabel->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// The record is found by the peer, not by the session id. Two independent facts choose the text:
// who asked (caller) and who will see the other desktop (m_bViewer).
void CKXRemoteHelp::ShowRequest(const QString &sessionId, bool caller)
{
    Q_UNUSED(sessionId)
    m_bIsCaller = caller;
    m_pInfoEdit->show();
    const QString name
        = CIMModels::GetInstance()->getDisplayNameByJID(m_strPeerJid, JID_TYPE_UNKNOWN);
    // Without a record the picture, texts and buttons stay as they were; only the role and the
    // text field's visibility have changed by now.
    CIMVNCHandler *vnc = vncHandler();
    CVNCStatus status;
    if (!vnc || !vnc->FindVNCByUserID(m_strPeerJid, status))
        return;
    if (caller) {
        setPicture(QStringLiteral("/ChatDialog/RemoteHelpImageCaller.png"));
        m_pAcceptBtn->hide();
        m_pRejectBtn->setText(ids("IDS_CHATREMOTEHELP_CANCEL"));
        // A caller who will view has requested the peer's desktop; a caller who will be seen has
        // invited the peer to view this one.
        if (status.m_bViewer)
            m_pInfoEdit->setPlainText(ids("IDS_CHATREMOTEHELP_REQUEST_HEADER") + name
                + ids("IDS_CHATREMOTEHELP_REQUEST_FOOTER"));
        else
            m_pInfoEdit->setPlainText(ids("IDS_CHATREMOTEHELP_INVITE_HEADER") + name
                + ids("IDS_CHATREMOTEHELP_INVITE_FOOTER"));
    } else {
        setPicture(QStringLiteral("/ChatDialog/RemoteHelpImageCallee.png"));
        m_pAcceptBtn->show();
        m_pRejectBtn->setText(ids("IDS_CHATREMOTEHELP_REJECT"));
        // The same flag read from the other side: a callee who will view was invited, a callee who
        // will be seen got a request.
        m_pInfoEdit->setPlainText(name
            + ids(status.m_bViewer ? "IDS_CHATREMOTEHELP_INVITED" : "IDS_CHATREMOTEHELP_REQUEST"));
    }
    m_pInfoEdit->document()->setTextWidth(m_pInfoEdit->width());
}

void CKXRemoteHelp::openViewerWindow(const QString &peerAddress)
{
    // One viewer per page: a second call keeps the open window and ignores the new address.
    if (m_pViewerWindow)
        return;
    m_pViewerWindow = new CKxVNCDialog(m_strPeerJid, nullptr, 800, 600);
    // Closing the viewer counts as ending the session, so it takes the same path as the reject
    // button.
    connect(m_pViewerWindow, SIGNAL(VNCDilalogClose()), this, SLOT(SLOT_CancelBtnClicked()));
    m_pViewerWindow->show();
    m_pViewerWindow->connectToPeer(peerAddress);
}

void CKXRemoteHelp::closeViewerWindow()
{
    if (!m_pViewerWindow)
        return;
    CKxVNCDialog *viewer = m_pViewerWindow;
    // Cleared before close(), so code that runs during the close already sees no viewer.
    m_pViewerWindow = nullptr;
    // Cut before close(): otherwise the close signal could start the cancel slot, which during
    // destruction would emit signals and message the peer from a page being torn down.
    disconnect(viewer, nullptr, this, nullptr);
    viewer->close();
    delete viewer;
}

void CKXRemoteHelp::SLOT_AcceptBtnClicked()
{
    CIMVNCHandler *vnc = vncHandler();
    CVNCStatus status;
    if (!vnc || !vnc->FindVNCByUserID(m_strPeerJid, status))
        return;
    // The viewing side only answers and opens its window; the side that is seen must first have a
    // server running.
    if (status.m_bViewer) {
        vnc->AcceptRemoteHelp(m_strPeerJid, status.m_strSessionId);
        if (!m_pViewerWindow)
            openViewerWindow(status.m_strIP);
    } else {
        CTestVNCDlg *engine = CTestVNCDlg::GetInstance();
        engine->startServer(ownAddress(), false);
        // The engine has told the user why; the peer is not told of a desktop it cannot see.
        if (!engine->isServerRunning()) {
            qCWarning(lcKxChat, "the desktop server did not start; the request stays unanswered");
            return;
        }
        // Sent only after the server runs, because the answer carries that server's password.
        vnc->AcceptRemoteControl(m_strPeerJid, status.m_strSessionId, engine->serverPassword());
    }
    UpdateState();
}

void CKXRemoteHelp::UpdateState()
{
    CIMVNCHandler *vnc = vncHandler();
    CVNCStatus status;
    // No record means that the session is already over, so the page closes through the cancel
    // slot, which then has nobody to notify.
    if (!vnc || !vnc->FindVNCByUserID(m_strPeerJid, status)) {
        SLOT_CancelBtnClicked();
        return;
    }
    // Status 1 is a session under way: the question and the accept button go, and the remaining
    // button ends the session.
    if (status.m_nStatus == 1) {
        m_pInfoEdit->hide();
        m_pAcceptBtn->hide();
        m_pRejectBtn->setText(ids("IDS_CHATREMOTEHELP_DISCONNECT"));
    }
    if (g_nRemoteHelpEvent == 2) {
        // Reset before the viewer opens, so that the answer is used once.
        g_nRemoteHelpEvent = 5;
        // A callee who views may have opened the window on accepting; only a missing one is
        // opened.
        if (status.m_bViewer && !m_pViewerWindow)
            openViewerWindow(status.m_strIP);
    } else if (g_nRemoteHelpEvent == 4) {
        if (status.m_bViewer && m_pViewerWindow)
            CTestVNCDlg::GetInstance()->stopViewer();
        // Removed before the cancel slot runs: its lookup then finds no session, and the peer, who
        // did the stopping, gets no stop message back.
        vnc->RemoveVNC(status.m_strSessionId);
        g_nRemoteHelpEvent = 5;
        SLOT_CancelBtnClicked();
    }
}

void CKXRemoteHelp::stopIdleServer(bool endedSharing)
{
    CIMVNCHandler *vnc = vncHandler();
    CTestVNCDlg *engine = CTestVNCDlg::GetInstance();
    if (!engine->isServerRunning())
        return;
    // The peer of an ended session keeps no input on this desktop.
    if (endedSharing)
        engine->forbidRemoteInput();
    // Callers remove their record first, so the ended session is not counted. With one other
    // session still sharing the count is 1 and the server stays up; without the core's records it
    // stops.
    if (!vnc || vnc->sharingSessionCount() == 0)
        engine->stopServer();
}

void CKXRemoteHelp::SLOT_CancelBtnClicked()
{
    // The viewer window's close comes back here while the page closes it.
    if (m_bCancelling)
        return;
    m_bCancelling = true;
    emit Closem_pChatTab();
    CIMVNCHandler *vnc = vncHandler();
    CVNCStatus status;
    bool endedSharing = false;
    if (vnc && vnc->FindVNCByUserID(m_strPeerJid, status)) {
        // Noted while the record still exists; true when the peer was the one looking at this
        // desktop.
        endedSharing = !status.m_bViewer;
        // Status 0 is a session not yet started, which is rejected, by role. Any other status is a
        // started one, which is stopped and also reported to the peer with an RC_STOP message.
        if (status.m_nStatus == 0 && status.m_bViewer) {
            vnc->RejectRemoteHelp(m_strPeerJid, status.m_strSessionId);
        } else if (status.m_nStatus == 0) {
            vnc->RejectRemoteControl(m_strPeerJid, status.m_strSessionId);
        } else {
            vnc->StopRemoteControl(m_strPeerJid, status.m_strSessionId);
            CVNCControlInfo info;
            info.setSessionId(status.m_strSessionId);
            info.setIP(ownAddress());
            CKxMsgSender::GetInstance()->SendVNCMessage(m_strPeerJid, &info, RC_STOP);
        }
        // Must come before stopIdleServer, whose session count would otherwise include this one
        // and keep the server running.
        vnc->RemoveVNC(status.m_strSessionId);
    }
    closeViewerWindow();
    // An answer still pending is dropped, so it cannot be applied to a later session.
    g_nRemoteHelpEvent = 5;
    stopIdleServer(endedSharing);
    m_bCancelling = false;
}
