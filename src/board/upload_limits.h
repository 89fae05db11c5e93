// How many uploads the board takes at once, and from one address in a minute.
#pragma once

#include <cstdint>
#include <string>

namespace board {

void setUploadLimits(int atOnce, int perMinute);
// True when an upload from `address` may start now; otherwise false with the HTTP status (429)
// and the reason. Every upload that started is ended with endUpload.
bool beginUpload(const std::string& address, int64_t nowMs, int& status, std::string& why);
void endUpload();

} // namespace board
