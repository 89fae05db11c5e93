// The WAV header check: RIFF chunks, the format, and the size of the sound once converted.
#include "assets/wav_check.h"

namespace {

constexpr uint16_t FormatPcm = 1;
constexpr uint16_t FormatFloat = 3;
constexpr uint16_t FormatExtensible = 0xFFFE;
constexpr size_t ChunkHeader = 8;
// The fields readFormat reads end at byte 16, so a shorter chunk is refused before a field is
// touched.
constexpr size_t FmtLength = 16;
// Long enough for the 16-byte GUID at offset 24, which ends at byte 40.
constexpr size_t ExtensibleLength = 40;
constexpr size_t SubformatAt = 24; // inside an extensible fmt chunk
// The tail every extensible subformat GUID shares; its first two bytes are the format code.
constexpr unsigned char GuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                        0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// Built byte by byte, so neither the machine's byte order nor the alignment of p matters; the
// caller vouches that the bytes are there.
uint32_t le16(const unsigned char* p) {
  return p[0] | p[1] << 8;
}

uint32_t le32(const unsigned char* p) {
  return le16(p) | le16(p + 2) << 16;
}

bool isTag(const unsigned char* p, const char* tag) {
  return p[0] == tag[0] && p[1] == tag[1] && p[2] == tag[2] && p[3] == tag[3];
}

bool sameBytes(const unsigned char* a, const unsigned char* b, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

struct Format {
  uint32_t code;
  uint32_t channels;
  uint32_t rate;
  uint32_t blockAlign;
  uint32_t bits;
};

// The format's problem, or empty.
std::string readFormat(const unsigned char* chunk, size_t length, Format& format) {
  if (length < FmtLength) return "format chunk of " + std::to_string(length) + " bytes";
  format.code = le16(chunk);
  format.channels = le16(chunk + 2);
  format.rate = le32(chunk + 4);
  format.blockAlign = le16(chunk + 12);
  format.bits = le16(chunk + 14);
  if (format.code == FormatExtensible) {
    if (length < ExtensibleLength)
      return "extensible format chunk of " + std::to_string(length) + " bytes";
    const unsigned char* guid = chunk + SubformatAt;
    if (!sameBytes(guid + 2, GuidTail, sizeof GuidTail)) return "extensible format of unknown kind";
    // The GUID's own code replaces the extensible marker, so the checks below treat plain and
    // extensible files alike.
    format.code = le16(guid);
  }
  bool pcm = format.code == FormatPcm &&
             (format.bits == 8 || format.bits == 16 || format.bits == 24 || format.bits == 32);
  bool floats = format.code == FormatFloat && format.bits == 32;
  if (!pcm && !floats)
    return "format " + std::to_string(format.code) + " of " + std::to_string(format.bits) +
           " bits; only PCM of 8, 16, 24 or 32 bits and 32-bit float are read";
  if (format.channels < 1 || format.channels > MaxSoundChannels)
    return std::to_string(format.channels) + " channels; 1 to " + std::to_string(MaxSoundChannels) +
           " are read";
  if (format.rate < 1 || format.rate > MaxSoundRate)
    return "rate " + std::to_string(format.rate) + " Hz; 1 to " + std::to_string(MaxSoundRate) +
           " are read";
  // A frame must be exactly its samples: 2 channels of 24 bits take 6 bytes. With at least 1
  // channel and 8 bits by now, this also keeps blockAlign above zero, and checkWav divides by it.
  if (format.blockAlign != format.channels * (format.bits / 8))
    return "frames of " + std::to_string(format.blockAlign) + " bytes for " +
           std::to_string(format.channels) + " channels of " + std::to_string(format.bits) +
           " bits";
  return "";
}

} // namespace

// Walks the chunks from byte 12, has readFormat judge the first format chunk, and settles the
// result at the first data chunk. Each refusal leaves its reason in problem; fields filled before
// it keep their values.
WavCheck checkWav(const unsigned char* bytes, size_t size, uint32_t outputRate,
                  uint32_t outputChannels) {
  WavCheck check{"", 0, 0, 0, 0, 0, 0};
  if (!bytes || size < 12 || !isTag(bytes, "RIFF") || !isTag(bytes + 8, "WAVE")) {
    check.problem = "not a RIFF WAVE file";
    return check;
  }
  Format format{};
  bool haveFormat = false;
  size_t at = 12;
  // Every step moves on by at least a chunk header, so the walk ends within the bytes.
  while (size - at >= ChunkHeader) {
    const unsigned char* chunk = bytes + at;
    uint64_t declared = le32(chunk + 4);
    size_t body = at + ChunkHeader;
    uint64_t present = size - body;
    // Clipped to the bytes present, so readFormat and the frame count never reach past the end of
    // the file.
    size_t length = static_cast<size_t>(declared < present ? declared : present);
    // A later format chunk is skipped like an unknown one; the first one stands.
    if (isTag(chunk, "fmt ") && !haveFormat) {
      check.problem = readFormat(bytes + body, length, format);
      if (!check.problem.empty()) return check;
      haveFormat = true;
      check.rate = format.rate;
      check.channels = format.channels;
    } else if (isTag(chunk, "data")) {
      if (!haveFormat) {
        check.problem = "sound data before its format";
        return check;
      }
      // A chunk that claims more than the file holds is taken as far as it goes.
      check.frames = length / format.blockAlign;
      check.dataLengthAt = at + 4;
      // Trailing bytes short of a frame are dropped: 10 bytes in 4-byte frames make 2 frames and a
      // length of 8. The result fits 32 bits because it is no more than the declared length.
      check.dataLength = static_cast<uint32_t>(check.frames * format.blockAlign);
      if (check.frames == 0) {
        check.problem = "no sound data";
        return check;
      }
      // Rounded up: from 8000 Hz to 22050 Hz the ratio is 30049 / 8000 = 3, and 1000 mono frames
      // for stereo output count as 1000 * 3 * 2 * 4 = 24000 bytes. A source faster than the output
      // still counts as 1.
      uint64_t ratio = (outputRate + format.rate - 1) / format.rate;
      uint64_t channels = format.channels > outputChannels ? format.channels : outputChannels;
      check.convertedBytes = check.frames * ratio * channels * sizeof(float);
      if (check.convertedBytes > MaxConvertedSoundBytes)
        check.problem = "converting " + std::to_string(check.frames) + " frames at " +
                        std::to_string(format.rate) + " Hz would take " +
                        std::to_string(check.convertedBytes >> 20) + " MiB; at most " +
                        std::to_string(MaxConvertedSoundBytes >> 20) + " are allowed";
      return check;
    }
    // Chunks are padded to an even length.
    uint64_t next = body + declared + (declared & 1);
    // Stopping here keeps at below size, so the unsigned subtraction in the loop condition cannot
    // wrap.
    if (next >= size) break;
    at = static_cast<size_t>(next);
  }
  check.problem = haveFormat ? "no sound data" : "no format chunk";
  return check;
}
