// fairway_artgen: turns the text sources under assets/ into the game's BMP and WAV files.
#include "contact_sheet.h"
#include "icon.h"
#include "pack.h"
#include "preview.h"

#include <cstdio>
#include <exception>
#include <string>

// Chooses a mode from the first argument and the argument count, builds the pack in memory from
// the assets folder and hands it to that mode's writer. A finished mode returns 0, and a count
// that fits none prints the usage and returns 2. Standard exceptions, including the one std::stoi
// throws for a tick that is not a number, are reported below and return 1.
int main(int argc, char** argv) {
  try {
    std::string first = argc > 1 ? argv[1] : "";
    if (first == "--preview" && (argc == 4 || argc == 5)) {
      writePreview(buildPack(argv[2]), argv[3], argc == 5 ? std::stoi(argv[4]) : 0);
      return 0;
    }
    if (first == "--sheet" && argc == 4) {
      writeContactSheet(buildPack(argv[2]), argv[3]);
      return 0;
    }
    if (first == "--sheet2x" && (argc == 4 || argc == 5)) {
      writeNumberedSheet(buildPack(argv[2]), argv[3], argc == 5 ? std::stoull(argv[4]) : 0);
      return 0;
    }
    if (argc != 3 && argc != 4) {
      std::fprintf(stderr, "usage: fairway_artgen <assets-dir> <game-dir> [<packaging-dir>]\n"
                           "       fairway_artgen --preview <assets-dir> <scene.bmp> [tick]\n"
                           "       fairway_artgen --sheet <assets-dir> <sheet.png|sheet.bmp>\n"
                           "       fairway_artgen --sheet2x <assets-dir> <sheet.png> [seed]\n");
      return 2;
    }
    // Building comes first, so a source that fails to load stops the run before writePack clears
    // the output folders.
    Pack pack = buildPack(argv[1]);
    writePack(pack, argv[2]);
    if (argc == 4) writeIcons(packPicture(pack, "gui/icon.bmp"), argv[3]);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "fairway_artgen: %s\n", e.what());
    return 1;
  }
}
