// The key names a player may bind: letters, digits and the usual named keys, spelled as SDL
// names them, so that the SDL backend can look each one up as it stands.
#include "platform/key_names.h"

#include <iterator>

namespace {

constexpr const char* NamedKeys[] = {
    "Space",        "Return",      "Tab",       "Backspace",  "Up",       "Down",      "Left",
    "Right",        "PageUp",      "PageDown",  "Home",       "End",      "Insert",    "Delete",
    "Left Shift",   "Right Shift", "Left Ctrl", "Right Ctrl", "Left Alt", "Right Alt", "Keypad 0",
    "Keypad 1",     "Keypad 2",    "Keypad 3",  "Keypad 4",   "Keypad 5", "Keypad 6",  "Keypad 7",
    "Keypad 8",     "Keypad 9",    "Keypad +",  "Keypad -",   "Keypad *", "Keypad /",  "Keypad .",
    "Keypad Enter", "F1",          "F2",        "F3",         "F4",       "F5",        "F6",
    "F7",           "F8",          "F9",        "F10",        "F12",
};

char lowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Letter case, blanks and the player's "Page Up" against SDL's "PageUp" do not count.
std::string folded(const std::string& name) {
  std::string out;
  for (char c : name)
    if (c != ' ') out += lowerAscii(c);
  return out;
}

} // namespace

bool canonicalKeyName(const std::string& name, std::string& canonical) {
  if (name.size() == 1) {
    char c = name[0];
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      canonical = std::string(1, c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
      return true;
    }
    return false;
  }
  std::string wanted = folded(name);
  for (const char* key : NamedKeys)
    if (folded(key) == wanted && !wanted.empty()) {
      canonical = key;
      return true;
    }
  return false;
}
