// Text as the console's cells hold it: UTF-8 decoding, and which characters a cell may show.
#include "platform/text_cells.h"

#include <clocale>
#include <locale.h>
#include <wchar.h>

namespace {

constexpr char32_t Unknown = U'?';
constexpr char32_t LastCodePoint = 0x10FFFF;

bool isContinuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

// The widths of every UTF-8 locale on this system, whatever the process's own locale is, so
// the grid is laid out the same for the terminal, the window and the tests.
locale_t widthLocale() {
  static locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  return utf8;
}

int systemWidth(char32_t code) {
  locale_t utf8 = widthLocale();
  if (!utf8) return wcwidth(static_cast<wchar_t>(code));
  locale_t previous = uselocale(utf8);
  int width = wcwidth(static_cast<wchar_t>(code));
  uselocale(previous);
  return width;
}

// Characters that turn the direction of the text after them: a name must not turn the table.
bool changesDirection(char32_t code) {
  return code == 0x061C || code == 0x200E || code == 0x200F || (code >= 0x202A && code <= 0x202E) ||
         (code >= 0x2066 && code <= 0x2069);
}

} // namespace

size_t decodeUtf8(const char* text, size_t length, char32_t& code, bool& valid) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  unsigned char lead = bytes[0];
  valid = lead < 0x80;
  code = valid ? lead : Unknown;
  if (valid) return 1;
  // The lead byte tells the length and the range its second byte must lie in: outside it the
  // form is overlong, a surrogate or past U+10FFFF.
  size_t need = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  char32_t value = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 1;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 2;
    value = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 3;
    value = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 1;
  }
  size_t taken = 1;
  while (taken <= need && taken < length) {
    unsigned char next = bytes[taken];
    bool fits = taken == 1 ? (next >= low && next <= high) : isContinuation(next);
    if (!fits) break;
    value = (value << 6) | (next & 0x3F);
    ++taken;
  }
  if (taken <= need) return taken;
  valid = true;
  code = value;
  return taken;
}

void appendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

ShownChar shownChar(char32_t code) {
  if (code < 0x80) return shownByte(static_cast<unsigned char>(code));
  if (code < 0xA0 || code > LastCodePoint || changesDirection(code)) return {Unknown, 1};
  int width = systemWidth(code);
  if (width != 1 && width != 2) return {Unknown, 1};
  return {code, width};
}

ShownChar shownByte(unsigned char byte) {
  if (byte >= 0x20 && byte < 0x7F) return {byte, 1};
  return {Unknown, 1};
}

size_t nextShown(const char* text, size_t length, bool utf8, ShownChar& shown) {
  if (!utf8) {
    shown = shownByte(static_cast<unsigned char>(text[0]));
    return 1;
  }
  char32_t code = 0;
  bool valid = false;
  size_t taken = decodeUtf8(text, length, code, valid);
  shown = valid ? shownChar(code) : ShownChar{Unknown, 1};
  return taken;
}

int textWidth(const char* text, size_t length, bool utf8) {
  int width = 0;
  ShownChar shown{};
  for (size_t at = 0; at < length;) {
    at += nextShown(text + at, length - at, utf8, shown);
    width += shown.width;
  }
  return width;
}

size_t fittingPrefix(const char* text, size_t length, int cells, bool utf8) {
  int width = 0;
  size_t at = 0;
  ShownChar shown{};
  while (at < length) {
    size_t taken = nextShown(text + at, length - at, utf8, shown);
    if (width + shown.width > cells) break;
    width += shown.width;
    at += taken;
  }
  return at;
}
