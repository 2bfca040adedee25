/*
 * Reads a gauge's blocks out of an Iff and scans control message queues for a gauge. The helpers
 * nest: readTextForm enters the FORM and calls readView, readQuads and readInts inside it, while
 * readIcons and readPairs enter their own sub-form first. A bad block is reported through
 * IffLoadError and comes back as false, after the helper has left whatever chunk or form it had
 * entered. What links the calls is the Iff's position, so each enter needs its matching exit on
 * the failing paths too.
 */
#include "game/frontend/GaugeForm.h"

#include <cstdio>

#include "engine/engine/ControlMessageQueue.h"
#include "engine/engine/Iff.h"
#include "engine/engine/IffLoadError.h"
#include "engine/engine/MemoryManager.h"
#include "engine/graphics/GL.h"
#include "game/frontend/Gauge.h"

namespace GaugeForm {

namespace {

constexpr uint32_t kView = iffTag("VIEW");
constexpr uint32_t kQuad = iffTag("QUAD");
constexpr uint32_t kIcon = iffTag("ICON");
constexpr uint32_t kNumber = iffTag("NUMR");
constexpr uint32_t kData = iffTag("DATA");
constexpr int32_t kViewValues = 4;
// Four floats for DATA icons and eight for the others; readIcons checks the size before it reads
// them.
constexpr int32_t kDataIconBytes = 16;
constexpr int32_t kPairIconBytes = 32;
constexpr int32_t kPairBytes = 8;
// Far beyond any gauge's icons; keeps a hostile NUMR from sizing the list.
constexpr int32_t kMaxIcons = 256;

void fail(const Iff& iff, const char* loader, const char* what) { IffLoadError(loader, nullptr).at(iff, what); }

// Enters the chunk at the position and checks its size.
bool enterSized(Iff& iff, const char* loader, int32_t bytes, const char* what) {
  // On true the Iff is inside the chunk and the caller must call exitChunk; on false it is not, so
  // the caller has nothing to undo.
  if (!iff.enterChunk()) {
    fail(iff, loader, what);
    return false;
  }
  if (iff.getChunkLength() != bytes) {
    char text[96];
    std::snprintf(text, sizeof text, "%s is %d bytes, not %d", what, int(iff.getChunkLength()), int(bytes));
    fail(iff, loader, text);
    iff.exitChunk();
    return false;
  }
  return true;
}

}  // namespace

IconList::~IconList() { delete[] icons; }

bool enter(Iff& iff, const char* loader) {
  if (iff.enterForm()) return true;
  fail(iff, loader, "the gauge is not a FORM");
  return false;
}

// The rectangle changes only after all four values were read; a failed read leaves the gauge's old
// one.
bool readView(Iff& iff, const char* loader, Gauge& gauge) {
  int32_t view[kViewValues] = {};
  if (!readInts(iff, loader, kView, view, kViewValues)) return false;
  gauge.setRect(view[0], view[1], view[2], view[3]);
  return true;
}

// Because require enters the form, load starts inside it and exitForm balances that. True says
// only that the form was found: whether it held enough quads is for requireRoles to check.
bool readQuads(Iff& iff, const char* loader, Gauge& gauge) {
  if (!IffLoadError(loader, nullptr).require(iff, kQuad, Iff::kFormOnly | Iff::kRewind | Iff::kEnter)) return false;
  gauge.load(iff);
  iff.exitForm();
  return true;
}

// The size is checked before the first store, so values keeps its old content on failure. Callers
// rely on that for their defaults.
bool readInts(Iff& iff, const char* loader, uint32_t tag, int32_t* values, int32_t count) {
  if (!IffLoadError(loader, nullptr).require(iff, tag, Iff::kChunkOnly | Iff::kRewind)) return false;
  // Splits the tag from the top byte down: 0x56494557 gives 'V', 'I', 'E', 'W', and the final 0
  // ends the string for the message.
  const char letters[5] = {char(tag >> 24), char(tag >> 16), char(tag >> 8), char(tag), 0};
  char what[32];
  std::snprintf(what, sizeof what, "CHUNK %s", letters);
  if (!enterSized(iff, loader, count * 4, what)) return false;
  for (int32_t i = 0; i < count; ++i) values[i] = iff.readInt32();
  iff.exitChunk();
  return true;
}

bool readTextForm(Iff& iff, const char* loader, Gauge& gauge, int32_t* textX, int32_t* textY) {
  if (!enter(iff, loader)) return false;
  int32_t offset[2] = {};
  // The && chain stops at the first failing part, but the form is left either way. A failure in
  // TEXT comes after the rectangle and quads were already set.
  const bool read = readView(iff, loader, gauge) && readQuads(iff, loader, gauge) &&
                    readInts(iff, loader, iffTag("TEXT"), offset, 2);
  if (read) {
    *textX = offset[0];
    *textY = offset[1];
  }
  iff.exitForm();
  return read;
}

bool requireRoles(Iff& iff, const char* loader, const Gauge& gauge, int32_t highestRole) {
  // Roles count from 0, so highestRole 3 needs four quads: a count of 4 passes, while 3 fails and
  // the report asks for 4.
  if (gauge.getQuadCount() > highestRole) return true;
  char text[96];
  std::snprintf(text, sizeof text, "the gauge needs %d quads, FORM QUAD holds %d", int(highestRole + 1),
                int(gauge.getQuadCount()));
  fail(iff, loader, text);
  return false;
}

// The old list survives a failure in NUMR or in the count check. A bad icon further on leaves the
// new, shorter list, holding just the icons read before it.
bool readIcons(Iff& iff, const char* loader, IconList& list) {
  if (!IffLoadError(loader, nullptr).require(iff, kIcon, Iff::kFormOnly | Iff::kRewind | Iff::kEnter)) return false;
  int32_t count = 0;
  if (!readInts(iff, loader, kNumber, &count, 1)) {
    iff.exitForm();
    return false;
  }
  // NUMR is followed by exactly its count of icons.
  const int32_t present = iff.getCount(0, 0);
  // This must come before the allocation: a negative count cast to size_t would become a huge
  // size. A count of exactly kMaxIcons is still accepted.
  if (count < 0 || count > kMaxIcons || present != count) {
    char text[96];
    std::snprintf(text, sizeof text, "NUMR gives %d icons, the form holds %d", int(count), int(present));
    fail(iff, loader, text);
    iff.exitForm();
    return false;
  }
  delete[] list.icons;
  // Zero icons is valid: the pointer becomes null, the loop does not run and the result is true.
  list.icons = count > 0 ? new (MM_HERE) Icon[size_t(count)]() : nullptr;
  list.count = 0;
  for (int32_t i = 0; i < count; ++i) {
    const bool data = iff.getCurrentTag() == kData;
    // Leaving the loop here still passes exitForm, and list.count is then below count, which makes
    // the result false.
    if (!enterSized(iff, loader, data ? kDataIconBytes : kPairIconBytes, data ? "icon DATA" : "an icon")) break;
    Icon& icon = list.icons[i];
    if (data) {
      const float x0 = iff.readFloat();
      const float y0 = iff.readFloat();
      const float x1 = iff.readFloat();
      const float y1 = iff.readFloat();
      // Turns two opposite corners into four: (0, 0) and (0.5, 0.25) give (0.5, 0), (0.5, 0.25),
      // (0, 0.25), (0, 0).
      const float pairs[8] = {x1, y0, x1, y1, x0, y1, x0, y0};
      for (int32_t k = 0; k < 8; ++k) icon.uv[k] = pairs[k];
    } else {
      for (float& value : icon.uv) value = iff.readFloat();
    }
    iff.exitChunk();
    // Raised only once an icon is complete, so count never covers a half-read entry.
    list.count = i + 1;
  }
  iff.exitForm();
  return list.count == count;
}

// The end of the form, not NUMR, ends the loop, though NUMR must still be present with its 4
// bytes. After a failure count tells how many leading entries of kinds and indices are good.
bool readPairs(Iff& iff, const char* loader, uint32_t formType, int32_t* kinds, int32_t* indices, int32_t room,
               int32_t* count) {
  *count = 0;
  if (!IffLoadError(loader, nullptr).require(iff, formType, Iff::kFormOnly | Iff::kRewind | Iff::kEnter)) {
    return false;
  }
  int32_t unused = 0;
  if (!readInts(iff, loader, kNumber, &unused, 1)) {
    iff.exitForm();
    return false;
  }
  bool good = true;
  while (!iff.atEndOfForm()) {
    if (iff.getCurrentTag() != kData) {
      fail(iff, loader, "an icon map entry is not CHUNK DATA");
      good = false;
      break;
    }
    // Tested before the write: with room for 2, a third DATA chunk fails before kinds[2] is
    // touched.
    if (*count >= room) {
      fail(iff, loader, "too many icon map entries");
      good = false;
      break;
    }
    if (!enterSized(iff, loader, kPairBytes, "icon map DATA")) {
      good = false;
      break;
    }
    kinds[*count] = iff.readInt32();
    indices[*count] = iff.readInt32();
    iff.exitChunk();
    *count += 1;
  }
  iff.exitForm();
  return good;
}

// corners must point at four vertices in the icon's order; corner 3, for example, takes uv[6] and
// uv[7].
void applyIcon(GLVertex* corners, const Icon& icon) {
  for (int32_t k = 0; k < 4; ++k) {
    corners[k].u = icon.uv[2 * k];
    corners[k].v = icon.uv[2 * k + 1];
  }
}

// Moves the queue's own read position and leaves it at the end, so a caller in the middle of a
// walk would lose its place. A null queue counts as empty.
bool hasMessage(ControlMessageQueue* queue, int32_t id) {
  if (queue == nullptr) return false;
  bool found = false;
  for (queue->rewind(); !queue->atEnd(); queue->next()) {
    int32_t messageId = 0;
    queue->get(&messageId, static_cast<float*>(nullptr), nullptr);
    if (messageId == id) found = true;
  }
  return found;
}

// Walks the queue like hasMessage. Messages with the same id add up: 0.5 and 0.25 give 0.75, and
// no match gives 0.
float sumMessages(ControlMessageQueue* queue, int32_t id) {
  float sum = 0.0f;
  if (queue == nullptr) return sum;
  for (queue->rewind(); !queue->atEnd(); queue->next()) {
    int32_t messageId = 0;
    float value = 0.0f;
    queue->get(&messageId, &value, nullptr);
    if (messageId == id) sum += value;
  }
  return sum;
}

}  // namespace GaugeForm
