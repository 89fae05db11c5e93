// The verdict of one replay, read from the report that its child wrote.
#pragma once

#include "board/store.h"

#include <string>

namespace board {

// Fills the verdict from the report. False, with the reason in the verdict (a rejection), when
// the report is missing or does not read: a replay that could not say is no verification.
bool verdictFromReport(const std::string& report, Verdict& verdict);

} // namespace board
