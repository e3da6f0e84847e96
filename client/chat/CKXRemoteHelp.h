#pragma once

#include "tools/CKxVNCDialog.h"

#include <QFrame>
#include <QPointer>
#include <QString>

class CIMVNCHandler;
class CKxLabel;
class CKxPushButton;
class QTextEdit;

// The last remote-help answer a chat window received, read by the page right after: 2 the peer
// accepted, 3 rejected, 4 stopped, 5 nothing pending. Shared by every chat window; GUI thread.
extern int g_nRemoteHelpEvent;

// The remote-help page of a person chat window: the one session with the peer, asked for by
// this side (caller) or by the peer (callee), to be accepted, rejected, cancelled or
// disconnected. Accepting opens the viewer window on the side that sees the other desktop and
// starts the desktop server on the side that is seen; the server stops again when the last
// session that shares this side's desktop ends. The session records are the core's. GUI thread.
class CKXRemoteHelp : public QFrame
{
    Q_OBJECT
public:
    explicit CKXRemoteHelp(const QString &peerJid, QWidget *parent = nullptr);
    ~CKXRemoteHelp() override;

    void ShowRequest(const QString &sessionId, bool caller);
    void UpdateState();

    // The core's session records; null before the core runs.
    static CIMVNCHandler *vncHandler();
    // The signed-in account's address, which the desktop server and the signals announce.
    static QString ownAddress();

    // What the tests read.
    const QString &peerJid() const { return m_strPeerJid; }
    bool isCaller() const { return m_bIsCaller; }
    CKxLabel *imageLabel() const { return m_pImageLabel; }
    QTextEdit *infoEdit() const { return m_pInfoEdit; }
    CKxPushButton *acceptButton() const { return m_pAcceptBtn; }
    CKxPushButton *rejectButton() const { return m_pRejectBtn; }
    CKxVNCDialog *viewerWindow() const { return m_pViewerWindow; }
    // The picture last shown (a skin path).
    const QString &picture() const { return m_strPicture; }

signals:
    void Closem_pChatTab();

public slots:
    void SLOT_AcceptBtnClicked();
    void SLOT_CancelBtnClicked();

private:
    CKxPushButton *CreateButton(const char *textId);
    void setPicture(const QString &file);
    void openViewerWindow(const QString &peerAddress);
    void closeViewerWindow();
    // Stops the desktop server once no session shares this side's desktop any more; switches
    // remote input off when the ended session shared it.
    static void stopIdleServer(bool endedSharing);

    QString m_strPeerJid;
    CKxLabel *m_pImageLabel = nullptr;
    QTextEdit *m_pInfoEdit = nullptr;
    CKxPushButton *m_pAcceptBtn = nullptr;
    CKxPushButton *m_pRejectBtn = nullptr;
    bool m_bIsCaller = false;
    QPointer<CKxVNCDialog> m_pViewerWindow;
    QString m_strPicture;
    bool m_bCancelling = false;
};
