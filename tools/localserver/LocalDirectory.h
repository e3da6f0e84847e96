#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <cstdint>

// The enterprise directory as the local test server keeps it: departments and users from the
// fixture's "directory" section or from a deterministic generator, and the two packages the
// user service hands out (a zip holding one file of length-prefixed protobuf records). The
// protobuf and the zip are written here, by the server's own small encoder, never by the
// client's generated classes.
class CLocalDirectory
{
public:
    // One department or user: field number -> value (texts, and the users' displayId as a
    // number in field 7).
    struct Record
    {
        QMap<int, QByteArray> texts;
        bool hasDisplayId = false;
        int32_t displayId = 0;
    };

    // departments x users with a fixed seed: an eight-way tree of departments "1", "2", ... and
    // users "u000001", ... spread over them, with Chinese names and their pinyin.
    static CLocalDirectory generate(int departments, int users, uint32_t seed = 20260101u);
    // The "directory" object: "generate": {"departments", "users", "seed"}, or "departments"
    // and "users" arrays whose keys are the package fields' names.
    static CLocalDirectory fromJson(const QJsonObject &directory);

    int departmentCount() const { return m_depts.size(); }
    int userCount() const { return m_users.size(); }
    const QList<Record> &departments() const { return m_depts; }
    const QList<Record> &users() const { return m_users; }
    void addDepartment(const Record &record) { m_depts.append(record); }
    void addUser(const Record &record) { m_users.append(record); }

    // The records of a package, each a varint length and the message; damagedRecord (1-based,
    // 0 none) is replaced by bytes no message parses from.
    static QByteArray encodeRecords(const QList<Record> &records, int damagedRecord = 0);
    static QByteArray encodeMessage(const Record &record);
    // A zip archive holding one entry of that name; empty when it cannot be written.
    static QByteArray zipOne(const QString &entryName, const QByteArray &contents);

    QByteArray departmentPackage(int damagedRecord = 0) const;
    QByteArray userPackage(int damagedRecord = 0) const;

private:
    QList<Record> m_depts;
    QList<Record> m_users;
};
