#pragma once

#include "runtime/KxCore2Global.h"

#include <QMutex>
#include <QObject>

#include <cstdint>
#include <string>
#include <vector>

// One text waiting to be sent by the message session.
struct KXCORE2_EXPORT CIMSessionCmd
{
    int nCommandType = 0;
    int nCommandId = 0;
    std::string strData;
};

// Records taken from the queue at once. The texts lie one after the other in one buffer, each
// with room for its packet's header before it and its CRC after it, so a plain text can go to
// the socket framed where it lies, and the packets of consecutive records are contiguous.
class KXCORE2_EXPORT CIMSessionCmdBatch
{
public:
    struct Entry
    {
        int nCommandType;
        int nCommandId;
        size_t nPacketAt; // where the record's packet begins in the buffer
        uint32_t nLength; // of the text
        bool bTooLong; // longer than a packet can carry: kept without its text, never sent
    };

    const std::vector<Entry> &entries() const { return m_entries; }
    bool isEmpty() const { return m_entries.empty(); }
    int count() const { return static_cast<int>(m_entries.size()); }
    const char *text(const Entry &e) const;
    // The record's packet room: header, text, CRC (the text's length plus 7 bytes).
    char *packet(const Entry &e) { return &m_bytes[e.nPacketAt]; }
    CIMSessionCmd record(const Entry &e) const;

    void append(int commandType, int commandId, const char *text, size_t n);
    // Empties the batch; its memory is kept for the next one unless a burst grew it large.
    void clear();
    void removeType(int commandType);

private:
    friend class CIMSessionCmdList;
    // The record of another batch, at the end of this one.
    void appendEntry(const CIMSessionCmdBatch &from, const Entry &e);

    std::vector<Entry> m_entries;
    std::string m_bytes;
};

// The session's send queue: filled on the dispatcher's thread, emptied on the session thread.
// Queuing a text copies it once, into the queue's buffer; the session thread swaps the whole
// batch out with one it has emptied, so in a steady flow nothing is allocated per text.
class KXCORE2_EXPORT CIMSessionCmdList : public QObject
{
    Q_OBJECT
public:
    explicit CIMSessionCmdList(QObject *parent = nullptr);
    ~CIMSessionCmdList() override;

    // Both return whether the list was empty before (the sender is woken only then).
    bool push(const CIMSessionCmd &cmd);
    bool push(int commandType, int commandId, const std::string &text);
    // False when empty; otherwise copies out the first record and removes it.
    bool pop(CIMSessionCmd &cmd);
    // Hands every queued record, in order, to `out` (emptied first); false when there was none.
    bool takeAll(CIMSessionCmdBatch &out);
    void clear();
    // Drops every queued record of that command type.
    void removeType(int commandType);
    int count() const;

private:
    mutable QMutex m_mutex;
    CIMSessionCmdBatch m_queued;
};
