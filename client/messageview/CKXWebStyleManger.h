#pragma once

#include <QMap>
#include <QObject>
#include <QString>

class CKXWebStyle;

// The registry of page styles (the name is spelt so): one style, "bubble". The views keep the
// style they were given for their whole life, so the registry is released only at the end of
// the application, after them. GUI thread.
class CKXWebStyleManger : public QObject
{
    Q_OBJECT
public:
    static CKXWebStyleManger *GetInstance();
    // Deletes the registry and its styles; the next GetInstance builds a new one.
    static void Release();

    // The style of that name, else the first in name order; null with no style at all.
    CKXWebStyle *GetStyle(const QString &name) const;

private:
    explicit CKXWebStyleManger(QObject *parent = nullptr);
    ~CKXWebStyleManger() override;

    static CKXWebStyleManger *m_pInstance;
    QMap<QString, CKXWebStyle *> m_mapStyles;
};
