// A player for making golden recordings: it looks at the game window (X11) and holds the arrow
// keys through XTEST, as a person at the keyboard would. Only what the window shows is used.
//   golden_bot WINDOW_ID SECONDS hunt|tanks [SKIPS]
// hunt: strikes balls that have a standing flag ahead in their row, until a hole in one shows;
// tanks: presses Page Up SKIPS times, then drives into the row of a tank and waits for it. Both
// keep clear of deep water and mines.
// Prints "hole in one" when the banner was seen. Ends after SECONDS, or when the cart is gone.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

extern "C" int XTestFakeKeyEvent(Display*, unsigned int keycode, Bool isPress, unsigned long delay);

namespace {

constexpr int W = 640;
constexpr int H = 480;
constexpr uint32_t CartColour = 0xEFE6C8;
constexpr uint32_t BallColour = 0xF8F8F0;
constexpr uint32_t FlagColour = 0xE02828;
constexpr uint32_t TankColour = 0x7FA234;
constexpr uint32_t MineColour = 0x3C3F50;
constexpr uint32_t BannerColour = 0x2A4CB0;
constexpr uint32_t DeepColours[] = {0x16438A, 0x6193D0, 0x0D2858};

struct Spot {
  int x, y, n;
};

Display* display;
Window window;
std::vector<uint32_t> px(W* H);

// The window goes when the run ends: an error then ends the bot, not the default exit.
bool windowGone = false;
int onXError(Display*, XErrorEvent*) {
  windowGone = true;
  return 0;
}

bool grab() {
  XImage* image = XGetImage(display, window, 0, 0, W, H, AllPlanes, ZPixmap);
  XSync(display, False);
  if (!image || windowGone) {
    if (image) XDestroyImage(image);
    return false;
  }
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      px[y * W + x] = XGetPixel(image, x, y) & 0xFFFFFF;
  XDestroyImage(image);
  return true;
}

// Clusters of one colour, gathered in 24-pixel cells (enough for the small sprites).
std::vector<Spot> find(uint32_t colour, int minimum) {
  constexpr int Cell = 24;
  int cols = W / Cell + 1, rows = H / Cell + 1;
  std::vector<Spot> cells(cols * rows, Spot{0, 0, 0});
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      if (px[y * W + x] == colour) {
        Spot& c = cells[(y / Cell) * cols + x / Cell];
        c.x += x;
        c.y += y;
        ++c.n;
      }
  std::vector<Spot> out;
  for (Spot& c : cells)
    if (c.n >= minimum) out.push_back({c.x / c.n, c.y / c.n, c.n});
  return out;
}

int count(uint32_t colour, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0 < 0 ? 0 : y0; y < (y1 > H ? H : y1); ++y)
    for (int x = x0 < 0 ? 0 : x0; x < (x1 > W ? W : x1); ++x)
      if (px[y * W + x] == colour) ++n;
  return n;
}

int danger(int x0, int y0, int x1, int y1, bool mines) {
  int n = 0;
  for (uint32_t c : DeepColours)
    n += count(c, x0, y0, x1, y1);
  if (mines) n += 8 * count(MineColour, x0, y0, x1, y1);
  return n;
}

unsigned codeUp, codeDown, codeLeft, codeRight;
bool held[4];

void setKey(int which, bool down) {
  unsigned codes[4] = {codeUp, codeDown, codeLeft, codeRight};
  if (held[which] == down) return;
  held[which] = down;
  XTestFakeKeyEvent(display, codes[which], down, 0);
}

