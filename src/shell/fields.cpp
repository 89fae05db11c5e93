// Text fields (to be filled in).
#include "shell/fields.h"

// Builds a ByteSource over either an open FILE or a block of text, leaving the other pointer null;
// the text's bytes are not copied here.
ByteSource sourceFromFile(FILE* file) { return ByteSource{file, nullptr, 0, 0, -1}; }
ByteSource sourceFromText(const char* text, size_t length) {
  return ByteSource{nullptr, reinterpret_cast<const unsigned char*>(text), length, 0, -1};
}
int readByte(ByteSource&) { return -1; }
void unreadByte(ByteSource&, int) {}
void readField(ByteSource&, Field& field) {
  field.length = 0;
  field.text[0] = 0;
}
double fieldToNumber(const char*, size_t) { return 0; }
