#pragma once

// The personal information window and the pop-ups over a core signed in as alice, with cards
// of every field in the local server's profiles, phone areas and a contact group.

#include "ClientWidgetsX11.h"
#include "KxPeerServer.h"
#include "KxRecordingMainWindow.h"

namespace kxwidgettest {

inline const char kPopupExtras[] = R"({
  "users": [
    {"username": "alice", "sign": "first words",
     "profile": {"uid": "alice", "cn": "Alice Liddell", "gender": "1", "mobile": "13800000009",
                 "mail": "alice@example.com", "positionname": "Lead",
                 "departmentname": "Platform"},
     "contacts": [{"id": 11, "name": "Friends", "type": 1, "members": ["carol"]}]},
    {"username": "bob",
     "profile": {"uid": "bob", "cn": "Bob Builder", "gender": "2", "mobile": "13800000001",
                 "mail": "bob@example.com", "positionname": "Engineer",
                 "departmentname": "Platform Services", "employeenumber": "E-042",
                 "telephonenumber": "0571-1234",
                 "contactExtras": "{\"short_tel\":\"6001\",\"short_phone\":\"77001\",\"address\":\"Building 3\"}"}},
    {"username": "carol", "profile": {"uid": "carol", "cn": "Carol", "positionname": ""}}
  ],
  "phoneAreas": {"13800000001": {"city": "Hangzhou", "province": "Zhejiang"},
                 "13900000002": {"city": "Suzhou", "province": "Jiangsu"}}
})";

class PopupsX11 : public AliceWidgetsX11
{
protected:
    const char *fixture() const override
    {
        static const QByteArray json = kxtest::peerFixtureWith(kPopupExtras);
        return json.constData();
    }
    kxclienttest::InstalledMainWindow mainWindow;
};

} // namespace kxwidgettest
