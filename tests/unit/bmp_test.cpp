// The BMP reader: every depth it reads, the kinds it refuses, and files that lie about
// themselves.
#include "assets/sprites.h"
#include "support/bmp_writer.h"
#include "support/game_reset.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

class Bmp : public ::testing::Test {
protected:
  void SetUp() override { resetWholeGame(); }
  void TearDown() override { releaseImage(image); }

  // Decodes bytes the way loadPicture does after reading the file.
  std::vector<uint32_t> decode(const std::vector<unsigned char>& bytes) {
    releaseImage(image);
    image = pictureFromBytes(bytes.data(), bytes.size());
    if (!image) return {};
    size_t count = static_cast<size_t>(imageWidth(*image)) * imageHeight(*image);
    return std::vector<uint32_t>(image->pixels, image->pixels + count);
  }

  Image* image = nullptr;
};

// Five pixels a row, so every depth needs row padding; three rows to tell top from bottom.
constexpr int W = 5;
constexpr int H = 3;
const std::vector<uint32_t> Palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0x123456, 0xABCDEF,
                                       0xFFFFFF, 0x808080, 0x010203, 0xFF00FF, 0x111111, 0x222222,
                                       0x333333, 0x444444, 0x555555, 0x666666};

std::vector<uint32_t> indices(uint32_t modulo) {
  std::vector<uint32_t> out;
  for (uint32_t i = 0; i < W * H; ++i)
    out.push_back((i * 7 + 3) % modulo);
  return out;
}

TEST_F(Bmp, ReadsEveryDepth) {
  struct Case {
    int bits;
    std::vector<uint32_t> palette;
    std::vector<uint32_t> pixels;
    bool indexed;
  };
  std::vector<uint32_t> colours;
  for (uint32_t i = 0; i < W * H; ++i)
    colours.push_back(0x0A0B0C * (i + 1) & 0xFFFFFF);
  std::vector<uint32_t> raw;
  for (uint32_t i = 0; i < W * H; ++i)
    raw.push_back(0x01020304u * (i + 1) | 0x80000000u);
  const Case cases[] = {
      {1, {0x102030, 0xF0E0D0}, indices(2), true},
      {4, Palette, indices(16), true},
      {8, Palette, indices(16), true},
      {24, {}, colours, false},
      // The fourth byte comes through as it is.
      {32, {}, raw, false},
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> expected;
    for (uint32_t p : c.pixels)
      expected.push_back(c.indexed ? c.palette[p] : p);
    EXPECT_EQ(decode(bmpBytes({W, H, c.bits, c.palette, c.pixels})), expected) << c.bits << " bits";
  }
}

TEST_F(Bmp, BytesByHand) {
  // Independent of the writer's packing: bytes set here, pixels worked out by hand.
  std::vector<uint32_t> palette(16, 0);
  palette[1] = 0x0A0B0C;
  palette[15] = 0xF0F1F2;
  std::vector<unsigned char> four = bmpBytes({3, 1, 4, palette, {}});
  four[54 + 64] = 0x1F;
  four[54 + 65] = 0x10;
  EXPECT_EQ(decode(four), (std::vector<uint32_t>{0x0A0B0C, 0xF0F1F2, 0x0A0B0C}));

  std::vector<unsigned char> one = bmpBytes({10, 1, 1, {0x000000, 0xFFFFFF}, {}});
  one[54 + 8] = 0xA0;
  one[54 + 9] = 0x40;
  EXPECT_EQ(decode(one),
            (std::vector<uint32_t>{0xFFFFFF, 0, 0xFFFFFF, 0, 0, 0, 0, 0, 0, 0xFFFFFF}));

  // Palette entries and 24-bit pixels are blue, green, red in the file.
  std::vector<unsigned char> eight = bmpBytes({1, 2, 8, {0}, {}});
  eight[54] = 0x33, eight[55] = 0x22, eight[56] = 0x11;
  EXPECT_EQ(decode(eight), (std::vector<uint32_t>{0x112233, 0x112233}));
  std::vector<unsigned char> deep = bmpBytes({1, 2, 24, {}, {}});
  deep[54] = 0x66, deep[55] = 0x55, deep[56] = 0x44; // bottom row
  EXPECT_EQ(decode(deep), (std::vector<uint32_t>{0, 0x445566}));
}

