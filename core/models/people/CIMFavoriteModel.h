#pragma once

#include "runtime/KxCore2Global.h"

#include <QList>
#include <QString>

#include <json/json.h>

#include <cstdint>
#include <vector>

// Groups of other kinds may come from stored data: any number is a value of it.
enum FAVORITE_GROUP_TYPE : int32_t {
    FAVORITE_GROUP_DEFAULT = 0, // the only kind the system makes
};

// One favourite: a saved message or link.
class KXCORE2_EXPORT CIMFavoriteItem
{
public:
    CIMFavoriteItem();
    // Type 1 (a message), group 0.
    explicit CIMFavoriteItem(const QString &favoriteId);
    CIMFavoriteItem(const CIMFavoriteItem &other) = default;
    CIMFavoriteItem &operator=(const CIMFavoriteItem &other) = default;
    ~CIMFavoriteItem();

    // An element of the list answer. "favoriteType" is "<kind>_<number>": the number is the
    // type (0 when it is no number); without "_" the type stays. False on a member of the
    // wrong JSON type, keeping what was read.
    bool getFromJson(const Json::Value &value);
    // A new heap copy; the caller owns it.
    CIMFavoriteItem *clone() const { return new CIMFavoriteItem(*this); }

    QString getFavoriteId() const { return m_strFavoriteId; }
    void setFavoriteId(const QString &v) { m_strFavoriteId = v; }
    int getGroupId() const { return m_nGroupId; }
    void setGroupId(int v) { m_nGroupId = v; }
    int getType() const { return m_nType; }
    void setType(int v) { m_nType = v; }
    QString getUserId() const { return m_strUserId; }
    void setUserId(const QString &v) { m_strUserId = v; }
    QString getUserName() const { return m_strUserName; }
    void setUserName(const QString &v) { m_strUserName = v; }
    QString getBody() const { return m_strBody; }
    void setBody(const QString &v) { m_strBody = v; }
    QString getTime() const { return m_strTime; }
    void setTime(const QString &v) { m_strTime = v; }

private:
    QString m_strFavoriteId;
    int m_nGroupId = 0;
    int m_nType = 0;
    QString m_strUserId;
    QString m_strUserName;
    QString m_strBody;
    QString m_strTime;
};

// A favourite group with its items, in insertion order, and the paging of the last answer.
class KXCORE2_EXPORT CIMFavoriteGroup
{
public:
    CIMFavoriteGroup();
    CIMFavoriteGroup(int id, const QString &name, FAVORITE_GROUP_TYPE type);
    CIMFavoriteGroup(const CIMFavoriteGroup &other) = default;
    CIMFavoriteGroup &operator=(const CIMFavoriteGroup &other) = default;
    ~CIMFavoriteGroup();

    // A held item of the same id is removed first, so a re-added favourite moves to the end.
    void addItem(CIMFavoriteItem &item);
    bool findItem(const QString &id, CIMFavoriteItem &out) const;
    bool removeItem(const QString &id);
    void clearItems() { m_items.clear(); }
    // The server holds more than the group does.
    bool hasMoreData() const;

    int getGroupId() const { return m_nGroupId; }
    QString getGroupName() const { return m_strGroupName; }
    void setGroupName(const QString &v) { m_strGroupName = v; }
    FAVORITE_GROUP_TYPE getGroupType() const { return m_eGroupType; }
    int getFirstPage() const { return m_nFirstPage; }
    void setFirstPage(int v) { m_nFirstPage = v; }
    int getPageNum() const { return m_nPageNum; }
    void setPageNum(int v) { m_nPageNum = v; }
    int getLastPage() const { return m_nLastPage; }
    void setLastPage(int v) { m_nLastPage = v; }
    int getTotalItemCounts() const { return m_nTotalItemCounts; }
    void setTotalItemCounts(int v) { m_nTotalItemCounts = v; }
    QList<CIMFavoriteItem> &getAllItems() { return m_items; }

private:
    int m_nGroupId = 0;
    QString m_strGroupName;
    FAVORITE_GROUP_TYPE m_eGroupType = FAVORITE_GROUP_DEFAULT;
    int m_nFirstPage = 0;
    int m_nPageNum = 0;
    int m_nLastPage = 0;
    int m_nTotalItemCounts = 0;
    QList<CIMFavoriteItem> m_items;
};

