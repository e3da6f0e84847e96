/*
 * Fills transfer records; a null source leaves clone's target untouched, and its row id goes on
 * naming the same ShareFiles row.
 */
#include "store/CSharedFileItem.h"

#include "runtime/CUtil.h"

CSharedFileItem::CSharedFileItem()
    : m_strModifyDate(CUtil::getNowDateTimeString())
{
}

void CSharedFileItem::clone(const CSharedFileItem *other)
{
    if (!other)
        return;
    m_strJID = other->m_strJID;
    m_strFileID = other->m_strFileID;
    m_strFilePath = other->m_strFilePath;
    m_nFileSize = other->m_nFileSize;
    m_nFileType = other->m_nFileType;
}
