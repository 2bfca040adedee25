// Music streams (".mgi") on untrusted bytes: the tables read as the
// streamer's load reads them, then the piece started (the first start id
// that the file knows, of a few) and decoded for a while, into areas of
// changing sizes split in two as a locked sound buffer is, with a cue and
// a state taken from the input set on the way, and once stopped and
// started again. A broken file must be refused at load or end in the fatal
// report (which returns under the fuzzer), and never in a read outside the
// file or a write outside an area; a fill never gives more than it was
// asked for and the schedule never holds more than its ring.
#include <cstdint>
#include <iterator>
#include <vector>

#include "FuzzSupport.h"
#include "engine/engine/MemoryManager.h"
#include "platform/win95/MgiStream.h"

namespace {

constexpr int32_t kSegments = 10;
constexpr int32_t kSegmentBytes = 8820;
constexpr int32_t kStartIds[] = {0, 1, 2, 3, 5, 7};
// Areas asked for in turn: a tenth, part of a group, one byte, whole groups.
constexpr int32_t kAreas[][2] = {{kSegmentBytes, 0}, {4410 + 2, 4410 - 2}, {1, 111}, {3 * 112 + 1, 0}, {226, 8594}};
constexpr int32_t kFills = 40;

bool failed() { return fatalText()[0] != 0; }

// Fills until the stream gives nothing or the fills are used up; false
// after a fatal report.
bool play(MgiStream& stream, int32_t cue, int32_t state) {
  for (int32_t i = 0; i < kFills; ++i) {
    if (i == 3) stream.setPendingCue(cue);
    if (i == 7) stream.setPendingState(state);
    const int32_t* sizes = kAreas[size_t(i) % std::size(kAreas)];
    // Areas of exactly their sizes, so the sanitizer sees any overrun.
    std::vector<uint8_t> first(static_cast<size_t>(sizes[0]));
    std::vector<uint8_t> second(static_cast<size_t>(sizes[1]));
    const int32_t got = stream.fill(first.data(), sizes[0], sizes[1] ? second.data() : nullptr, sizes[1]);
    if (failed()) return false;
    if (got < 0 || got > sizes[0] + sizes[1]) __builtin_trap();
    if (stream.getScheduledEntries() > MgiStream::kRingEntries) __builtin_trap();
    stream.refill();
    if (failed()) return false;
    if (got == 0) break;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  installFuzzReporters();
  MemoryManager::install();
  MgiStream::setFormat(kSegments, kSegmentBytes);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > size_t(INT32_MAX)) return 0;
  startFuzzInput();
  // The file over its own copy of exactly its size.
  const std::vector<uint8_t> file(data, data + size);
  MgiStream stream;
  char reason[256];
  if (!stream.loadFromMemory(file.data(), file.size(), reason, sizeof reason) || failed()) return 0;
  bool started = false;
  for (int32_t id : kStartIds) {
    startFuzzInput();
    stream.setStartTrack(id);
    if (!failed()) {
      started = true;
      break;
    }
  }
  if (!started) return 0;
  const int32_t cue = size > 0 ? data[size / 2] % 8 : 0;
  const int32_t state = size > 0 ? int32_t(data[size / 3] % 8) - 2 : 0;
  for (int32_t round = 0; round < 2; ++round) {
    stream.preloadTrack();
    if (failed() || !play(stream, cue, state)) return 0;
    stream.resetPlayback();
  }
  return 0;
}
