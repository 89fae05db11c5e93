// Parses the palette and the character-grid sprite sheets, reporting mistakes by line.
#include "text.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

// Blank lines are kept, so an index into the result plus one is the line number that failure()
// reports.
std::vector<std::string> readLines(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    // Files saved with CRLF endings leave a '\r' here. It would make each sheet row one character
    // too wide.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> splitWords(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  std::string word;
  while (in >> word)
    words.push_back(word);
  return words;
}

bool isComment(const std::string& line) {
  size_t at = line.find_first_not_of(" \t");
  return at == std::string::npos || line[at] == '#';
}

static std::runtime_error failure(const std::string& path, size_t line, const std::string& what) {
  return std::runtime_error(path + ":" + std::to_string(line + 1) + ": " + what);
}

Palette loadPalette(const std::string& path) {
  Palette palette;
  std::vector<std::string> lines = readLines(path);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (isComment(lines[i])) continue;
    std::vector<std::string> words = splitWords(lines[i]);
    // A colour is exactly seven characters, '#' and six hex digits, so "#2040ff" passes and "#24f"
    // is refused.
    if (words.size() != 2 || words[1].size() != 7 || words[1][0] != '#')
      throw failure(path, i, "expected: name #rrggbb");
    // Drops the '#' and reads the rest as base 16: "#2040ff" becomes 0x2040ff. A name given twice
    // keeps its last colour.
    palette[words[0]] = static_cast<uint32_t>(std::stoul(words[1].substr(1), nullptr, 16));
  }
  return palette;
}

uint32_t colourNamed(const Palette& palette, const std::string& name) {
  auto found = palette.find(name);
  if (found == palette.end()) throw std::runtime_error("no colour named " + name);
  return found->second;
}

// Reads top to bottom in one pass, so size and the colours a frame uses must stand above that
// frame.
Sheet loadSheet(const std::string& path, const Palette& palette) {
  Sheet sheet;
  sheet.name = std::filesystem::path(path).stem().string();
  std::vector<std::string> lines = readLines(path);
  std::map<char, uint32_t> colours;
  int width = 0, height = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (isComment(lines[i])) continue;
    std::vector<std::string> words = splitWords(lines[i]);
    if (words[0] == "size" && words.size() == 3) {
      width = std::stoi(words[1]);
      height = std::stoi(words[2]);
    } else if (words[0] == "depth" && words.size() == 2) {
      sheet.bitsPerPixel = std::stoi(words[1]);
    } else if (words.size() == 3 && words[0].size() == 1 && words[1] == "=") {
      // Checked here rather than left to colourNamed(), so that the message carries the file and
      // line.
      if (palette.find(words[2]) == palette.end())
        throw failure(path, i, "no colour named " + words[2]);
      colours[words[0][0]] = palette.at(words[2]);
    } else if (words[0] == "frame" && words.size() == 2) {
      // The number must equal the count of frames read so far, which rules out gaps, repeats and
      // reordering.
      if (std::stoi(words[1]) != static_cast<int>(sheet.frames.size()))
        throw failure(path, i, "frames must be numbered 0, 1, 2, ...");
      if (width <= 0 || height <= 0) throw failure(path, i, "size must come before frames");
      Picture frame = makePicture(width, height, KeyColour);
      for (int y = 0; y < height; ++y) {
        // Rows are taken raw from the lines right after the header, without isComment(), so '#'
        // and spaces can be picture characters.
        size_t at = i + 1 + y;
        if (at >= lines.size() || static_cast<int>(lines[at].size()) != width)
          throw failure(path, at, "each row must be " + std::to_string(width) + " characters");
        for (int x = 0; x < width; ++x) {
          auto found = colours.find(lines[at][x]);
          if (found == colours.end())
            throw failure(path, at, std::string("no colour for '") + lines[at][x] + "'");
          setPixel(frame, x, y, found->second);
        }
      }
      sheet.frames.push_back(frame);
      // Steps over the rows just read. With the header at index 4 and a height of 2, i becomes 6
      // and the loop goes on at 7.
      i += height;
    } else {
      throw failure(path, i, "expected size, depth, a colour (x = name) or frame");
    }
  }
  if (sheet.frames.empty()) throw std::runtime_error(path + ": no frames");
  return sheet;
}
