// The scripted backend: a clock that moves only when told or slept, keys from a timeline,
// console input from queues, presents counted and kept.
#include "platform/backend.h"
#include "platform/console.h"
#include "platform/scripted.h"
#include "platform/screen.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <vector>

namespace {

// Stands in for window, keyboard, clock and console with one shared state, which the scripted
// functions fill and inspect and the backend functions consume. Time moves only through advance,
// sleeps and the cost of a present. Key events wait on a timeline and take effect when a key query
// or a sleep finds the clock at or past their time. Typed lines and single keys come from two
// separate queues.
struct KeyEvent {
  double time;
  int scanCode;  // -1: a press for waitForKey only
  bool down;
};

struct State {
  double clock = 0;
  double presentCost = 0;
  bool keys[256] = {};
  std::vector<KeyEvent> events;  // sorted by time
  // Events before this index have been applied; they stay in the vector.
  size_t nextEvent = 0;
  bool pressed = false;
  std::deque<std::string> lines;
  std::string keyInput;
  bool inputEnded = false;
  int presents = 0;
  int windowsOpened = 0;
  bool windowOpen = false;
  bool consoleActive = false;
  std::vector<uint32_t> lastPage;
  std::string screen;
};

State s;

void applyEvents() {
  while (s.nextEvent < s.events.size() && s.events[s.nextEvent].time <= s.clock) {
    const KeyEvent& e = s.events[s.nextEvent++];
    // The mask keeps the index inside the 256 entries. A scan code of -1 skips this and only
    // counts as a press.
    if (e.scanCode >= 0) s.keys[e.scanCode & 255] = e.down;
    if (e.down) s.pressed = true;
  }
}

void addEvent(const KeyEvent& event) {
  // Searches only the events not yet applied, so one dated in the past lands at nextEvent or later
  // and still fires. Equal times keep the order in which they were added.
  auto at = std::upper_bound(s.events.begin() + static_cast<long>(s.nextEvent), s.events.end(),
                             event.time, [](double t, const KeyEvent& e) { return t < e.time; });
  s.events.insert(at, event);
}

}  // namespace

namespace scripted {

void reset() {
  // Rebuilding in place returns every field to its initializer, so a new field needs no line here.
  s.~State();
  new (&s) State();
}
double now() { return s.clock; }
void advance(double seconds) { s.clock += seconds; }
void setPresentCost(double seconds) { s.presentCost = seconds; }
void setKey(int scanCode, bool down) {
  s.keys[scanCode & 255] = down;
  if (down) s.pressed = true;
}
void keyAt(double time, int scanCode, bool down) { addEvent({time, scanCode, down}); }
void pressAt(double time) { addEvent({time, -1, true}); }
void typeLine(const std::string& line) { s.lines.push_back(line); }
void typeKeys(const std::string& keys) { s.keyInput += keys; }
void endInput() { s.inputEnded = true; }
int presents() { return s.presents; }
int windowsOpened() { return s.windowsOpened; }
bool windowOpen() { return s.windowOpen; }
bool consoleActive() { return s.consoleActive; }
// The next present overwrites this page and reset frees it, so copy the pixels to compare two
// presents.
const uint32_t* lastPresented() { return s.lastPage.empty() ? nullptr : s.lastPage.data(); }
std::string consoleScreen() { return s.screen; }

}  // namespace scripted

bool backendOpenWindow() {
  s.windowOpen = true;
  ++s.windowsOpened;
  return true;
}

void backendCloseWindow() { s.windowOpen = false; }

void backendPresent(const uint32_t* pixels) {
  if (s.lastPage.empty()) s.lastPage.resize(PagePixels);
  std::memcpy(s.lastPage.data(), pixels, PagePixels * sizeof(uint32_t));
  ++s.presents;
  // With a cost of 0.02, three presents move the clock by 0.06 seconds. Events that fall due
  // meanwhile wait for the next key query or sleep.
  s.clock += s.presentCost;
}

bool backendKeyDown(int scanCode) {
  applyEvents();
  return s.keys[scanCode & 255];
}

bool backendKeyPressed() {
  applyEvents();
  // Reading clears the flag, so one press is reported once, while keys held in s.keys stay down.
  bool pressed = s.pressed;
  s.pressed = false;
  // With nothing left on the timeline a waiting test would hang: take it as a press.
  return pressed || s.nextEvent >= s.events.size();
}

void backendSleepMs(int ms) {
  s.clock += ms / 1000.0;
  applyEvents();
}

double backendClockSeconds() { return s.clock; }
// A constant, so a seed taken from it is the same in every run.
int64_t backendWallSeconds() { return 1700000000; }

void backendConsoleBegin() { s.consoleActive = true; }
void backendConsoleEnd() { s.consoleActive = false; }

void backendConsoleShow(const char* grid, int, int) {
  std::string text;
  for (int r = 0; r < ConsoleRows; ++r) {
    std::string row(grid + r * ConsoleColumns, ConsoleColumns);
    // For a blank row the search gives npos, and npos + 1 wraps to 0, so the whole row is erased.
    row.erase(row.find_last_not_of(' ') + 1);
    text += row;
    text += '\n';
  }
  text.erase(text.find_last_not_of('\n') + 1);
  s.screen = text;
}

int backendConsoleReadLine(char* line, int capacity) {
  if (s.lines.empty()) return -1;
  std::string typed = s.lines.front();
  s.lines.pop_front();
  // With capacity 4, "ABCDEF" yields "ABCD" and length 4; the rest is lost, as the line has
  // already left the queue. No terminator is written.
  int n = std::min<int>(static_cast<int>(typed.size()), capacity);
  std::memcpy(line, typed.data(), static_cast<size_t>(n));
  return n;
}

int backendConsolePollKey(char key[2]) {
  // Nothing queued is the end of input, so that a test can never hang at a prompt.
  if (s.keyInput.empty()) return -1;
  key[0] = s.keyInput[0];
  s.keyInput.erase(0, 1);
  return 1;
}
