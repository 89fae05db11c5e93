// Puts every module back to its program-start state, as a fresh process would have it.
#pragma once

void resetWholeGame();
