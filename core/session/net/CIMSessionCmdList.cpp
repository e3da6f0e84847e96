/*
 * Keeps the texts waiting for the session in one contiguous buffer, with an index of entries that
 * say where each packet lies. push() appends under the mutex; takeAll() swaps the filled batch for
 * the caller's emptied one, and pop() takes out a single record. Entries hold offsets, not
 * pointers, so they stay valid when the buffer grows, and dropping some records means building a
 * new batch. The batch has no lock of its own: the queued one is reached only under the list's
 * mutex.
 */
#include "session/net/CIMSessionCmdList.h"

#include "session/net/CIMPacketHeader.h"

#include <QMutexLocker>

#include <algorithm>
#include <utility>

namespace {

// A batch grown past this by a burst gives its memory back once it has been sent.
constexpr size_t kKeptBytes = 1u << 20;
constexpr size_t kKeptEntries = 16384;

constexpr size_t kFrameExtra = CIMPacketHeader::HEADER_SIZE + CIMPacketHeader::CRC_SIZE;

} // namespace

// Valid until the batch is next changed, and not for a bTooLong entry, which has no bytes in the
// buffer. The text is not null-terminated by contract; its end comes from nLength.
const char *CIMSessionCmdBatch::text(const Entry &e) const
{
    return m_bytes.data() + e.nPacketAt + CIMPacketHeader::HEADER_SIZE;
}

CIMSessionCmd CIMSessionCmdBatch::record(const Entry &e) const
{
    CIMSessionCmd cmd;
    cmd.nCommandType = e.nCommandType;
    cmd.nCommandId = e.nCommandId;
    if (!e.bTooLong)
        cmd.strData.assign(text(e), e.nLength);
    return cmd;
}

// Texts of 3 and 4 bytes in an empty batch give packets at 0 and 10, texts at 5 and 15, and 21
// bytes in all. Header and CRC room is zero-filled here.
void CIMSessionCmdBatch::append(int commandType, int commandId, const char *text, size_t n)
{
    const size_t at = m_bytes.size();
    // The largest accepted text is 4294967288 bytes, so that text plus 7 still fits in 32 bits.
    const bool tooLong = n > UINT32_MAX - kFrameExtra;
    if (tooLong) {
        m_entries.push_back(Entry { commandType, commandId, at, 0, true });
        return;
    }
    m_bytes.append(CIMPacketHeader::HEADER_SIZE, '\0');
    m_bytes.append(text, n);
    m_bytes.append(CIMPacketHeader::CRC_SIZE, '\0');
    m_entries.push_back(Entry { commandType, commandId, at, static_cast<uint32_t>(n), false });
}

// The flag has to be carried over explicitly: a too-long entry has length 0, and append() would
// turn it into an ordinary empty text.
void CIMSessionCmdBatch::appendEntry(const CIMSessionCmdBatch &from, const Entry &e)
{
    if (e.bTooLong)
        m_entries.push_back(Entry { e.nCommandType, e.nCommandId, m_bytes.size(), 0, true });
    else
        append(e.nCommandType, e.nCommandId, from.text(e), e.nLength);
}

void CIMSessionCmdBatch::clear()
{
    // clear() on a string or vector normally keeps the capacity; swapping with a temporary is what
    // releases it.
    if (m_bytes.capacity() > kKeptBytes)
        std::string().swap(m_bytes);
    else
        m_bytes.clear();
    if (m_entries.capacity() > kKeptEntries)
        std::vector<Entry>().swap(m_entries);
    else
        m_entries.clear();
}

void CIMSessionCmdBatch::removeType(int commandType)
{
    const auto kept = [commandType](const Entry &e) { return e.nCommandType != commandType; };
    if (std::all_of(m_entries.begin(), m_entries.end(), kept))
        return;
    // Cutting bytes out of the buffer would make the offsets of all later entries wrong, so the
    // kept records are copied to a new batch, which gives them fresh offsets in the same order.
    CIMSessionCmdBatch rest;
    for (const Entry &e : m_entries)
        if (kept(e))
            rest.appendEntry(*this, e);
    std::swap(*this, rest);
}

CIMSessionCmdList::CIMSessionCmdList(QObject *parent) : QObject(parent) {}

CIMSessionCmdList::~CIMSessionCmdList() = default;

bool CIMSessionCmdList::push(const CIMSessionCmd &cmd)
{
    return push(cmd.nCommandType, cmd.nCommandId, cmd.strData);
}

bool CIMSessionCmdList::push(int commandType, int commandId, const std::string &text)
{
    QMutexLocker lock(&m_mutex);
    // Read under the same lock as the append, so when two threads push to an empty list only one
    // of them gets true.
    const bool wasEmpty = m_queued.isEmpty();
    m_queued.append(commandType, commandId, text.data(), text.size());
    return wasEmpty;
}

// Copies all remaining records into a new batch, so its cost grows with the queue; takeAll() only
// swaps.
bool CIMSessionCmdList::pop(CIMSessionCmd &cmd)
{
    QMutexLocker lock(&m_mutex);
    if (m_queued.isEmpty())
        return false;
    const std::vector<CIMSessionCmdBatch::Entry> &entries = m_queued.entries();
    cmd = m_queued.record(entries.front());
    CIMSessionCmdBatch rest;
    for (size_t i = 1; i < entries.size(); ++i)
        rest.appendEntry(m_queued, entries[i]);
    std::swap(m_queued, rest);
    return true;
}

bool CIMSessionCmdList::takeAll(CIMSessionCmdBatch &out)
{
    // Done before locking, so that releasing a large buffer does not hold up a push. The swap
    // below then gives this emptied batch, with its kept memory, to the queue.
    out.clear();
    QMutexLocker lock(&m_mutex);
    if (m_queued.isEmpty())
        return false;
    std::swap(out, m_queued);
    return true;
}

void CIMSessionCmdList::clear()
{
    QMutexLocker lock(&m_mutex);
    m_queued.clear();
}

void CIMSessionCmdList::removeType(int commandType)
{
    QMutexLocker lock(&m_mutex);
    m_queued.removeType(commandType);
}

int CIMSessionCmdList::count() const
{
    QMutexLocker lock(&m_mutex);
    return m_queued.count();
}
