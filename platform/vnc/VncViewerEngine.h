#pragma once

#include <cstdint>

// The entry points of the remote-help viewer engine, a shared library loaded at run time. Each
// is a C function; texts are zero-terminated UTF-8. A window is a QWidget pointer: the engine
// creates it on the GUI thread as a top-level widget, the program may re-parent it.
extern "C" {

// Called with the viewer window when its size is known and whenever it changes; on the GUI
// thread.
typedef void (*VncViewerWindowSizedFn)(void *window);

// The process instance (the application object); 0 when widgets can be made.
typedef int (*VncViewerDll_InitFn)(void *instance);
// Copy the 1976-byte viewer options.
typedef void (*VncViewerDll_GetOptionsFn)(void *block);
typedef void (*VncViewerDll_SetOptionsFn)(const void *block);
// Connects to host:port, or through the repeater of the options, where host is the connection
// id; waits for the desktop's size and returns its window, null on failure. The sized callback
// has run for the window when this returns.
typedef void *(*VncViewerDll_NewConnectionFn)(const char *host, int port);
// Closes the connection of the window and deletes the window; 0 on success.
typedef int (*VncViewerDll_CloseConnectionFn)(void *window);
typedef void (*VncViewerDll_SetWindowSizedCallbackFn)(VncViewerWindowSizedFn callback);
// This engine has no toolbar of its own: both give null.
typedef void *(*VncViewerDll_ToolbarHandleFn)(void *window);
typedef void *(*VncViewerDll_ToolbarWindowFn)(void *window);

int VncViewerDll_Init(void *instance);
void VncViewerDll_GetOptions(void *block);
void VncViewerDll_SetOptions(const void *block);
void *VncViewerDll_NewConnection(const char *host, int port);
int VncViewerDll_CloseConnection(void *window);
void VncViewerDll_SetWindowSizedCallback(VncViewerWindowSizedFn callback);
void *VncViewerDll_ToolbarHandle(void *window);
void *VncViewerDll_ToolbarWindow(void *window);

// The engine's own, for tests and benchmarks: the framebuffer updates a window has shown so
// far, and one of its pixels as 0xRRGGBB (false outside the desktop or for an unknown window).
uint64_t KxVncViewer_FrameSerial(void *window);
bool KxVncViewer_FramePixel(void *window, int x, int y, uint32_t *rgb);
}
