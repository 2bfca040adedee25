// MenuLoad: the reading primitives that every menu element and resource
// loader shares, so that the checks of untrusted menu files live in one
// place. Menu files are read by forward search inside the element's FORM:
// a block is found only after the ones found before it.
//
// Every check ends in a fatal report in the menu style,
//     "<Class>::load - (DB) <element>: <what> (at <file/FORM/.../TAG>)"
// and answers false; should the report return (the fuzzer), the caller
// stops reading and keeps the defaults it has. Nothing here reads past a
// chunk: fixed records must have exactly their size, texts must end with
// their NUL inside the chunk, frame lists must end in -1 or -2 after a frame.
//
// Main thread only.
#pragma once

#include <cstdint>

class Iff;

namespace menuload {

// Rectangles and positions in menu files stay within this, so that sums of
// nested offsets and hit tests never overflow.
constexpr int32_t kCoordinateLimit = 32767;
// The end marks of a frame list: stay on the last frame, start again.
constexpr int32_t kListHold = -1;
constexpr int32_t kListRestart = -2;
// A timer never takes more steps than this in one update: a tiny period
// would otherwise keep an update busy for ages.
constexpr int32_t kMaxStepsPerUpdate = 256;

// "(unnamed)" for a null name.
const char* nameOf(const char* name);
// The four letters of a tag for a message, non-printable ones as "?".
struct TagText {
  explicit TagText(uint32_t tag);
  char text[5];
};

// A fatal report "<method> - (DB) <element>: <what> (at <location>)".
void fail(const Iff& iff, const char* method, const char* element, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// Enters the chunk when it is found (chunk-only forward search); false
// when it is not there (the position stays).
bool enter(Iff& iff, uint32_t tag);
// True when a chunk with the tag lies ahead (the position stays).
bool ahead(Iff& iff, uint32_t tag);
// Enters the FORM of that type when it is found; false when absent.
bool enterForm(Iff& iff, uint32_t formType);
// Enters the chunk, which must be there: fatal "missing chunk TAG" else.
bool require(Iff& iff, uint32_t tag, const char* method, const char* element);
// Checks that the entered chunk holds exactly bytes; fatal otherwise. The
// chunk is left on failure.
bool sized(Iff& iff, int32_t bytes, const char* method, const char* element);
// enter + sized; a chunk that is absent answers false without a report.
bool record(Iff& iff, uint32_t tag, int32_t bytes, const char* method, const char* element);
// require + sized.
bool requireRecord(Iff& iff, uint32_t tag, int32_t bytes, const char* method, const char* element);

// The text of the entered chunk, which must end with the chunk's first NUL
// (extra bytes after it are refused); a heap copy (MemoryManager::free),
// null after a report. The chunk is left either way.
char* wholeString(Iff& iff, const char* method, const char* element);
// Reads a NUL-terminated text of the entered chunk into room bytes; false
// after a report (too long, or no NUL).
bool readText(Iff& iff, char* buffer, int32_t room, const char* method, const char* element);
// The rest of the entered chunk as raw bytes; count receives how many (a
// heap copy, null when empty). The chunk is left.
uint8_t* wholeBytes(Iff& iff, int32_t* count);

// The entered chunk as a frame list: int32 frames (each 0 or more and
// below frameLimit when that is not negative), ending with kListHold or
// kListRestart after at least one frame. A heap array (MemoryManager::free),
// null after a report; count receives the entries, the end mark included.
// The chunk is left.
int32_t* frameList(Iff& iff, int32_t frameLimit, int32_t* count, const char* method, const char* element);
// Checks a frame list against a bitmap's frame count (false after a report).
bool checkFrames(const Iff& iff, const int32_t* list, int32_t count, int32_t frameLimit, const char* method,
                 const char* element);

// A step period from CHUNK "SEC " (seconds) or else CHUNK "HZ  " (a rate):
// one of them must be there, and the period must be finite and above 0.
bool readPeriod(Iff& iff, float* period, const char* method, const char* element);

// Checks a coordinate against kCoordinateLimit (false after a report).
bool checkCoordinate(const Iff& iff, int32_t value, const char* method, const char* element);

}  // namespace menuload
