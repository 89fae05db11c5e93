// One run: loading, the timed update and draw loop, the page flip, teardown.
#pragma once

// False when a start-up failure was reported and the program must end.
bool playRun();
// playRun in its three stages, so that a test or a bot can look between passes.
bool beginRun();
// One pass of the loop; false once the run has ended.
bool runPass();
void endRun();
void updateStep();
void drawFrame();
void advanceAnimTick();

void resetProgramState(); // tests: the values at program start
int levelSkipsThisRun();
