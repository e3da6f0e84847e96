#pragma once

#include "foundation/CKxGeneralDialog.h"

#include <QString>

class CShowMessageList;
class QLabel;
class QScrollArea;

// Who has and who has not read a sent message that named its recipients: two grids of head
// photos, the unread section first, each titled with its count. One snapshot of the stored
// message at opening; read notices that come later do not change it. Only named members are
// counted and shown. The main window's dialog manager owns its closing. GUI thread.
class CMessageConfirm : public CKxGeneralDialog
{
    Q_OBJECT
public:
    explicit CMessageConfirm(const QString &msgId, QWidget *parent = nullptr);
    ~CMessageConfirm() override;

    QString messageId() const { return m_strMsgId; }
    int readCount() const { return m_nReadCount; }
    int unreadCount() const { return m_nUnreadCount; }
    // Null while the section is absent.
    CShowMessageList *readList() const { return m_pReadList; }
    CShowMessageList *unreadList() const { return m_pUnreadList; }
    QLabel *readLabel() const { return m_pReadLabel; }
    QLabel *unreadLabel() const { return m_pUnreadLabel; }
    QWidget *contentWidget() const { return m_pContent; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void loadReadList(const QString &msgId);
    void buildSections(bool hasRead, bool hasUnread);
    void retranslateUi();

    QString m_strMsgId;
    QScrollArea *m_pScroll = nullptr;
    QWidget *m_pContent = nullptr;
    CShowMessageList *m_pReadList = nullptr;
    CShowMessageList *m_pUnreadList = nullptr;
    QLabel *m_pReadLabel = nullptr;
    QLabel *m_pUnreadLabel = nullptr;
    int m_nUnreadCount = 0;
    int m_nReadCount = 0;
};
