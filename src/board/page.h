// The board's HTML pages: the list of the best runs and each session's page.
#pragma once

#include "board/store.h"

#include <httplib.h>

namespace board {

void addPageRoutes(httplib::Server& server, Store& store);

} // namespace board
