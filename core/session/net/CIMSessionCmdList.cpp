#include "session/net/CIMSessionCmdList.h"

#include <QMutexLocker>

CIMSessionCmdList::CIMSessionCmdList(QObject *parent) : QObject(parent) {}

CIMSessionCmdList::~CIMSessionCmdList() = default;

void CIMSessionCmdList::push(const CIMSessionCmd &cmd)
{
    QMutexLocker lock(&m_mutex);
    m_list.append(cmd);
}

bool CIMSessionCmdList::pop(CIMSessionCmd &cmd)
{
    QMutexLocker lock(&m_mutex);
    if (m_list.isEmpty())
        return false;
    cmd = m_list.takeFirst();
    return true;
}

void CIMSessionCmdList::clear()
{
    QMutexLocker lock(&m_mutex);
    m_list.clear();
}

void CIMSessionCmdList::removeType(int commandType)
{
    QMutexLocker lock(&m_mutex);
    for (auto it = m_list.begin(); it != m_list.end();) {
        if (it->nCommandType == commandType)
            it = m_list.erase(it);
        else
            ++it;
    }
}

int CIMSessionCmdList::count() const
{
    QMutexLocker lock(&m_mutex);
    return m_list.count();
}
