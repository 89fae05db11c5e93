// Fuzzes the field reader and the number rule: the same bytes read from memory and from a file
// must give the same fields, every field stays within its bounds, and reading always ends.
#include "core/fields.h"
#include "core/rounding.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

Field fromMemory;
Field fromFile;

void checkField(const Field& field) {
  if (field.length < 0 || field.length > MaxFieldLength || field.text[field.length] != 0)
    std::abort();
  double value = fieldToNumber(field);
  if (std::isnan(value)) std::abort();
  roundToInt32(value - 1.0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<char> copy(data, data + size);
  ByteSource memory = sourceFromText(copy.data(), copy.size());
  FILE* file = size > 0 ? fmemopen(copy.data(), copy.size(), "rb") : nullptr;
  ByteSource stream = sourceFromFile(file);
  // Every field but the last consumes at least one byte.
  size_t fields = 0;
  while (memory.position < memory.size || memory.pushedBack >= 0) {
    if (++fields > size + 1) std::abort();
    readField(memory, fromMemory);
    checkField(fromMemory);
    if (file) {
      readField(stream, fromFile);
      if (fromFile.length != fromMemory.length ||
          std::memcmp(fromFile.text, fromMemory.text, static_cast<size_t>(fromMemory.length)) != 0)
        std::abort();
    }
  }
  readField(memory, fromMemory);
  if (fromMemory.length != 0) std::abort();
  if (file) {
    readField(stream, fromFile);
    if (fromFile.length != 0) std::abort();
    std::fclose(file);
  }
  if (std::isnan(fieldToNumber(copy.data(), copy.size()))) std::abort();
  return 0;
}
