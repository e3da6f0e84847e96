#pragma once

#include "runtime/KxCore2Global.h"

#include <QString>

// A holder of two texts kept for the library's interface; InitCore does nothing.
class KXCORE2_EXPORT CKxCore2
{
public:
    CKxCore2();
    explicit CKxCore2(const QString &text);
    CKxCore2(const CKxCore2 &other);
    CKxCore2 &operator=(const CKxCore2 &other);
    ~CKxCore2();

    int InitCore();

    QString getName() const { return m_strName; }
    void setName(const QString &name) { m_strName = name; }
    QString getText() const { return m_strText; }
    void setText(const QString &text) { m_strText = text; }

    // The object most recently made with a text, or null once it is gone.
    static CKxCore2 *instance();

private:
    QString m_strName;
    QString m_strText;
    static CKxCore2 *m_pInstance;
};
