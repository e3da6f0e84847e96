/*
 * Answers questions about the system from three sources: constants, two texts that can be replaced
 * at run time, and facts read from the machine at each call. The firmware getters share readDmi(),
 * each naming one file in the configured folder.
 */
#pragma once

#include "platform/IOsFacts.h"
#include "platform/KxPlatformGlobal.h"

#include <QMutex>
#include <QString>

// Reads the firmware facts from /sys/class/dmi/id and the kernel facts from uname.
class KXPLATFORM_EXPORT COsFacts : public IOsFacts
{
public:
    static QString defaultOsVersionText() { return QStringLiteral("10"); }
    static QString defaultOsName() { return QStringLiteral("Windows"); }

    // dmiDir: the folder of the firmware files (tests point it elsewhere).
    explicit COsFacts(const QString &dmiDir = QStringLiteral("/sys/class/dmi/id"));

    // The numbers are independent of setOsVersionText(): a changed text leaves them at 10 and 0.
    int majorVersion() const override { return 10; }
    int minorVersion() const override { return 0; }
    bool isNtFamily() const override { return true; }
    QString osVersionText() const override;
    void setOsVersionText(const QString &text) override;
    QString osName() const override;
    void setOsName(const QString &name) override;
    QString boardVendor() const override { return readDmi(QStringLiteral("board_vendor")); }
    QString boardName() const override { return readDmi(QStringLiteral("board_name")); }
    QString systemVendor() const override { return readDmi(QStringLiteral("sys_vendor")); }
    QString productFamily() const override { return readDmi(QStringLiteral("product_family")); }
    QString kernelName() const override;
    QString kernelRelease() const override;

private:
    QString readDmi(const QString &name) const;

    QString m_dmiDir;
    // Guards the two texts below; mutable so that the const getters can lock it. m_dmiDir is set
    // only in the constructor and needs no lock.
    mutable QMutex m_mutex;
    QString m_osVersionText;
    QString m_osName;
};
