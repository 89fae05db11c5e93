// One run: loading, the timed update and draw loop, the page flip, teardown.
#pragma once

// False when a start-up failure was reported and the program must end.
bool playRun();
void updateStep();
void drawFrame();
void flipPages();
void advanceAnimTick();

// Program-wide, never reset between runs.
int currentWorkPage();
void resetProgramState();  // tests: the values at program start
