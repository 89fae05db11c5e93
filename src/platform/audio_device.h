// The sound device under the effects. One implementation is linked in: SDL_mixer's (mixer/)
// for the game and its tests, a silent one (silent/) where nobody listens.
#pragma once

#include <cstddef>
#include <string>

enum class DeviceStart { Opened, TooOld, Failed };

// Starts the audio subsystem and opens the output, after checking the library's version.
DeviceStart openAudioDevice(int rate, int channels, int chunkSamples);
// Why the last open failed, in the library's words.
std::string audioDeviceError();
// Halts and frees everything, closes the output and stops the subsystem; fine when closed.
void closeAudioDevice();
bool audioDeviceOpen();
// Channel groups: as many channels as `count`, group `id` from `first` to `last`.
void allocateAudioChannels(int count);
void groupAudioChannels(int first, int last, int id);
// An effect from bytes already checked by our own reader; false with the library's reason.
bool loadAudioEffect(int id, const unsigned char* bytes, size_t size, std::string& why);
void freeAudioEffects();
bool audioEffectLoaded(int id);
// Starts the effect on a free channel of its group; nothing when the group is full.
void playAudioEffect(int id);
bool audioChannelPlaying(int channel);
// The volume of every channel, in percent (0: silent). Nothing when no output is open.
void setAudioVolume(int percent);
