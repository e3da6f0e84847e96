/*
 * Keeps track of which result handlers are alive, so that a late reply is not delivered to a
 * destroyed one. Each construction, copies included, takes a fresh number and enters both the list
 * and the hash; the destructor removes it from both.
 */
#include "session/command/ICmdResultHandler.h"

#include <atomic>

QList<ICmdResultHandler *> ICmdResultHandler::m_listAllHandlers;

namespace {

// Starts at 1 because FindHandler treats 0 as no handler.
std::atomic<uint64_t> g_nNextHandlerSeq { 1 };
// The living handlers by number; the dispatcher's thread, as m_listAllHandlers.
QHash<uint64_t, ICmdResultHandler *> g_handlersBySeq;

} // namespace

ICmdResultHandler::ICmdResultHandler()
    : m_nHandlerSeq(g_nNextHandlerSeq++)
{
    enlist();
}

ICmdResultHandler::ICmdResultHandler(const ICmdResultHandler &)
    : m_nHandlerSeq(g_nNextHandlerSeq++)
{
    enlist();
}

ICmdResultHandler &ICmdResultHandler::operator=(const ICmdResultHandler &)
{
    // Assignment copies nothing: the number identifies the object, and g_handlersBySeq is keyed by
    // it.
    return *this;
}

ICmdResultHandler::~ICmdResultHandler()
{
    m_listAllHandlers.removeAll(this);
    g_handlersBySeq.remove(m_nHandlerSeq);
}

void ICmdResultHandler::enlist()
{
    if (!m_listAllHandlers.contains(this))
        m_listAllHandlers.append(this);
    g_handlersBySeq.insert(m_nHandlerSeq, this);
}

bool ICmdResultHandler::IsHandlerValid(ICmdResultHandler *handler)
{
    // Compares addresses only and never dereferences the pointer, so a dangling one may be passed.
    return handler && m_listAllHandlers.contains(handler);
}

ICmdResultHandler *ICmdResultHandler::FindHandler(uint64_t seq)
{
    return seq ? g_handlersBySeq.value(seq, nullptr) : nullptr;
}
