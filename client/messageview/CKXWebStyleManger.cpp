/*
 * Creates the shared style registry on the first GetInstance, hands the same object to later
 * callers, and looks its styles up by name with a fallback; a caller borrows the style it gets, so
 * that pointer must not outlive Release.
 */
#include "messageview/CKXWebStyleManger.h"

#include "messageview/CKXWebStyle.h"

CKXWebStyleManger *CKXWebStyleManger::m_pInstance = nullptr;

CKXWebStyleManger::CKXWebStyleManger(QObject *parent)
    : QObject(parent)
{
    m_mapStyles.insert(QStringLiteral("bubble"), new CKXWebStyle(this));
}

CKXWebStyleManger::~CKXWebStyleManger() = default;

CKXWebStyleManger *CKXWebStyleManger::GetInstance()
{
    if (!m_pInstance)
        m_pInstance = new CKXWebStyleManger();
    return m_pInstance;
}

void CKXWebStyleManger::Release()
{
    delete m_pInstance;
    m_pInstance = nullptr;
}

CKXWebStyle *CKXWebStyleManger::GetStyle(const QString &name) const
{
    const auto found = m_mapStyles.constFind(name);
    if (found != m_mapStyles.constEnd())
        return found.value();
    return m_mapStyles.isEmpty() ? nullptr : m_mapStyles.first();
}
