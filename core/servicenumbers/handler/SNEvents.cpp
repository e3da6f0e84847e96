/*
 * Gives each service-number event its type number and nothing else. A constructor passes one
 * IMEVENT_SN constant to CIMBaseEvent and sets no payload, so whoever posts the event has to fill
 * its fields first. The destructors are defaulted here, out of line, because the header only
 * declares them.
 */
#include "servicenumbers/handler/SNEvents.h"

#include "runtime/IMEventType.h"

CIMSNAllListFetechedEvent::CIMSNAllListFetechedEvent()
    : CIMBaseEvent(IMEVENT_SN_ALL_LIST_FETECHED)
{
}
CIMSNAllListFetechedEvent::~CIMSNAllListFetechedEvent() = default;

CIMSNMyListGot::CIMSNMyListGot()
    : CIMBaseEvent(IMEVENT_SN_MY_LIST_GOT)
{
}
CIMSNMyListGot::~CIMSNMyListGot() = default;

CIMSNInfoGotEvent::CIMSNInfoGotEvent()
    : CIMBaseEvent(IMEVENT_SN_INFO_GOT)
{
}
CIMSNInfoGotEvent::~CIMSNInfoGotEvent() = default;

// Carries the same single field as CIMSNUnSubEvent, so a listener tells subscribing from
// unsubscribing by the type number set here.
CIMSNSubEvent::CIMSNSubEvent()
    : CIMBaseEvent(IMEVENT_SN_SUB)
{
}
CIMSNSubEvent::~CIMSNSubEvent() = default;

CIMSNCustomerMenuGotEvent::CIMSNCustomerMenuGotEvent()
    : CIMBaseEvent(IMEVENT_SN_CUSTOMER_MENU_GOT)
{
}
CIMSNCustomerMenuGotEvent::~CIMSNCustomerMenuGotEvent() = default;

CIMSNUnReadedListGotEvent::CIMSNUnReadedListGotEvent()
    : CIMBaseEvent(IMEVENT_SN_UN_READED_LIST_GOT)
{
}
CIMSNUnReadedListGotEvent::~CIMSNUnReadedListGotEvent() = default;

CIMSNUnSubEvent::CIMSNUnSubEvent()
    : CIMBaseEvent(IMEVENT_SN_UN_SUB)
{
}
CIMSNUnSubEvent::~CIMSNUnSubEvent() = default;

CIMSNSearchByKeywordEvent::CIMSNSearchByKeywordEvent()
    : CIMBaseEvent(IMEVENT_SN_SEARCH_BY_KEYWORD)
{
}
CIMSNSearchByKeywordEvent::~CIMSNSearchByKeywordEvent() = default;

CIMSNHisGotEvent::CIMSNHisGotEvent()
    : CIMBaseEvent(IMEVENT_SN_HIS_GOT)
{
}
CIMSNHisGotEvent::~CIMSNHisGotEvent() = default;

CIMSNAutoReplyGotEvent::CIMSNAutoReplyGotEvent()
    : CIMBaseEvent(IMEVENT_SN_AUTO_REPLY_GOT)
{
}
CIMSNAutoReplyGotEvent::~CIMSNAutoReplyGotEvent() = default;

// Its field has the same name as the one in CIMSNAutoReplyGotEvent but another type, so a listener
// must go by the event number before it casts.
CIMSNKeywordReplyGotEvent::CIMSNKeywordReplyGotEvent()
    : CIMBaseEvent(IMEVENT_SN_KEYWORD_REPLY_GOT)
{
}
CIMSNKeywordReplyGotEvent::~CIMSNKeywordReplyGotEvent() = default;

CIMSNImageTextGotEvent::CIMSNImageTextGotEvent()
    : CIMBaseEvent(IMEVENT_SN_IMAGE_TEXT_GOT)
{
}
CIMSNImageTextGotEvent::~CIMSNImageTextGotEvent() = default;

CIMSNIconGotEvent::CIMSNIconGotEvent()
    : CIMBaseEvent(IMEVENT_SN_ICON_GOT)
{
}
CIMSNIconGotEvent::~CIMSNIconGotEvent() = default;
