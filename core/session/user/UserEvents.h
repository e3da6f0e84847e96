#pragma once

#include "runtime/CIMBaseEvent.h"
#include "runtime/IMEventField.h"
#include "runtime/KxCore2Global.h"
#include "session/records/CUserLoginHrefParam.h"
#include "session/records/CUserOnlineStatus.h"

#include <QString>
#include <QStringList>

#include <list>
#include <string>

// The events of the user handler: profiles and head photos (400-404), presence (405), the
// app-management login (406), phone areas (407), typing (408), login links (409) and the
// settings cache (124). Each sets its number in its default constructor; copies copy every
// field. Error code 0 is success, 2 a reply that was not JSON or held nothing usable, any other
// value the reply's own code.

// 400: the user's own head photo was uploaded; the path is the local copy.
class KXCORE2_EXPORT CIMUserPortraitUploadedEvent : public CIMBaseEvent
{
public:
    CIMUserPortraitUploadedEvent();
    CIMUserPortraitUploadedEvent(const CIMUserPortraitUploadedEvent &other) = default;
    CIMUserPortraitUploadedEvent &operator=(const CIMUserPortraitUploadedEvent &other) = default;
    ~CIMUserPortraitUploadedEvent() override;

    KX_EVENT_FIELD(QString, UID);
    KX_EVENT_FIELD(QString, PortraiPath);
};

// 401: a head photo is in the local cache.
class KXCORE2_EXPORT CIMUserPortraitFetchedEvent : public CIMBaseEvent
{
public:
    CIMUserPortraitFetchedEvent();
    CIMUserPortraitFetchedEvent(const CIMUserPortraitFetchedEvent &other) = default;
    CIMUserPortraitFetchedEvent &operator=(const CIMUserPortraitFetchedEvent &other) = default;
    ~CIMUserPortraitFetchedEvent() override;

    KX_EVENT_FIELD(QString, UID);
    KX_EVENT_FIELD(QString, PortraiPath);
};

// 402: a profile, as compact JSON text, with the caller's parameter.
class KXCORE2_EXPORT CIMUserInfoFetchedEvent : public CIMBaseEvent
{
public:
    CIMUserInfoFetchedEvent();
    CIMUserInfoFetchedEvent(const CIMUserInfoFetchedEvent &other) = default;
    CIMUserInfoFetchedEvent &operator=(const CIMUserInfoFetchedEvent &other) = default;
    ~CIMUserInfoFetchedEvent() override;

    KX_EVENT_FIELD(QString, UID);
    KX_EVENT_FIELD(QString, UserInfo);
    KX_EVENT_FIELD(QString, userParam);
};

// 403: an extended profile: head photo and signature, with the caller's parameter.
class KXCORE2_EXPORT CIMUserExtInfoFetchedEvent : public CIMBaseEvent
{
public:
    CIMUserExtInfoFetchedEvent();
    CIMUserExtInfoFetchedEvent(const CIMUserExtInfoFetchedEvent &other) = default;
    CIMUserExtInfoFetchedEvent &operator=(const CIMUserExtInfoFetchedEvent &other) = default;
    ~CIMUserExtInfoFetchedEvent() override;

    KX_EVENT_FIELD(QString, UID);
    KX_EVENT_FIELD(QString, PortraitPath);
    KX_EVENT_FIELD(QString, Sign);
    KX_EVENT_FIELD(QString, UserParam);
};

// 404: a signature was changed on the server.
class KXCORE2_EXPORT CIMUserSignUpdatedEvent : public CIMBaseEvent
{
public:
    CIMUserSignUpdatedEvent();
    CIMUserSignUpdatedEvent(const CIMUserSignUpdatedEvent &other) = default;
    CIMUserSignUpdatedEvent &operator=(const CIMUserSignUpdatedEvent &other) = default;
    ~CIMUserSignUpdatedEvent() override;

    KX_EVENT_FIELD(QString, UID);
    KX_EVENT_FIELD(QString, Sign);
};

// 405: presences in reply order (error code 200 with an empty list when the query failed).
class KXCORE2_EXPORT CIMUserOnlineStatusFetchedEvent : public CIMBaseEvent
{
public:
    CIMUserOnlineStatusFetchedEvent();
    CIMUserOnlineStatusFetchedEvent(const CIMUserOnlineStatusFetchedEvent &other) = default;
    CIMUserOnlineStatusFetchedEvent &
    operator=(const CIMUserOnlineStatusFetchedEvent &other) = default;
    ~CIMUserOnlineStatusFetchedEvent() override;

    KX_EVENT_FIELD(std::list<CUserOnlineStatus>, OnlineStatusList);
};

// 406: the app-management login succeeded.
class KXCORE2_EXPORT CIMUserMAMLoginEvent : public CIMBaseEvent
{
public:
    CIMUserMAMLoginEvent();
    CIMUserMAMLoginEvent(const CIMUserMAMLoginEvent &other) = default;
    CIMUserMAMLoginEvent &operator=(const CIMUserMAMLoginEvent &other) = default;
    ~CIMUserMAMLoginEvent() override;
};

// 407: the area of a phone number (UTF-8 texts).
class KXCORE2_EXPORT CIMPhoneAreaGotEvent : public CIMBaseEvent
{
public:
    CIMPhoneAreaGotEvent();
    CIMPhoneAreaGotEvent(const CIMPhoneAreaGotEvent &other) = default;
    CIMPhoneAreaGotEvent &operator=(const CIMPhoneAreaGotEvent &other) = default;
    ~CIMPhoneAreaGotEvent() override;

    KX_EVENT_FIELD(std::string, City);
    KX_EVENT_FIELD(std::string, Province);
    KX_EVENT_FIELD(std::string, Phone);
};

// 408: someone started or stopped typing in a chat (UTF-8 ids).
class KXCORE2_EXPORT CIMInputStatusEvent : public CIMBaseEvent
{
public:
    CIMInputStatusEvent();
    CIMInputStatusEvent(const CIMInputStatusEvent &other) = default;
    CIMInputStatusEvent &operator=(const CIMInputStatusEvent &other) = default;
    ~CIMInputStatusEvent() override;

    KX_EVENT_FIELD(std::string, ChatJid);
    KX_EVENT_FIELD(std::string, Inputer);
    KX_EVENT_FIELD(bool, IsInputting);
};

// 409: the login links of the login form.
class KXCORE2_EXPORT CIMLoginHrefGotEvent : public CIMBaseEvent
{
public:
    CIMLoginHrefGotEvent();
    CIMLoginHrefGotEvent(const CIMLoginHrefGotEvent &other) = default;
    CIMLoginHrefGotEvent &operator=(const CIMLoginHrefGotEvent &other) = default;
    ~CIMLoginHrefGotEvent() override;

    KX_EVENT_FIELD(CUserLoginHrefParam, HrefInfo);
};

// 124: the settings cache changed; the teams and service numbers whose mute may have changed.
class KXCORE2_EXPORT CIMCacheChangedEvent : public CIMBaseEvent
{
public:
    CIMCacheChangedEvent();
    CIMCacheChangedEvent(const CIMCacheChangedEvent &other) = default;
    CIMCacheChangedEvent &operator=(const CIMCacheChangedEvent &other) = default;
    ~CIMCacheChangedEvent() override;

    KX_EVENT_FIELD(QStringList, Groups);
    KX_EVENT_FIELD(QStringList, ServiceNos);
};
