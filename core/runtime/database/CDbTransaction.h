#pragma once

#include "runtime/KxCore2Global.h"

class CDbConnection;

// A write transaction on the calling thread's connection that rolls back unless committed.
class KXCORE2_EXPORT CDbTransaction
{
public:
    explicit CDbTransaction(CDbConnection *connection);
    ~CDbTransaction();
    CDbTransaction(const CDbTransaction &) = delete;
    CDbTransaction &operator=(const CDbTransaction &) = delete;

    // Whether the transaction began.
    bool isActive() const { return m_active; }
    // False when nothing began or the commit failed (the transaction is then rolled back).
    bool commit();

private:
    CDbConnection *m_connection;
    bool m_active;
};
