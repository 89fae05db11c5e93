// The recording file's writer (its layout is in recording_codec.h).
#include "platform/recording/recording.h"

#include "platform/recording/recording_codec.h"

#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace recording_codec;

namespace {

constexpr double BlockSeconds = 1.0;
// Counts the calls and clock columns together. flushIfDue tests it after answers have been added,
// so a block may end up somewhat larger.
constexpr size_t BlockBytes = 48 * 1024;
constexpr size_t MaxRunBytes = 16; // longer byte answers are never counted as a run

uint32_t crcOf(const unsigned char* bytes, size_t size) {
  return static_cast<uint32_t>(crc32(0L, bytes, static_cast<uInt>(size)));
}

// Answers gather in the calls and clock columns, flushBlock joins them in block, and writeFrame
// compresses that into packed. The one deflate stream runs through every frame, so it must live
// until resetRecording.
struct Writer {
  FILE* file = nullptr;
  bool failed = false;
  std::string failure; // why the first write that failed did
  bool streamReady = false;
  z_stream stream{};
  Bytes header, calls, clock, block, packed;
  bool headerGiven = false;
  int64_t lastMicros = 0;
  // Its bytes pointer belongs to the caller and is not read again; comparisons use the copy in
  // lastBytes.
  Answer last;
  std::string lastBytes;
  bool haveLast = false;
  // Repeats of last that are counted but not yet written to calls; endRun writes them.
  uint64_t runExtra = 0;
  // Negative until flushIfDue is first called with a header given.
  double lastFlush = -1;
};

Writer w;

// Keeps only the first reason, as later errors tend to follow from it. Once failed is set,
// writeFrame does nothing, while flushBlock still empties the columns, so memory does not pile up.
void fail(const char* why) {
  if (!w.failed) w.failure = why;
  w.failed = true;
}

// Compresses raw as the next piece of the shared stream, then writes the frame head and the packed
// bytes. The head comes after compression because it needs the packed size.
void writeFrame(const Bytes& raw, int flush) {
  if (w.failed || !w.file) return;
  // The bound does not allow for every flush marker, hence the extra bytes; the loop below grows
  // the buffer if that is still too little.
  w.packed.resize(deflateBound(&w.stream, static_cast<uLong>(raw.size())) + 64);
  w.stream.next_in = const_cast<unsigned char*>(raw.data());
  w.stream.avail_in = static_cast<uInt>(raw.size());
  size_t produced = 0;
  for (;;) {
    w.stream.next_out = w.packed.data() + produced;
    w.stream.avail_out = static_cast<uInt>(w.packed.size() - produced);
    int result = deflate(&w.stream, flush);
    produced = w.packed.size() - w.stream.avail_out;
    if (result == Z_STREAM_ERROR) {
      fail("the compressor failed");
      return;
    }
    // Room left over means deflate has given out everything for this flush. A full buffer may hide
    // more, so the call is repeated with the same flush after growing; produced is an offset
    // because resize can move the bytes.
    if (w.stream.avail_out != 0) break;
    w.packed.resize(w.packed.size() * 2);
  }
  unsigned char head[FrameHeadSize];
  putLe32(head, static_cast<uint32_t>(produced));
  putLe32(head + 4, static_cast<uint32_t>(raw.size()));
  putLe32(head + 8, crcOf(raw.data(), raw.size()));
  bool ok = std::fwrite(head, 1, sizeof head, w.file) == sizeof head;
  ok = ok && std::fwrite(w.packed.data(), 1, produced, w.file) == produced;
  ok = ok && std::fflush(w.file) == 0;
  if (!ok) fail(std::strerror(errno));
}

// Closes the run in progress. Three equal answers become the item itself, then RepeatCode and the
// count 2.
void endRun() {
  if (w.runExtra == 0) return;
  w.calls.push_back(RepeatCode);
  putVarint(w.calls, w.runExtra);
  w.runExtra = 0;
}

void flushBlock(int flush) {
  endRun();
  w.haveLast = false; // a run never crosses a frame
  // An empty block is skipped, except at the end, where the deflate stream still has to be
  // finished.
  if (w.calls.empty() && w.clock.empty() && flush != Z_FINISH) return;
  w.block.clear();
  // The length of the calls column goes first, as it is the reader's only way to tell where the
  // clock column starts.
  putVarint(w.block, w.calls.size());
  w.block.insert(w.block.end(), w.calls.begin(), w.calls.end());
  w.block.insert(w.block.end(), w.clock.begin(), w.clock.end());
  writeFrame(w.block, flush);
  w.calls.clear();
  w.clock.clear();
}

// Clock readings never form a run: their differences lie in the other column, and the reader
// refuses a repeat after one. The size test comes before memcmp, so both sides hold a.size bytes.
bool sameAnswer(const Answer& a) {
  if (!w.haveLast || a.call == Call::Clock || a.call != w.last.call || a.arg != w.last.arg ||
      a.value != w.last.value || a.size != w.lastBytes.size() || a.size > MaxRunBytes)
    return false;
  return a.size == 0 || std::memcmp(a.bytes, w.lastBytes.data(), a.size) == 0;
}

// Cases that return are complete; those that break still need their bytes appended at the end.
// decode in the reader must mirror every case.
void putAnswer(const Answer& a) {
  const unsigned char code = static_cast<unsigned char>(a.call);
  switch (a.call) {
  case Call::Clock:
    w.calls.push_back(code);
    // Readings of 1000000 and then 1005000 store the difference 5000, which zigzag makes 10000,
    // two varint bytes. lastMicros carries on from block to block, as the reader's micros does.
    putVarint(w.clock, zigzag(a.value - w.lastMicros));
    w.lastMicros = a.value;
    return;
  case Call::WallClock:
    w.calls.push_back(code);
    putVarint(w.calls, zigzag(a.value));
    return;
  case Call::KeyDown:
    w.calls.push_back(static_cast<unsigned char>(code | (a.value ? 0x10 : 0)));
    putVarint(w.calls, zigzag(a.arg));
    return;
  case Call::KeyPressed:
  case Call::OpenWindow:
    w.calls.push_back(static_cast<unsigned char>(code | (a.value ? 0x10 : 0)));
    return;
  case Call::ReadLine:
    w.calls.push_back(code);
    // Zero stands for ended input and size + 1 for a line, so an empty line, stored as 1, stays
    // distinct from the end.
    putVarint(w.calls, static_cast<uint64_t>(a.value < 0 ? 0 : a.size + 1));
    break;
  case Call::PollKey:
    // The same shift by one, held in the high four bits: a one-byte key gives 0x27. The reader
    // accepts at most 3 there, that is two bytes.
    w.calls.push_back(static_cast<unsigned char>(code | ((a.value < 0 ? 0 : a.size + 1) << 4)));
    break;
  case Call::Table:
    w.calls.push_back(static_cast<unsigned char>(code | (a.value ? 0x10 : 0)));
    if (!a.value) return;
    putVarint(w.calls, a.size);
    break;
  case Call::Audio:
    w.calls.push_back(static_cast<unsigned char>(code | ((a.value & 0xF) << 4)));
    return;
  case Call::End:
    w.calls.push_back(code);
    return;
  }
  if (a.size > 0) w.calls.insert(w.calls.end(), a.bytes, a.bytes + a.size);
}

void putString(Bytes& out, const std::string& s) {
  putVarint(out, s.size());
  out.insert(out.end(), s.begin(), s.end());
}

} // namespace

