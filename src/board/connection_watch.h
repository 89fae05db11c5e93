// A deadline for every connection: a client gets so long to send each whole request, however
// slowly it trickles bytes in. The HTTP library's own timeout is per read, so a byte a second
// would keep a connection for ever.
#pragma once

#include <string>

namespace board {

// Watches the connections accepted on `port` of this process; one that has been sending one
// request for more than `deadlineMs` is shut down.
void startConnectionWatch(int port, int deadlineMs);
void stopConnectionWatch();

// The request from this peer has arrived whole and is being answered: no deadline meanwhile.
void noteAnswering(const std::string& address, int port);
// It was answered: the deadline of the next request on the connection starts now.
void noteAnswered(const std::string& address, int port);

// How many connections the watch has shut down, for tests and the log.
long connectionsDropped();

} // namespace board
