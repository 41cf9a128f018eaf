// Built only by the boundary tests, which expect it not to compile: a client of the engine
// (the window, the command, the Python module) must not reach a header inside the engine.
#include "engine/gif/GifFile.h"

int main() {
  return 0;
}
