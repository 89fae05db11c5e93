// A fresh temporary folder that a test works in; the old working directory comes back after.
#pragma once

#include <string>

struct TempFolder {
  std::string path;
  std::string previous;
};

// Creates the folder and changes into it.
TempFolder enterTempFolder();
// Changes back and removes the folder with everything in it.
void leaveTempFolder(TempFolder& folder);
// Writes bytes to a file relative to the current folder, creating parent folders.
void writeFile(const std::string& path, const std::string& bytes);
std::string readFile(const std::string& path);
// Open file descriptors of this process, to show that nothing is left open.
int openFileCount();

// What the process writes to stderr between the two calls, kept in a file of the current
// folder meanwhile.
struct StderrCapture {
  int saved; // the real stderr
  std::string path;
};
StderrCapture captureStderr();
std::string endStderrCapture(StderrCapture& capture);
