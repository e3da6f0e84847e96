/*
 * Declares the events that carry service-number results to listeners. A local macro gives them all
 * the same constructor, copy and destructor declarations, and KX_EVENT_FIELD then adds the
 * payload, which is either a whole record or result, or a Sid. The two list events have no
 * payload. The macro is undefined at the end, so it does not leak into files that include this
 * one.
 */
#pragma once

#include "runtime/CIMBaseEvent.h"
#include "runtime/IMEventField.h"
#include "runtime/KxCore2Global.h"
#include "servicenumbers/CSNRecords.h"
#include "servicenumbers/CSNResults.h"

#include <QList>
#include <QString>

// The service-number events (1200-1215). Error code and message stay 0 and empty.
#define KX_SN_EVENT(Class)                                                                       \
public:                                                                                          \
    Class();                                                                                     \
    Class(const Class &other) = default;                                                         \
    Class &operator=(const Class &other) = default;                                              \
    ~Class() override;

// 1200 and 1201: never posted.
class KXCORE2_EXPORT CIMSNAllListFetechedEvent : public CIMBaseEvent
{
    // The macro switches the class to public, without which the constructor would be private. Its
    // declared copy operations and destructor also suppress the implicit moves, so moving an event
    // copies it.
    KX_SN_EVENT(CIMSNAllListFetechedEvent)
};

class KXCORE2_EXPORT CIMSNMyListGot : public CIMBaseEvent
{
    KX_SN_EVENT(CIMSNMyListGot)
};

// 1202: a service number's details.
class KXCORE2_EXPORT CIMSNInfoGotEvent : public CIMBaseEvent
{
    KX_SN_EVENT(CIMSNInfoGotEvent)
    KX_EVENT_FIELD(CSNListItemInfo, SNInfo);
};

// 1203: a subscribe reply.
class KXCORE2_EXPORT CIMSNSubEvent : public CIMBaseEvent
{
    // Holds the Sid alone; a listener that needs the subscribed record has to get it elsewhere.
    KX_SN_EVENT(CIMSNSubEvent)
    KX_EVENT_FIELD(int32_t, Sid);
};

// 1204.
class KXCORE2_EXPORT CIMSNCustomerMenuGotEvent : public CIMBaseEvent
{
    KX_SN_EVENT(CIMSNCustomerMenuGotEvent)
    KX_EVENT_FIELD(CSNCustomerMenu, MenuInfo);
};

// 1205.
class KXCORE2_EXPORT CIMSNUnReadedListGotEvent : public CIMBaseEvent
{
    KX_SN_EVENT(CIMSNUnReadedListGotEvent)
    KX_EVENT_FIELD(CSNUnReadPushMsgResult, UnReadedItems);
};

// 1208: an unsubscribe reply.
class KXCORE2_EXPORT CIMSNUnSubEvent : public CIMBaseEvent
{
    KX_SN_EVENT(CIMSNUnSubEvent)
    KX_EVENT_FIELD(int32_t, Sid);
};

// 1209.
class KXCORE2_EXPORT CIMSNSearchByKeywordEvent : public CIMBaseEvent
{
    KX_SN_EVENT(CIMSNSearchByKeywordEvent)
    KX_EVENT_FIELD(QList<CSNListItemInfo>, ResultItems);
};

// 1210.
class KXCORE2_EXPORT CIMSNHisGotEvent : public CIMBaseEvent
{
    KX_SN_EVENT(CIMSNHisGotEvent)
    KX_EVENT_FIELD(CSNHisPushMsgResult, HisItems);
};

// 1211.
class KXCORE2_EXPORT CIMSNAutoReplyGotEvent : public CIMBaseEvent
{
    KX_SN_EVENT(CIMSNAutoReplyGotEvent)
    KX_EVENT_FIELD(CSNAutoReplyResult, Reply);
};

// 1212.
class KXCORE2_EXPORT CIMSNKeywordReplyGotEvent : public CIMBaseEvent
{
    KX_SN_EVENT(CIMSNKeywordReplyGotEvent)
    KX_EVENT_FIELD(CSNKeywordReplyResult, Reply);
};

// 1213.
class KXCORE2_EXPORT CIMSNImageTextGotEvent : public CIMBaseEvent
{
    KX_SN_EVENT(CIMSNImageTextGotEvent)
    KX_EVENT_FIELD(CSNGetImageTextResult, Result);
};

// 1215: an icon was downloaded to the file.
class KXCORE2_EXPORT CIMSNIconGotEvent : public CIMBaseEvent
{
    // One event stands for one icon, and Sid tells which service number it belongs to when several
    // downloads overlap.
    KX_SN_EVENT(CIMSNIconGotEvent)
    KX_EVENT_FIELD(int32_t, Sid);
    // A path and not the image data, so the listener has to load the file itself.
    KX_EVENT_FIELD(QString, IconPath);
};

#undef KX_SN_EVENT
