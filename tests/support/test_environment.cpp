// Every test process runs headless: SDL's dummy video and audio drivers and no session bus,
// unless the caller chose otherwise.
#include <cstdlib>

namespace {

bool setDefaults() {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent", 0);
  return true;
}

const bool defaultsSet = setDefaults();

} // namespace
