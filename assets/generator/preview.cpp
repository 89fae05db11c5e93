// Lays tiles, lakes, a bunker, golfers, flags, hazards, the cart and the HUD as the game would.
#include "preview.h"

#include "bmp.h"

#include <fstream>
#include <stdexcept>

namespace {

// Composes one still scene from the pack's pictures and saves it as a BMP. The course map is laid
// first, then the objects, then the score and level panels with their digits, and since each stamp
// covers what is under it, that order is the depth order. frameOf picks the frame for a set at a
// given tick, using frameCount to learn how many pictures the set has.
int frameCount(const Pack& pack, const std::string& set) {
  int n = 0;
  for (const PackPicture& p : pack.pictures)
    if (p.set == set) ++n;
  return n;
}

// A set with one picture has no number in its file name, while a longer one counts from 0. With
// four water frames, tick 6 gives water2.bmp.
const Picture& frameOf(const Pack& pack, const std::string& set, int tick) {
  int n = frameCount(pack, set);
  if (n == 1) return packPicture(pack, set + ".bmp");
  return packPicture(pack, set + std::to_string(tick % n) + ".bmp");
}

} // namespace

void writePreview(const Pack& pack, const std::string& outPath, int tick) {
  // g grass, s grass with sand, S sand, w water, d deep water.
  static const char* const course[] = {
      "ggggggggsSSsg", "ggggggggsSSsg", "ggwwwggggssgg", "gwwddwwgggggg", "gwdddwwggwwgg",
      "ggwwwwgggwdwg", "ggggggggggwwg", "gggsSsgggggg",  "ggggsggggggg",  "gggggggggggg"};
  Picture scene = makePicture(640, 480, 0);
  for (int row = 0; row < 10; ++row)
    for (int col = 0; col < 11; ++col) {
      char t = course[row][col];
      std::string set = t == 'g'   ? "grass"
                        : t == 's' ? "grasssand"
                        : t == 'S' ? "sand"
                        : t == 'w' ? "water"
                                   : "waterdeep";
      // Columns start 24 pixels left of the scene and the last begins at 616, so both sides show
      // cut tiles; setPixel drops what falls outside.
      stamp(scene, frameOf(pack, set, tick), col * 64 - 24, row * 48);
    }
  struct Placed {
    const char* set;
    int x, y, phase;
  };
  static const Placed things[] = {
      {"flag", 424, 40, 0},          {"flag", 120, 340, 1},          {"flagtired", 300, 300, 0},
      {"golfergolfing", 390, 60, 0}, {"golfergolfing", 180, 330, 2}, {"golferstop", 350, 200, 0},
      {"golferrunup", 470, 170, 0},  {"golferrundn", 420, 250, 1},   {"golferrunfwd", 520, 210, 0},
      {"golferblood", 260, 230, 0},  {"ball", 410, 80, 0},           {"ball", 200, 350, 0},
      {"ball", 500, 330, 0},         {"cluba", 560, 120, 0},         {"clubb", 590, 140, 0},
      {"clubc", 560, 150, 0},        {"mine", 480, 380, 0},          {"tank", 560, 280, 0},
      {"shell", 500, 300, 0},        {"cart", 200, 10, 0},           {"cartup", 460, 400, 0},
      {"cartdn", 290, 380, 1}};
  // The phase is added to the tick, so two objects of one set can show different frames in the
  // same scene.
  for (const Placed& p : things)
    stamp(scene, frameOf(pack, p.set, tick + p.phase), p.x, p.y);
  stamp(scene, packPicture(pack, "gui/score.bmp"), 4, 449);
  stamp(scene, packPicture(pack, "gui/level.bmp"), 430, 449);
  const char* score = "04250";
  // Digits stand 30 pixels apart, so the five start at x = 144, 174, 204, 234 and 264.
  for (int i = 0; score[i]; ++i)
    stamp(scene, packPicture(pack, std::string("gui/n") + score[i] + ".bmp"), 144 + 30 * i, 449);
  stamp(scene, packPicture(pack, "gui/n2.bmp"), 550, 449);
  stamp(scene, packPicture(pack, "gui/n7.bmp"), 580, 449);
  std::string error;
  std::vector<unsigned char> bytes = encodeBmp(scene, 24, error);
  std::ofstream out(outPath, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + outPath);
}
