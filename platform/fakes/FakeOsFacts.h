/*
 * Answers each machine fact from a public field that a test can assign before running the code
 * under test. Nothing is read from the real system. The two setters write the same fields, so a
 * text set through the interface comes back from the matching getter.
 */
#pragma once

#include "platform/IOsFacts.h"

// Machine facts set by the test.
class FakeOsFacts : public IOsFacts
{
public:
    int majorVersion() const override { return majorVer; }
    int minorVersion() const override { return minorVer; }
    bool isNtFamily() const override { return ntFamily; }
    QString osVersionText() const override { return versionText; }
    void setOsVersionText(const QString &text) override { versionText = text; }
    QString osName() const override { return os_name; }
    void setOsName(const QString &name) override { os_name = name; }
    QString boardVendor() const override { return board_vendor; }
    QString boardName() const override { return board_name; }
    QString systemVendor() const override { return sys_vendor; }
    QString productFamily() const override { return product_family; }
    QString kernelName() const override { return kernel_name; }
    QString kernelRelease() const override { return kernel_release; }
    quint32 systemLocaleId() const override { return localeId; }

    int majorVer = 10;
    int minorVer = 0;
    bool ntFamily = true;
    QString versionText = QStringLiteral("10");
    QString os_name = QStringLiteral("Windows");
    // The board, system and product texts start empty, so code that looks at them sees a machine
    // that reports nothing until a test fills them in.
    QString board_vendor;
    QString board_name;
    QString sys_vendor;
    QString product_family;
    QString kernel_name = QStringLiteral("Linux");
    QString kernel_release = QStringLiteral("6.1.0");
    quint32 localeId = 0x0409; // English, United States
};
