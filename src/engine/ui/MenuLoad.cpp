/*
 * Wraps the forward search of Iff so that loaders can find, check and leave a chunk in few calls.
 * When record or requireRecord answers true, the caller is inside the chunk and must read and
 * leave it. wholeString, wholeBytes and frameList work on a chunk already entered and leave it
 * themselves on every path, while readText stays inside. When a chunk fails a check, its location
 * is taken before it is left, so that the report still names it.
 */
#include "engine/ui/MenuLoad.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/engine/Iff.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"

namespace menuload {

namespace {

constexpr uint32_t kSecondsTag = iffTag("SEC ");
constexpr uint32_t kRateTag = iffTag("HZ  ");
constexpr int32_t kLocationRoom = 256;
constexpr int32_t kWhatRoom = 512;

}  // namespace

const char* nameOf(const char* name) {
  return name != nullptr ? name : "(unnamed)";
}

// Takes the bytes from the highest down: 0x53454320 gives the letters S, E, C and a space.
TagText::TagText(uint32_t tag) {
  for (int i = 0; i < 4; ++i) {
    const auto c = static_cast<unsigned char>(tag >> (24 - 8 * i));
    text[i] = (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
  }
  text[4] = 0;
}

void fail(const Iff& iff, const char* method, const char* element, const char* format, ...) {
  char what[kWhatRoom];
  va_list arguments;
  va_start(arguments, format);
  // A longer message is cut to 511 characters and its NUL.
  std::vsnprintf(what, sizeof what, format, arguments);
  va_end(arguments);
  char location[kLocationRoom];
  iff.describeLocation(location, kLocationRoom);
  // The finished text is passed as an argument, so a percent sign that came from a file is not
  // read as a format.
  Fatal("%s - (DB) %s: %s (at %s)", method, nameOf(element), what, location);
}

bool enter(Iff& iff, uint32_t tag) {
  return iff.seek(tag, Iff::kChunkOnly | Iff::kEnter);
}

bool ahead(Iff& iff, uint32_t tag) {
  return iff.seek(tag, Iff::kChunkOnly);
}

bool enterForm(Iff& iff, uint32_t formType) {
  return iff.seek(formType, Iff::kFormOnly | Iff::kEnter);
}

bool require(Iff& iff, uint32_t tag, const char* method, const char* element) {
  if (enter(iff, tag)) return true;
  fail(iff, method, element, "missing chunk %s", TagText(tag).text);
  return false;
}

bool sized(Iff& iff, int32_t bytes, const char* method, const char* element) {
  const int32_t length = iff.getChunkLength();
  if (length == bytes) return true;
  char location[kLocationRoom];
  iff.describeLocation(location, kLocationRoom);
  // Left before the report, so that a caller to which Fatal returns is already outside the chunk.
  iff.exitChunk();
  Fatal("%s - (DB) %s: chunk of %d bytes, its record has %d (at %s)", method, nameOf(element),
        static_cast<int>(length), static_cast<int>(bytes), location);
  return false;
}

// False covers both an absent chunk and one of the wrong size; a caller that must tell them apart
// has to call enter and sized itself.
bool record(Iff& iff, uint32_t tag, int32_t bytes, const char* method, const char* element) {
  return enter(iff, tag) && sized(iff, bytes, method, element);
}

bool requireRecord(Iff& iff, uint32_t tag, int32_t bytes, const char* method, const char* element) {
  return require(iff, tag, method, element) && sized(iff, bytes, method, element);
}

char* wholeString(Iff& iff, const char* method, const char* element) {
  const int32_t length = iff.getChunkBytesLeft();
  char* text = length > 0 ? static_cast<char*>(iff.readBytes(length, nullptr)) : nullptr;
  // The first NUL must be the last byte: in a chunk of 5 bytes it has to be at offset 4, and one
  // at offset 2 is refused. An empty chunk ends here too, with text still null.
  if (text == nullptr || std::memchr(text, 0, size_t(length)) != text + length - 1) {
    fail(iff, method, element, "text without its NUL at the end of the chunk");
    MemoryManager::free(text);
    iff.exitChunk();
    return nullptr;
  }
  iff.exitChunk();
  return text;
}

bool readText(Iff& iff, char* buffer, int32_t room, const char* method, const char* element) {
  // Up to and including the NUL; the reader reports a text without one.
  char* text = iff.readString(nullptr);
  if (text == nullptr) return false;
  const size_t length = std::strlen(text);
  // A room of 64 takes at most 63 characters, since the NUL is copied too. On failure the buffer
  // is not written.
  if (length >= size_t(room)) {
    fail(iff, method, element, "text of %d bytes longer than %d", static_cast<int>(length),
         static_cast<int>(room - 1));
    MemoryManager::free(text);
    return false;
  }
  std::memcpy(buffer, text, length + 1);
  MemoryManager::free(text);
  return true;
}

uint8_t* wholeBytes(Iff& iff, int32_t* count) {
  *count = iff.getChunkBytesLeft();
  uint8_t* bytes = *count > 0 ? static_cast<uint8_t*>(iff.readBytes(*count, nullptr)) : nullptr;
  if (bytes == nullptr) *count = 0;
  iff.exitChunk();
  return bytes;
}

int32_t* frameList(Iff& iff, int32_t frameLimit, int32_t* count, const char* method, const char* element) {
  *count = 0;
  const int32_t bytes = iff.getChunkLength();
  if (bytes % 4 != 0) {
    fail(iff, method, element, "frame list of %d bytes is no whole number of int32", static_cast<int>(bytes));
    iff.exitChunk();
    return nullptr;
  }
  const int32_t entries = bytes / 4;
  int32_t* list = entries > 0 ? iff.readInt32Array(entries, nullptr) : nullptr;
  // The 12 bytes 0, 1, -2 pass as two frames that start again; a lone -1 has no frame and is
  // refused. This comes before checkFrames, which does not look at the last entry.
  if (list == nullptr || entries < 2 || (list[entries - 1] != kListHold && list[entries - 1] != kListRestart)) {
    fail(iff, method, element, "frame list must end in -1 or -2 after a frame");
    MemoryManager::free(list);
    iff.exitChunk();
    return nullptr;
  }
  if (!checkFrames(iff, list, entries, frameLimit, method, element)) {
    MemoryManager::free(list);
    iff.exitChunk();
    return nullptr;
  }
  iff.exitChunk();
  *count = entries;
  return list;
}

bool checkFrames(const Iff& iff, const int32_t* list, int32_t count, int32_t frameLimit, const char* method,
                 const char* element) {
  // Every entry but the end mark is a frame.
  for (int32_t i = 0; i + 1 < count; ++i) {
    // An end mark in the middle is negative and fails here. A negative frameLimit switches the
    // upper check off; a limit of 4 allows frames 0 to 3.
    if (list[i] < 0 || (frameLimit >= 0 && list[i] >= frameLimit)) {
      fail(iff, method, element, "frame %d of the list outside the bitmap's frames 0 to %d",
           static_cast<int>(list[i]), static_cast<int>(frameLimit - 1));
      return false;
    }
  }
  return true;
}

// Seconds win when both chunks could be found, and a SEC chunk of the wrong size fails without a
// try at the rate. The period is written only on success.
bool readPeriod(Iff& iff, float* period, const char* method, const char* element) {
  float value = 0.0f;
  if (enter(iff, kSecondsTag)) {
    if (!sized(iff, 4, method, element)) return false;
    value = iff.readFloat();
    iff.exitChunk();
  } else if (enter(iff, kRateTag)) {
    if (!sized(iff, 4, method, element)) return false;
    const float rate = iff.readFloat();
    iff.exitChunk();
    // A rate of 20 gives 0.05 seconds. A rate of 0 gives infinity, which the finite check below
    // refuses.
    value = 1.0f / rate;
  } else {
    fail(iff, method, element, "missing chunk SEC  or HZ  ");
    return false;
  }
  // A period of 0 or less (or not a number) would step forever.
  if (!std::isfinite(value) || !(value > 0.0f)) {
    fail(iff, method, element, "step period %g is not a positive time", static_cast<double>(value));
    return false;
  }
  *period = value;
  return true;
}

bool checkCoordinate(const Iff& iff, int32_t value, const char* method, const char* element) {
  // Both ends are included. Even 32 nested offsets at the limit add up to only 1048544, far inside
  // int32.
  if (value >= -kCoordinateLimit && value <= kCoordinateLimit) return true;
  fail(iff, method, element, "coordinate %d outside +-%d", static_cast<int>(value),
       static_cast<int>(kCoordinateLimit));
  return false;
}

}  // namespace menuload
