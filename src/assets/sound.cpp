// Sound effects (to be filled in).
#include "assets/sound.h"

bool startAudio() { return true; }
void loadSounds() {}
void playSound(int32_t) {}
void stopAudio() {}
int soundPlaysStarted(int32_t) { return 0; }
int soundPlayingNow(int32_t) { return 0; }
