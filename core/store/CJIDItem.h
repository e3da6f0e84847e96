#pragma once

#include "runtime/KxCore2Global.h"

#include <QString>

// One conversation partner of the history (a row of JIDs): its JID, display name and JID_TYPE.
class KXCORE2_EXPORT CJIDItem
{
public:
    CJIDItem() = default;
    CJIDItem(const QString &jid, const QString &name, int type)
        : m_strJid(jid)
        , m_strName(name)
        , m_nType(type)
    {
    }
    CJIDItem(const CJIDItem &other) = default;
    CJIDItem &operator=(const CJIDItem &other) = default;

    void clone(const CJIDItem *other)
    {
        if (other)
            *this = *other;
    }

    QString m_strJid;
    QString m_strName;
    int m_nType = 0;
};
