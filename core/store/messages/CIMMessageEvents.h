#pragma once

#include "runtime/CIMBaseEvent.h"
#include "runtime/IMEventField.h"
#include "runtime/KxCore2Global.h"
#include "store/messages/CMessageItem.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>

// The message events 700 to 710, posted by the messaging core and the client's sender. Each
// sets its number in its default constructor. Texts are UTF-8.

// An event that owns one message item: the item set is deleted with the event. Such events are
// never copied, as a copy would share the item.
class KXCORE2_EXPORT CIMMessageItemEvent : public CIMBaseEvent
{
public:
    explicit CIMMessageItemEvent(IMEVENT_TYPE type);
    CIMMessageItemEvent(const CIMMessageItemEvent &) = delete;
    CIMMessageItemEvent &operator=(const CIMMessageItemEvent &) = delete;
    ~CIMMessageItemEvent() override;

    CMessageItem *getMessageItem() const { return m_pMessageItem; }
    // Takes the item (created with new) as it is; an item set before is deleted.
    void setMessageItem(CMessageItem *item);

private:
    CMessageItem *m_pMessageItem = nullptr;
};

// 700: a message arrived and was stored.
class KXCORE2_EXPORT CIMNewMessageGotEvent : public CIMMessageItemEvent
{
public:
    CIMNewMessageGotEvent();
    ~CIMNewMessageGotEvent() override;

    KX_EVENT_FIELD(std::string, MessageID);
};

// 701: a message was sent (error code 0) or could not be (1).
class KXCORE2_EXPORT CIMNewMessageSentEvent : public CIMMessageItemEvent
{
public:
    CIMNewMessageSentEvent();
    ~CIMNewMessageSentEvent() override;

    KX_EVENT_FIELD(std::string, LocalMsgID);
    KX_EVENT_FIELD(std::string, MessageID);
    KX_EVENT_FIELD(uint32_t, CommandID);
};

// 702: the pictures or voice clips of a message were uploaded.
class KXCORE2_EXPORT CIMMessageFileSentEvent : public CIMBaseEvent
{
public:
    struct MSG_FILE_INFO
    {
        // The local path; its part after the last separator names the element in the view.
        QString strFilePath;
        // The id of the finished upload, the element's new name.
        QString strFileId;
        // Not 0 for a voice clip, 0 for a picture.
        int32_t nIsAudio = 0;
    };

    CIMMessageFileSentEvent();
    CIMMessageFileSentEvent(const CIMMessageFileSentEvent &other);
    CIMMessageFileSentEvent &operator=(const CIMMessageFileSentEvent &other);
    ~CIMMessageFileSentEvent() override;

    QList<MSG_FILE_INFO> &getFiles() { return m_files; }
    void setFiles(const QList<MSG_FILE_INFO> &files) { m_files = files; }

private:
    QList<MSG_FILE_INFO> m_files;

    KX_EVENT_FIELD(std::string, MsgID);
};

// 703: a file of a message was downloaded.
class KXCORE2_EXPORT CIMMessageFileDownloadedEvent : public CIMBaseEvent
{
public:
    CIMMessageFileDownloadedEvent();
    CIMMessageFileDownloadedEvent(const CIMMessageFileDownloadedEvent &other);
    CIMMessageFileDownloadedEvent &operator=(const CIMMessageFileDownloadedEvent &other);
    ~CIMMessageFileDownloadedEvent() override;

    KX_EVENT_FIELD(QString, UserID);
    KX_EVENT_FIELD(QString, TaskID);
    KX_EVENT_FIELD(QString, MsgID);
    KX_EVENT_FIELD(QString, FilePath);
    KX_EVENT_FIELD(int32_t, FileType);
};

// 704: a shake arrived (not posted so far).
class KXCORE2_EXPORT CIMVibrateGotEvent : public CIMBaseEvent
{
public:
    CIMVibrateGotEvent();
    CIMVibrateGotEvent(const CIMVibrateGotEvent &other);
    CIMVibrateGotEvent &operator=(const CIMVibrateGotEvent &other);
    ~CIMVibrateGotEvent() override;

    KX_EVENT_FIELD(std::string, ToUserID);
    KX_EVENT_FIELD(std::string, FromUserID);
};

// 705: the peer read the user's message.
class KXCORE2_EXPORT CIMMessageReadedEvent : public CIMMessageItemEvent
{
public:
    CIMMessageReadedEvent();
    ~CIMMessageReadedEvent() override;
};

// 706: the user read messages on another device.
class KXCORE2_EXPORT CIMMessageReadedMineEvent : public CIMBaseEvent
{
public:
    CIMMessageReadedMineEvent();
    CIMMessageReadedMineEvent(const CIMMessageReadedMineEvent &other);
    CIMMessageReadedMineEvent &operator=(const CIMMessageReadedMineEvent &other);
    ~CIMMessageReadedMineEvent() override;

    KX_EVENT_FIELD(QStringList, MessageIDs);
    KX_EVENT_FIELD(QStringList, SessionIDs);
};

// 707: a message was withdrawn.
class KXCORE2_EXPORT CIMMessageCanceledEvent : public CIMMessageItemEvent
{
public:
    CIMMessageCanceledEvent();
    ~CIMMessageCanceledEvent() override;
};

// 708: the number of roamed messages of a conversation.
class KXCORE2_EXPORT CIMRoamMsgCountsEvent : public CIMBaseEvent
{
public:
    CIMRoamMsgCountsEvent();
    CIMRoamMsgCountsEvent(const CIMRoamMsgCountsEvent &other);
    CIMRoamMsgCountsEvent &operator=(const CIMRoamMsgCountsEvent &other);
    ~CIMRoamMsgCountsEvent() override;

    KX_EVENT_FIELD(int32_t, MsgCounts);
    KX_EVENT_FIELD(int32_t, CommandID);
};

// 709: a page of roamed messages, as copies.
class KXCORE2_EXPORT CIMRoamMsgListGotEvent : public CIMBaseEvent
{
public:
    CIMRoamMsgListGotEvent();
    CIMRoamMsgListGotEvent(const CIMRoamMsgListGotEvent &other);
    CIMRoamMsgListGotEvent &operator=(const CIMRoamMsgListGotEvent &other);
    ~CIMRoamMsgListGotEvent() override;

    QList<CMessageItem> &getMsgItems() { return m_msgItems; }
    // Appends a copy.
    void AddMessageItem(const CMessageItem &item) { m_msgItems.append(item); }

private:
    QList<CMessageItem> m_msgItems;

    KX_EVENT_FIELD(int32_t, CommandID);
};

// 710: a message file got its new name after the upload.
class KXCORE2_EXPORT CIMFileTaskIDChangedEvent : public CIMBaseEvent
{
public:
    enum MSG_FILE_TYPE : int32_t { MSG_FILE_IMAGE = 0, MSG_FILE_AUDIO = 1 };

    CIMFileTaskIDChangedEvent();
    CIMFileTaskIDChangedEvent(const CIMFileTaskIDChangedEvent &other);
    CIMFileTaskIDChangedEvent &operator=(const CIMFileTaskIDChangedEvent &other);
    ~CIMFileTaskIDChangedEvent() override;

    KX_EVENT_FIELD(MSG_FILE_TYPE, FileType);
    KX_EVENT_FIELD(QString, OldID);
    KX_EVENT_FIELD(QString, NewID);
};
