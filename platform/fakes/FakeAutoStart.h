/*
 * Keeps autostart entries in a map from name to program path and lets a caller refuse writes.
 * Registering and unregistering obey m_canWrite, while setEntry fills the map directly, neither
 * refused nor counted.
 */
#pragma once

#include "platform/IAutoStart.h"

#include <QMap>

// Autostart entries in memory; writing can be refused.
class FakeAutoStart : public IAutoStart
{
public:
    bool canWrite() const override { return m_canWrite; }
    QString registeredProgram(const QString &name) const override { return m_entries.value(name); }
    bool registerProgram(const QString &name, const QString &programPath) override
    {
        // Attempts are counted before the check, so refused ones are included.
        ++m_writes;
        if (!m_canWrite)
            return false;
        m_entries[name] = programPath;
        return true;
    }
    bool unregisterProgram(const QString &name) override
    {
        ++m_writes;
        // Removing an absent entry succeeds even when writing is refused, as there is nothing to
        // change.
        if (!m_canWrite)
            return !m_entries.contains(name);
        m_entries.remove(name);
        return true;
    }

    void setCanWrite(bool canWrite) { m_canWrite = canWrite; }
    void setEntry(const QString &name, const QString &program) { m_entries[name] = program; }
    int writes() const { return m_writes; }

private:
    bool m_canWrite = true;
    QMap<QString, QString> m_entries;
    int m_writes = 0;
};
