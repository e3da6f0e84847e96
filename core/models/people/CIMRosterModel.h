#pragma once

#include "runtime/KxCore2Global.h"

#include <QList>
#include <QString>
#include <QVector>

#include <cstdint>
#include <vector>

// Presence shown for a contact: 0 is not online.
using RosterPresenceShow = int;

// The server's group type; it may send kinds this client does not know (they sort like custom
// groups), so any number is a value of it.
enum ROSTER_GROUP_TYPE : int32_t {
    ROSTER_GROUP_MYDEVICE = 0, // fixed, id -1
    ROSTER_GROUP_DEFAULT = 1,
    ROSTER_GROUP_CUSTOM = 2,
    ROSTER_GROUP_SERVICE = 4, // fixed, id -2
};

// One contact (or a fixed entry: the own phone, a service number).
class KXCORE2_EXPORT CIMRosterItem
{
public:
    CIMRosterItem();
    explicit CIMRosterItem(const QString &uid);
    CIMRosterItem(const CIMRosterItem &other) = default;
    CIMRosterItem &operator=(const CIMRosterItem &other) = default;
    ~CIMRosterItem();

    // A user of another app whose key is not among the signed-in user's cross-app keys.
    static bool IsOutUser(const QString &id);
    // The entry of the signed-in user himself (his phone).
    bool isMyphone() const;
    // A new heap copy; the caller owns it.
    CIMRosterItem *clone() const { return new CIMRosterItem(*this); }

    QString getUID() const { return m_strUID; }
    void setUID(const QString &v) { m_strUID = v; }
    QString getName() const { return m_strName; }
    void setName(const QString &v) { m_strName = v; }
    int getGroupId() const { return m_nGroupId; }
    void setGroupId(int v) { m_nGroupId = v; }
    RosterPresenceShow getShowStatus() const { return m_nShowStatus; }
    void setShowStatus(RosterPresenceShow v) { m_nShowStatus = v; }
    int isBlocked() const { return m_bBlocked ? 1 : 0; }
    void setBlocked(bool v) { m_bBlocked = v; }
    int isStatic() const { return m_bStatic ? 1 : 0; }
    void setStatic(bool v) { m_bStatic = v; }
    bool isService() const { return m_bService; }
    void setIsService(bool v) { m_bService = v; }

private:
    QString m_strUID;
    QString m_strName;
    int m_nGroupId = 0;
    RosterPresenceShow m_nShowStatus = 0;
    bool m_bBlocked = false;
    bool m_bStatic = false;
    bool m_bService = false;
};

// A contact group with the items it owns.
class KXCORE2_EXPORT CIMRosterGroup
{
public:
    CIMRosterGroup();
    CIMRosterGroup(int id, const QString &name, ROSTER_GROUP_TYPE type);
    // Copies own copies of the items.
    CIMRosterGroup(const CIMRosterGroup &other);
    CIMRosterGroup &operator=(const CIMRosterGroup &other);
    ~CIMRosterGroup();

    // The held item of that uid, or a new one in this group.
    CIMRosterItem *addItem(const QString &uid);
    // Takes the item as it is (no duplicate test); null is ignored.
    void addItem(CIMRosterItem *item);
    CIMRosterItem *findItem(const QString &uid) const;
    bool removeItem(const QString &uid);
    void clearItems(bool deleteItems);
    void refeshOnlineInfo();
    void onPresenceChanged(CIMRosterItem *item, RosterPresenceShow show);
    void getGroupInfo(int &total, int &online) const;

    int getGroupId() const { return m_nGroupId; }
    QString getGroupName() const { return m_strGroupName; }
    void setGroupName(const QString &v) { m_strGroupName = v; }
    ROSTER_GROUP_TYPE getGroupType() const { return m_eGroupType; }
    std::vector<CIMRosterItem *> *getAllItems() { return &m_items; }

private:
    void copyItemsFrom(const CIMRosterGroup &other);

    int m_nGroupId = 0;
    QString m_strGroupName;
    ROSTER_GROUP_TYPE m_eGroupType = ROSTER_GROUP_DEFAULT;
    int m_nOnlineCount = 0;
    std::vector<CIMRosterItem *> m_items; // owned
};

// The signed-in user's contact groups in display order: the my-device group first, the
// default group behind it, the others after, the service-number group last. Pointers handed
// out stay owned by the model. GUI thread only.
class KXCORE2_EXPORT CIMRosterModel
{
public:
    CIMRosterModel();
    CIMRosterModel(const CIMRosterModel &other);
    CIMRosterModel &operator=(const CIMRosterModel &other);
    ~CIMRosterModel();

    // A held id comes back emptied, with its name and type.
    CIMRosterGroup *addGroup(int id, const QString &name, ROSTER_GROUP_TYPE type);
    bool addMyDeviceGroup();
    bool addSNGroup();
    CIMRosterGroup *findGroup(int id) const;
    QString getGroupName(int id) const;
    void changeGroupName(int id, const QString &name);
    void removeGroup(int id);
    void clear();
    void getAllGroups(QVector<CIMRosterGroup *> &out) const;
    void getAllGroupIds(QList<int> &out, bool withFixed) const;
    int getDefaultGroupId() const;
    bool isStaticGroup(int id) const { return id == -1; }
    int getGroupItems(int id, QVector<CIMRosterItem *> &out) const;
    void getGroupMemberStatus(int id, int &total, int &online) const;
    CIMRosterItem *findItemByUID(const QString &uid) const;
    bool isStaticItem(const QString &uid) const;
    // Only in the first group that holds the uid.
    void deleteItemByUID(const QString &uid);
    // Contacts (no fixed entries) whose name, card name, pinyin or initials hold the key.
    bool searchUserList(QString key, QList<CIMRosterItem> &out) const;

private:
    std::vector<CIMRosterGroup *> m_groups; // owned
};
