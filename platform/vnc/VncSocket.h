#pragma once

#include <string>

// The TCP side both remote-help engines share: reaching a host and greeting a repeater.
namespace kxvnc {

// The repeater port where a host text names none.
constexpr int DefaultRepeaterPort = 5901;

// "host:port" into its parts; a text without a port gives defaultPort. False for an empty host
// or a port outside 1..65535.
bool splitHostPort(const std::string &text, int defaultPort, std::string *host, int *port);

// A blocking TCP connection to an IPv4 host (a name or a literal) made within timeoutMs, with
// Nagle's delay off; -1 on failure, with the reason in *error.
int connectTcp(const std::string &host, int port, int timeoutMs, std::string *error);

// Sends the repeater's greeting: the id in a zero-padded block of RepeaterGreetingSize bytes.
// False when the id does not fit or the send fails.
bool sendRepeaterGreeting(int fd, const std::string &id);

void setNoDelay(int fd);

} // namespace kxvnc
