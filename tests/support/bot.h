// A steering bot for whole-run tests: between passes it looks at the course and holds keys.
#pragma once

#include <cstdint>

enum BotGoal { BotIdle, BotMine, BotTank, BotShell, BotDeepWater, BotSurvive, BotWander };

struct BotMemory {
  uint32_t random; // seed it for BotWander
  uint32_t keys;
  int passesLeft;
};

// Holds the arrow keys for the next pass (scripted backend) towards the goal.
void botSteer(BotGoal goal, BotMemory& memory);
// Presses and releases Page Up once, raising the level in the next pass.
void botSkipLevel();
// Copies the game's own art and sound folders into the current folder.
void copyGamePack();
