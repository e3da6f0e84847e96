/*
 * Returns default and system browser strings set by the constructor or the setters, and counts the
 * queries for the default one.
 */
#pragma once

#include "platform/IDefaultBrowser.h"

class FakeDefaultBrowser : public IDefaultBrowser
{
public:
    FakeDefaultBrowser(
        const QString &defaultBrowser = QString(), const QString &systemBrowser = QString())
        : m_default(defaultBrowser)
        , m_system(systemBrowser)
    {
    }
    QString defaultBrowser() const override
    {
        ++m_asked;
        return m_default;
    }
    QString systemBrowser() const override { return m_system; }

    void setDefaultBrowser(const QString &program) { m_default = program; }
    void setSystemBrowser(const QString &program) { m_system = program; }
    int timesAsked() const { return m_asked; }

private:
    QString m_default;
    QString m_system;
    /* Mutable because defaultBrowser() is const yet has to count; calls to systemBrowser() are not
       counted. */
    mutable int m_asked = 0;
};
