#pragma once

#include <cstdint>

// How a file travels; the values are those of the wire.
enum FileType {
    FILE_TYPE_ONLINE = 1, // relayed by the server to a peer who is present
    FILE_TYPE_OFFLINE = 2, // stored on the server for a later download
};

// The state a transfer reports, as on the wire (0 to 4). The client sends PAUSE when the user
// stops an offline upload, STOP when the user stops an online transfer and DONE when an online
// upload is complete; a server's DONE ends an offline upload, its PAUSE or STOP answers a stop.
enum ClientFileState {
    CLIENT_FILE_STATE_NONE = 0,
    CLIENT_FILE_STATE_PAUSE = 1,
    CLIENT_FILE_STATE_RESERVED = 2,
    CLIENT_FILE_STATE_STOP = 3,
    CLIENT_FILE_STATE_DONE = 4,
};

// The action of a transfer as its caller chose it; it travels as a plain number and other
// values pass through unchanged (their meaning is the server's).
enum ClientFileAction : uint32_t {
    CLIENT_FILE_ACTION_NONE = 0,
    // A download that the server may answer with a new task id, which the task then adopts.
    CLIENT_FILE_ACTION_NEW_TASK = 1,
};
