#include "session/net/CIMSessionCmdList.h"

#include <QMutexLocker>

#include <utility>

CIMSessionCmdList::CIMSessionCmdList(QObject *parent) : QObject(parent) {}

CIMSessionCmdList::~CIMSessionCmdList() = default;

bool CIMSessionCmdList::push(const CIMSessionCmd &cmd)
{
    return push(CIMSessionCmd(cmd));
}

bool CIMSessionCmdList::push(CIMSessionCmd &&cmd)
{
    QMutexLocker lock(&m_mutex);
    const bool wasEmpty = m_list.isEmpty();
    m_list.append(std::move(cmd));
    return wasEmpty;
}

bool CIMSessionCmdList::pop(CIMSessionCmd &cmd)
{
    QMutexLocker lock(&m_mutex);
    if (m_list.isEmpty())
        return false;
    cmd = std::move(m_list.first());
    m_list.removeFirst();
    return true;
}

bool CIMSessionCmdList::takeAll(QList<CIMSessionCmd> &out)
{
    QMutexLocker lock(&m_mutex);
    if (m_list.isEmpty())
        return false;
    if (out.isEmpty())
        out.swap(m_list);
    else
        out.append(std::exchange(m_list, QList<CIMSessionCmd>()));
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
