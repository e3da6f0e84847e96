#pragma once

// kx-clientpeer: a signed-in core with the client's transfers (the outgoing-message service,
// the attachment uploader and downloader), driven as kx-testpeer is; a QApplication on the
// offscreen platform, no windows. The main window's part is played by a switch: with
// "autoDownload" on, every message that arrives from someone else has its attachments fetched.

#include "KxTestPeer.h"

namespace kxclientpeer {

// The commands of the transfers and the events they post (702, 703, 710).
void addTransferCommands(kxpeer::Registry &registry);
// What addTransferCommands made, and the transfers' singletons, go before the core ends.
void releaseTransfers();

} // namespace kxclientpeer
