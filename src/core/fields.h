// Comma- and line-separated text fields with optional quotes, and the number rule.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

constexpr int MaxFieldLength = 4096;
// A text file is read this far at most: what lies beyond is as if the file ended there. Far
// above any list or table, and it ends a file that another program keeps writing.
constexpr size_t MaxTextFileBytes = size_t{16} << 20;

// A byte stream with one byte of push-back: an open file, or a typed line in memory.
struct ByteSource {
  FILE* file;
  const unsigned char* data;
  size_t size;     // of the text; for a file, the most bytes read from it
  size_t position; // bytes read so far
  int pushedBack;  // -1 when none
};

ByteSource sourceFromFile(FILE* file);
ByteSource sourceFromText(const char* text, size_t length);
int readByte(ByteSource& source); // -1 at the end
void unreadByte(ByteSource& source, int byte);

struct Field {
  int length;
  char text[MaxFieldLength + 1]; // always NUL-terminated; may hold NUL bytes
};

// Reads the next field and consumes its separator. At the end: an empty field, every time.
void readField(ByteSource& source, Field& field);
double fieldToNumber(const char* text, size_t length);
inline double fieldToNumber(const Field& field) {
  return fieldToNumber(field.text, field.length);
}
