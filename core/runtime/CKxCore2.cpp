/*
 * Keeps two texts and registers an object constructed from a text as the one instance() returns.
 */
#include "runtime/CKxCore2.h"

CKxCore2 *CKxCore2::m_pInstance = nullptr;

CKxCore2::CKxCore2() = default;

CKxCore2::CKxCore2(const QString &text)
    : m_strText(text)
{
    m_pInstance = this;
}

// Copies the texts only; m_pInstance keeps pointing where it did.
CKxCore2::CKxCore2(const CKxCore2 &other) = default;

CKxCore2 &CKxCore2::operator=(const CKxCore2 &other) = default;

CKxCore2::~CKxCore2()
{
    // Never leave the pointer dangling.
    if (m_pInstance == this)
        m_pInstance = nullptr;
}

int CKxCore2::InitCore()
{
    return -1;
}

CKxCore2 *CKxCore2::instance()
{
    return m_pInstance;
}
