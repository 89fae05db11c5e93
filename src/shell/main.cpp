// The game executable.
#include "shell/program.h"

int main() {
  return programMain();
}
