// kx-testpeer: a signed-in core with every area's commands, and the sharing side of remote help
// on its X display.
#include "KxTestPeer.h"

int main(int argc, char *argv[])
{
    kxpeer::PeerProgram program;
    program.name = "kx-testpeer";
    program.addCommands = [](kxpeer::Registry &registry) {
        kxpeer::addUserCommands(registry);
        kxpeer::addMessageCommands(registry);
        kxpeer::addTeamCommands(registry);
        kxpeer::addTeamServiceCommands(registry);
        kxpeer::addServiceNumberCommands(registry);
        kxpeer::addFileCommands(registry);
        kxpeer::addVncCommands(registry);
    };
    return kxpeer::runPeer(argc, argv, program);
}
