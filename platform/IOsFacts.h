#pragma once

#include "platform/KxPlatformGlobal.h"

#include <QMutex>
#include <QString>

// Facts about the machine and its operating system that the client reports or decides on.
class KXPLATFORM_EXPORT IOsFacts
{
public:
    virtual ~IOsFacts();
    // The system version in the numbering the client's version checks use; a current system.
    virtual int majorVersion() const = 0;
    virtual int minorVersion() const = 0;
    virtual bool isNtFamily() const = 0;
    // The version text sent to the servers; an installation setting.
    virtual QString osVersionText() const = 0;
    virtual void setOsVersionText(const QString &text) = 0;
    // Firmware facts; empty when unknown.
    virtual QString boardVendor() const = 0;
    virtual QString boardName() const = 0;
    virtual QString systemVendor() const = 0;
    virtual QString productFamily() const = 0;
    // uname(2).
    virtual QString kernelName() const = 0;
    virtual QString kernelRelease() const = 0;
};

// Reads the firmware facts from /sys/class/dmi/id and the kernel facts from uname.
class KXPLATFORM_EXPORT COsFacts : public IOsFacts
{
public:
    static QString defaultOsVersionText() { return QStringLiteral("10"); }

    // dmiDir: the folder of the firmware files (tests point it elsewhere).
    explicit COsFacts(const QString &dmiDir = QStringLiteral("/sys/class/dmi/id"));

    int majorVersion() const override { return 10; }
    int minorVersion() const override { return 0; }
    bool isNtFamily() const override { return true; }
    QString osVersionText() const override;
    void setOsVersionText(const QString &text) override;
    QString boardVendor() const override { return readDmi(QStringLiteral("board_vendor")); }
    QString boardName() const override { return readDmi(QStringLiteral("board_name")); }
    QString systemVendor() const override { return readDmi(QStringLiteral("sys_vendor")); }
    QString productFamily() const override { return readDmi(QStringLiteral("product_family")); }
    QString kernelName() const override;
    QString kernelRelease() const override;

private:
    QString readDmi(const QString &name) const;

    QString m_dmiDir;
    mutable QMutex m_mutex;
    QString m_osVersionText;
};
