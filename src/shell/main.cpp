// The game executable.
#include "shell/program.h"

int main(int argc, char** argv) {
  return programMain(argc, argv);
}
