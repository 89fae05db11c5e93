// The reader of comma- and line-separated text fields, and the rule that turns a field into a
// number.
#include "core/fields.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace {

constexpr int Comma = ',';
constexpr int Quote = '"';
constexpr int Cr = '\r';
constexpr int Lf = '\n';

bool isBlank(int byte) {
  return byte == ' ' || byte == '\t';
}

// A CR may be followed by the LF of a CR LF pair; anything else is put back.
void finishLineEnd(ByteSource& source, int byte) {
  if (byte != Cr) return;
  int next = readByte(source);
  if (next != Lf) unreadByte(source, next);
}

void keep(Field& field, int byte) {
  // Past the limit the bytes are read and dropped, so the cut field's rest never becomes a
  // field of its own.
  if (field.length < MaxFieldLength) field.text[field.length++] = static_cast<char>(byte);
}

int skipBlanks(ByteSource& source) {
  int byte = readByte(source);
  while (isBlank(byte))
    byte = readByte(source);
  return byte;
}

int digitValue(char c, int base) {
  int value = 99;
  if (c >= '0' && c <= '9') value = c - '0';
  if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
  if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  return value < base ? value : -1;
}

int baseOfPrefix(char c) {
  if (c == 'H' || c == 'h') return 16;
  if (c == 'O' || c == 'o') return 8;
  if (c == 'B' || c == 'b') return 2;
  return 0;
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Digits of any length: a double only grows to infinity, nothing wraps.
double integerInBase(const char* text, size_t length, int base) {
  double value = 0;
  for (size_t i = 0; i < length; ++i) {
    int digit = digitValue(text[i], base);
    if (digit < 0) break;
    value = value * base + digit;
  }
  return value;
}

// The longest leading decimal number of text, without its sign; 0 when there is none.
double unsignedDecimal(const char* text, size_t length) {
  size_t at = 0;
  size_t digits = 0;
  // Where the first non-zero digit stands relative to the point, for telling an overflow from
  // an underflow when the value is out of range.
  int64_t magnitude = 0;
  bool seenNonZero = false;
  bool afterPoint = false;
  while (at < length) {
    char c = text[at];
    if (isDigit(c)) {
      ++digits;
      if (c != '0') seenNonZero = true;
      if (!afterPoint && seenNonZero) ++magnitude;
      if (afterPoint && !seenNonZero) --magnitude;
    } else if (c == '.' && !afterPoint) {
      afterPoint = true;
    } else {
      break;
    }
    ++at;
  }
  if (digits == 0) return 0;
  size_t end = at;
  int64_t exponent = 0;
  if (at < length && (text[at] == 'e' || text[at] == 'E')) {
    size_t e = at + 1;
    bool negative = false;
    if (e < length && (text[e] == '+' || text[e] == '-')) negative = text[e++] == '-';
    size_t first = e;
    while (e < length && isDigit(text[e])) {
      if (exponent < 1000000000) exponent = exponent * 10 + (text[e] - '0');
      ++e;
    }
    if (e > first) {
      end = e;
      if (negative) exponent = -exponent;
    }
  }
  double value = 0;
  auto result = std::from_chars(text, text + end, value, std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) {
    if (!seenNonZero) return 0;
    return magnitude + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  }
  if (result.ec != std::errc()) return 0;
  return value;
}

} // namespace

ByteSource sourceFromFile(FILE* file) {
  return ByteSource{file, nullptr, MaxTextFileBytes, 0, -1};
}

ByteSource sourceFromText(const char* text, size_t length) {
  return ByteSource{nullptr, reinterpret_cast<const unsigned char*>(text), length, 0, -1};
}

int readByte(ByteSource& source) {
  if (source.pushedBack >= 0) {
    int byte = source.pushedBack;
    source.pushedBack = -1;
    return byte;
  }
  if (source.file) {
    if (source.position >= source.size) return -1;
    int byte = std::fgetc(source.file);
    if (byte == EOF) return -1;
    ++source.position;
    return byte;
  }
  if (!source.data || source.position >= source.size) return -1;
  return source.data[source.position++];
}

void unreadByte(ByteSource& source, int byte) {
  // The end of the source stays the end: there is nothing to put back.
  if (byte >= 0) source.pushedBack = byte & 0xFF;
}

void readField(ByteSource& source, Field& field) {
  field.length = 0;
  int byte = skipBlanks(source);
  if (byte == Quote) {
    byte = readByte(source);
    while (byte >= 0 && byte != Quote && byte != Cr && byte != Lf) {
      keep(field, byte);
      byte = readByte(source);
    }
    if (byte == Quote) {
      byte = skipBlanks(source);
      if (byte != Comma && byte != Cr && byte != Lf) unreadByte(source, byte);
    }
    finishLineEnd(source, byte);
  } else {
    while (byte >= 0 && byte != Comma && byte != Cr && byte != Lf) {
      keep(field, byte);
      byte = readByte(source);
    }
    finishLineEnd(source, byte);
  }
  field.text[field.length] = 0;
}

double fieldToNumber(const char* text, size_t length) {
  size_t at = 0;
  while (at < length && text[at] == ' ')
    ++at;
  text += at;
  length -= at;
  if (length >= 2 && text[0] == '&') {
    int base = baseOfPrefix(text[1]);
    if (base != 0) return integerInBase(text + 2, length - 2, base);
  }
  if (length == 0) return 0;
  bool negative = text[0] == '-';
  if (text[0] == '+' || text[0] == '-') {
    ++text;
    --length;
  }
  double value = unsignedDecimal(text, length);
  return negative ? -value : value;
}
