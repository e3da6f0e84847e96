#pragma once

#include "runtime/KxCore2Global.h"

#include <QList>
#include <QMutex>
#include <QObject>

#include <string>

// One text waiting to be sent by the message session.
struct KXCORE2_EXPORT CIMSessionCmd
{
    int nCommandType = 0;
    int nCommandId = 0;
    std::string strData;
};

// The session's send queue: filled on the dispatcher's thread, emptied on the session thread.
class KXCORE2_EXPORT CIMSessionCmdList : public QObject
{
    Q_OBJECT
public:
    explicit CIMSessionCmdList(QObject *parent = nullptr);
    ~CIMSessionCmdList() override;

    // Both return whether the list was empty before (the sender is woken only then).
    bool push(const CIMSessionCmd &cmd);
    bool push(CIMSessionCmd &&cmd);
    // False when empty; otherwise copies out the first record and removes it.
    bool pop(CIMSessionCmd &cmd);
    // Moves every queued record, in order, to the end of `out`; false when there was none.
    bool takeAll(QList<CIMSessionCmd> &out);
    void clear();
    // Drops every queued record of that command type.
    void removeType(int commandType);
    int count() const;

private:
    mutable QMutex m_mutex;
    QList<CIMSessionCmd> m_list;
};
