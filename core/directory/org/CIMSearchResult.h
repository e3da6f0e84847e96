/*
 * Carries the answer of one local search from the searching code to its listeners: a parameter
 * object gathers the key and one list per source, and an event wraps it together with the asker's
 * parameter. Both are plain value holders without locking, so whoever fills a result from several
 * threads has to guard it. A list that is never set stays empty and looks the same as a source
 * without matches.
 */
#pragma once

#include "directory/types/CIMOrgUserParam.h"
#include "models/people/CIMRosterModel.h"
#include "runtime/CIMBaseEvent.h"
#include "runtime/KxCore2Global.h"
#include "servicenumbers/CSNRecords.h"
#include "teams/CTeamParam.h"

#include <QList>
#include <QString>

// The result of one local search: the key and the lists of the sources.
class KXCORE2_EXPORT CIMSearchResultParam
{
public:
    QString GetSearchText() const { return m_strSearchText; }
    void SetSearchText(const QString &text) { m_strSearchText = text; }
    // The list getters return by value. QList shares its data until one side changes it, so
    // reading is cheap and editing the returned list leaves the result alone.
    QList<CIMOrgUserParam> GetOrgResultObj() const { return m_orgResult; }
    // The list setters take their argument by value and move it in, so a caller that is done with
    // its list can pass it with std::move and avoid a copy.
    void SetOrgResultObj(QList<CIMOrgUserParam> list) { m_orgResult = std::move(list); }
    QList<CIMRosterItem> GetUserResultObj() const { return m_userResult; }
    void SetUserResultObj(QList<CIMRosterItem> list) { m_userResult = std::move(list); }
    QList<CTeamParam> GeGroupResultObj() const { return m_groupResult; }
    void SetGroupResultObj(QList<CTeamParam> list) { m_groupResult = std::move(list); }
    // Discussions have the same element type as groups; only the list they are put in tells them
    // apart.
    QList<CTeamParam> GeDiscussionResultObj() const { return m_discussionResult; }
    void SetDiscussionResultObj(QList<CTeamParam> list) { m_discussionResult = std::move(list); }
    QList<CSNListItemInfo> GetServiceNoResultObj() const { return m_serviceNoResult; }
    void SetServiceNoResultObj(QList<CSNListItemInfo> list) { m_serviceNoResult = std::move(list); }
    QString getSearchID() const { return m_strSearchId; }
    void setSearchID(const QString &id) { m_strSearchId = id; }

private:
    QString m_strSearchText;
    QList<CIMOrgUserParam> m_orgResult;
    QList<CIMRosterItem> m_userResult;
    QList<CTeamParam> m_groupResult;
    QList<CTeamParam> m_discussionResult;
    QList<CSNListItemInfo> m_serviceNoResult;
    QString m_strSearchId;
};

// 600: the result of a local search, with the asker's user parameter handed back untouched: an
// id, not an object (CIMAskerId).
class KXCORE2_EXPORT CIMSearchResultEvent : public CIMBaseEvent
{
public:
    CIMSearchResultEvent();
    // Copying the event copies the pointer value of the user parameter, not anything behind it.
    CIMSearchResultEvent(const CIMSearchResultEvent &other) = default;
    CIMSearchResultEvent &operator=(const CIMSearchResultEvent &other) = default;
    ~CIMSearchResultEvent() override;

    // Returns a copy, so changing it does not alter the event; use setInfo() for that.
    CIMSearchResultParam getInfo() const { return m_info; }
    void setInfo(const CIMSearchResultParam &info) { m_info = info; }
    void *getUserParam() const { return m_pUserParam; }
    void setUserParam(void *param) { m_pUserParam = param; }

private:
    CIMSearchResultParam m_info;
    // Null until set. The event neither reads through it nor frees it.
    void *m_pUserParam = nullptr;
};
