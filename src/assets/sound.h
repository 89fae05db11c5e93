// Sound effects by number, on the audio library.
#pragma once

#include "assets/wav_check.h"

#include <cstddef>
#include <cstdint>

enum SoundId : int32_t {
  SoundKersploosh = 1,
  SoundLevelUp = 2,
  SoundRunOver1 = 3,
  SoundRunOver2 = 4,
  SoundRunOver3 = 5,
  SoundRunOver4 = 6,
  SoundHoleInOne = 8,
  SoundExplode = 9,
};

// False after the failure message was shown and a key pressed: the program ends.
bool startAudio();
void loadSounds();
void playSound(int32_t id);
void stopAudio();

// Tests and soak: how many plays of an effect the game started this run, heard or not (a
// missing file, no device, or the effect at its limit), and how many sound now.
int soundPlaysStarted(int32_t id);
int soundPlayingNow(int32_t id);
// For checking a pack: the file of an effect (null for an id that is none), and what our own
// look at a file's bytes says before the mixer would get them.
const char* soundFileName(int32_t id);
WavCheck checkSoundBytes(const unsigned char* bytes, size_t size);
// Program-start state: the device closed and the counts 0.
void resetSound();
