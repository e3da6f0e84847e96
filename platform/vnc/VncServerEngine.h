#pragma once

// The entry points of the remote-help server engine, a shared library loaded at run time. Each
// is a C function; texts are zero-terminated UTF-8. Results: 0 is success.
extern "C" {

// The process instance (the application object); the engine keeps it.
typedef int (*WinVNCDll_InitFn)(void *instance);
// Opens the desktop to share; a server that exists is kept.
typedef int (*WinVNCDll_CreateServerFn)();
// Copy the 212-byte server properties out of and into the engine.
typedef void (*WinVNCDll_GetPropertiesFn)(void *block);
typedef void (*WinVNCDll_SetPropertiesFn)(const void *block);
// Copy the 76-byte poll properties.
typedef void (*WinVNCDll_GetPollPropertiesFn)(void *block);
typedef void (*WinVNCDll_SetPollPropertiesFn)(const void *block);
// Starts listening and serving; a server without an access password does not start.
typedef int (*WinVNCDll_RunServerFn)();
// Connects the running server out to a repeater ("host" or "host:port") under the id.
typedef int (*WinVNCDll_ListenForClientFn)(const char *host, const char *id);
// Disconnects every viewer, closes the port and releases the desktop.
typedef int (*WinVNCDll_DestroyServerFn)();
// Viewers past and before authentication.
typedef int (*WinVNCDll_AuthClientCountFn)();
typedef int (*WinVNCDll_UnAuthClientCountFn)();

int WinVNCDll_Init(void *instance);
int WinVNCDll_CreateServer();
void WinVNCDll_GetProperties(void *block);
void WinVNCDll_SetProperties(const void *block);
void WinVNCDll_GetPollProperties(void *block);
void WinVNCDll_SetPollProperties(const void *block);
int WinVNCDll_RunServer();
int WinVNCDll_ListenForClient(const char *host, const char *id);
int WinVNCDll_DestroyServer();
int WinVNCDll_AuthClientCount();
int WinVNCDll_UnAuthClientCount();
}