TEST_F(Bmp, RefusedKindsGiveABlackPictureOfTheirSize) {
  struct Case {
    const char* what;
    size_t at;
    uint32_t value;
    bool wide;
  };
  const Case cases[] = {
      {"not BM", 0, 'B' | 'A' << 8, false},
      {"info header 108", BmpInfoSizeAt, 108, true},
      {"info header 12", BmpInfoSizeAt, 12, true},
      {"15 bits", BmpBitsAt, 15, false},
      {"16 bits", BmpBitsAt, 16, false},
      {"0 bits", BmpBitsAt, 0, false},
      {"2 bits", BmpBitsAt, 2, false},
      {"3 bits", BmpBitsAt, 3, false},
      {"64 bits", BmpBitsAt, 64, false},
      {"run-length", BmpCompressionAt, 1, true},
      {"bit masks", BmpCompressionAt, 3, true},
  };
  std::vector<uint32_t> white(W * H, 0xFFFFFF);
  for (const Case& c : cases) {
    std::vector<unsigned char> bytes = bmpBytes({W, H, 24, {}, white});
    if (c.wide)
      putLe32(bytes, c.at, c.value);
    else
      putLe16(bytes, c.at, c.value);
    EXPECT_EQ(decode(bytes), std::vector<uint32_t>(W * H, 0)) << c.what;
    ASSERT_NE(image, nullptr) << c.what;
    EXPECT_EQ(imageWidth(*image), W);
    EXPECT_EQ(imageHeight(*image), H);
  }
}

TEST_F(Bmp, ShortPixelDataFillsRowsFromTheBottom) {
  std::vector<uint32_t> white(W * H, 0xFFFFFF);
  std::vector<unsigned char> bytes = bmpBytes({W, H, 24, {}, white});
  const size_t stride = 16; // 5 * 3 bytes padded to 16
  // One whole row and two whole pixels of the next, then one byte of a third pixel.
  bytes.resize(54 + stride + 7);
  std::vector<uint32_t> expected(W * H, 0);
  for (int x = 0; x < W; ++x)
    expected[2 * W + x] = 0xFFFFFF;
  expected[1 * W + 0] = expected[1 * W + 1] = 0xFFFFFF;
  EXPECT_EQ(decode(bytes), expected);
}

TEST_F(Bmp, PaletteIndexBeyondTheEntriesIsBlack) {
  // Three entries; indices 0..4 used, so 3 and 4 find no entry.
  std::vector<uint32_t> pixels = indices(5);
  std::vector<uint32_t> palette = {0x111111, 0x222222, 0x333333};
  std::vector<uint32_t> expected;
  for (uint32_t p : pixels)
    expected.push_back(p < 3 ? palette[p] : 0);
  EXPECT_EQ(decode(bmpBytes({W, H, 8, palette, pixels})), expected);
}

TEST_F(Bmp, PaletteReadAsFarAsTheFileGoes) {
  // The pixel offset claims 256 entries, but the file ends after two of them: those two are
  // read, and no pixel data is left.
  std::vector<unsigned char> bytes = bmpBytes({W, H, 8, {0x112233, 0x445566}, indices(2)});
  putLe32(bytes, BmpPixelOffsetAt, 54 + 4 * 256);
  bytes.resize(54 + 4 * 2);
  EXPECT_EQ(decode(bytes), std::vector<uint32_t>(W * H, 0));

  // More than 256 entries: the pixels still find the first ones.
  std::vector<uint32_t> big(300, 0x0000FF);
  big[1] = 0x00FF00;
  std::vector<uint32_t> ones(W * H, 1);
  EXPECT_EQ(decode(bmpBytes({W, H, 8, big, ones})), std::vector<uint32_t>(W * H, 0x00FF00));
}

TEST_F(Bmp, PixelOffsetInsideTheHeadersOrPastTheEnd) {
  std::vector<unsigned char> bytes = bmpBytes({2, 1, 32, {}, {0x11223344, 0x55667788}});
  putLe32(bytes, BmpPixelOffsetAt, 0);
  // The headers themselves are read as pixels: the first four bytes are "BM" and the size.
  uint32_t first =
      bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
  std::vector<uint32_t> pixels = decode(bytes);
  ASSERT_EQ(pixels.size(), 2u);
  EXPECT_EQ(pixels[0], first);

  putLe32(bytes, BmpPixelOffsetAt, 0xFFFFFFF0u);
  EXPECT_EQ(decode(bytes), std::vector<uint32_t>(2, 0));
  putLe32(bytes, BmpPixelOffsetAt, static_cast<uint32_t>(bytes.size()));
  EXPECT_EQ(decode(bytes), std::vector<uint32_t>(2, 0));
}

