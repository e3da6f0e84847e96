#pragma once

#include <cstdint>
#include <cstring>
#include <string>

// The blocks the program and the remote-help engines exchange. Each has a fixed size; a field
// sits at a fixed byte offset; a word is a 32-bit little-endian integer, a half a 16-bit one;
// a text is zero-terminated in a field of fixed size. The program zero-fills a block, lets the
// engine fill it with its current values, changes the fields it sets and hands it back, so an
// engine keeps every field it is not told about. Fields marked "engine" are the engine's own
// reports: it fills them and ignores what comes back in them.
namespace kxvnc {

constexpr int ServerPropertiesSize = 212;
constexpr int PollPropertiesSize = 76;
constexpr int ViewerOptionsSize = 1976;

// The repeater's greeting: the connection id, zero-padded.
constexpr int RepeaterGreetingSize = 250;
// The longest connection id: "ID:" and a signed 32-bit number.
constexpr int ConnectionIdMax = 14;

namespace server {
constexpr int AcceptConnections = 0; // word: 1 takes viewers
constexpr int Port = 128; // word: the listening port; 0 takes any free port
constexpr int ListeningPort = 132; // word, engine: the port it listens on; 0 while stopped
constexpr int RemoteInput = 136; // word: 1 lets the viewers' pointer and keys reach the desktop
constexpr int InputEventsReceived = 140; // word, engine: pointer and key events that came
constexpr int InputEventsApplied = 144; // word, engine: those that reached the desktop
constexpr int Password = 196; // text: full access
constexpr int SecondPassword = 204; // text: viewing only
constexpr int PasswordField = 8; // 7 characters and the terminating zero
} // namespace server

namespace poll {
constexpr int FullScreen = 0; // word: 1 compares the whole desktop
constexpr int CycleMs = 24; // word: without change hints, ms between two comparisons
constexpr int UseChangeHints = 32; // word: 1 compares as soon as the display reports a change
} // namespace poll

namespace viewer {
constexpr int Password = 266;
constexpr int PasswordField = 256;
constexpr int Shared = 792; // byte: 1 leaves other viewers of the desktop connected
constexpr int RepeaterHost = 1412; // text
constexpr int RepeaterHostField = 256;
constexpr int RepeaterPort = 1668; // word
constexpr int UseRepeater = 1672; // byte
constexpr int ConnectTimeout = 1676; // word, seconds to wait for the desktop; 0: the engine's
} // namespace viewer

inline uint32_t word(const void *block, int offset)
{
    const auto *p = static_cast<const uint8_t *>(block) + offset;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline void setWord(void *block, int offset, uint32_t value)
{
    auto *p = static_cast<uint8_t *>(block) + offset;
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(value >> (8 * i));
}

inline uint16_t half(const void *block, int offset)
{
    const auto *p = static_cast<const uint8_t *>(block) + offset;
    return uint16_t(p[0] | p[1] << 8);
}

inline void setHalf(void *block, int offset, uint16_t value)
{
    auto *p = static_cast<uint8_t *>(block) + offset;
    p[0] = uint8_t(value);
    p[1] = uint8_t(value >> 8);
}

inline uint8_t byte(const void *block, int offset)
{
    return static_cast<const uint8_t *>(block)[offset];
}

inline void setByte(void *block, int offset, uint8_t value)
{
    static_cast<uint8_t *>(block)[offset] = value;
}

// The text of a field, up to its first zero; a field without one gives all its bytes.
inline std::string text(const void *block, int offset, int field)
{
    const char *p = static_cast<const char *>(block) + offset;
    const void *end = std::memchr(p, 0, size_t(field));
    return std::string(p, end ? static_cast<const char *>(end) - p : field);
}

// Writes the text cut to the field less its terminating zero, and zero-fills the rest.
inline void setText(void *block, int offset, int field, const std::string &value)
{
    char *p = static_cast<char *>(block) + offset;
    std::memset(p, 0, size_t(field));
    std::memcpy(p, value.data(), value.size() < size_t(field) ? value.size() : size_t(field - 1));
}

} // namespace kxvnc
