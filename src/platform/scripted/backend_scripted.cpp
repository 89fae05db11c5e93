// The scripted backend: a clock that moves only when told or slept, keys from a timeline,
// console input from queues, presents counted and kept.
#include "platform/backend.h"
#include "platform/console.h"
#include "platform/recording/page_hash.h"
#include "platform/pause.h"
#include "platform/scripted/scripted.h"
#include "platform/screen.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <vector>

namespace {

constexpr int KeyCount = 256;
constexpr unsigned char SpecialKeyPrefix = 255;

struct KeyEvent {
  double time;
  int scanCode; // -1: a press for waitForKey only
  bool down;
};

struct State {
  double clock = 0;
  double presentCost = 0;
  bool keys[KeyCount] = {};
  std::vector<KeyEvent> events; // sorted by time, stable for equal times
  size_t nextEvent = 0;
  bool pressed = false;
  std::deque<std::string> lines;
  std::string keyInput;
  bool inputEnded = false;
  int presents = 0;
  bool hashing = false;
  uint64_t pagesHash = PageHashStart;
  int windowsOpened = 0;
  bool windowOpen = false;
  bool consoleActive = false;
  bool consoleUtf8 = false;
  std::string screen;
  bool consoleInWindow = false;
  std::vector<uint32_t> footer; // empty: none shown
  // A pause the player takes at a time, for a number of seconds; none while the time is < 0.
  double pauseTime = -1;
  double pauseSeconds = 0;
};

State s;
// Outside State so that a reset does not give back and take again 1.2 MB.
uint32_t lastPage[PagePixels];

void applyEvents() {
  while (s.nextEvent < s.events.size() && s.events[s.nextEvent].time <= s.clock) {
    const KeyEvent& e = s.events[s.nextEvent++];
    if (e.scanCode >= 0) s.keys[e.scanCode % KeyCount] = e.down;
    if (e.down) s.pressed = true;
  }
}

void addEvent(const KeyEvent& event) {
  // Events already applied are dropped, so that a long soak's timeline does not keep growing.
  s.events.erase(s.events.begin(), s.events.begin() + static_cast<long>(s.nextEvent));
  s.nextEvent = 0;
  auto at = std::upper_bound(s.events.begin() + static_cast<long>(s.nextEvent), s.events.end(),
                             event.time, [](double t, const KeyEvent& e) { return t < e.time; });
  s.events.insert(at, event);
}

int keyIndex(int scanCode) {
  return ((scanCode % KeyCount) + KeyCount) % KeyCount;
}

} // namespace

namespace scripted {

void reset() {
  s = State{};
  resetPause();
}
double now() {
  return s.clock;
}
void advance(double seconds) {
  s.clock += seconds;
}
void pauseAt(double time, double seconds) {
  s.pauseTime = time;
  s.pauseSeconds = seconds;
}
bool paused() {
  return isPaused();
}
void setPresentCost(double seconds) {
  s.presentCost = seconds;
}
void setKey(int scanCode, bool down) {
  s.keys[keyIndex(scanCode)] = down;
  if (down) s.pressed = true;
}
void keyAt(double time, int scanCode, bool down) {
  addEvent({time, keyIndex(scanCode), down});
}
void pressAt(double time) {
  addEvent({time, -1, true});
}
void typeLine(const std::string& line) {
  s.lines.push_back(line);
}
void typeKeys(const std::string& keys) {
  s.keyInput += keys;
}
void setConsoleUtf8(bool utf8) {
  s.consoleUtf8 = utf8;
}
void setConsoleInWindow(bool inWindow) {
  s.consoleInWindow = inWindow;
}
const uint32_t* consoleFooterShown() {
  return s.footer.empty() ? nullptr : s.footer.data();
}
void endInput() {
  s.inputEnded = true;
}
int presents() {
  return s.presents;
}
void hashPresents() {
  s.hashing = true;
  s.pagesHash = PageHashStart;
}
uint64_t presentsHash() {
  return s.pagesHash;
}
int windowsOpened() {
  return s.windowsOpened;
}
bool windowOpen() {
  return s.windowOpen;
}
bool consoleActive() {
  return s.consoleActive;
}
const uint32_t* lastPresented() {
  return s.presents > 0 ? lastPage : nullptr;
}
std::string consoleScreen() {
  return s.screen;
}

} // namespace scripted

bool backendOpenWindow() {
  s.windowOpen = true;
  ++s.windowsOpened;
  return true;
}

void backendCloseWindow() {
  s.windowOpen = false;
}

void backendPresent(const uint32_t* pixels) {
  std::memcpy(lastPage, pixels, sizeof lastPage);
  ++s.presents;
  if (s.hashing) s.pagesHash = addPageToHash(s.pagesHash, pixels);
  s.clock += s.presentCost;
}

bool backendKeyDown(int scanCode) {
  applyEvents();
  return s.keys[keyIndex(scanCode)];
}

bool backendKeyPressed() {
  applyEvents();
  bool pressed = s.pressed;
  s.pressed = false;
  // With nothing left on the timeline a waiting test would hang: take it as a press.
  return pressed || s.nextEvent >= s.events.size();
}

void backendSleepMs(int ms) {
  if (ms > 0) s.clock += ms / 1000.0;
  applyEvents();
  // As in the real backend: the pause is held inside a sleep while the game's clock stands.
  if (s.pauseTime >= 0 && s.clock >= s.pauseTime) {
    startPause(s.clock);
    s.clock += s.pauseSeconds;
    endPause(s.clock);
    s.pauseTime = -1;
    applyEvents();
  }
}

double backendClockSeconds() {
  return gameSeconds(s.clock);
}
int64_t backendWallSeconds() {
  return 1700000000;
}

void backendConsoleBegin() {
  s.consoleActive = true;
}
void backendConsoleEnd() {
  s.consoleActive = false;
}

bool backendConsoleUtf8() {
  return s.consoleUtf8;
}

void backendConsoleShow(const char32_t* cells, int, int) {
  std::string text;
  for (int r = 0; r < ConsoleRows; ++r) {
    text += cellsAsUtf8(cells + r * ConsoleColumns, ConsoleColumns);
    text += '\n';
  }
  text.erase(text.find_last_not_of('\n') + 1);
  s.screen = text;
}

bool backendConsoleInWindow() {
  return s.consoleActive && s.consoleInWindow;
}

void backendConsoleFooter(const uint32_t* strip) {
  if (strip)
    s.footer.assign(strip, strip + ScreenWidth * ConsoleFooterRows);
  else
    s.footer.clear();
}

int backendConsoleReadLine(char* line, int capacity) {
  // Nothing queued is the end of input, so that a test can never hang at a prompt.
  if (s.lines.empty()) return -1;
  std::string typed = s.lines.front();
  s.lines.pop_front();
  int n = std::min<int>(static_cast<int>(typed.size()), capacity < 0 ? 0 : capacity);
  std::memcpy(line, typed.data(), static_cast<size_t>(n));
  return n;
}

// A test's keys are queued before the prompt that takes them: none is ever dropped here.
void backendConsoleDiscardTypeAhead() {}

int backendConsolePollKey(char key[2]) {
  if (s.keyInput.empty()) return -1;
  // A 255 byte and the one after it are one special key, as a terminal's arrow keys come.
  size_t count =
      static_cast<unsigned char>(s.keyInput[0]) == SpecialKeyPrefix && s.keyInput.size() > 1 ? 2
                                                                                             : 1;
  std::memcpy(key, s.keyInput.data(), count);
  s.keyInput.erase(0, count);
  return static_cast<int>(count);
}
