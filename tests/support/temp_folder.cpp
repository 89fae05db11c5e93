// Temporary folders for tests that touch files.
#include "support/temp_folder.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

// Gives a test its own working folder, with helpers for files, open descriptors and captured
// stderr. The calls come in pairs: leaveTempFolder needs the folder record from enterTempFolder,
// and endStderrCapture needs the saved descriptor from captureStderr.
TempFolder enterTempFolder() {
  TempFolder folder;
  folder.previous = std::filesystem::current_path().string();
  std::string pattern = (std::filesystem::temp_directory_path() / "fairway-test-XXXXXX").string();
  // mkdtemp overwrites the X's in place, so pattern then holds the real name.
  if (!mkdtemp(pattern.data())) std::abort();
  folder.path = pattern;
  std::filesystem::current_path(folder.path);
  return folder;
}

void leaveTempFolder(TempFolder& folder) {
  std::filesystem::current_path(folder.previous);
  std::error_code ignored;
  std::filesystem::remove_all(folder.path, ignored);
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::filesystem::path p(path);
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int openFileCount() {
  int count = 0;
  DIR* fds = opendir("/proc/self/fd");
  if (!fds) return -1;
  // Also counts the dot entries and the descriptor opendir itself uses, so only differences
  // between two counts mean anything.
  while (readdir(fds))
    ++count;
  closedir(fds);
  return count;
}

StderrCapture captureStderr() {
  StderrCapture capture{-1, (std::filesystem::current_path() / "stderr.txt").string()};
  // Text buffered so far must go to the real stderr, not into the capture.
  std::fflush(stderr);
  int file = open(capture.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (file < 0) std::abort();
  capture.saved = dup(STDERR_FILENO);
  dup2(file, STDERR_FILENO);
  close(file);
  return capture;
}

std::string endStderrCapture(StderrCapture& capture) {
  // Pushes the last captured text into the file before stderr is switched back.
  std::fflush(stderr);
  dup2(capture.saved, STDERR_FILENO);
  close(capture.saved);
  capture.saved = -1;
  std::string text = readFile(capture.path);
  std::filesystem::remove(capture.path);
  return text;
}
