// kx-clientpeer: the core's session, message and file commands and the client's transfers.
#include "ClientPeer.h"

int main(int argc, char *argv[])
{
    kxpeer::PeerProgram program;
    program.name = "kx-clientpeer";
    program.widgets = true;
    program.addCommands = [](kxpeer::Registry &registry) {
        kxpeer::addUserCommands(registry);
        kxpeer::addMessageCommands(registry);
        kxpeer::addFileCommands(registry);
        kxclientpeer::addTransferCommands(registry);
    };
    program.atEnd = &kxclientpeer::releaseTransfers;
    return kxpeer::runPeer(argc, argv, program);
}
