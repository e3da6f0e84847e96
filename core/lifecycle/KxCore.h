#pragma once

#include "runtime/KxCore2Global.h"

// The end of the core, in the one order that is safe:
//  1. the shared thread pools stop: when they are stopped every worker has ended, so no job
//     posts into the bus or reports to a model any more;
//  2. the dispatcher goes: its pending commands are deleted without a result, so no result
//     reaches a handler that is being deleted, and the message session and its thread go
//     with it;
//  3. the handler registry deletes the handlers, which still use the hub's account and models;
//  4. the model hub saves and deletes the settings and the account, then the directory
//     databases the account used are closed and deleted;
//  5. the event bus goes last, deleting what everything above posted and nobody took.
// Programs call it once before their application object goes, test fixtures after each test.
// GUI thread; nothing else of the core may run meanwhile. It creates nothing, and a second call
// does nothing; the core's singletons are made anew on their next use.
namespace KxCore {

KXCORE2_EXPORT void shutdown();

} // namespace KxCore
