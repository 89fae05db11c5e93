// The version of the game's rules. It changes only when play changes: when the same inputs
// would no longer make the same runs. A new look, a new pack or a new version of the program
// alone leaves it as it is. Recordings carry it, so a replay can tell a game of other rules.
#pragma once

#include <cstdint>

constexpr uint32_t RulesVersion = 1;
