// Scrolling and levels (to be filled in).
#include "course/scroll.h"

void advanceScroll() {}
void generateColumn() {}
void spawnColumnObjects() {}
int pickLandRow() { return -1; }
void levelUp() {}
