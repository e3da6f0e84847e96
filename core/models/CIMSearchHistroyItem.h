/*
 * Holds one search history entry as plain values: two ids, the searched text and a type number.
 * Nothing is checked, and a setter changes this object only.
 */
#pragma once

#include "runtime/KxCore2Global.h"

#include <QString>

// One entry of the user's search history.
class KXCORE2_EXPORT CIMSearchHistroyItem
{
public:
    CIMSearchHistroyItem() = default;

    QString getId() const { return m_strId; }
    void setId(const QString &v) { m_strId = v; }
    QString getUid() const { return m_strUid; }
    void setUid(const QString &v) { m_strUid = v; }
    QString getSearchKey() const { return m_strSearchKey; }
    void setSearchKey(const QString &v) { m_strSearchKey = v; }
    int getType() const { return m_nType; }
    void setType(int v) { m_nType = v; }

private:
    QString m_strId;
    QString m_strUid;
    QString m_strSearchKey;
    // 0 until set; the class itself attaches no meaning to the number.
    int m_nType = 0;
};
