// Fuzzes our WAV header check, which alone decides what the mixer may load: it must stay inside
// the bytes, and what it lets through must be a data chunk inside the file of whole frames
// whose conversion stays within its cap, and must pass again unchanged once its length is
// written back as the loader does.
#include "assets/wav_check.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t OutputRate = 22050;
constexpr uint32_t OutputChannels = 2;

void putLe32(unsigned char* at, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    at[i] = static_cast<unsigned char>(value >> (8 * i));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WavCheck check = checkWav(data, size, OutputRate, OutputChannels);
  if (!check.problem.empty()) return 0;
  if (check.frames == 0 || check.dataLength == 0 || check.dataLength % check.frames != 0)
    std::abort();
  if (check.dataLengthAt < 16 || check.dataLengthAt + 4 + uint64_t{check.dataLength} > size)
    std::abort();
  if (std::memcmp(data + check.dataLengthAt - 4, "data", 4) != 0) std::abort();
  if (check.rate < 1 || check.rate > MaxSoundRate || check.channels < 1 ||
      check.channels > MaxSoundChannels)
    std::abort();
  if (check.convertedBytes > MaxConvertedSoundBytes) std::abort();
  // Never below the device's own size of the converted sound: 16-bit stereo at the output rate.
  uint64_t deviceBytes = check.frames * OutputRate / check.rate * OutputChannels * 2;
  if (check.convertedBytes < deviceBytes) std::abort();

  std::vector<unsigned char> patched(data, data + size);
  putLe32(patched.data() + check.dataLengthAt, check.dataLength);
  WavCheck again = checkWav(patched.data(), patched.size(), OutputRate, OutputChannels);
  if (!again.problem.empty() || again.frames != check.frames ||
      again.dataLength != check.dataLength || again.convertedBytes != check.convertedBytes)
    std::abort();
  return 0;
}
