/*
 * Builds the message events and settles who owns what they carry. Each constructor fixes the event
 * type passed to the base class. Events built on CIMMessageItemEvent own a heap-allocated message
 * item that is deleted with them; the others derive straight from CIMBaseEvent, hold values and
 * are copied member by member.
 */
#include "store/messages/CIMMessageEvents.h"

CIMMessageItemEvent::CIMMessageItemEvent(IMEVENT_TYPE type)
    : CIMBaseEvent(type)
{
}

// Runs after the destructor of the derived event, so the item still exists until then. Without an
// item this deletes null, which does nothing.
CIMMessageItemEvent::~CIMMessageItemEvent()
{
    delete m_pMessageItem;
}

// Ownership passes to the event here: the caller must not delete the item afterwards or give it to
// a second event. Null drops the item held so far.
void CIMMessageItemEvent::setMessageItem(CMessageItem *item)
{
    // Setting the held item again must change nothing; without this check the delete below would
    // leave m_pMessageItem pointing at freed memory.
    if (item == m_pMessageItem)
        return;
    delete m_pMessageItem;
    m_pMessageItem = item;
}

CIMNewMessageGotEvent::CIMNewMessageGotEvent()
    : CIMMessageItemEvent(IMEVENT_NEW_MESSAGE_GOT)
{
}
CIMNewMessageGotEvent::~CIMNewMessageGotEvent() = default;

CIMNewMessageSentEvent::CIMNewMessageSentEvent()
    : CIMMessageItemEvent(IMEVENT_NEW_MESSAGE_SENT)
{
}
CIMNewMessageSentEvent::~CIMNewMessageSentEvent() = default;

CIMMessageFileSentEvent::CIMMessageFileSentEvent()
    : CIMBaseEvent(IMEVENT_MESSAGE_FILE_SENT)
{
}
// The copied file list shares its storage with the original until one side changes it. getFiles()
// returns a mutable reference, and writing through it detaches that event's list first.
CIMMessageFileSentEvent::CIMMessageFileSentEvent(const CIMMessageFileSentEvent &other) = default;
CIMMessageFileSentEvent &CIMMessageFileSentEvent::operator=(const CIMMessageFileSentEvent &other)
    = default;
CIMMessageFileSentEvent::~CIMMessageFileSentEvent() = default;

CIMMessageFileDownloadedEvent::CIMMessageFileDownloadedEvent()
    : CIMBaseEvent(IMEVENT_MESSAGE_FILE_DOWNLOADED)
{
}
CIMMessageFileDownloadedEvent::CIMMessageFileDownloadedEvent(
    const CIMMessageFileDownloadedEvent &other)
    = default;
CIMMessageFileDownloadedEvent &CIMMessageFileDownloadedEvent::operator=(
    const CIMMessageFileDownloadedEvent &other)
    = default;
CIMMessageFileDownloadedEvent::~CIMMessageFileDownloadedEvent() = default;

CIMVibrateGotEvent::CIMVibrateGotEvent()
    : CIMBaseEvent(IMEVENT_VIBRATE_GOT)
{
}
CIMVibrateGotEvent::CIMVibrateGotEvent(const CIMVibrateGotEvent &other) = default;
CIMVibrateGotEvent &CIMVibrateGotEvent::operator=(const CIMVibrateGotEvent &other) = default;
CIMVibrateGotEvent::~CIMVibrateGotEvent() = default;

CIMMessageReadedEvent::CIMMessageReadedEvent()
    : CIMMessageItemEvent(IMEVENT_MESSAGE_READED)
{
}
CIMMessageReadedEvent::~CIMMessageReadedEvent() = default;

CIMMessageReadedMineEvent::CIMMessageReadedMineEvent()
    : CIMBaseEvent(IMEVENT_MESSAGE_READED_MINE)
{
}
CIMMessageReadedMineEvent::CIMMessageReadedMineEvent(const CIMMessageReadedMineEvent &other)
    = default;
CIMMessageReadedMineEvent &CIMMessageReadedMineEvent::operator=(
    const CIMMessageReadedMineEvent &other)
    = default;
CIMMessageReadedMineEvent::~CIMMessageReadedMineEvent() = default;

CIMMessageCanceledEvent::CIMMessageCanceledEvent()
    : CIMMessageItemEvent(IMEVENT_MESSAGE_CANCELED)
{
}
CIMMessageCanceledEvent::~CIMMessageCanceledEvent() = default;

CIMRoamMsgCountsEvent::CIMRoamMsgCountsEvent()
    : CIMBaseEvent(IMEVENT_ROAM_MSG_COUNTS)
{
}
CIMRoamMsgCountsEvent::CIMRoamMsgCountsEvent(const CIMRoamMsgCountsEvent &other) = default;
CIMRoamMsgCountsEvent &CIMRoamMsgCountsEvent::operator=(const CIMRoamMsgCountsEvent &other)
    = default;
CIMRoamMsgCountsEvent::~CIMRoamMsgCountsEvent() = default;

CIMRoamMsgListGotEvent::CIMRoamMsgListGotEvent()
    : CIMBaseEvent(IMEVENT_ROAM_MSG_LIST_GOT)
{
}
// Copies the items by value, so both events can be changed and destroyed independently, unlike the
// events that own one item through a pointer.
CIMRoamMsgListGotEvent::CIMRoamMsgListGotEvent(const CIMRoamMsgListGotEvent &other) = default;
CIMRoamMsgListGotEvent &CIMRoamMsgListGotEvent::operator=(const CIMRoamMsgListGotEvent &other)
    = default;
CIMRoamMsgListGotEvent::~CIMRoamMsgListGotEvent() = default;

CIMFileTaskIDChangedEvent::CIMFileTaskIDChangedEvent()
    : CIMBaseEvent(IMEVENT_FILE_TASK_ID_CHANGED)
{
}
CIMFileTaskIDChangedEvent::CIMFileTaskIDChangedEvent(const CIMFileTaskIDChangedEvent &other)
    = default;
CIMFileTaskIDChangedEvent &CIMFileTaskIDChangedEvent::operator=(
    const CIMFileTaskIDChangedEvent &other)
    = default;
CIMFileTaskIDChangedEvent::~CIMFileTaskIDChangedEvent() = default;
