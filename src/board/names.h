// Names and marks of the board: players' names as they may be shown, session ids, times.
#pragma once

#include <cstdint>
#include <string>

namespace board {

constexpr int MaxNameCodePoints = 32;

// True when `name` may be shown as it is: UTF-8, 1 to 32 code points, no control characters
// (C0, DEL, C1) and no direction controls. Otherwise false with the reason.
bool checkPlayerName(const std::string& name, std::string& why);
// A name typed into a recording, made showable: bytes that are no UTF-8 taken as Latin-1,
// controls left out, blanks at its ends trimmed, cut to 32 code points; "anonymous" if empty.
std::string cleanPlayerName(const std::string& typed);

// The SHA-256 of the bytes, in lower-case hex.
std::string sessionId(const std::string& bytes);
bool isSessionId(const std::string& text);

// Milliseconds since 1970 (UTC) now, and as "2026-12-21 10:47 UTC" or "2026-12-21T10:47:40Z".
int64_t nowMs();
std::string shownTime(int64_t ms);
std::string isoTime(int64_t ms);

} // namespace board
