// Our own look at a WAV file's headers before the audio library sees its bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A sound file larger than this is refused unread: far above any effect (ours are 64 KB).
constexpr size_t MaxSoundFileBytes = size_t{16} << 20;
// The most memory converting one effect to the output may take.
constexpr uint64_t MaxConvertedSoundBytes = uint64_t{64} << 20;
// Above the highest rate in real use; the library's resampler pads by the rate's ratio.
constexpr uint32_t MaxSoundRate = 384000;
constexpr uint32_t MaxSoundChannels = 8;

struct WavCheck {
  std::string problem; // empty when the file may be handed on
  size_t dataLengthAt; // offset of the data chunk's length field
  uint32_t dataLength; // the samples' bytes that the file really holds, whole frames only
  uint32_t rate;       // of the format, once read
  uint32_t channels;
  uint64_t frames;         // sample frames in the file
  uint64_t convertedBytes; // the conversion's working size at the output rate
};

// Walks the RIFF chunks to the first "fmt " and the "data" after it. Accepted: PCM of 8, 16,
// 24 or 32 bits and 32-bit float, plain or extensible, 1 to 8 channels, 1 Hz to 384 kHz, whose
// conversion to outputRate stays within MaxConvertedSoundBytes. The library converts through
// 32-bit float samples in at least two channels, frame counts rounded up by whole ratios.
WavCheck checkWav(const unsigned char* bytes, size_t size, uint32_t outputRate,
                  uint32_t outputChannels);
