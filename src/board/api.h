// The board's JSON API and its pictures.
#pragma once

#include "board/store.h"

#include <httplib.h>

#include <string>

namespace board {

void addApiRoutes(httplib::Server& server, Store& store);
// period=all|week, skips=any|none, limit=1..100 (20); false with the reason for anything else.
bool topQueryFrom(const httplib::Request& req, TopQuery& query, std::string& why);

} // namespace board
