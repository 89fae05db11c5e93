// Writes the PNG signature, IHDR, one IDAT of a zlib stream of stored blocks, and IEND.
#include "png.h"

#include <algorithm>
#include <array>
#include <string>

namespace {

std::array<uint32_t, 256> crcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k)
      c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

uint32_t crc32(const unsigned char* data, size_t size) {
  static const std::array<uint32_t, 256> table = crcTable();
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i)
    c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

uint32_t adler32(const std::vector<unsigned char>& data) {
  uint32_t a = 1, b = 0;
  for (unsigned char byte : data) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  return b << 16 | a;
}

void putBig32(std::vector<unsigned char>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<unsigned char>(v >> shift));
}

void putChunk(std::vector<unsigned char>& out, const std::string& type,
              const std::vector<unsigned char>& data) {
  putBig32(out, static_cast<uint32_t>(data.size()));
  size_t start = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  putBig32(out, crc32(out.data() + start, out.size() - start));
}

// A zlib stream (no preset dictionary, fastest level) of stored deflate blocks.
std::vector<unsigned char> zlibStored(const std::vector<unsigned char>& raw) {
  std::vector<unsigned char> out = {0x78, 0x01};
  size_t at = 0;
  do {
    size_t length = std::min<size_t>(65535, raw.size() - at);
    bool last = at + length == raw.size();
    out.push_back(last ? 1 : 0); // BFINAL, then BTYPE 00, padded to the byte
    out.push_back(static_cast<unsigned char>(length & 0xFF));
    out.push_back(static_cast<unsigned char>(length >> 8));
    out.push_back(static_cast<unsigned char>(~length & 0xFF));
    out.push_back(static_cast<unsigned char>((~length >> 8) & 0xFF));
    out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
               raw.begin() + static_cast<std::ptrdiff_t>(at + length));
    at += length;
  } while (at < raw.size());
  putBig32(out, adler32(raw));
  return out;
}

} // namespace

std::vector<unsigned char> encodePng(const Picture& picture, const std::vector<uint8_t>& alpha) {
  std::vector<unsigned char> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<unsigned char> header;
  putBig32(header, static_cast<uint32_t>(picture.width));
  putBig32(header, static_cast<uint32_t>(picture.height));
  header.insert(header.end(), {8, 6, 0, 0, 0}); // 8 bits, RGBA, deflate, no filter, no interlace
  putChunk(out, "IHDR", header);

  std::vector<unsigned char> raw;
  raw.reserve(static_cast<size_t>(picture.height) * (1 + 4 * static_cast<size_t>(picture.width)));
  for (int y = 0; y < picture.height; ++y) {
    raw.push_back(0); // filter type None
    for (int x = 0; x < picture.width; ++x) {
      size_t i = static_cast<size_t>(y) * picture.width + x;
      uint32_t c = alpha[i] ? picture.pixels[i] : 0;
      raw.insert(raw.end(),
                 {static_cast<unsigned char>(c >> 16), static_cast<unsigned char>(c >> 8),
                  static_cast<unsigned char>(c), alpha[i]});
    }
  }
  putChunk(out, "IDAT", zlibStored(raw));
  putChunk(out, "IEND", {});
  return out;
}

std::vector<unsigned char> encodePng(const Picture& picture) {
  std::vector<uint8_t> alpha(picture.pixels.size());
  for (size_t i = 0; i < alpha.size(); ++i)
    alpha[i] = picture.pixels[i] == KeyColour ? 0 : 255;
  return encodePng(picture, alpha);
}
