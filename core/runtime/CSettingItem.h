/*
 * Carries one setting as a pair of texts that is copied by value, with no conversion or check of
 * either text.
 */
#pragma once

#include "runtime/KxCore2Global.h"

#include <QString>

// One named setting: a name and a value text.
class KXCORE2_EXPORT CSettingItem
{
public:
    CSettingItem() = default;
    // Both arguments have the same type, so a swapped pair still compiles: the name goes first.
    CSettingItem(const QString &name, const QString &value)
        : m_strName(name)
        , m_strValue(value)
    {
    }
    CSettingItem(const CSettingItem &) = default;
    CSettingItem &operator=(const CSettingItem &) = default;
    ~CSettingItem() = default;

    QString getName() const { return m_strName; }
    void setName(const QString &name) { m_strName = name; }
    QString getValue() const { return m_strValue; }
    void setValue(const QString &value) { m_strValue = value; }

private:
    QString m_strName = QStringLiteral("");
    QString m_strValue = QStringLiteral("");
};
