/*
 * Carries the outcome of a role request from CIMRoleHandler over the event bus, with the user
 * parameter as text held by value, so nothing in it depends on the asker's lifetime.
 */
#pragma once

#include "runtime/CIMBaseEvent.h"
#include "runtime/KxCore2Global.h"

#include <QString>

// 1100: the answer of the role request; the error code is the reply's "code" (1 success).
class KXCORE2_EXPORT CIMRoleEvent : public CIMBaseEvent
{
public:
    CIMRoleEvent();
    CIMRoleEvent(const CIMRoleEvent &other) = default;
    CIMRoleEvent &operator=(const CIMRoleEvent &other) = default;
    ~CIMRoleEvent() override;

    QString getUserId() const { return m_strUserId; }
    void setUserId(const QString &id) { m_strUserId = id; }
    int getType() const { return m_nType; }
    void setType(int type) { m_nType = type; }
    QString getUserParam() const { return m_strUserParam; }
    void setUserParam(const QString &param) { m_strUserParam = param; }

private:
    QString m_strUserId;
    // 0 until set; CIMRoleHandler sets 1 on its answers.
    int m_nType = 0;
    QString m_strUserParam;
};
