// The clock readings of core/clock.h: from the backend, through the recorder.
#include "core/clock.h"

#include "platform/recorder.h"

double clockSeconds() {
  return recorder::clockSeconds();
}

void seedRandom() {
  seedRandomWith(static_cast<uint32_t>(recorder::wallSeconds()));
}
