// Our look at WAV headers before the mixer sees a file: the formats let through, the chunk
// walk, and the size of the sound once converted to the output.
#include "assets/wav_check.h"
#include "support/bmp_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Describes one chunk to write. The body is what really lands in the file and the declared length
// is only what the header claims, so a case can make the two disagree.
struct Chunk {
  std::string tag;
  Bytes body;
  // Held in 64 bits so that a claim of 0xFFFFFFFF stays positive and is not mistaken for the -1
  // default.
  int64_t declared = -1; // the length field; -1: the body's length
};

// Lays the chunks end to end in the given order, which lets a case put the data ahead of its
// format or leave either one out.
Bytes riff(const std::vector<Chunk>& chunks) {
  Bytes b = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
  for (const Chunk& c : chunks) {
    b.insert(b.end(), c.tag.begin(), c.tag.end());
    b.resize(b.size() + 4);
    putLe32(b, b.size() - 4, static_cast<uint32_t>(c.declared < 0 ? c.body.size() : c.declared));
    b.insert(b.end(), c.body.begin(), c.body.end());
    // The pad byte keeps the next chunk on an even offset and is not counted in the length field:
    // a 3-byte body declares 3 but takes 8 + 3 + 1 = 12 bytes.
    if (c.body.size() % 2 == 1) b.push_back(0);
  }
  // Filled in last, once the total is known. The field counts what follows it, hence the 8 bytes
  // less: a 1044-byte file stores 1036.
  putLe32(b, 4, static_cast<uint32_t>(b.size() - 8));
  return b;
}

Bytes fmt(uint32_t code, uint32_t channels, uint32_t rate, uint32_t bits, int blockAlign = -1) {
  Bytes b(16, 0);
  // The division drops fractions, so 12-bit mono would give 1 and 4-bit mono 0. Such cases pass
  // their own block size, as does the one with no channels; stereo 16-bit passes 2 instead of the
  // 4 it would get, to force a mismatch.
  uint32_t align = blockAlign < 0 ? channels * bits / 8 : static_cast<uint32_t>(blockAlign);
  putLe16(b, 0, code);
  putLe16(b, 2, channels);
  putLe32(b, 4, rate);
  putLe32(b, 8, rate * align);
  putLe16(b, 12, align);
  putLe16(b, 14, bits);
  return b;
}

