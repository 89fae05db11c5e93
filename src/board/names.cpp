// Players' names, session ids and times as the board shows them.
#include "board/names.h"

#include <openssl/evp.h>

#include <chrono>
#include <ctime>

namespace board {
namespace {

// The next code point of valid UTF-8 at `at`, or -1 (and one byte used) where there is none:
// overlong forms, surrogates and values past U+10FFFF are no UTF-8.
int32_t nextCodePoint(const std::string& s, size_t& at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char lead = byte(at);
  // The lead byte's high bits give the length: 0xC3 >> 5 is 6, so two bytes. A continuation byte
  // (0x80 to 0xBF) matches none and gives 0.
  int length = lead < 0x80         ? 1
               : (lead >> 5) == 6  ? 2
               : (lead >> 4) == 14 ? 3
               : (lead >> 3) == 30 ? 4
                                   : 0;
  // The length is checked before any further byte is read, so a sequence cut off at the end is not
  // read past it.
  if (length == 0 || at + length > s.size()) {
    ++at;
    return -1;
  }
  // The mask keeps the lead's payload bits: for two bytes 0x7F >> 2 = 0x1F. C3 A9 gives 3, then (3
  // << 6) | 0x29 = 0xE9.
  int32_t cp = length == 1 ? lead : lead & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) {
      ++at;
      return -1;
    }
    cp = (cp << 6) | (byte(at + i) & 0x3F);
  }
  // The smallest value that needs each length, indexed by that length. C0 80 decodes to 0, below
  // 0x80, and is refused as overlong.
  constexpr int32_t Least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < Least[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++at;
    return -1;
  }
  at += length;
  return cp;
}

bool isControl(int32_t cp) {
  return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
}

// Marks that turn the direction of the text around them, so that a name could look like another.
bool isDirectionControl(int32_t cp) {
  return cp == 0x061C || cp == 0x200E || cp == 0x200F || (cp >= 0x202A && cp <= 0x202E) ||
         (cp >= 0x2066 && cp <= 0x2069);
}

// The reverse of nextCodePoint, for a code point already known to be valid: 0xE9 becomes C3 A9.
void appendUtf8(std::string& out, int32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

} // namespace

// The length is judged after the whole name was read, so a bad byte beyond the 32nd character is
// still reported as such.
bool checkPlayerName(const std::string& name, std::string& why) {
  int count = 0;
  for (size_t at = 0; at < name.size();) {
    int32_t cp = nextCodePoint(name, at);
    if (cp < 0) {
      why = "the player name is not UTF-8";
      return false;
    }
    if (isControl(cp) || isDirectionControl(cp)) {
      why = "the player name holds a control character";
      return false;
    }
    ++count;
  }
  if (count == 0) {
    why = "the player name is empty";
    return false;
  }
  if (count > MaxNameCodePoints) {
    why = "the player name is longer than " + std::to_string(MaxNameCodePoints) + " characters";
    return false;
  }
  return true;
}

std::string cleanPlayerName(const std::string& typed) {
  std::string kept;
  int count = 0;
  for (size_t at = 0; at < typed.size() && count < MaxNameCodePoints;) {
    size_t start = at;
    int32_t cp = nextCodePoint(typed, at);
    // Only one byte was used up on failure, so each bad byte becomes one character: a lone E9
    // turns into U+00E9. Bytes 80 to 9F become C1 controls and are left out by the next test.
    if (cp < 0) cp = static_cast<unsigned char>(typed[start]);
    if (isControl(cp) || isDirectionControl(cp)) continue;
    // Leading blanks and dropped marks do not count towards the 32 characters.
    if (count == 0 && cp == ' ') continue;
    appendUtf8(kept, cp);
    ++count;
  }
  // Trimmed after the cut, because the cut itself can leave a blank at the end.
  while (!kept.empty() && kept.back() == ' ')
    kept.pop_back();
  return kept.empty() ? "anonymous" : kept;
}

// The id depends on the bytes alone, so the same recording sent twice has the same id. The 32
// bytes of the digest give 64 digits.
std::string sessionId(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr);
  static constexpr char Hex[] = "0123456789abcdef";
  std::string id;
  for (unsigned int i = 0; i < size; ++i) {
    id += Hex[digest[i] >> 4];
    id += Hex[digest[i] & 15];
  }
  return id;
}

// Accepts exactly the form sessionId makes; upper-case digits are refused, so one session has one
// spelling.
bool isSessionId(const std::string& text) {
  if (text.size() != 64) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// Wall-clock time, which can jump when the system's clock is set, so it does not suit measuring
// short spans.
int64_t nowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

namespace {
// Milliseconds are cut off, not rounded: 1999 gives second 1. gmtime_r gives UTC and fills the
// caller's struct, so threads can format at once. Both formats in use give 20 characters, well
// within the buffer; strftime returns 0 if a text does not fit, which would give an empty string.
std::string formatTime(int64_t ms, const char* format) {
  std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  std::tm parts{};
  gmtime_r(&seconds, &parts);
  char text[64];
  size_t n = std::strftime(text, sizeof text, format, &parts);
  return std::string(text, n);
}
} // namespace

std::string shownTime(int64_t ms) {
  return formatTime(ms, "%Y-%m-%d %H:%M UTC");
}

std::string isoTime(int64_t ms) {
  return formatTime(ms, "%Y-%m-%dT%H:%M:%SZ");
}

} // namespace board
