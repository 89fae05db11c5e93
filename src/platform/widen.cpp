// Widening rows with vector unpacking: the scaled present is one widening per page row and
// copies of the widened row, several times cheaper than a general scaler.
#include "platform/widen.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

#if defined(__SSE2__)
// Loads and stores use the unaligned forms, since a row of pixels need only be aligned to four
// bytes.
inline __m128i load(const uint32_t* at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}
inline void store(uint32_t* at, __m128i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(at), v);
}
#endif

void widenTwice(uint32_t* out, const uint32_t* in, int count) {
  int i = 0;
#if defined(__SSE2__)
  // abcd becomes aabb ccdd.
  for (; i + 4 <= count; i += 4) {
    __m128i v = load(in + i);
    store(out + 2 * i, _mm_unpacklo_epi32(v, v));
    store(out + 2 * i + 4, _mm_unpackhi_epi32(v, v));
  }
#endif
  // Takes the pixels left over from the vectors, or all of them without SSE2: with count 6, the
  // last two.
  for (; i < count; ++i)
    out[2 * i] = out[2 * i + 1] = in[i];
}

void widenThrice(uint32_t* out, const uint32_t* in, int count) {
  int i = 0;
#if defined(__SSE2__)
  // abcd becomes aaab bbcc cddd.
  for (; i + 4 <= count; i += 4) {
    __m128i v = load(in + i);
    // _MM_SHUFFLE names the highest lane first, so (1, 0, 0, 0) puts pixel 0 in the three lowest
    // lanes and pixel 1 in the top one: aaab in memory.
    store(out + 3 * i, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 0, 0)));
    store(out + 3 * i + 4, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 2, 1, 1)));
    store(out + 3 * i + 8, _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 3, 3, 2)));
  }
#endif
  for (; i < count; ++i)
    out[3 * i] = out[3 * i + 1] = out[3 * i + 2] = in[i];
}

void widenMany(uint32_t* out, const uint32_t* in, int count, int times) {
  for (int i = 0; i < count; ++i, out += times)
    std::fill_n(out, times, in[i]);
}

} // namespace

// The stores past the cache are weakly ordered, so finishRowsAround has to follow the last row
// before the pixels are handed on.
void copyRowAround(void* out, const void* in, size_t bytes) {
  char* to = static_cast<char*>(out);
  const char* from = static_cast<const char*>(in);
#if defined(__SSE2__)
  // Up to the first 16-byte boundary, then whole lines of vectors stored past the cache.
  size_t head = (16 - reinterpret_cast<uintptr_t>(to) % 16) % 16;
  // A row shorter than the distance to the boundary is copied whole here, and the steps after it
  // find nothing left.
  if (head > bytes) head = bytes;
  std::memcpy(to, from, head);
  to += head;
  from += head;
  bytes -= head;
  // The streaming store faults on an address that is not a multiple of 16, which the head has
  // ruled out for to; from may lie anywhere, hence loadu. With 200 bytes and a head of 12, two
  // rounds take 128 and the last memcpy 60.
  for (; bytes >= 64; bytes -= 64, to += 64, from += 64) {
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16));
    __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 32));
    __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 48));
    _mm_stream_si128(reinterpret_cast<__m128i*>(to), a);
    _mm_stream_si128(reinterpret_cast<__m128i*>(to + 16), b);
    _mm_stream_si128(reinterpret_cast<__m128i*>(to + 32), c);
    _mm_stream_si128(reinterpret_cast<__m128i*>(to + 48), d);
  }
#endif
  std::memcpy(to, from, bytes);
}

namespace {

#if defined(__SSE2__)
inline void stream(char* at, __m128i v) {
  _mm_stream_si128(reinterpret_cast<__m128i*>(at), v);
}

// Each vector of four pixels widened in registers and stored straight into its rows: no row
// in between to write and read again.
void streamTwice(char* first, size_t pitch, const uint32_t* in, int count) {
  // Reads four pixels at a time with no loop for a remainder, so count must be a multiple of 4.
  // The step of 32 is four pixels, doubled, at four bytes each.
  for (int i = 0; i < count; i += 4, first += 32) {
    __m128i v = load(in + i);
    __m128i a = _mm_unpacklo_epi32(v, v);
    __m128i b = _mm_unpackhi_epi32(v, v);
    stream(first, a);
    stream(first + 16, b);
    stream(first + pitch, a);
    stream(first + pitch + 16, b);
  }
}

void streamThrice(char* first, size_t pitch, const uint32_t* in, int count) {
  for (int i = 0; i < count; i += 4, first += 48) {
    __m128i v = load(in + i);
    __m128i a = _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 0, 0));
    __m128i b = _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 2, 1, 1));
    __m128i c = _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 3, 3, 2));
    // The same three vectors go to each of the three rows, at offsets 0, pitch and 2 * pitch.
    for (size_t row = 0; row < 3 * pitch; row += pitch) {
      stream(first + row, a);
      stream(first + row + 16, b);
      stream(first + row + 32, c);
    }
  }
}
#endif

} // namespace

void widenRowsAround(char* first, size_t pitch, const uint32_t* in, int count, int times,
                     uint32_t* scratch) {
  if (count <= 0 || times <= 0) return;
#if defined(__SSE2__)
  // When both are multiples of 16, every row below starts on one too, as the streaming stores
  // need.
  const bool aligned = reinterpret_cast<uintptr_t>(first) % 16 == 0 && pitch % 16 == 0;
  if (aligned && count % 4 == 0 && times == 2) {
    streamTwice(first, pitch, in, count);
    return;
  }
  if (aligned && count % 4 == 0 && times == 3) {
    streamThrice(first, pitch, in, count);
    return;
  }
#endif
  const size_t bytes = static_cast<size_t>(count) * times * sizeof(uint32_t);
  const void* row = in;
  // scratch is touched only here and must hold count * times pixels; at times 1 the source row
  // itself is copied.
  if (times > 1) {
    widenRow(scratch, in, count, times);
    row = scratch;
  }
  for (int copy = 0; copy < times; ++copy)
    copyRowAround(first + static_cast<size_t>(copy) * pitch, row, bytes);
}

void finishRowsAround() {
#if defined(__SSE2__)
  _mm_sfence();
#endif
}

void widenRow(uint32_t* out, const uint32_t* in, int count, int times) {
  // Without this test a negative count would turn into a huge size in the memcpy below.
  if (count <= 0 || times <= 0) return;
  switch (times) {
  case 1:
    std::memcpy(out, in, static_cast<size_t>(count) * sizeof(uint32_t));
    break;
  case 2:
    widenTwice(out, in, count);
    break;
  case 3:
    widenThrice(out, in, count);
    break;
  default:
    widenMany(out, in, count, times);
    break;
  }
}
