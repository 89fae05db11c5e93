// The recording file's reader: the whole file checked when it is opened, so that a damaged one
// is refused before the game starts, then its answers one at a time.
#include "platform/recording/recording.h"

#include "platform/recording/recording_codec.h"

#include <zlib.h>

#include <cstring>

using namespace recording_codec;

namespace {

// More than a fortnight of play; also the most a crafted run of repeats can make a replay do.
constexpr uint64_t MaxAnswers = uint64_t{1} << 30;
// Raw grows by at most this much a turn, so a large size claimed in a frame head takes no memory
// until bytes really come out.
constexpr size_t InflateChunk = 64 * 1024;

// Offsets rather than pointers, since raw moves as it grows.
struct Frame {
  size_t begin, end; // in raw
};

// Where a walk through the answers stands.
struct Walk {
  // The next frame to enter. Once the first block is entered this is 1, which is also its number
  // in messages, the header being block 0.
  size_t frame = 0;
  bool inFrame = false;
  Cursor calls{nullptr, nullptr};
  Cursor clock{nullptr, nullptr};
  // The last clock reading, carried across frames because the differences are.
  int64_t micros = 0;
  // Its bytes point into the reader's raw, as do those of every decoded answer.
  Answer last;
  bool haveLast = false;
  // Repeats of last still to be handed out.
  uint64_t repeatLeft = 0;
};

// Done means the answers ran out between blocks; Bad means the bytes broke a rule of the format.
enum class Step { Item, Done, Bad };

// readFrames fills raw and frames, openRecording checks them with a walk of its own, and
// nextAnswer then moves walk from the start. After that raw must not change, as cursors and
// answers point into it.
struct Reader {
  RecordingHeader header;
  Bytes raw;
  std::vector<Frame> frames;
  bool whole = false;
  Walk walk;
};

Reader r;

// Splits the next block into its two columns; the caller makes sure there is one. takeBytes fails
// on a length beyond the block and also when the varint before it did. Clearing haveLast stops a
// repeat from reaching back into the previous block.
bool enterFrame(Walk& k) {
  const Frame& f = r.frames[k.frame++];
  Cursor all{r.raw.data() + f.begin, r.raw.data() + f.end};
  uint64_t callsLength = takeVarint(all);
  const unsigned char* calls = takeBytes(all, callsLength);
  if (all.failed) return false;
  k.calls = Cursor{calls, calls + callsLength};
  k.clock = Cursor{all.at, all.end};
  k.inFrame = true;
  k.haveLast = false;
  return true;
}

// Only 0 and 1 are valid for a yes-or-no answer; larger values refuse the item.
bool bitAnswer(unsigned high, Answer& a) {
  a.value = high;
  return high <= 1;
}

bool takeAnswerBytes(Cursor& c, uint64_t size, Answer& a) {
  a.bytes = takeBytes(c, size);
  a.size = static_cast<size_t>(size);
  return !c.failed;
}

// Reads what putAnswer wrote for one item. Some cases return without looking at k.calls.failed, so
// step must test it afterwards.
bool decode(Walk& k, unsigned kind, unsigned high, Answer& a) {
  a.call = static_cast<Call>(kind);
  switch (static_cast<Call>(kind)) {
  case Call::Clock: {
    int64_t delta = unzigzag(takeVarint(k.clock));
    // The difference is bounded before the addition: both terms are then at most 2^52 in size and
    // the sum cannot overflow.
    if (k.clock.failed || high != 0 || delta < -MaxClockMicros || delta > MaxClockMicros)
      return false;
    int64_t reading = k.micros + delta;
    if (reading < 0 || reading > MaxClockMicros) return false;
    k.micros = a.value = reading;
    return true;
  }
  case Call::WallClock:
    a.value = unzigzag(takeVarint(k.calls));
    return high == 0;
  case Call::KeyDown: {
    int64_t scanCode = unzigzag(takeVarint(k.calls));
    if (scanCode < INT32_MIN || scanCode > INT32_MAX) return false;
    a.arg = static_cast<int32_t>(scanCode);
    return bitAnswer(high, a);
  }
  case Call::KeyPressed:
  case Call::OpenWindow:
    return bitAnswer(high, a);
  case Call::Audio:
    a.value = high;
    return true;
  case Call::ReadLine: {
    uint64_t n = takeVarint(k.calls);
    if (high != 0) return false;
    // A stored 0 is ended input, 1 an empty line, 4 a line of three bytes. A varint that failed
    // also gives 0, hence the check of the cursor here.
    if (n == 0) {
      a.value = -1;
      return !k.calls.failed;
    }
    a.value = static_cast<int64_t>(n - 1);
    return takeAnswerBytes(k.calls, n - 1, a);
  }
  case Call::PollKey:
    // 0 is ended input, 1 no bytes, 2 one byte and 3 two.
    if (high > 3) return false;
    if (high == 0) {
      a.value = -1;
      return true;
    }
    a.value = high - 1;
    return takeAnswerBytes(k.calls, high - 1, a);
  case Call::Table:
    if (!bitAnswer(high, a)) return false;
    // An absent table has no length after it.
    return high == 0 || takeAnswerBytes(k.calls, takeVarint(k.calls), a);
  case Call::End:
    return high == 0;
  }
  return false;
}

// Gives the next answer: first any repeats still owed, then the next item of the current block,
// entering further blocks as needed.
Step step(Walk& k, Answer& out) {
  if (k.repeatLeft > 0) {
    --k.repeatLeft;
    out = k.last;
    return Step::Item;
  }
  // A loop, because a block may hold no calls at all.
  while (!k.inFrame || k.calls.at == k.calls.end) {
    // A block's clock column ends with its calls.
    if (k.inFrame && k.clock.at != k.clock.end) return Step::Bad;
    if (k.frame >= r.frames.size()) return Step::Done;
    if (!enterFrame(k)) return Step::Bad;
  }
  unsigned char code = *k.calls.at++;
  unsigned kind = code & 0x0F;
  unsigned high = code >> 4;
  if (kind == RepeatCode) {
    uint64_t more = takeVarint(k.calls);
    // A repeat needs an item before it in the same block. A count of zero is refused, as more - 1
    // would wrap round.
    if (k.calls.failed || high != 0 || !k.haveLast || k.last.call == Call::Clock || more == 0 ||
        more > MaxAnswers)
      return Step::Bad;
    // This call already hands out the first repeat: a count of 3 returns one now and leaves 2.
    k.repeatLeft = more - 1;
    out = k.last;
    return Step::Item;
  }
  // Starts from defaults, so no argument or bytes linger from the item before.
  Answer a;
  if (!decode(k, kind, high, a) || k.calls.failed) return Step::Bad;
  k.last = a;
  k.haveLast = true;
  out = a;
  return Step::Item;
}

// Returns false so that a caller can set the reason and its own result in one statement.
bool damaged(std::string& why, const char* what, size_t frame) {
  why = "it is damaged: " + std::string(what) + " (block " + std::to_string(frame) + ")";
  return false;
}

bool parseHeader(const unsigned char* bytes, size_t size, uint32_t format) {
  Cursor c{bytes, bytes + size};
  uint64_t length = takeVarint(c);
  const unsigned char* version = takeBytes(c, length);
  if (c.failed) return false;
  r.header.gameVersion.assign(reinterpret_cast<const char*>(version), length);
  uint64_t count = takeVarint(c);
  // Every entry takes at least nine bytes, so a count beyond that cannot be true.
  if (c.failed || count > size / 9) return false;
  for (uint64_t i = 0; i < count; ++i) {
    uint64_t nameLength = takeVarint(c);
    const unsigned char* name = takeBytes(c, nameLength);
    const unsigned char* hash = takeBytes(c, 8);
    if (c.failed) return false;
    uint64_t h = 0;
    for (int b = 0; b < 8; ++b)
      h |= static_cast<uint64_t>(hash[b]) << (8 * b);
    r.header.pack.push_back({std::string(reinterpret_cast<const char*>(name), nameLength), h});
  }
  // Format 1 stores no rules version, so the header keeps its default of 1.
  if (format >= 2) {
    uint64_t rules = takeVarint(c);
    if (c.failed || rules > UINT32_MAX) return false;
    r.header.rulesVersion = static_cast<uint32_t>(rules);
  }
  // Bytes left over mean the header was not what it claimed to be.
  return c.at == c.end;
}

// Inflates one frame's bytes onto the end of raw; false when they do not decode to rawSize.
bool inflateFrame(z_stream& z, const unsigned char* bytes, uint32_t size, uint32_t rawSize,
                  bool& ended) {
  const size_t start = r.raw.size();
  z.next_in = const_cast<unsigned char*>(bytes);
  z.avail_in = size;
  for (;;) {
    size_t produced = r.raw.size() - start;
    if (produced > rawSize) return false;
    // One byte more than is still expected, so a frame that inflates to too much is noticed. For a
    // rawSize of 100000 the chunks are 65536 and then 34465; filling both gives 100001, and the
    // next turn refuses it.
    size_t chunk = rawSize - produced + 1;
    if (chunk > InflateChunk) chunk = InflateChunk;
    r.raw.resize(start + produced + chunk);
    z.next_out = r.raw.data() + start + produced;
    z.avail_out = static_cast<uInt>(chunk);
    int result = inflate(&z, Z_SYNC_FLUSH);
    // Cuts off the unused tail, so that the size of raw is what has really been decoded.
    r.raw.resize(r.raw.size() - z.avail_out);
    if (result == Z_STREAM_END) {
      ended = true;
      break;
    }
    // Not an error here: the turn before filled its chunk exactly and nothing was left to give.
    if (result == Z_BUF_ERROR && z.avail_in == 0) break;
    if (result != Z_OK) return false;
    // All input used and room to spare means the frame is fully out.
    if (z.avail_in == 0 && z.avail_out != 0) break;
  }
  return z.avail_in == 0 && r.raw.size() - start == rawSize;
}

// Every frame decoded into raw. False, with the reason, for a file that must be refused.
bool readFrames(const unsigned char* data, size_t size, uint32_t format, std::string& why) {
  z_stream z{};
  // One inflater serves all frames, since a later frame may refer back to data in earlier ones.
  if (inflateInit2(&z, -15) != Z_OK) {
    why = "no memory to read it";
    return false;
  }
  size_t at = OpeningSize;
  size_t index = 0;
  bool ended = false;
  bool ok = true;
  // The subtraction cannot wrap: openRecording has checked the opening, and at moves only past
  // frames that fit. A remainder shorter than a frame head counts as cut short.
  while (ok && size - at >= FrameHeadSize) {
    uint32_t packedSize = le32(data + at);
    uint32_t rawSize = le32(data + at + 4);
    uint32_t crc = le32(data + at + 8);
    // A frame that has not all arrived is where a file cut short ends.
    if (packedSize > size - at - FrameHeadSize) break;
    if (ended) {
      ok = damaged(why, "more follows its end", index);
    } else if (rawSize > MaxFrameRaw || r.raw.size() + rawSize > MaxTotalRaw) {
      ok = damaged(why, "a block is larger than any recording makes", index);
    } else {
      // Where this frame's bytes will start. The header's are removed again once parsed, so raw
      // keeps only blocks of answers.
      size_t begin = r.raw.size();
      if (!inflateFrame(z, data + at + FrameHeadSize, packedSize, rawSize, ended))
        ok = damaged(why, "a block does not decompress", index);
      else if (crc32(0L, r.raw.data() + begin, rawSize) != crc)
        ok = damaged(why, "a block does not match its checksum", index);
      else if (index == 0 && !parseHeader(r.raw.data() + begin, rawSize, format))
        ok = damaged(why, "the header does not read", index);
      else if (index == 0)
        r.raw.resize(begin);
      else
        r.frames.push_back({begin, begin + rawSize});
    }
    at += FrameHeadSize + packedSize;
    ++index;
  }
  inflateEnd(&z);
  // Not even the header arrived whole. With the header alone the file is accepted, though it has
  // no answers.
  if (ok && index == 0) {
    why = "it was cut short before anything was recorded";
    ok = false;
  }
  return ok;
}

} // namespace

