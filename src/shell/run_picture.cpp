// The run's picture: the page shrunk by four each way and written by libpng into memory.
#include "shell/run_picture.h"

#include "platform/screen.h"

#include <png.h>

#include <vector>

namespace {

// Sums the page's pixels block by block into a packed RGB buffer, then hands that buffer to libpng
// a row at a time. The encoded bytes come back through appendBytes, which finds its string by the
// io pointer registered beforehand. The caller gets a finished PNG or an empty string, never part
// of one.
constexpr int Step = 4;
static_assert(PictureWidth * Step == ScreenWidth && PictureHeight * Step == ScreenHeight);

void appendBytes(png_structp png, png_bytep bytes, png_size_t size) {
  auto* out = static_cast<std::string*>(png_get_io_ptr(png));
  out->append(reinterpret_cast<const char*>(bytes), size);
}

void noFlush(png_structp) {}

} // namespace

std::string runPicturePng(const uint32_t* page) {
  std::string out;
  if (!page) return out;
  std::vector<unsigned char> rgb(PictureWidth * PictureHeight * 3);
  for (int y = 0; y < PictureHeight; ++y)
    for (int x = 0; x < PictureWidth; ++x)
      for (int channel = 0; channel < 3; ++channel) {
        // The shifts are 16, 8 and 0, so a pixel 0xRRGGBB is stored in the order R, G, B that
        // PNG_COLOR_TYPE_RGB expects.
        int shift = 16 - 8 * channel;
        int sum = 0;
        for (int dy = 0; dy < Step; ++dy)
          for (int dx = 0; dx < Step; ++dx)
            sum += (page[(y * Step + dy) * ScreenWidth + x * Step + dx] >> shift) & 0xFF;
        // Adding 8 before dividing by 16 rounds to the nearest value: a sum of 1000 gives 1008 /
        // 16 = 63, where plain division gives 62.
        rgb[(y * PictureWidth + x) * 3 + channel] =
            static_cast<unsigned char>((sum + Step * Step / 2) / (Step * Step));
      }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return out;
  }
  // libpng reports a failure by jumping back here; nothing above owns anything that leaks.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    // A fresh string, because out may already hold the first part of a PNG.
    return std::string();
  }
  png_set_write_fn(png, &out, appendBytes, noFlush);
  png_set_IHDR(png, info, PictureWidth, PictureHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < PictureHeight; ++y)
    png_write_row(png, rgb.data() + y * PictureWidth * 3);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}
