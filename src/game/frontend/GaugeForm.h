// GaugeForm: the reading steps that the gauges of the "own" kind share. Each
// gauge enters its FORM, reads VIEW (unscaled, straight into setRect), the
// QUAD form and its own fixed records, then leaves the FORM; the quads must
// cover the roles the gauge indexes.
//
// The cockpit file is untrusted: a missing block, a record of the wrong
// size or quads short of a role is a fatal report "<loader> (no file) -
// (DB) ..." with the place in the file. After such a report (should it
// return) the gauge keeps what it had and its update and draw check the
// roles again before they touch a quad. Main thread only.
#pragma once

#include <cstdint>

class ControlMessageQueue;
class Gauge;
class Iff;
struct GLVertex;

namespace GaugeForm {

// The texture coordinates of one quad: a (u, v) pair per corner.
struct Icon {
  float uv[8];
};

// An icon list (FORM ICON): count entries, owned by the gauge.
struct IconList {
  int32_t count = 0;
  Icon* icons = nullptr;
  IconList() = default;
  ~IconList();
  IconList(const IconList&) = delete;
  IconList& operator=(const IconList&) = delete;
};

// Enters the gauge's FORM, at which the Iff stands.
bool enter(Iff& iff, const char* loader);
// Seeks CHUNK VIEW, reads x1, y1, x2, y2 (16 bytes exactly) and hands them
// to the gauge's setRect.
bool readView(Iff& iff, const char* loader, Gauge& gauge);
// Seeks FORM QUAD, enters it, reads the quads and leaves it.
bool readQuads(Iff& iff, const char* loader, Gauge& gauge);
// Seeks the chunk and reads count int32 from it (exactly count x 4 bytes).
bool readInts(Iff& iff, const char* loader, uint32_t tag, int32_t* values, int32_t count);
// The whole form of a gauge that prints one text: enters it, reads VIEW,
// FORM QUAD and CHUNK TEXT {x, y} (the text's place relative to the
// rectangle's corner) and leaves it. textX and textY change only when every
// part was read.
bool readTextForm(Iff& iff, const char* loader, Gauge& gauge, int32_t* textX, int32_t* textY);
// Fatal unless the gauge holds quads 0 to highestRole.
bool requireRoles(Iff& iff, const char* loader, const Gauge& gauge, int32_t highestRole);
// Seeks FORM ICON: NUMR {count}, then exactly count icon chunks: DATA
// {x0, y0, x1, y1} gives (x1, y0), (x1, y1), (x0, y1), (x0, y0); any other
// tag holds the four (u, v) pairs.
bool readIcons(Iff& iff, const char* loader, IconList& list);
// Seeks FORM formType: NUMR (not used), then DATA chunks of two int32
// {kind, icon index} into the out arrays (at most room of them; more, or a
// chunk of another size, is fatal); count: how many were read.
bool readPairs(Iff& iff, const char* loader, uint32_t formType, int32_t* kinds, int32_t* indices, int32_t room,
               int32_t* count);
// Sets the four texture pairs of a quad's corners from the icon.
void applyIcon(GLVertex* corners, const Icon& icon);
// True when the queue holds a message of that id.
bool hasMessage(ControlMessageQueue* queue, int32_t id);
// The sum of the values of the queue's messages of that id.
float sumMessages(ControlMessageQueue* queue, int32_t id);

}  // namespace GaugeForm