namespace recording_codec {
void resetReader() {
  r = Reader{};
}
} // namespace recording_codec

// Everything needed is copied into r, so data need not outlive the call. Each failure leaves the
// reader empty.
bool openRecording(const unsigned char* data, size_t size, std::string& why) {
  resetReader();
  if (size < OpeningSize || std::memcmp(data, Magic, sizeof Magic) != 0) {
    why = "it is not a recording of this game";
    return false;
  }
  uint32_t format = le32(data + sizeof Magic);
  if (format < OldestRecordingFormat || format > RecordingFormat) {
    why = "it is a recording of format version " + std::to_string(format) + "; this game reads " +
          std::to_string(OldestRecordingFormat) + " to " + std::to_string(RecordingFormat);
    return false;
  }
  if (!readFrames(data, size, format, why)) {
    resetReader();
    return false;
  }
  // One walk through everything now, so that the replay itself meets no surprise.
  Walk check;
  Answer answer;
  uint64_t answers = 0;
  bool sawEnd = false;
  Step s;
  while ((s = step(check, answer)) == Step::Item) {
    // Nothing may follow the end mark, and repeats are counted, not walked.
    answers += 1 + check.repeatLeft;
    // A run of 1000 comes back from step as one answer with 999 left, adding 1000 to the total;
    // clearing the rest takes the walk straight to the next item.
    check.repeatLeft = 0;
    if (sawEnd || answers > MaxAnswers) {
      s = Step::Bad;
      break;
    }
    sawEnd = answer.call == Call::End;
  }
  if (s == Step::Bad) {
    damaged(why, "its answers do not read", check.frame);
    resetReader();
    return false;
  }
  // A walk that ended cleanly without the End mark is a file cut short.
  r.whole = sawEnd;
  return true;
}

const RecordingHeader& recordingHeader() {
  return r.header;
}

// False before a recording is opened, as there are no frames. The answer's bytes last until the
// reader is reset or another recording is opened.
bool nextAnswer(Answer& answer) {
  return step(r.walk, answer) == Step::Item;
}

bool recordingIsWhole() {
  return r.whole;
}