void steer(int dx, int dy) {
  setKey(0, dy < 0);
  setKey(1, dy > 0);
  setKey(2, dx < 0);
  setKey(3, dx > 0);
  XFlush(display);
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  display = XOpenDisplay(nullptr);
  if (!display) return 2;
  window = std::strtoul(argv[1], nullptr, 0);
  XSetErrorHandler(onXError);
  double seconds = std::atof(argv[2]);
  bool tanks = argc > 3 && std::strcmp(argv[3], "tanks") == 0;
  int skips = argc > 4 ? std::atoi(argv[4]) : 0;
  unsigned codePageUp = XKeysymToKeycode(display, XK_Prior);
  double nextSkip = 0.3;
  codeUp = XKeysymToKeycode(display, XK_Up);
  codeDown = XKeysymToKeycode(display, XK_Down);
  codeLeft = XKeysymToKeycode(display, XK_Left);
  codeRight = XKeysymToKeycode(display, XK_Right);
  auto start = std::chrono::steady_clock::now();
  int lastX = 100, lastY = 240, missing = 0;
  bool holeInOne = false;
  int struckX = -1000, struckY = -1000;
  for (;;) {
    double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (t > seconds || !grab()) break;
    // Each press held a while, as the game polls the key: one level a press.
    if (skips > 0 && t > nextSkip) {
      XTestFakeKeyEvent(display, codePageUp, True, 0);
      XFlush(display);
      std::this_thread::sleep_for(std::chrono::milliseconds(120));
      XTestFakeKeyEvent(display, codePageUp, False, 0);
      XFlush(display);
      --skips;
      nextSkip = t + 0.3;
    }
    if (count(BannerColour, 0, 0, W, H) > 4000 && !holeInOne) {
      holeInOne = true;
      std::printf("hole in one at %.1f s\n", t);
      std::fflush(stdout);
      if (!tanks) break;
    }
    std::vector<Spot> cart = find(CartColour, 20);
    if (cart.empty()) {
      if (++missing > 40) break; // the end screen or the console
    } else {
      missing = 0;
      int sx = 0, sy = 0, sn = 0;
      for (const Spot& s : cart) {
        sx += s.x * s.n;
        sy += s.y * s.n;
        sn += s.n;
      }
      lastX = sx / sn;
      lastY = sy / sn;
    }
    // The cart's picture is 64x48; its middle is about where the cream seats are.
    int cx = lastX, cy = lastY;
    int tx = 120, ty = cy;
    if (tanks) {
      for (const Spot& s : find(TankColour, 40))
        if (s.x > cx + 40) {
          ty = s.y;
          tx = 200;
          break;
        }
    } else {
      // A ball to the right with a standing flag further right in the same row.
      int best = -1;
      std::vector<Spot> balls = find(BallColour, 12);
      std::vector<Spot> flags = find(FlagColour, 5);
      for (size_t i = 0; i < balls.size(); ++i) {
        const Spot& b = balls[i];
        if (b.x < cx - 10) continue;
        for (const Spot& f : flags)
          if (f.x > b.x + 20 && std::abs(f.y + 4 - b.y) < 6) best = static_cast<int>(i);
      }
      if (best < 0 && !balls.empty()) {
        for (size_t i = 0; i < balls.size(); ++i)
          if (balls[i].x > cx) best = static_cast<int>(i);
      }
      if (best >= 0) {
        const Spot& b = balls[best];
        bool justStruck = std::abs(b.x - struckX) < 30 && std::abs(b.y - struckY) < 10;
        if (b.x < cx + 50 && std::abs(b.y - cy) < 16) {
          struckX = b.x;
          struckY = b.y;
        }
        if (!justStruck) {
          ty = b.y;
          tx = b.x - 60 < 60 ? 60 : b.x - 60;
        } else {
          // Out of the ball's row, so that the cart does not knock its flag down.
          ty = b.y < 240 ? b.y + 70 : b.y - 70;
        }
      }
    }
    int dx = tx > cx + 8 ? 1 : (tx < cx - 8 ? -1 : 0);
    int dy = ty > cy + 4 ? 1 : (ty < cy - 4 ? -1 : 0);
    // Deep water or a mine where the cart is about to be: up or down, whichever is clear.
    int ahead =
        danger(cx - 34 + dx * 20, cy - 26 + dy * 20, cx + 70 + dx * 20, cy + 26 + dy * 20, true);
    if (ahead > 0) {
      int upside = danger(cx - 34, cy - 90, cx + 70, cy - 20, true) + (cy < 60 ? 10000 : 0);
      int downside = danger(cx - 34, cy + 20, cx + 70, cy + 90, true) + (cy > 400 ? 10000 : 0);
      dy = upside < downside ? -1 : 1;
      dx = -1;
    }
    if (cy < 30 && dy < 0) dy = 0;
    if (cy > 440 && dy > 0) dy = 0;
    steer(dx, dy);
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
  }
  steer(0, 0);
  XCloseDisplay(display);
  return 0;
}
