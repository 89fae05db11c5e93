// Drawing costs as ratios to references timed side by side in the same run: memcpy of the same
// bytes, and SDL's own blitter on the same pictures into a surface of the page's size.
#include "bench_figures.h"

#include "assets/sprites.h"
#include "platform/image.h"
#include "platform/screen.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Marks the see-through pixels, both in the made-up pictures and as the colour key of the SDL
// surfaces.
constexpr uint32_t Key = 0xFF00FF;

// Advances the caller's seed and returns it, wrapping at 32 bits. Fixed starting seeds make every
// run draw the same scene.
uint32_t nextSeed(uint32_t& seed) {
  return seed = seed * 1664525u + 1013904223u;
}

// Made-up pictures when the game's art is not at hand: a solid body in a key-coloured surround.
Image* makePicture(int width, int height, bool keyed, uint32_t seed) {
  Image* image = createImage(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      double dx = (x + 0.5) / width - 0.5;
      double dy = (y + 0.5) / height - 0.5;
      // Distances are fractions of the picture's size, so the body is an ellipse reaching about
      // 0.45 of the width and height from the centre. In a 16 x 16 picture the corner pixel gives
      // 0.44 and becomes Key.
      bool body = !keyed || dx * dx + dy * dy < 0.2;
      image->pixels[y * width + x] = body ? (nextSeed(seed) >> 8) : Key;
    }
  return image;
}

// The surface uses the image's own pixels without copying them, so the image must outlive it. Rows
// are packed, four bytes a pixel with no padding.
SDL_Surface* surfaceOf(Image* image, bool keyed) {
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(image->pixels, imageWidth(*image), imageHeight(*image), 32,
                                         imageWidth(*image) * 4, SDL_PIXELFORMAT_XRGB8888);
  if (keyed) SDL_SetColorKey(surface, SDL_TRUE, Key);
  return surface;
}

// The game's own picture from FAIRWAY_ART or game/art (the benchmark runs from the repository),
// or a made-up one of its size.
bool usedGameArt = true;

Image* picture(const char* name, int width, int height, bool keyed, uint32_t seed) {
  const char* folder = std::getenv("FAIRWAY_ART");
  std::string path = std::string(folder ? folder : "game/art") + "/" + name + ".bmp";
  Image* image = loadPicture(path.c_str());
  // Art of another size is refused too, because the benchmarks count on the sizes asked for: the
  // row copies read exactly 48 rows of 64 pixels.
  if (image && imageWidth(*image) == width && imageHeight(*image) == height) return image;
  releaseImage(image);
  // One missing picture is enough to change the label for the whole run.
  usedGameArt = false;
  return makePicture(width, height, keyed, seed);
}

struct Sprite {
  Image* image;
  SDL_Surface* surface;
  float x, y;
  PutMode mode;
};

struct Scene {
  Image* tile64x48;
  Image* keyed64x48;
  Image* keyed16x16;
  SDL_Surface* tileSurface;
  SDL_Surface* keyed64x48Surface;
  SDL_Surface* keyed16x16Surface;
  SDL_Surface* target;
  std::vector<Sprite> frame; // the terrain's tiles first, then the pictures over them
  std::vector<uint32_t> source;
  std::vector<uint32_t> copy;
};

Scene makeScene() {
  Scene n{};
  openScreen();
  n.tile64x48 = picture("grass", 64, 48, false, 1);
  n.keyed64x48 = picture("tank0", 64, 48, true, 2);
  n.keyed16x16 = picture("golferstop", 16, 16, true, 3);
  n.tileSurface = surfaceOf(n.tile64x48, false);
  n.keyed64x48Surface = surfaceOf(n.keyed64x48, true);
  n.keyed16x16Surface = surfaceOf(n.keyed16x16, true);
  n.target =
      SDL_CreateRGBSurfaceWithFormat(0, ScreenWidth, ScreenHeight, 32, SDL_PIXELFORMAT_XRGB8888);
  // The terrain: 11 columns of 10 tiles scrolled part-way, so both side columns are cut.
  const char* tiles[] = {"grass", "sand", "water0", "grasssand"};
  uint32_t seed = 7;
  for (int column = 0; column < 11; ++column)
    for (int row = 0; row < 10; ++row) {
      // The lowest two bits of the seed go round in a cycle, so from seed 7 the tiles come as
      // water0, sand, grass, grasssand and again, in nearly equal numbers.
      Image* tile = picture(tiles[nextSeed(seed) % 4], 64, 48, false, seed);
      // The first column starts at -23 and shows 41 of its 64 pixels; the last starts at 617. Ten
      // rows of 48 fill 480 lines.
      n.frame.push_back({tile, surfaceOf(tile, false), column * 64 - 23.0f, row * 48.0f, Opaque});
    }
  // 300 objects of the game's sizes, some of them hanging over the edges.
  struct Kind {
    const char* name;
    int width, height, count;
  };
  // The counts add up to the 300 pictures in the benchmark names, so change both together.
  const Kind kinds[] = {
      {"golferstop", 16, 16, 40}, {"golferrunup0", 16, 16, 30}, {"golfergolfing0", 16, 16, 20},
      {"flag0", 16, 16, 30},      {"ball", 8, 8, 60},           {"mine0", 29, 29, 40},
      {"tank0", 64, 48, 20},      {"cart0", 64, 48, 10},        {"shell", 20, 6, 50}};
  for (const Kind& kind : kinds) {
    Image* image = picture(kind.name, kind.width, kind.height, true, seed);
    SDL_Surface* surface = surfaceOf(image, true);
    for (int i = 0; i < kind.count; ++i) {
      // x runs from -40 to 659 and y from -30 to 489, so clipping is part of the cost measured.
      float x = static_cast<float>(nextSeed(seed) % 700) - 40.0f;
      float y = static_cast<float>(nextSeed(seed) % 520) - 30.0f;
      n.frame.push_back({image, surface, x, y, Transparent});
    }
  }
  n.source.resize(PagePixels);
  // The multiplier is odd, so every pixel of the source page gets a different value.
  for (int i = 0; i < PagePixels; ++i)
    n.source[i] = static_cast<uint32_t>(i) * 2654435761u;
  // Sized here so that copyPage() allocates nothing while it is timed.
  n.copy.resize(PagePixels);
  return n;
}

