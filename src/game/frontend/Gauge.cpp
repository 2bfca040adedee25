/*
 * Reads a gauge's textured quads from an IFF form, places them on the cockpit screen and draws
 * them in one pass. The rectangle comes first, because load adds its top-left corner to each entry
 * and stores finished screen coordinates. Each polygon points into one shared vertex array, four
 * corners apiece, and holds a material, so the two arrays and the materials are released together.
 * The frame hooks are empty here, for derived gauges to fill.
 */
#include "game/frontend/Gauge.h"

#include <cstdio>
#include <cstring>

#include "engine/engine/FileName.h"
#include "engine/engine/Iff.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/GL.h"
#include "engine/graphics/Material.h"
#include "game/flight/Ship.h"
#include "game/frontend/Cockpit.h"
#include "game/frontend/PrimElemList.h"

namespace {

constexpr uint32_t kHard = iffTag("HARD");
constexpr uint32_t kSoft = iffTag("SOFT");
constexpr uint32_t kShared = iffTag("SHAR");
constexpr uint32_t kNumber = iffTag("NUMR");
constexpr uint32_t kData = iffTag("DATA");
// No file holds anywhere near this many quads for one gauge; the bound keeps
// a hostile count from sizing the arrays.
constexpr int32_t kMaxQuads = 4096;

// The location text is written into the local buffer, which lives until Fatal has formatted the
// message.
void failLoad(Iff& iff, const char* what) {
  char where[256];
  Fatal("Gauge::load - %s (at %s)\n", what, iff.describeLocation(where, int32_t(sizeof where)));
}

// Sets one pair of coordinates (place or texture) of a quad's four corners
// from a rectangle, in the order every gauge quad keeps: top-right,
// bottom-right, bottom-left, top-left.
void spanCorners(GLVertex* corner, float GLVertex::*across, float GLVertex::*down, float left, float top,
                 float right, float bottom) {
  // For left 110, top 55, right 130 and bottom 63 the corners are (130, 55), (130, 63), (110, 63)
  // and (110, 55). The member pointers let the same order serve x, y and u, v.
  const float xs[4] = {right, right, left, left};
  const float ys[4] = {top, bottom, bottom, top};
  for (int32_t k = 0; k < 4; ++k) {
    corner[k].*across = xs[k];
    corner[k].*down = ys[k];
  }
}

}  // namespace

Gauge::Gauge(Cockpit* owner)
    : cockpit(owner), ship(owner != nullptr ? static_cast<Object*>(owner->getShip()) : nullptr) {}

// Frees what the gauge owns. The next gauge in the chain is left alone, since the cockpit owns
// them all.
Gauge::~Gauge() {
  delete elements;
  elements = nullptr;
  delete bitmap;
  bitmap = nullptr;
  freeQuads();
  ship.set(nullptr);
}

Ship* Gauge::getShip() const { return static_cast<Ship*>(static_cast<Object*>(ship.get())); }

void Gauge::freeQuads() {
  // Only entries below quadCount hold a material. Load raises the count after filling each quad,
  // so a load that stopped halfway releases just what it took.
  for (int32_t i = 0; i < quadCount && quads != nullptr; ++i) {
    Material::release(static_cast<Material*>(quads[i].material));
  }
  delete[] quads;
  delete[] vertices;
  quads = nullptr;
  vertices = nullptr;
  quadCount = 0;
  vertexCount = 0;
}

// Quads already loaded keep their old place, because load has baked the earlier corner into their
// vertices.
void Gauge::setRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  x1 = left;
  y1 = top;
  x2 = right;
  y2 = bottom;
}

void Gauge::update(float) {}

void Gauge::draw() {}

void Gauge::pause() {}

void Gauge::resume() {}

