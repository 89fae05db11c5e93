// Reading the text sources: lines, words, the shared palette and the sprite sheets.
#pragma once

#include "picture.h"

#include <map>
#include <string>
#include <vector>

// Named colours shared by every sheet and drawing, so the pack keeps one look.
using Palette = std::map<std::string, uint32_t>;

struct Sheet {
  std::string name;
  int bitsPerPixel = 8;
  std::vector<Picture> frames;
};

// Each failure throws std::runtime_error naming the file and line.
std::vector<std::string> readLines(const std::string& path);
std::vector<std::string> splitWords(const std::string& line);
// True for blank lines and lines whose first visible character is '#'.
bool isComment(const std::string& line);
Palette loadPalette(const std::string& path);
uint32_t colourNamed(const Palette& palette, const std::string& name);
Sheet loadSheet(const std::string& path, const Palette& palette);
