// The whole pack in memory: every picture with its file name and depth, and every sound.
#pragma once

#include "lettering.h"
#include "picture.h"
#include "text.h"

#include <cstdint>
#include <string>
#include <vector>

struct PackPicture {
  std::string path; // under art/, e.g. "water0.bmp" or "gui/n3.bmp"
  std::string set;  // the set it belongs to, e.g. "water"
  Picture picture;
  int bitsPerPixel;
};

struct PackSound {
  std::string name; // file name under sound/
  std::vector<int16_t> samples;
};

struct Pack {
  Palette palette;
  Font font;
  std::vector<std::string> listed; // the art list: first file of each set, in order
  std::vector<PackPicture> pictures;
  std::vector<PackSound> sounds;
};

Pack buildPack(const std::string& assetsDir);
// Replaces the BMP and WAV files under out/art, out/art/gui and out/sound with the pack's.
void writePack(const Pack& pack, const std::string& outDir);
const Picture& packPicture(const Pack& pack, const std::string& path);
