// Fuzzes the recording's reader: any bytes are refused with a reason or read whole, and what is
// read, written again by the writer, reads back as the same header and answers.
//
// Input: a first byte, then the rest. With the first byte odd the rest is taken as the raw bytes
// of blocks (a header block, then answer blocks, split at each 0xFF 0x00 0xFF) and compressed and
// framed here, so that the fuzzer reaches the answers behind the checksums; otherwise the whole
// input is the file.
#include "platform/recording/recording.h"
#include "platform/recording/recording_codec.h"

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Enough to cover every kind of answer and run; a crafted repeat count could ask for 2^30.
constexpr size_t MaxWalked = 20000;

struct Owned {
  Call call;
  int32_t arg;
  int64_t value;
  std::string bytes;
  bool operator==(const Owned&) const = default;
};

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "recording_fuzz: %s\n", what);
  std::abort();
}

// The answers before the end mark, at most MaxWalked of them; false when more were left.
bool walk(std::vector<Owned>& out) {
  out.clear();
  Answer a;
  while (out.size() < MaxWalked && nextAnswer(a)) {
    if (a.call == Call::End) return true;
    if (a.size > 0 && !a.bytes) fail("bytes without a place");
    out.push_back(
        {a.call, a.arg, a.value, std::string(reinterpret_cast<const char*>(a.bytes), a.size)});
  }
  return out.size() < MaxWalked;
}

std::string scratchPath() {
  struct stat info;
  const char* folder = stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode) ? "/dev/shm" : "/tmp";
  return std::string(folder) + "/fairway-recording-fuzz-" + std::to_string(getpid()) + ".rec";
}

// A well-formed file around raw blocks: each frame compressed, checked and flushed as the writer
// does it.
std::string framed(const uint8_t* data, size_t size) {
  using namespace recording_codec;
  std::vector<std::string> blocks(1);
  for (size_t i = 0; i < size; ++i) {
    if (i + 2 < size && data[i] == 0xFF && data[i + 1] == 0 && data[i + 2] == 0xFF) {
      blocks.emplace_back();
      i += 2;
    } else {
      blocks.back().push_back(static_cast<char>(data[i]));
    }
  }
  std::string file(reinterpret_cast<const char*>(Magic), sizeof Magic);
  unsigned char word[4];
  putLe32(word, RecordingFormat);
  file.append(reinterpret_cast<const char*>(word), 4);
  z_stream z{};
  if (deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) fail("deflateInit2");
  for (size_t b = 0; b < blocks.size(); ++b) {
    std::string& raw = blocks[b];
    std::vector<unsigned char> packed(deflateBound(&z, raw.size()) + 64);
    z.next_in = reinterpret_cast<unsigned char*>(raw.data());
    z.avail_in = static_cast<uInt>(raw.size());
    z.next_out = packed.data();
    z.avail_out = static_cast<uInt>(packed.size());
    deflate(&z, b + 1 == blocks.size() ? Z_FINISH : Z_SYNC_FLUSH);
    size_t produced = packed.size() - z.avail_out;
    unsigned char head[FrameHeadSize];
    putLe32(head, static_cast<uint32_t>(produced));
    putLe32(head + 4, static_cast<uint32_t>(raw.size()));
    putLe32(head + 8,
            static_cast<uint32_t>(crc32(0L, reinterpret_cast<const unsigned char*>(raw.data()),
                                        static_cast<uInt>(raw.size()))));
    file.append(reinterpret_cast<const char*>(head), sizeof head);
    file.append(reinterpret_cast<const char*>(packed.data()), produced);
  }
  deflateEnd(&z);
  return file;
}

std::string readBack(const std::string& path) {
  std::string bytes;
  FILE* in = std::fopen(path.c_str(), "rb");
  if (!in) fail("the copy cannot be read");
  char chunk[4096];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, in)) > 0;)
    bytes.append(chunk, n);
  std::fclose(in);
  return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string file;
  if (size > 0 && (data[0] & 1)) {
    file = framed(data + 1, size - 1);
    data = reinterpret_cast<const uint8_t*>(file.data());
    size = file.size();
  }
  std::string why;
  if (!openRecording(data, size, why)) {
    if (why.empty()) fail("refused without a reason");
    resetRecording();
    return 0;
  }
  RecordingHeader header = recordingHeader();
  std::vector<Owned> answers;
  if (!walk(answers)) {
    resetRecording();
    return 0;
  }

  std::string path = scratchPath();
  if (!beginWriting(path.c_str(), why)) fail("the copy cannot be written");
  writeHeader(header);
  for (const Owned& o : answers) {
    Answer a{o.call, o.arg, o.value, reinterpret_cast<const unsigned char*>(o.bytes.data()),
             o.bytes.size()};
    writeAnswer(a);
  }
  if (!finishWriting()) fail("the copy was not written whole");
  std::string copy = readBack(path);
  unlink(path.c_str());

  if (!openRecording(reinterpret_cast<const unsigned char*>(copy.data()), copy.size(), why))
    fail(("the copy does not read: " + why).c_str());
  if (!recordingIsWhole()) fail("the copy has no end");
  const RecordingHeader& back = recordingHeader();
  if (back.gameVersion != header.gameVersion || back.pack.size() != header.pack.size())
    fail("the copy's header differs");
  for (size_t i = 0; i < back.pack.size(); ++i)
    if (back.pack[i].name != header.pack[i].name || back.pack[i].hash != header.pack[i].hash)
      fail("the copy's pack differs");
  std::vector<Owned> again;
  if (!walk(again) || again != answers) fail("the copy's answers differ");
  resetRecording();
  return 0;
}
