#pragma once

#include "runtime/KxCore2Global.h"

#include <QByteArray>
#include <QFileDevice>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// A small INI reader and writer for the settings files. It reads what the Qt settings class
// writes (its key escapes, quoting, backslash escapes and "@@"), but keeps every value as one
// text, so a hand-written "msg_server_ip=a,b" reads back as "a,b" and not as a list. Groups and
// keys keep the order in which they were read or first set; writes go through a temporary file
// and an atomic rename, so a failed write leaves the old file.
class KXCORE2_EXPORT CIniFile
{
public:
    // codecName: the encoding of the file ("UTF-8", "GBK", ...). A file that starts with a
    // UTF-8 byte-order mark is read as UTF-8 whatever the codec.
    explicit CIniFile(const QString &path = QString(), const QByteArray &codecName = "UTF-8");

    QString path() const { return m_path; }
    void setPath(const QString &path) { m_path = path; }

    // Replaces the content with the file's; false (and empty content) when it cannot be read.
    bool load();
    void loadFromData(const QByteArray &data);
    // Writes the content; permissions, when given, are set on the new file (0600 for files that
    // hold credentials).
    bool save(QFileDevice::Permissions permissions = QFileDevice::Permissions());
    QByteArray toData() const;
    QString errorString() const { return m_error; }
    // Lines that were neither a group, a key nor a comment in the last load.
    int malformedLines() const { return m_malformed; }

    void clear();
    QStringList groups() const;
    QStringList keys(const QString &group) const;
    bool contains(const QString &group, const QString &key) const;
    // The text of a key; def when the key is missing.
    QString value(const QString &group, const QString &key, const QString &def = QString()) const;
    // Read the way the settings class converts texts: a bool is false for "", "0" and "false"
    // (any case); a number that does not parse is 0. def when the key is missing.
    bool boolValue(const QString &group, const QString &key, bool def = false) const;
    int intValue(const QString &group, const QString &key, int def = 0) const;

    // Replaces the key's value in place, or appends it to its group (the group is appended when
    // new).
    void setValue(const QString &group, const QString &key, const QString &value);
    void setBool(const QString &group, const QString &key, bool value);
    void setInt(const QString &group, const QString &key, qint64 value);
    void remove(const QString &group, const QString &key);

    // The escapes of the Qt settings class, exposed for tests.
    static QByteArray escapedKey(const QString &key);
    static QString unescapedKey(const QString &key);
    static QString unescapedValue(const QString &raw);

private:
    struct Group
    {
        QString name;
        QList<QPair<QString, QString>> entries;
    };

    Group *findGroup(const QString &name);
    const Group *findGroup(const QString &name) const;
    QByteArray escapedValue(const QString &value) const;

    QString m_path;
    QByteArray m_codecName;
    QList<Group> m_groups;
    QString m_error;
    int m_malformed = 0;
};