// The extensible form: the real format sits in a GUID at the end.
Bytes extensible(uint32_t subformat, uint32_t channels, uint32_t rate, uint32_t bits,
                 bool knownGuid = true) {
  Bytes b = fmt(0xFFFE, channels, rate, bits);
  b.resize(40, 0);
  // Counts the bytes after this 2-byte field: 40 - 18 = 22.
  putLe16(b, 16, 22);
  putLe16(b, 18, bits);
  putLe16(b, 24, subformat);
  const unsigned char tail[14] = {0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
  // With knownGuid false the format code at offset 24 stays valid and only these 14 bytes become
  // zero, so a check that reads the code alone would let the case through.
  for (size_t i = 0; i < sizeof tail; ++i)
    b[26 + i] = knownGuid ? tail[i] : 0;
  return b;
}

// Applied to a body before riff measures it, so the declared length shrinks too. Cutting the
// extensible form to 24 bytes ends it just before its subformat.
Bytes cut(Bytes bytes, size_t size) {
  bytes.resize(size);
  return bytes;
}

Chunk data(size_t bytes, int64_t declared = -1) {
  return {"data", Bytes(bytes, 0x40), declared};
}

TEST(WavCheck, FormatsChunksAndConvertedSizes) {
  const Chunk mono16 = {"fmt ", fmt(1, 1, 22050, 16)};
  struct Case {
    const char* what;
    Bytes file;
    bool accepted;
    uint64_t frames;
    uint32_t dataLength;
  } cases[] = {
      {"16-bit mono at the output rate", riff({mono16, data(1000)}), true, 500, 1000},
      {"8-bit stereo", riff({{"fmt ", fmt(1, 2, 11025, 8)}, data(400)}), true, 200, 400},
      {"24-bit", riff({{"fmt ", fmt(1, 1, 48000, 24)}, data(300)}), true, 100, 300},
      {"32-bit float", riff({{"fmt ", fmt(3, 2, 44100, 32)}, data(800)}), true, 100, 800},
      {"extensible PCM", riff({{"fmt ", extensible(1, 6, 48000, 16)}, data(1200)}), true, 100,
       1200},
      {"odd chunks before the data, padded",
       riff({{"LIST", Bytes(3, 'x')}, mono16, {"junk", Bytes(5, 'y')}, data(10)}), true, 5, 10},
      {"a data chunk claiming more than the file holds", riff({mono16, data(1000, 1 << 30)}), true,
       500, 1000},
      {"a data chunk of 4 GB in a small file", riff({mono16, data(64, 0xFFFFFFFF)}), true, 32, 64},
      {"a rate of 384 kHz", riff({{"fmt ", fmt(1, 1, 384000, 16)}, data(100)}), true, 50, 100},
      {"not RIFF", Bytes{'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, false, 0, 0},
      {"too short for a header", Bytes{'R', 'I', 'F', 'F'}, false, 0, 0},
      {"no format chunk", riff({data(100)}), false, 0, 0},
      {"data before the format", riff({data(100), mono16}), false, 0, 0},
      {"no data chunk", riff({mono16}), false, 0, 0},
      {"an empty data chunk", riff({mono16, data(0)}), false, 0, 0},
      {"less than a frame of data", riff({{"fmt ", fmt(1, 2, 22050, 16)}, data(3)}), false, 0, 0},
      {"a format chunk of 14 bytes", riff({{"fmt ", Bytes(14, 1)}, data(100)}), false, 0, 0},
      {"ADPCM", riff({{"fmt ", fmt(2, 1, 22050, 4, 256)}, data(512)}), false, 0, 0},
      {"A-law", riff({{"fmt ", fmt(6, 1, 8000, 8)}, data(100)}), false, 0, 0},
      {"12-bit PCM", riff({{"fmt ", fmt(1, 1, 22050, 12, 2)}, data(100)}), false, 0, 0},
      {"64-bit float", riff({{"fmt ", fmt(3, 1, 22050, 64)}, data(800)}), false, 0, 0},
      {"extensible of an unknown kind",
       riff({{"fmt ", extensible(1, 1, 22050, 16, false)}, data(8)}), false, 0, 0},
      {"extensible cut short", riff({{"fmt ", cut(extensible(1, 1, 22050, 16), 24)}, data(8)}),
       false, 0, 0},
      {"no channels", riff({{"fmt ", fmt(1, 0, 22050, 16, 2)}, data(100)}), false, 0, 0},
      {"nine channels", riff({{"fmt ", fmt(1, 9, 22050, 16)}, data(180)}), false, 0, 0},
      {"a rate of 0", riff({{"fmt ", fmt(1, 1, 0, 16)}, data(100)}), false, 0, 0},
      {"a rate above 384 kHz", riff({{"fmt ", fmt(1, 1, 384001, 16)}, data(100)}), false, 0, 0},
      {"frames that do not match the channels",
       riff({{"fmt ", fmt(1, 2, 22050, 16, 2)}, data(100)}), false, 0, 0},
      // 5000 frames at 1 Hz become 110 million at 22050 Hz: 841 MiB as the mixer converts.
      {"10 KB at 1 Hz", riff({{"fmt ", fmt(1, 1, 1, 16)}, data(10000)}), false, 5000, 10000},
  };
  for (const Case& c : cases) {
    WavCheck check = checkWav(c.file.data(), c.file.size(), 22050, 2);
    EXPECT_EQ(check.problem.empty(), c.accepted) << c.what << ": " << check.problem;
    // Most refused cases carry 0 frames and are checked for the refusal alone. The 1 Hz case is
    // refused for its converted size, yet its frames and data length must still be reported.
    if (c.accepted || c.frames > 0) {
      EXPECT_EQ(check.frames, c.frames) << c.what;
      EXPECT_EQ(check.dataLength, c.dataLength) << c.what;
      // The sound's bytes start 4 past the length field and must end inside the file, whatever the
      // chunk claims. With the 1 << 30 claim the field is at 40, and 40 + 4 + 1000 is exactly the
      // file's 1044 bytes.
      EXPECT_LE(check.dataLengthAt + 4 + check.dataLength, c.file.size()) << c.what;
    }
  }
  EXPECT_FALSE(checkWav(nullptr, 0, 22050, 2).problem.empty());
}

// The conversion's size: 32-bit floats in at least the output's two channels, the frame count
// multiplied by the whole ratio of the rates, rounded up. The cap falls between neighbours.
TEST(WavCheck, TheConvertedSizeDecidesAtItsCap) {
  // For example, 22050 / 11024 is just over 2 and counts as 3, while 44100 Hz gives a half and
  // counts as 1, so a higher rate never shrinks the estimate. Six channels stay six; mono counts
  // as two.
  const struct {
    uint32_t rate;
    uint32_t channels;
    size_t frames;
    uint64_t converted;
  } cases[] = {
      {22050, 1, 1000, 1000 * 2 * 4},
      {44100, 1, 1000, 1000 * 2 * 4},
      {11025, 1, 1000, 1000 * 2 * 2 * 4},
      {11024, 1, 1000, 1000 * 3 * 2 * 4},
      {8000, 6, 1000, 1000 * 3 * 6 * 4},
      // 64 MiB exactly passes; one more frame does not.
      {22050, 2, (size_t{64} << 20) / 8, uint64_t{64} << 20},
      {22050, 2, (size_t{64} << 20) / 8 + 1, (uint64_t{64} << 20) + 8},
  };
  for (const auto& c : cases) {
    // At 8 bits a frame takes one byte per channel, so frames times channels is the data's length.
    Bytes file = riff({{"fmt ", fmt(1, c.channels, c.rate, 8)}, data(c.frames * c.channels)});
    WavCheck check = checkWav(file.data(), file.size(), 22050, 2);
    // Compared for the refused row as well, so the size has to be filled in even when it is the
    // reason for the refusal.
    EXPECT_EQ(check.convertedBytes, c.converted) << c.rate << " Hz";
    // The last two rows sit on either side of the cap only while it is 64 MiB; if the constant
    // changes, they must move with it to keep testing the boundary.
    EXPECT_EQ(check.problem.empty(), c.converted <= MaxConvertedSoundBytes) << c.rate << " Hz";
  }
}

} // namespace
