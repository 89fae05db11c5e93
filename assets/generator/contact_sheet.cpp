// Lays each set out as a strip of its frames over grass, then the same strip four times larger;
// or every listed set's first frame at 2x in numbered cells, for showing to fresh eyes.
#include "contact_sheet.h"

#include "bmp.h"
#include "files.h"
#include "png.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <stdexcept>

namespace {

constexpr int Pad = 4;   // grass around and between the frames of a strip
constexpr int Scale = 4; // the large copy beside each strip
constexpr int Margin = 6;

std::vector<const Picture*> framesOf(const Pack& pack, const std::string& set) {
  std::vector<const Picture*> frames;
  for (const PackPicture& p : pack.pictures)
    if (p.set == set) frames.push_back(&p.picture);
  return frames;
}

// The frames side by side at 1x on the grass, as the game would lay them over a tile.
Picture strip(const Pack& pack, const std::vector<const Picture*>& frames) {
  const Picture& grass = packPicture(pack, "grass.bmp");
  int width = Pad, height = 0;
  for (const Picture* f : frames) {
    width += f->width + Pad;
    height = std::max(height, f->height);
  }
  height += 2 * Pad;
  Picture out = makePicture(width, height, 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      setPixel(out, x, y, pixelAt(grass, x % grass.width, y % grass.height));
  int x = Pad;
  for (const Picture* f : frames) {
    stamp(out, *f, x, Pad);
    x += f->width + Pad;
  }
  return out;
}

void stampScaled(Picture& target, const Picture& source, int scale, int x, int y) {
  for (int j = 0; j < source.height * scale; ++j)
    for (int i = 0; i < source.width * scale; ++i)
      setPixel(target, x + i, y + j, pixelAt(source, i / scale, j / scale));
}

void writeSheetFile(const Picture& sheet, const std::string& outPath) {
  bool png = outPath.size() > 4 && outPath.compare(outPath.size() - 4, 4, ".png") == 0;
  std::string error = "the sheet could not be encoded";
  std::vector<unsigned char> bytes = png ? encodePng(sheet) : encodeBmp(sheet, 24, error);
  if (bytes.empty()) throw std::runtime_error(outPath + ": " + error);
  writeFile(outPath, bytes);
}

} // namespace

void writeContactSheet(const Pack& pack, const std::string& outPath) {
  std::vector<std::string> sets;
  for (const PackPicture& p : pack.pictures)
    if (p.path.find('/') == std::string::npos && (sets.empty() || sets.back() != p.set))
      sets.push_back(p.set);
  // The HUD pictures too, since they sit on the course like the sprites.
  for (const char* gui : {"score", "level", "n"})
    sets.push_back(gui);

  const TextStyle label{1, 1, 1, 0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0x000000};
  std::vector<Picture> strips;
  int smallWidth = 0, width = 0, height = Margin;
  for (const std::string& set : sets) {
    strips.push_back(strip(pack, framesOf(pack, set)));
    smallWidth = std::max(smallWidth, strips.back().width);
    height += textHeight(label) + 2 + strips.back().height * Scale + Margin;
  }
  for (const Picture& s : strips)
    width = std::max(width, Margin + smallWidth + Margin + s.width * Scale + Margin);

  Picture sheet = makePicture(width, height, 0x202028);
  int y = Margin;
  for (size_t i = 0; i < sets.size(); ++i) {
    std::string name = sets[i];
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    drawText(sheet, pack.font, name, label, Margin, y);
    y += textHeight(label) + 2;
    stamp(sheet, strips[i], Margin, y);
    stampScaled(sheet, strips[i], Scale, Margin + smallWidth + Margin, y);
    y += strips[i].height * Scale + Margin;
  }

  writeSheetFile(sheet, outPath);
}

void writeNumberedSheet(const Pack& pack, const std::string& outPath, uint64_t seed) {
  constexpr int Columns = 6, CellW = 144, CellH = 112, Label = 16, Gap = 8;
  std::vector<std::string> order;
  for (const std::string& first : pack.listed)
    for (const PackPicture& p : pack.pictures)
      if (p.path == first) order.push_back(p.set);
  // Fisher-Yates on our own generator, so a seed always gives the same order.
  if (seed != 0) {
    Rng rng = seededRng(seed);
    for (size_t i = order.size() - 1; i > 0; --i)
      std::swap(order[i], order[nextU32(rng) % (i + 1)]);
  }
  int rows = (static_cast<int>(order.size()) + Columns - 1) / Columns;
  Picture sheet =
      makePicture(Gap + Columns * (CellW + Gap), Gap + rows * (Label + CellH + Gap), 0x202028);
  const Picture& grass = packPicture(pack, "grass.bmp");
  const TextStyle label{2, 2, 0, 0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0x000000};
  for (size_t i = 0; i < order.size(); ++i) {
    int x = Gap + static_cast<int>(i) % Columns * (CellW + Gap);
    int y = Gap + static_cast<int>(i) / Columns * (Label + CellH + Gap);
    drawText(sheet, pack.font, std::to_string(i + 1), label, x, y);
    y += Label;
    // The cell is grass as the game draws it at 2x, the picture centred on it.
    for (int j = 0; j < CellH; ++j)
      for (int k = 0; k < CellW; ++k)
        setPixel(sheet, x + k, y + j, pixelAt(grass, k / 2 % grass.width, j / 2 % grass.height));
    const Picture& first = *framesOf(pack, order[i]).front();
    Picture cell = makePicture(CellW, CellH, KeyColour);
    stampScaled(cell, first, 2, (CellW - 2 * first.width) / 2, (CellH - 2 * first.height) / 2);
    stamp(sheet, cell, x, y);
    std::printf("%zu %s\n", i + 1, order[i].c_str());
  }
  writeSheetFile(sheet, outPath);
}
