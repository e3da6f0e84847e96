/*
 * Ties a write transaction to an object's lifetime; commit() clears m_active whether it succeeds
 * or not, so the destructor does not roll back again.
 */
#include "runtime/database/CDbTransaction.h"

#include "runtime/database/CDbConnection.h"

CDbTransaction::CDbTransaction(CDbConnection *connection)
    : m_connection(connection)
    , m_active(connection && connection->beginTransaction())
{
}

CDbTransaction::~CDbTransaction()
{
    if (m_active)
        m_connection->rollbackTransaction();
}

bool CDbTransaction::commit()
{
    if (!m_active)
        return false;
    if (m_connection->commitTransaction()) {
        m_active = false;
        return true;
    }
    // A failed commit can leave the transaction open.
    m_connection->rollbackTransaction();
    m_active = false;
    return false;
}