// Built on the first call and then shared by all benchmarks, here and through sourcePage() and
// copyPage().
Scene& scene() {
  static Scene s = makeScene();
  return s;
}

void blit(SDL_Surface* surface, int x, int y) {
  // A fresh rectangle for each call, since SDL writes the clipped area back into it. Its width and
  // height are ignored on input.
  SDL_Rect at{x, y, 0, 0};
  SDL_BlitSurface(surface, nullptr, scene().target, &at);
}

void labelPictures(benchmark::State& state) {
  state.SetLabel(usedGameArt ? "the game's art" : "made-up pictures (no game/art here)");
}

void opaqueVsRowCopies(benchmark::State& state) {
  // Fetched before the label is set, because building the scene is what settles usedGameArt.
  const Image& tile = *scene().tile64x48;
  labelPictures(state);
  compareSideBySide(
      state, 200, [&] { putImage(200, 100, tile, Opaque); },
      [&] {
        // The same spot on the work page as the putImage call, (200, 100). Each row copies 256
        // bytes, 12,288 for the tile.
        uint32_t* dst = mutablePagePixels(workPageIndex()) + 100 * ScreenWidth + 200;
        for (int row = 0; row < 48; ++row)
          std::memcpy(dst + row * ScreenWidth, tile.pixels + row * 64, 64 * sizeof(uint32_t));
      });
}

// Both sides draw the same pixels at the same spot: the surface must be the one made from image.
void transparentVsSdl(benchmark::State& state, const Image& image, SDL_Surface* surface) {
  labelPictures(state);
  compareSideBySide(
      state, 200, [&] { putImage(200, 100, image, Transparent); },
      [&] { blit(surface, 200, 100); });
}

void transparent64x48VsSdl(benchmark::State& state) {
  transparentVsSdl(state, *scene().keyed64x48, scene().keyed64x48Surface);
}

void transparent16x16VsSdl(benchmark::State& state) {
  transparentVsSdl(state, *scene().keyed16x16, scene().keyed16x16Surface);
}

// Keeps the order of the list, so the pictures land on top of the terrain as they would in a game
// frame.
void drawFrame() {
  for (const Sprite& s : scene().frame)
    putImage(s.x, s.y, *s.image, s.mode);
}

void frameVsSdl(benchmark::State& state) {
  labelPictures(state);
  // Four frames a turn are already 1,640 draws a side, against 200 for the single pictures.
  compareSideBySide(state, 4, drawFrame, [] {
    for (const Sprite& s : scene().frame)
      blit(s.surface, static_cast<int>(s.x), static_cast<int>(s.y));
  });
}

void frameVsPageCopy(benchmark::State& state) {
  compareSideBySide(state, 4, drawFrame, copyPage);
}

} // namespace

// The pointer stays good for the rest of the run, as source is not resized once the scene is
// built.
const uint32_t* sourcePage() {
  return scene().source.data();
}

void copyPage() {
  Scene& s = scene();
  std::memcpy(s.copy.data(), s.source.data(), PagePixels * sizeof(uint32_t));
}

// Runs each benchmark five times and reports only the mean, median and spread. The target is just
// text in the name; nothing here checks it.
#define RATIO(function, name)                                                                      \
  BENCHMARK(function)->Name(name)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(               \
      benchmark::kMicrosecond)

RATIO(opaqueVsRowCopies, "putImage Opaque 64x48 / memcpy of its 48 rows, target 1.3");
RATIO(transparent64x48VsSdl, "putImage Transparent 64x48 / SDL keyed blit, target 0.5");
RATIO(transparent16x16VsSdl, "putImage Transparent 16x16 / SDL keyed blit, target 0.5");
RATIO(frameVsSdl, "frame 110 tiles + 300 pictures / SDL blits, target 0.4");
// Shares its subject with the line above, so the two ratios measure the same frame against
// different references.
RATIO(frameVsPageCopy, "frame 110 tiles + 300 pictures / page memcpy, target 2.5");
