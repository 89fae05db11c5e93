// Writing a generated file whole.
#include "files.h"

#include <fstream>
#include <stdexcept>

// Replaces the file's contents; a failed open leaves the stream failed, so the check after the
// write catches it too.
void writeFile(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}
