#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class CMessageObj;

// One outgoing message that waits for its uploads or for the server's answer. It owns its
// body objects.
class CKxSendMsgItem
{
public:
    CKxSendMsgItem(const QString &jid, const QString &localMsgId,
        const QList<CMessageObj *> &objects, const QString &scene, const QStringList &atMembers);
    virtual ~CKxSendMsgItem();
    CKxSendMsgItem(const CKxSendMsgItem &) = delete;
    CKxSendMsgItem &operator=(const CKxSendMsgItem &) = delete;

    QList<CMessageObj *> m_listObjects;
    QString m_strJid;
    QString m_strLocalMsgId;
    // The send command's sequence; 0 while the uploads come first.
    int m_nCommandSeq = 0;
    // "p2p", "p2p_mobile", "team_g" or "team_d", as the caller chose.
    QString m_strScene;
    QStringList m_listAtMembers;
};
