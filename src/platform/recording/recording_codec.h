// The recording file's layout, shared by its writer and its reader.
//
// The file: 8 bytes "FHREC\r\n\x1a", the format version (32-bit little-endian), then frames.
// A frame: compressed size, raw size, CRC-32 of the raw bytes (32-bit little-endian each), then
// the compressed bytes. All frames together are one raw deflate stream, flushed to a byte
// boundary at the end of every frame and finished in the last, so that each frame decodes as
// soon as it is read. The first frame holds the header (game version, pack hashes); each later
// one a block of answers in two columns: the calls, then the clock's differences, since the
// calls repeat pass after pass and compress to almost nothing once the times are out of them.
//
// A call is one byte, its kind in the low four bits, a small answer in the high four, then
// what it needs: a scan code, a length and bytes (varints, zigzag where signed). Kind 15
// repeats the item before it a counted number of times more.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace recording_codec {

constexpr unsigned char Magic[8] = {'F', 'H', 'R', 'E', 'C', '\r', '\n', 0x1A};
constexpr size_t OpeningSize = sizeof Magic + 4;
constexpr size_t FrameHeadSize = 12;
constexpr unsigned char RepeatCode = 15;
// A table is at most 16 MiB; nothing else in a block comes near.
constexpr size_t MaxFrameRaw = 64u << 20;
constexpr size_t MaxTotalRaw = 1u << 30;
// A clock reading stays exact as a double in seconds.
constexpr int64_t MaxClockMicros = int64_t{1} << 52;

using Bytes = std::vector<unsigned char>;

inline void putVarint(Bytes& out, uint64_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<unsigned char>(v | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<unsigned char>(v));
}

inline uint64_t zigzag(int64_t v) {
  return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63);
}
inline int64_t unzigzag(uint64_t v) {
  return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1);
}

inline void putLe32(unsigned char* at, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    at[i] = static_cast<unsigned char>(v >> (8 * i));
}
inline uint32_t le32(const unsigned char* at) {
  return at[0] | (at[1] << 8) | (at[2] << 16) | (static_cast<uint32_t>(at[3]) << 24);
}

// A bounded cursor over bytes; a read past the end sets failed and gives nothing.
struct Cursor {
  const unsigned char* at;
  const unsigned char* end;
  bool failed = false;
};

inline uint64_t takeVarint(Cursor& c) {
  uint64_t v = 0;
  for (int shift = 0; shift < 64; shift += 7) {
    if (c.at >= c.end) break;
    unsigned char b = *c.at++;
    v |= static_cast<uint64_t>(b & 0x7F) << shift;
    if (!(b & 0x80)) return v;
  }
  c.failed = true;
  return 0;
}

inline const unsigned char* takeBytes(Cursor& c, uint64_t n) {
  if (c.failed || n > static_cast<uint64_t>(c.end - c.at)) {
    c.failed = true;
    return nullptr;
  }
  const unsigned char* start = c.at;
  c.at += n;
  return start;
}

// The reader's part of resetRecording.
void resetReader();

} // namespace recording_codec