void Gauge::load(Iff& iff) {
  // An accelerator takes HARD; a software rasterizer the SOFT that follows
  // it; SHAR serves both.
  uint32_t variant = iff.getCurrentTag();
  if (variant == kHard) {
    GL* gl = GL::current();
    const bool accelerated = gl != nullptr && gl->control(GL_CONTROL_PROBE, nullptr);
    // Without a GL, or when the probe fails, the HARD form is stepped over and the tag after it
    // must pass the check below.
    if (!accelerated) {
      iff.skip(1);
      variant = iff.getCurrentTag();
    }
  }
  if ((variant != kHard && variant != kSoft && variant != kShared) || !iff.enterForm()) {
    failLoad(iff, "FORM QUAD holds no FORM HARD, SOFT or SHAR");
    return;
  }
  if (!iff.seekChunk(kNumber, Iff::kRewind | Iff::kEnter)) {
    failLoad(iff, "missing CHUNK NUMR");
    // Each failure after this point leaves the form it entered, so the reader stays balanced if
    // the report returns.
    iff.exitForm();
    return;
  }
  if (iff.getChunkLength() != 4) {
    failLoad(iff, "CHUNK NUMR is not 4 bytes");
    iff.exitForm();
    return;
  }
  const int32_t count = iff.readInt32();
  iff.exitChunk();
  // The entries follow NUMR to the end of the form: exactly count of them.
  const int32_t present = iff.getCount(0, 0);
  if (count < 0 || count > kMaxQuads || present != count) {
    char text[96];
    std::snprintf(text, sizeof text, "NUMR gives %d quads, the form holds %d", int(count), int(present));
    failLoad(iff, text);
    iff.exitForm();
    return;
  }
  // A repeated load replaces the earlier quads; their materials are released before the arrays are
  // overwritten.
  freeQuads();
  if (count > 0) {
    quads = new (MM_HERE) GLPolygon[size_t(count)];
    vertices = new (MM_HERE) GLVertex[size_t(count) * 4];
  }
  // The count starts at zero and follows the loop, while vertexCount covers the whole allocation
  // at once: 3 entries give 12 vertices.
  quadCount = 0;
  vertexCount = count * 4;
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t tag = iff.getCurrentTag();
    if (!iff.enterChunk()) {
      failLoad(iff, "a quad entry is not a chunk");
      break;
    }
    const bool data = tag == kData;
    // A DATA entry is 9 four-byte values, 36 bytes; the other kind is 5 plus 4 pairs, 13 values or
    // 52 bytes.
    if (iff.getChunkLength() != (data ? kDataEntrySize : kPairEntrySize)) {
      failLoad(iff, data ? "CHUNK DATA is not 36 bytes" : "a quad entry is not 52 bytes");
      iff.exitChunk();
      break;
    }
    const uint32_t id = iff.readUint32();
    const float x = iff.readFloat();
    const float y = iff.readFloat();
    const float w = iff.readFloat();
    const float h = iff.readFloat();
    // Only the rectangle's top-left corner is used, so a quad may reach past x2 and y2. With x1 at
    // 100, x at 10 and w at 20 it spans 110 to 130.
    const float left = float(x1) + x;
    const float top = float(y1) + y;
    const float right = float(x1) + x + w;
    const float bottom = float(y1) + y + h;
    GLVertex* corner = vertices + size_t(i) * 4;
    spanCorners(corner, &GLVertex::x, &GLVertex::y, left, top, right, bottom);
    if (data) {
      const float uMin = iff.readFloat();
      const float vMin = iff.readFloat();
      const float uMax = iff.readFloat();
      const float vMax = iff.readFloat();
      spanCorners(corner, &GLVertex::u, &GLVertex::v, uMin, vMin, uMax, vMax);
    } else {
      for (int32_t k = 0; k < 4; ++k) {
        // The pairs are stored in the corner order of spanCorners, starting at the top-right.
        corner[k].u = iff.readFloat();
        corner[k].v = iff.readFloat();
      }
    }
    for (int32_t k = 0; k < 4; ++k) {
      corner[k].z = 1.0f;
      corner[k].oow = 1.0f;
      corner[k].r = 1.0f;
      corner[k].g = 1.0f;
      corner[k].b = 1.0f;
    }
    iff.exitChunk();
    GLPolygon& quad = quads[i];
    quad.material = Material::find(id);
    quad.vertices = corner;
    quad.count = 4;
    quad.flags = kQuadFlags;
    quad.translucency = 0;
    quadCount = i + 1;
  }
  iff.exitForm();
}

int32_t Gauge::loadBitmap() {
  // A frame count other than 0 marks the attempt as made, even without a bitmap: a gauge with no
  // name gets 1 and is not searched again.
  if (bitmap != nullptr || bitmapFrames != 0) return 0;
  const char* name = elements != nullptr ? elements->getBitmapName(0) : nullptr;
  if (name == nullptr) {
    bitmapFrames = 1;
    return 0;
  }
  // The record is 16 bytes, not necessarily terminated.
  char bounded[17] = {};
  // All 16 bytes are copied whatever they hold; the zeroed 17th ends a name that fills the record.
  std::memcpy(bounded, name, 16);
  bitmap = new (MM_HERE) Bitmap(FileName(FT_GAUGES, bounded).get(), nullptr);
  bitmapFrames = bitmap->getFrameCount();
  return bitmapFrames;
}

void Gauge::drawQuads() {
  GL* gl = GL::current();
  if (gl == nullptr || quadCount <= 0) return;
  // The bounds are inclusive, hence the minus one: a 640 by 480 screen gives 639 and 479.
  GL::Pass3d pass(*gl, false, 0, 0, GL::getScreenWidth() - 1, GL::getScreenHeight() - 1);
  GL::in3d = true;
  gl->drawPolygons(quads, quadCount);
  GL::in3d = false;
}