TEST_F(Bmp, SizesOutsideTheRangeGiveNoPicture) {
  const struct {
    int32_t width;
    int32_t height;
    bool loads;
  } cases[] = {
      {1, 1, true},     {8191, 1, true},       {1, 65535, true},      {0, 1, false},
      {8192, 1, false}, {1, 0, false},         {1, 65536, false},     {4, -4, false},
      {-1, 1, false},   {1, INT32_MIN, false}, {INT32_MIN, 1, false},
  };
  for (const auto& c : cases) {
    std::vector<unsigned char> bytes = bmpBytes({1, 1, 24, {}, {0xFFFFFF}});
    putLe32(bytes, BmpWidthAt, static_cast<uint32_t>(c.width));
    putLe32(bytes, BmpHeightAt, static_cast<uint32_t>(c.height));
    decode(bytes);
    EXPECT_EQ(image != nullptr, c.loads) << c.width << " x " << c.height;
  }
  // Too short to hold a size: the missing bytes read as 0.
  std::vector<unsigned char> stub = {'B', 'M', 0, 0};
  decode(stub);
  EXPECT_EQ(image, nullptr);
  EXPECT_EQ(pictureFromBytes(nullptr, 0), nullptr);
}

class BmpFiles : public Bmp {
protected:
  void SetUp() override {
    Bmp::SetUp();
    char pattern[] = "/tmp/fairway-bmp-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
  }
  void TearDown() override {
    Bmp::TearDown();
    std::filesystem::remove_all(folder);
  }
  std::string folder;
};

TEST_F(BmpFiles, LoadPictureReadsFilesAndRefusesNonFiles) {
  std::string path = folder + "/top.bmp";
  ASSERT_TRUE(writeBmp(path, {2, 2, 24, {}, {1, 2, 3, 4}}));
  image = loadPicture(path.c_str());
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(std::vector<uint32_t>(image->pixels, image->pixels + 4),
            (std::vector<uint32_t>{1, 2, 3, 4}));
  releaseImage(image);

  // A top-down picture, a 16-bit one, a folder, a missing file.
  ASSERT_TRUE(writeBmp(folder + "/down.bmp", {2, -2, 24, {}, {1, 2, 3, 4}}));
  EXPECT_EQ(loadPicture((folder + "/down.bmp").c_str()), nullptr);
  ASSERT_TRUE(writeBmp(folder + "/sixteen.bmp", {3, 2, 16, {}, {0x7FFF, 0x7FFF}}));
  image = loadPicture((folder + "/sixteen.bmp").c_str());
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(imageWidth(*image), 3);
  EXPECT_EQ(imageHeight(*image), 2);
  EXPECT_EQ(std::vector<uint32_t>(image->pixels, image->pixels + 6), std::vector<uint32_t>(6, 0));
  std::filesystem::create_directory(folder + "/dir.bmp");
  EXPECT_EQ(loadPicture((folder + "/dir.bmp").c_str()), nullptr);
  EXPECT_EQ(loadPicture((folder + "/missing.bmp").c_str()), nullptr);
}

TEST_F(BmpFiles, BackslashSeparatesFolders) {
  std::filesystem::create_directory(folder + "/sub");
  ASSERT_TRUE(writeSolidBmp(folder + "/sub/pic.bmp", 1, 1, 0x123456));
  image = loadPicture((folder + "\\sub\\pic.bmp").c_str());
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->pixels[0], 0x123456u);
}

TEST_F(BmpFiles, HugeClaimFromATinyFile) {
  // The largest size accepted, decoded from a file of a few bytes: the rest black, and no read
  // past the file's end. (Its 2 GB are beyond what loading lets all pictures take.)
  std::vector<unsigned char> bytes = bmpBytes({1, 1, 32, {}, {0xCAFE}});
  putLe32(bytes, BmpWidthAt, 8191);
  putLe32(bytes, BmpHeightAt, 65535);
  image = createImage(8191, 65535);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(readBmpInto(bytes.data(), bytes.size(), *image),
            "pixel data ends after 0 of 65535 rows");
  // The only pixel in the file is the bottom-left one.
  EXPECT_EQ(image->pixels[static_cast<size_t>(65534) * 8191], 0xCAFEu);
  EXPECT_EQ(image->pixels[0], 0u);
}

} // namespace