std::string describeCall(Call call, int32_t arg) {
  switch (call) {
  case Call::Clock:
    return "the clock";
  case Call::WallClock:
    return "the wall clock";
  case Call::KeyDown: {
    char text[32];
    std::snprintf(text, sizeof text, "key 0x%02X", static_cast<unsigned>(arg));
    return text;
  }
  case Call::KeyPressed:
    return "a key press";
  case Call::OpenWindow:
    return "the window";
  case Call::ReadLine:
    return "a typed line";
  case Call::PollKey:
    return "a typed key";
  case Call::Table:
    return "the high-score table";
  case Call::Audio:
    return "the sound device";
  case Call::End:
    return "the end of the session";
  }
  return "something unknown";
}

uint64_t hashBytes(const unsigned char* bytes, size_t size) {
  uint64_t h = 0xCBF29CE484222325ull; // FNV-1a
  for (size_t i = 0; i < size; ++i)
    h = (h ^ bytes[i]) * 0x100000001B3ull;
  return h;
}

bool startsAsRecording(const unsigned char* bytes, size_t size) {
  return size >= sizeof Magic && std::memcmp(bytes, Magic, sizeof Magic) == 0;
}

bool beginWriting(const char* path, std::string& why) {
  resetRecording();
  // Without blocking, and only into a regular file: a pipe with no reader would stall here.
  int fd = open(path, O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  struct stat info {};
  // The file is emptied only once it is known to be regular, which is why open is not given
  // O_TRUNC.
  if (fd < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || ftruncate(fd, 0) != 0) {
    why = fd >= 0 && !S_ISREG(info.st_mode) ? "not a regular file" : std::strerror(errno);
    if (fd >= 0) close(fd);
    return false;
  }
  // Non-blocking mode was needed only for the open.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  w.file = fdopen(fd, "wb");
  if (!w.file) {
    why = std::strerror(errno);
    // Without a FILE the descriptor is still ours to close; after fdopen succeeds, fclose does it.
    close(fd);
    return false;
  }
  // Negative window bits give a raw deflate stream with no zlib header or trailer; readFrames must
  // use the same value.
  if (deflateInit2(&w.stream, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
    why = "no memory for the compressor";
    std::fclose(w.file);
    w.file = nullptr;
    return false;
  }
  w.streamReady = true;
  // Reserved now, so that a frame of play never has to grow them.
  w.calls.reserve(BlockBytes * 2);
  w.clock.reserve(BlockBytes * 2);
  w.block.reserve(BlockBytes * 4);
  w.packed.reserve(BlockBytes * 4);
  unsigned char opening[OpeningSize];
  std::memcpy(opening, Magic, sizeof Magic);
  putLe32(opening + sizeof Magic, RecordingFormat);
  if (std::fwrite(opening, 1, sizeof opening, w.file) != sizeof opening ||
      std::fflush(w.file) != 0) {
    why = std::strerror(errno);
    // The file stays open but marked as failed, so later frames are dropped until resetRecording
    // closes it.
    fail(why.c_str());
    return false;
  }
  return true;
}

void writeHeader(const RecordingHeader& header) {
  if (w.headerGiven || !w.file) return;
  w.headerGiven = true;
  w.header.clear();
  putString(w.header, header.gameVersion);
  putVarint(w.header, header.pack.size());
  for (const PackFile& file : header.pack) {
    putString(w.header, file.name);
    // Eight bytes, lowest first, whatever the machine's byte order.
    for (int i = 0; i < 8; ++i)
      w.header.push_back(static_cast<unsigned char>(file.hash >> (8 * i)));
  }
  putVarint(w.header, header.rulesVersion);
  writeFrame(w.header, Z_SYNC_FLUSH);
}

void writeAnswer(const Answer& answer) {
  if (!w.file) return;
  if (sameAnswer(answer)) {
    ++w.runExtra;
    return;
  }
  // The pending count must go out before the new item, since a repeat refers to the item just
  // before it.
  endRun();
  putAnswer(answer);
  w.last = answer;
  // Copied, so that the next comparison does not depend on the caller's buffer.
  w.lastBytes.assign(reinterpret_cast<const char*>(answer.bytes), answer.bytes ? answer.size : 0);
  w.haveLast = true;
}

// Five of a new answer: the first pass writes it, then 4 is added to runExtra and the loop ends.
// An answer that cannot form a run, such as a clock reading or one over MaxRunBytes, is written
// out every time.
void writeAnswerTimes(const Answer& answer, uint64_t times) {
  for (uint64_t i = 0; i < times; ++i) {
    writeAnswer(answer);
    // Once it is the answer before, the rest of the run is only counted.
    if (sameAnswer(answer)) {
      w.runExtra += times - i - 1;
      return;
    }
  }
}

void flushIfDue(double now) {
  // Answers given before the header wait in the columns, because the first frame must be the
  // header.
  if (!w.file || !w.headerGiven) return;
  if (w.lastFlush < 0) w.lastFlush = now;
  if (now - w.lastFlush < BlockSeconds && w.calls.size() + w.clock.size() < BlockBytes) return;
  w.lastFlush = now;
  flushBlock(Z_SYNC_FLUSH);
}

// Without a file it only reports whether a write has failed, so a second call gives the same
// result as the first.
bool finishWriting() {
  if (!w.file) return !w.failed;
  // The reader takes the first frame as the header, so an empty one is written if none was given.
  if (!w.headerGiven) writeHeader(RecordingHeader{});
  // A default Answer is the End mark.
  writeAnswer(Answer{});
  flushBlock(Z_FINISH);
  // Closing can still report a write error, so its result counts too.
  if (std::fclose(w.file) != 0) fail(std::strerror(errno));
  w.file = nullptr;
  return !w.failed;
}

bool writingFailed() {
  return w.failed;
}

const std::string& writingFailure() {
  return w.failure;
}

// Drops whatever has not been flushed. The compressor's memory and the file must be released
// before w is overwritten, as it holds the only handles to them.
void resetRecording() {
  if (w.streamReady) deflateEnd(&w.stream);
  if (w.file) std::fclose(w.file);
  w = Writer{};
  resetReader();
}