// One page of the favourites list answer ("data").
class KXCORE2_EXPORT CIMFavoriteFetchList
{
public:
    CIMFavoriteFetchList();
    CIMFavoriteFetchList(const CIMFavoriteFetchList &other) = default;
    CIMFavoriteFetchList &operator=(const CIMFavoriteFetchList &other) = default;
    virtual ~CIMFavoriteFetchList();

    // Items that do not read are left out; false only on a counter of the wrong type.
    virtual bool getFromJson(const Json::Value &value);

    int getFirstPage() const { return m_nFirstPage; }
    void setFirstPage(int v) { m_nFirstPage = v; }
    int getLastPage() const { return m_nLastPage; }
    void setLastPage(int v) { m_nLastPage = v; }
    int getPageNum() const { return m_nPageNum; }
    void setPageNum(int v) { m_nPageNum = v; }
    int getSize() const { return m_nSize; }
    void setSize(int v) { m_nSize = v; }
    int getTotal() const { return m_nTotal; }
    void setTotal(int v) { m_nTotal = v; }
    QList<CIMFavoriteItem> &getItems() { return m_items; }
    void setItems(const QList<CIMFavoriteItem> &v) { m_items = v; }

private:
    int m_nFirstPage = 0;
    int m_nLastPage = 0;
    int m_nPageNum = 0;
    int m_nSize = 0;
    int m_nTotal = 0;
    QList<CIMFavoriteItem> m_items;
};

// The whole favourites list answer: "code", "msg" and the page in "data".
class KXCORE2_EXPORT CIMFavoriteFetchResult
{
public:
    CIMFavoriteFetchResult();
    CIMFavoriteFetchResult(const CIMFavoriteFetchResult &other) = default;
    CIMFavoriteFetchResult &operator=(const CIMFavoriteFetchResult &other) = default;
    virtual ~CIMFavoriteFetchResult();

    virtual bool getFromJson(const Json::Value &value);

    int getResultCode() const { return m_nResultCode; }
    void setResultCode(int v) { m_nResultCode = v; }
    QString getResultMsg() const { return m_strResultMsg; }
    void setResultMsg(const QString &v) { m_strResultMsg = v; }
    CIMFavoriteFetchList &getItems() { return m_page; }

private:
    int m_nResultCode = 0;
    QString m_strResultMsg;
    CIMFavoriteFetchList m_page;
};

// The user's favourite groups, in order; group ids are unique. GUI thread only.
class KXCORE2_EXPORT CIMFavoriteModel
{
public:
    CIMFavoriteModel();
    CIMFavoriteModel(const CIMFavoriteModel &other);
    CIMFavoriteModel &operator=(const CIMFavoriteModel &other);
    ~CIMFavoriteModel();

    // A held id comes back emptied, its name, type and paging kept. A new default group goes
    // first, any other at the end.
    CIMFavoriteGroup *addGroup(int id, const QString &name, FAVORITE_GROUP_TYPE type);
    CIMFavoriteGroup *findGroup(int id) const;
    QString getGroupName(int id) const;
    void removeGroup(int id);
    void clear();
    void getAllGroupIds(QList<int> &out) const;
    int getDefaultGroupId() const;
    int getGroupItems(int id, QList<CIMFavoriteItem> &out) const;
    // The match of the last group that holds one.
    bool findItemByID(const QString &id, CIMFavoriteItem &out) const;
    // Only in the first group that holds it.
    void deleteItemByID(const QString &id);

private:
    std::vector<CIMFavoriteGroup *> m_groups; // owned
};
