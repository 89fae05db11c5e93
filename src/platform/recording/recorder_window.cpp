// The recorder's window: opening, closing and the pages presented, hashed in a replay.
#include "platform/recorder.h"

#include "platform/backend.h"
#include "platform/recording/page_hash.h"
#include "platform/recording/recorder_state.h"
#include "platform/settings.h"

namespace recorder {

bool openWindow() {
  Answer a;
  a.call = Call::OpenWindow;
  switch (rec.mode) {
  case Mode::Off:
    return backendOpenWindow();
  case Mode::Record:
    a.value = backendOpenWindow();
    record(a);
    return a.value != 0;
  case Mode::Replay:
    if (windowedReplay() && rec.stop == Stop::None && !backendOpenWindow())
      stopReplay(Stop::Failed, "fairway: no window to replay in (--fast needs none)");
    return !expect(Call::OpenWindow, 0, a) || a.value != 0;
  }
  return false;
}

void closeWindow() {
  if (rec.mode != Mode::Replay || !rec.fast) backendCloseWindow();
}

void present(const uint32_t* pixels) {
  if (rec.mode != Mode::Replay) {
    backendPresent(pixels);
    return;
  }
  if (rec.stop != Stop::None) return;
  // A report needs no hash of the pages, and the hash is a good part of a fast replay.
  if (!settings.replayReport) rec.pageHash = addPageToHash(rec.pageHash, pixels);
  ++rec.pages;
  rec.lastPage = pixels;
  if (rec.fast) return;
  backendPresent(pixels);
  checkViewer();
}

} // namespace recorder
