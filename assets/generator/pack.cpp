// Gathers sheets, painted tiles and interface pictures into named files, and writes them out.
#include "pack.h"

#include "bmp.h"
#include "files.h"
#include "gui.h"
#include "icon.h"
#include "lettering.h"
#include "synth.h"
#include "terrain.h"
#include "text.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// A lone picture must not end in "0.bmp", or the game would take it for a sequence.
void addSet(Pack& pack, const std::string& folder, const std::string& set,
            const std::vector<Picture>& frames, int bitsPerPixel) {
  if (frames.size() == 1 && set.back() == '0')
    throw std::runtime_error(set + ": a single picture may not end in 0");
  for (size_t i = 0; i < frames.size(); ++i) {
    // Several frames are numbered from 0, so ten digits of the set n become n0.bmp to n9.bmp.
    std::string file = frames.size() == 1 ? set + ".bmp" : set + std::to_string(i) + ".bmp";
    pack.pictures.push_back(PackPicture{folder + file, set, frames[i], bitsPerPixel});
  }
}

// Makes the folder if it is missing, then deletes only the matching files directly inside it.
// Subfolders are not entered, which is why the gui folder needs a call of its own.
void clearFolder(const fs::path& folder, const std::string& extension) {
  fs::create_directories(folder);
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    if (entry.is_regular_file() && entry.path().extension() == extension) fs::remove(entry.path());
}

} // namespace

Pack buildPack(const std::string& assetsDir) {
  fs::path root(assetsDir);
  Pack pack;
  pack.palette = loadPalette((root / "palette.txt").string());
  const Palette& palette = pack.palette;
  pack.font = loadFont((root / "font.txt").string());
  const Font& font = pack.font;
  for (const std::string& line : readLines((root / "artlist.txt").string())) {
    if (isComment(line)) continue;
    std::string name = splitWords(line)[0];
    // Marks where this name's pictures will start, so that only its first file goes into the list.
    // The name must therefore yield at least one frame.
    size_t before = pack.pictures.size();
    // A count other than zero marks a painted tile; zero sends the name to a sheet in the sprites
    // folder.
    if (int frames = terrainFrames(name)) {
      std::vector<Picture> tiles;
      for (int f = 0; f < frames; ++f)
        tiles.push_back(drawTerrain(name, f, palette));
      addSet(pack, "", name, tiles, 24);
    } else {
      Sheet sheet = loadSheet((root / "sprites" / (name + ".txt")).string(), palette);
      addSet(pack, "", name, sheet.frames, sheet.bitsPerPixel);
    }
    pack.listed.push_back(pack.pictures[before].path);
  }

  // The slots are the distances from label to digits in the HUD: 144 - 4 = 140 here and 550 - 430
  // = 120 for the level.
  addSet(pack, "gui/", "score", {drawLabel(font, palette, "SCORE", 140)}, 4);
  addSet(pack, "gui/", "level", {drawLabel(font, palette, "LEVEL", 120)}, 4);
  std::vector<Picture> digits;
  for (int d = 0; d < 10; ++d)
    digits.push_back(drawDigit(font, palette, d));
  addSet(pack, "gui/", "n", digits, 4);
  addSet(pack, "gui/", "levelup", {drawBanner(font, palette, "LEVEL UP!", false)}, 8);
  addSet(pack, "gui/", "holeinone", {drawBanner(font, palette, "HOLE IN ONE!", true)}, 8);
  addSet(pack, "gui/", "kaboom", {drawKaboom(font, palette)}, 8);
  addSet(pack, "gui/", "kersploosh", {drawKersploosh(font, palette)}, 8);
  // The window's icon; the game reads it with its own BMP reader, magenta as transparency.
  addSet(pack, "gui/", "icon",
         {drawIcon(packPicture(pack, "grass.bmp"), packPicture(pack, "cart0.bmp"),
                   colourNamed(palette, "outline"))},
         32);

  std::vector<fs::path> recipes;
  for (const fs::directory_entry& entry : fs::directory_iterator(root / "sounds"))
    if (entry.path().extension() == ".txt") recipes.push_back(entry.path());
  // Directory iteration has no specified order; sorting makes the sounds come out alike on every
  // run.
  std::sort(recipes.begin(), recipes.end());
  for (const fs::path& recipe : recipes)
    pack.sounds.push_back(
        PackSound{recipe.stem().string() + ".wav", renderRecipe(loadRecipe(recipe.string()))});
  return pack;
}

void writePack(const Pack& pack, const std::string& outDir) {
  fs::path art = fs::path(outDir) / "art";
  fs::path sound = fs::path(outDir) / "sound";
  // Clearing first keeps files of pictures or sounds that have since been dropped from lingering
  // beside the new ones.
  clearFolder(art, ".bmp");
  clearFolder(art / "gui", ".bmp");
  clearFolder(sound, ".wav");
  for (const PackPicture& p : pack.pictures) {
    std::string error;
    std::vector<unsigned char> bytes = encodeBmp(p.picture, p.bitsPerPixel, error);
    // An empty result is how encodeBmp reports failure, such as too many colours for the depth;
    // the path tells which picture it was.
    if (bytes.empty()) throw std::runtime_error(p.path + ": " + error);
    writeFile((art / p.path).string(), bytes);
  }
  // The count comes first, then one path per line. writeFile works in binary mode, so the line
  // endings reach the file exactly as written here.
  std::string list = std::to_string(pack.listed.size()) + "\r\n";
  for (const std::string& path : pack.listed)
    list += path + "\r\n";
  writeFile((art / "bmpfiles.txt").string(), std::vector<unsigned char>(list.begin(), list.end()));
  for (const PackSound& s : pack.sounds)
    writeFile((sound / s.name).string(), encodeWav(s.samples));
}

// Searches from the front and returns a reference into the pack, valid only while the pack lives
// and its picture vector does not grow.
const Picture& packPicture(const Pack& pack, const std::string& path) {
  for (const PackPicture& p : pack.pictures)
    if (p.path == path) return p.picture;
  throw std::runtime_error("no picture " + path);
}
