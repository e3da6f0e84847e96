#pragma once

// The local server of the tests that run alice and bob as two client programs: each has the
// other as a contact, and a directory lists them (the message events wait for its first
// download). A colleague of neither (carol) is added where a test needs a third user.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRect>
#include <QString>

namespace kxchattest {

inline const char kTwoClientsFixture[] = R"({
  "enterprise": {"appKey": "velka-test"},
  "im": {"key": "VelkaTestKey0001"},
  "servers": {"user_server": {"ip": "127.0.0.1"}, "file_server": {"ip": "127.0.0.1"},
              "map_server": {}},
  "users": [
    {"username": "alice", "password": "alice-pass", "accessToken": "alice-token",
     "profile": {"uid": "alice", "cn": "Alice Liddell"},
     "contacts": [{"id": 11, "name": "Friends", "type": 1, "members": ["bob"]}]},
    {"username": "bob", "password": "bob-pass", "accessToken": "bob-token",
     "profile": {"uid": "bob", "cn": "Bob Builder"},
     "contacts": [{"id": 12, "name": "Friends", "type": 1, "members": ["alice"]}]}
  ],
  "directory": {
    "departments": [{"departmentNumber": "0", "departmentName": "Velka", "displayName": "Velka",
                     "parentId": "", "isRoot": "1", "displayId": 0}],
    "users": [{"uid": "alice", "cn": "Alice Liddell", "departmentnumber": "0", "empstatus": "1"},
              {"uid": "bob", "cn": "Bob Builder", "departmentnumber": "0", "empstatus": "1"}]
  }
})";

// The same with carol, in the directory and able to sign in, in nobody's contacts.
inline QByteArray twoClientsAndCarolFixture()
{
    QJsonObject root = QJsonDocument::fromJson(kTwoClientsFixture).object();
    QJsonArray users = root.value(QStringLiteral("users")).toArray();
    users.append(QJsonObject { { "username", "carol" }, { "password", "carol-pass" },
        { "accessToken", "carol-token" },
        { "profile", QJsonObject { { "uid", "carol" }, { "cn", "Carol Danvers" } } } });
    root.insert(QStringLiteral("users"), users);
    QJsonObject directory = root.value(QStringLiteral("directory")).toObject();
    QJsonArray listed = directory.value(QStringLiteral("users")).toArray();
    listed.append(QJsonObject { { "uid", "carol" }, { "cn", "Carol Danvers" },
        { "departmentnumber", "0" }, { "empstatus", "1" } });
    directory.insert(QStringLiteral("users"), listed);
    root.insert(QStringLiteral("directory"), directory);
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

// One window of a client for a failure message: "id "title" x,y wxh".
inline QString windowLine(unsigned long window, const QString &title, const QRect &g)
{
    return QStringLiteral("%1 \"%2\" %3,%4 %5x%6")
        .arg(window)
        .arg(title)
        .arg(g.x())
        .arg(g.y())
        .arg(g.width())
        .arg(g.height());
}

} // namespace kxchattest
