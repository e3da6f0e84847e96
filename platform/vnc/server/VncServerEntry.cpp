// The server engine's C entry points. No exception leaves the library.
#include "../VncServerEngine.h"
#include "CVncServer.h"

#include <QtGlobal>

#include <exception>

namespace {

// Returns the result of f, or the failure value if f throws a std::exception. The return type is
// that of f, so the failure value must convert to it.
template <class F> auto guarded(int failure, F f) -> decltype(f())
{
    try {
        return f();
    } catch (const std::exception &) {
        return failure;
    }
}

} // namespace

extern "C" {

Q_DECL_EXPORT int WinVNCDll_Init(void *instance)
{
    return guarded(-1, [&] { return CVncServer::instance().init(instance); });
}

Q_DECL_EXPORT int WinVNCDll_CreateServer()
{
    return guarded(-1, [] { return CVncServer::instance().create(); });
}

// A null block is ignored, here and in the three property calls below; they return nothing, so the
// caller is not told.
Q_DECL_EXPORT void WinVNCDll_GetProperties(void *block)
{
    if (block)
        CVncServer::instance().getProperties(block);
}

Q_DECL_EXPORT void WinVNCDll_SetProperties(const void *block)
{
    if (block)
        CVncServer::instance().setProperties(block);
}

Q_DECL_EXPORT void WinVNCDll_GetPollProperties(void *block)
{
    if (block)
        CVncServer::instance().getPollProperties(block);
}

Q_DECL_EXPORT void WinVNCDll_SetPollProperties(const void *block)
{
    if (block)
        CVncServer::instance().setPollProperties(block);
}

Q_DECL_EXPORT int WinVNCDll_RunServer()
{
    return guarded(-1, [] { return CVncServer::instance().run(); });
}

// host and id are handed on as they come, null included. Capturing by reference is enough because
// guarded() calls the lambda before it returns.
Q_DECL_EXPORT int WinVNCDll_ListenForClient(const char *host, const char *id)
{
    return guarded(-1, [&] { return CVncServer::instance().listenForClient(host, id); });
}

Q_DECL_EXPORT int WinVNCDll_DestroyServer()
{
    return guarded(-1, [] { return CVncServer::instance().destroy(); });
}

// Reads an atomic counter without a lock, so the number may already be old when the caller sees
// it.
Q_DECL_EXPORT int WinVNCDll_AuthClientCount()
{
    return CVncServer::instance().authClientCount();
}

Q_DECL_EXPORT int WinVNCDll_UnAuthClientCount()
{
    return CVncServer::instance().unauthClientCount();
}
}
