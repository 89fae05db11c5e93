// The board's HTTP side: its own pool of threads, caps, deadlines and routes.
#pragma once

#include "board/board_options.h"
#include "board/store.h"

#include <string>

namespace board {

// Binds the address; `port` is the one really bound (the option may ask for 0, any free one).
bool startServer(Store& store, const BoardOptions& options, int& port, std::string& why);
// Serves until stopServer, then answers what is in flight and returns.
void serve();
void stopServer();

} // namespace board
