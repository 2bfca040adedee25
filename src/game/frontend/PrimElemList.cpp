/*
 * Loads a cockpit drawing from an IFF file as a linked list of typed records and draws it in list
 * order. load appends the elements, setRect gives the area, preProcess rewrites the records once
 * into pixels and registry indices, and drawAll walks the list. Elements act like commands:
 * colour, font, cursor and offset elements change state kept in the list, and the shapes and texts
 * after them use it. Variable elements take live values through PrimElem::getValue and show them
 * through PrimElem::draw. The list owns its records and the materials and bitmaps registered with
 * it.
 */
#include "game/frontend/PrimElemList.h"

#include <cmath>
#include <cstring>

#include "engine/engine/FileName.h"
#include "engine/engine/Iff.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/FloatToInt.h"
#include "engine/graphics/GL.h"
#include "engine/graphics/Material.h"
#include "engine/ui/Font.h"
#include "engine/ui/LanguageManager.h"
#include "engine/ui/LanguageSection.h"
#include "game/flight/CActionSphere.h"
#include "game/flight/CSpaceflight.h"
#include "game/flight/Engines.h"
#include "game/flight/GunSystem.h"
#include "game/flight/PowerPlant.h"
#include "game/flight/ShieldSystem.h"
#include "game/flight/Ship.h"
#include "game/flight/SpaceflightWorld.h"
#include "game/frontend/Cockpit.h"

namespace {

constexpr const char* kLanguageFile = "cockpit";
constexpr const char* kLanguageSection = "Cockpit";
constexpr const char* kSideFont = "terminal";
constexpr int32_t kShipObjectType = 29;
// Sides below this one have allies of their own side only; above it, every
// side above it is an ally; the side itself is nobody's.
constexpr int32_t kNeutralSide = 12;
constexpr uint32_t kPlainColorId = 0x7F000000u;
constexpr float kTriangleShade = 0.75f;
constexpr int32_t kNumberBase = 10;

struct ChunkKind {
  uint32_t tag;
  int32_t type;
  int32_t size;
  // Placed by the current SCAL at preparation: needs a SCAL before it.
  bool scaled;
};

constexpr ChunkKind kChunkKinds[] = {
    {iffTag("LINE"), PE_LINE, kPrimElemLineSize, true},   {iffTag("CIRC"), PE_CIRC, kPrimElemCircSize, true},
    {iffTag("TEXT"), PE_TEXT, kPrimElemTextSize, false},  {iffTag("COLR"), PE_COLR, kPrimElemColrSize, false},
    {iffTag("SCAL"), PE_SCAL, kPrimElemScalSize, false},  {iffTag("FONT"), PE_FONT, kPrimElemFontSize, false},
    {iffTag("VARI"), PE_VARI, kPrimElemVariSize, true},   {iffTag("FLAG"), PE_FLAG, kPrimElemFlagSize, false},
    {iffTag("TCUR"), PE_TCUR, kPrimElemTcurSize, true},   {iffTag("BITM"), PE_BITM, kPrimElemBitmSize, true},
    {iffTag("TRI_"), PE_TRI, kPrimElemTriSize, true},     {iffTag("BFIL"), PE_BFIL, kPrimElemBfilSize, false},
    {iffTag("BFID"), PE_BFID, kPrimElemBfidSize, false},
};

const ChunkKind* findKind(uint32_t tag) {
  for (const ChunkKind& kind : kChunkKinds) {
    if (kind.tag == tag) return &kind;
  }
  return nullptr;
}

// Record word indices.
enum : int32_t {
  kVariDisplay = 0,
  kVariVariable = 1,
  kVariMinimum = 2,
  kVariMaximum = 3,
  // P4 to P11 change meaning with the display. A bar has its fixed corner in P4, P5 and the start
  // and end of its moving corner in P6 to P9. A bitmap has its file name from P4 on, its position
  // in P6, P7, its frame limits in P8, P9 and its registry index in P10. A number has its visible
  // bounds in P10 and P11.
  kVariP4 = 4,
  kVariP5 = 5,
  kVariP6 = 6,
  kVariP7 = 7,
  kVariP8 = 8,
  kVariP9 = 9,
  kVariP10 = 10,
  kVariP11 = 11,
};
constexpr int32_t kBitmNameWord = 3;
constexpr int32_t kTriFirstCorner = 2;

int32_t clampToInt32(int64_t value) {
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return int32_t(value);
}

// A name field of the record, terminated within its size.
void boundedName(const int32_t* words, int32_t size, char* out) {
  // out needs size + 1 bytes: a name that fills its field has no terminator of its own.
  std::memcpy(out, words, size_t(size));
  out[size] = '\0';
}

// The bitmap of a gauges file (a missing file is fatal through Iff::open).
Bitmap* loadGaugeBitmap(const char* name) {
  return new (MM_HERE) Bitmap(FileName(FT_GAUGES, name).get(), nullptr);
}

float ratioPercent(float value, float maximum) { return maximum > 0.0f ? value / maximum * 100.0f : 0.0f; }

float distanceBetween(const Object& a, const Object& b) {
  Vector pa;
  Vector pb;
  a.getWorld().getPosition(pa);
  b.getWorld().getPosition(pb);
  return std::sqrt(Vector::distance(pa, pb));
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction and loading

PrimElemList::PrimElemList(Cockpit* cockpit)
    : ship(cockpit != nullptr ? static_cast<Object*>(cockpit->getShip()) : nullptr) {}

PrimElemList::~PrimElemList() {
  for (int32_t i = 0; i < materialCount; ++i) Material::release(materials[i]);
  for (int32_t i = 0; i < bitmapCount; ++i) delete bitmaps[i];
  delete[] materials;
  delete[] bitmaps;
  delete[] colors;
  materials = nullptr;
  bitmaps = nullptr;
  colors = nullptr;
  materialCount = bitmapCount = colorCount = 0;
  freeElements();
  ship.set(nullptr);
}

void PrimElemList::freeElements() {
  PrimElem* element = head;
  while (element != nullptr) {
    PrimElem* following = element->next;
    delete[] element->record;
    delete element;
    element = following;
  }
  head = tail = nullptr;
}

Ship* PrimElemList::getShip() const { return static_cast<Ship*>(static_cast<Object*>(ship.get())); }

// Appends the whole records of known chunks in file order, which both preparation and drawing
// depend on. The result is 1 even when chunks or records were left out. loadFile enters the form
// before calling this.
int32_t PrimElemList::load(Iff& iff) {
  while (!iff.atEndOfForm()) {
    const uint32_t tag = iff.getCurrentTag();
    const ChunkKind* kind = findKind(tag);
    if (kind == nullptr || !iff.enterChunk()) {
      // A nested FORM answers its form type; it is not an element either.
      DebugMessage("PrimElemList::load: Unknown CHUNK %08lx\n", static_cast<unsigned long>(tag));
      if (!iff.skip(1)) break;
      continue;
    }
    // The division drops a partial record at the end: 50 bytes of 24-byte records give 2 records.
    const int32_t count = iff.getChunkLength() / kind->size;
    for (int32_t i = 0; i < count; ++i) {
      // Sized for VARI, which has to stay the largest record, because readBytes puts kind->size
      // bytes in here.
      int32_t words[kPrimElemVariSize / 4] = {};
      iff.readBytes(kind->size, words);
      // The record is already read at this point, so dropping it with continue leaves the stream
      // at the next one.
      if (kind->scaled && scaleSeen == 0) {
        char where[256];
        Fatal("PrimElemList::load: scaled element before any CHUNK SCALe (at %s).\n",
              iff.describeLocation(where, int32_t(sizeof where)));
        continue;
      }
      if (kind->type == PE_CIRC && words[2] < 0) {
        char where[256];
        Fatal("PrimElemList::load: negative radius in CHUNK CIRC (at %s).\n",
              iff.describeLocation(where, int32_t(sizeof where)));
        continue;
      }
      // Stays set after this call, so a file loaded later into the same list may rely on an
      // earlier SCAL, just as preProcess carries the factors on through the whole list.
      if (kind->type == PE_SCAL) scaleSeen = 1;
      append(kind->type, words, kind->size);
    }
    iff.exitChunk();
  }
  return 1;
}

void PrimElemList::loadFile(const char* name) {
  Iff iff(FileName(FT_COCKPIT, name).get(), 0);
  if (iff.seekForm(iffTag("COCK"), Iff::kEnter)) load(iff);
}

// Copies the record, so the caller may pass a local buffer as load does. size must be a multiple
// of 4: size / 4 words are allocated, but size bytes are copied.
void PrimElemList::append(int32_t type, const void* record, int32_t size) {
  auto* element = new (MM_HERE) PrimElem;
  element->type = type;
  element->record = new (MM_HERE) int32_t[size_t(size / 4)];
  std::memcpy(element->record, record, size_t(size));
  appendTail(element);
}

// Takes over the element: freeElements later deletes it and its record, which must therefore come
// from new[].
void PrimElemList::pushHead(PrimElem* element) {
  element->next = head;
  head = element;
  // In an empty list the new head is also the tail. Without this the next appendTail would find no
  // tail, overwrite head and lose the element.
  if (tail == nullptr) tail = element;
}

void PrimElemList::appendTail(PrimElem* element) {
  element->next = nullptr;
  if (tail != nullptr) {
    tail->next = element;
  } else {
    head = element;
  }
  tail = element;
}

void PrimElemList::setPair(int32_t* record, int32_t first, int32_t second) {
  record[0] = first;
  record[1] = second;
}

int32_t PrimElemList::getThird(const int32_t* record) { return record[2]; }

int32_t PrimElemList::getElementCount() const {
  int32_t count = 0;
  for (const PrimElem* element = head; element != nullptr; element = element->next) ++count;
  return count;
}

// Both corners belong to the area: x1 = 0 and x2 = 639 give a width of 640. Call it before
// preProcess, which scales by width and height; afterwards a new rectangle moves the prepared
// elements but does not resize them.
void PrimElemList::setRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  baseX = x1;
  baseY = y1;
  width = int32_t(uint32_t(x2) - uint32_t(x1) + 1u);
  height = int32_t(uint32_t(y2) - uint32_t(y1) + 1u);
}

// ---------------------------------------------------------------------------
// Registries

int32_t PrimElemList::registerMaterial(Material* material) {
  if (materials == nullptr) materials = new (MM_HERE) Material*[kMaterialCapacity]();
  // A full list answers -1 and leaves the material with the caller, who has to release it, as
  // preProcess does. Bitmaps follow the same rule with delete.
  if (materialCount >= kMaterialCapacity) {
    Fatal("PrimElemList::registerElem: Material* list overflow\n");
    return -1;
  }
  materials[materialCount] = material;
  return materialCount++;
}

int32_t PrimElemList::registerBitmap(Bitmap* bitmap) {
  if (bitmaps == nullptr) bitmaps = new (MM_HERE) Bitmap*[kBitmapCapacity]();
  if (bitmapCount >= kBitmapCapacity) {
    Fatal("PrimElemList::registerElem: Bitmap* list overflow\n");
    return -1;
  }
  bitmaps[bitmapCount] = bitmap;
  return bitmapCount++;
}

int32_t PrimElemList::registerColor(uint16_t color) {
  if (colors == nullptr) colors = new (MM_HERE) uint16_t[kColorCapacity]();
  if (colorCount >= kColorCapacity) {
    Fatal("PrimElemList::registerElem: Color list overflow\n");
    return -1;
  }
  colors[colorCount] = color;
  return colorCount++;
}

Material* PrimElemList::getMaterial(int32_t index) const {
  return index >= 0 && index < materialCount ? materials[index] : nullptr;
}

Bitmap* PrimElemList::getBitmap(int32_t index) const {
  return index >= 0 && index < bitmapCount ? bitmaps[index] : nullptr;
}

uint16_t PrimElemList::getColor(int32_t index) const { return index >= 0 && index < colorCount ? colors[index] : 0; }

// ---------------------------------------------------------------------------
// Preparation

int32_t PrimElemList::scale(int32_t value, int32_t mul, int32_t size, int32_t div) {
  // preProcess reports a zero divider when it meets the SCAL; if the walk goes on, the coordinates
  // become 0 instead of dividing by zero.
  if (div == 0) return 0;
  // Multiplies before dividing to keep precision: value 50, mul 1, size 640 and div 300 give 32000
  // / 300 = 106, while dividing 640 by 300 first would give 100.
  return clampToInt32(int64_t(value) * mul * size / div);
}

// Goes from start towards end by value / range: start 10, end 110, value 25 and range 100 give 10
// + 100 * 25 / 100 = 35. The 64-bit difference cannot overflow even for the widest start and end.
int32_t PrimElemList::interpolate(int32_t start, int32_t end, int32_t value, int64_t range) {
  if (range == 0) return start;
  return clampToInt32(int64_t(start) + (int64_t(end) - start) * value / range);
}

// Judges from the ship's point of view: for side 5, side 5 is friendly and 12 is hostile; for side
// 14, side 20 is friendly, 5 hostile and 12 neutral. A ship of side 12 sees every side as neutral,
// its own included.
int32_t PrimElemList::sideClass(int32_t shipSide, int32_t targetSide) {
  if (shipSide < kNeutralSide) return targetSide == shipSide ? PE_SIDE_FRIENDLY : PE_SIDE_HOSTILE;
  if (shipSide == kNeutralSide) return PE_SIDE_NEUTRAL;
  if (targetSide > kNeutralSide) return PE_SIDE_FRIENDLY;
  if (targetSide < kNeutralSide) return PE_SIDE_HOSTILE;
  return PE_SIDE_NEUTRAL;
}

void PrimElemList::preProcess() {
  // The records are rewritten in place (registry indices, screen pixels), so
  // a second preparation would scale them twice.
  if (prepared != 0) return;
  // Elements appended after this are not prepared any more and would be drawn with their raw file
  // values, so load everything first.
  prepared = 1;
  LanguageSection* section = LanguageManager::loadSection(kLanguageFile, kLanguageSection, 0, false, true);
  if (materials == nullptr) materials = new (MM_HERE) Material*[kMaterialCapacity]();
  if (bitmaps == nullptr) bitmaps = new (MM_HERE) Bitmap*[kBitmapCapacity]();
  if (colors == nullptr) colors = new (MM_HERE) uint16_t[kColorCapacity]();

  // The factors and the colour work as running state: an element uses those of the last SCAL and
  // COLR before it, so moving an element in the list can change its size or colour.
  int32_t xMul = 0, xDiv = 0, yMul = 0, yDiv = 0, rMul = 0, rDiv = 0;
  int32_t red = 0, green = 0, blue = 0;
  const int32_t w = width;
  const int32_t h = height;
  for (PrimElem* element = head; element != nullptr; element = element->next) {
    element->section = section;
    int32_t* r = element->record;
    switch (element->type) {
      case PE_SCAL:
        xMul = r[0];
        xDiv = r[1];
        yMul = r[2];
        yDiv = r[3];
        rMul = r[4];
        rDiv = r[5];
        if (xDiv == 0 || yDiv == 0 || rDiv == 0) Fatal("PrimElemList::preProcess: Illegal divider in CHUNK SCALe.\n");
        break;
      case PE_COLR: {
        // Components outside a byte would spill into the neighbouring
        // channels of the colour word.
        red = r[0] & 0xff;
        green = r[1] & 0xff;
        blue = r[2] & 0xff;
        r[0] = registerColor(GL::packRGB(red, green, blue));
        break;
      }
      case PE_LINE:
        r[0] = scale(r[0], xMul, w, xDiv);
        r[1] = scale(r[1], xMul, h, yDiv);
        r[2] = scale(r[2], xMul, w, xDiv);
        r[3] = scale(r[3], xMul, h, yDiv);
        break;
      case PE_CIRC:
        r[0] = scale(r[0], xMul, w, xDiv);
        r[1] = scale(r[1], xMul, h, xDiv);
        r[2] = scale(r[2], rMul, h, rDiv);
        break;
      case PE_TCUR:
        r[0] = scale(r[0], xMul, w, xDiv);
        r[1] = scale(r[1], yMul, h, yDiv);
        break;
      case PE_BITM: {
        r[0] = scale(r[0], xMul, w, xDiv);
        r[1] = scale(r[1], xMul, h, yDiv);
        char name[kPrimElemNameSize + 1];
        boundedName(r + kBitmNameWord, kPrimElemNameSize, name);
        Bitmap* bitmap = loadGaugeBitmap(name);
        r[2] = registerBitmap(bitmap);
        // A rejected bitmap has no owner in the list, so it is deleted here. The index stays -1,
        // which draw reports and skips.
        if (r[2] < 0) delete bitmap;
        break;
      }
      case PE_TRI: {
        for (int32_t k = 0; k < 3; ++k) {
          int32_t* corner = r + kTriFirstCorner + 2 * k;
          corner[0] = scale(corner[0], xMul, w, xDiv);
          corner[1] = scale(corner[1], xMul, h, yDiv);
        }
        // The material number is built from the running colour: red 255, green 128 and blue 0 add
        // 0xFF0000 and 0x8000 to the base, which gives 0x7FFF8000. With no COLR before the
        // triangle, all three components are 0.
        Material* material =
            Material::find(kPlainColorId + uint32_t(red) * 65536u + uint32_t(green) * 256u + uint32_t(blue));
        r[0] = registerMaterial(material);
        if (r[0] < 0) Material::release(material);
        break;
      }
      case PE_VARI:
        if (r[kVariDisplay] == PE_DISPLAY_BITMAP) {
          char name[kPrimElemShortNameSize + 1];
          boundedName(r + kVariP4, kPrimElemShortNameSize, name);
          Bitmap* bitmap = loadGaugeBitmap(name);
          r[kVariP10] = registerBitmap(bitmap);
          if (r[kVariP10] < 0) delete bitmap;
          r[kVariP6] = scale(r[kVariP6], xMul, w, xDiv);
          r[kVariP7] = scale(r[kVariP7], yMul, h, yDiv);
        } else {
          // Steps through the x, y pairs P4 and P5, P6 and P7, P8 and P9. P10 and P11 stay
          // unscaled, because the number display compares them with the value and not with pixels.
          for (int32_t k = kVariP4; k <= kVariP9; k += 2) {
            r[k] = scale(r[k], xMul, w, xDiv);
            r[k + 1] = scale(r[k + 1], yMul, h, yDiv);
          }
        }
        break;
      default:
        break;
    }
  }
}

// ---------------------------------------------------------------------------
// Drawing

void PrimElemList::drawAll() {
  // Only the pen and the offset start afresh. Colour, font and offset mode carry over from the
  // previous drawing until an element sets them.
  penX = baseX;
  penY = baseY;
  offsetX = baseX;
  offsetY = baseY;
  for (PrimElem* element = head; element != nullptr; element = element->next) draw(*element);
}

// Writes at the list's pen but does not read the font's pen back, so unlike a TEXT element a
// variable does not push the following text along.
void PrimElemList::drawText(const char* text, Font* font) {
  font->setProportional(true);
  font->setDrawAlpha(1);
  font->putStrAt(text, penX, penY);
}

void PrimElemList::drawTriangle(const int32_t* r) {
  GL* gl = GL::current();
  const Material* material = getMaterial(r[0]);
  if (gl == nullptr || material == nullptr) return;
  GLVertex corners[3];
  for (int32_t k = 0; k < 3; ++k) {
    GLVertex& v = corners[k];
    v.x = float(baseX + r[kTriFirstCorner + 2 * k]);
    v.y = float(baseY + r[kTriFirstCorner + 2 * k + 1]);
    v.z = 1.0f;
    v.oow = 1.0f;
    v.u = 1.0f;
    v.v = 1.0f;
    v.r = v.g = v.b = kTriangleShade;
  }
  GLPolygon polygon;
  polygon.material = materials[r[0]];
  polygon.vertices = corners;
  polygon.count = 3;
  polygon.flags = 0;
  GL::Pass3d pass(*gl, false, 0, 0, GL::getScreenWidth() - 1, GL::getScreenHeight() - 1);
  // Raised only around drawPolygons and then set to false, whatever it was before.
  GL::in3d = true;
  gl->drawPolygons(&polygon, 1);
  GL::in3d = false;
}

// Expects the record as preProcess left it, with pixels relative to baseX, baseY and with registry
// indices. Without a current GL the shapes are skipped, while colour, font and cursor elements
// still update the state.
void PrimElemList::draw(PrimElem& element) {
  GL* gl = GL::current();
  const int32_t* r = element.record;
  const int32_t ox = baseX;
  const int32_t oy = baseY;
  switch (element.type) {
    case PE_LINE:
      if (gl == nullptr) break;
      // Both ends move by the same amount, which an offset variable earlier in the list can set,
      // so the line keeps its length and slope.
      if (offsetMode != 0) {
        gl->drawLine(ox + r[0] + offsetX, oy + r[1] + offsetY, ox + r[2] + offsetX, oy + r[3] + offsetY, currentColor);
      } else {
        gl->drawLine(ox + r[0], oy + r[1], ox + r[2], oy + r[3], currentColor);
      }
      break;
    case PE_CIRC:
      if (gl != nullptr) gl->drawCircle(ox + r[0], oy + r[1], r[2], currentColor, 0);
      break;
    case PE_TEXT:
      if (currentFont == nullptr) {
        DebugMessage("PrimElem::draw: PE_TEXT: no font specified\n");
        break;
      }
      if (element.section == nullptr) break;
      currentFont->setProportional(true);
      currentFont->setDrawAlpha(1);
      currentFont->setPosition(penX, penY);
      element.section->putStr(r[0], currentFont);
      // Taking the font's pen back lets the next text go on where this one ended.
      penX = currentFont->getPenX();
      penY = currentFont->getPenY();
      break;
    case PE_COLR:
      if (r[0] < 0 || r[0] >= colorCount) {
        Fatal("PrimElemList::draw: illegal Color list index\n");
        break;
      }
      currentColor = colors[r[0]];
      break;
    case PE_FONT: {
      char name[kPrimElemNameSize + 1];
      boundedName(r, kPrimElemNameSize, name);
      element.font = LanguageManager::getFont(name, &currentColor);
      currentFont = element.font;
      break;
    }
    case PE_VARI:
      PrimElem::draw(*this, element);
      break;
    case PE_FLAG:
      // 0 turns the offset on and 1 turns it off; another value leaves the mode as it was.
      if (r[0] == 0) offsetMode = 1;
      if (r[0] == 1) offsetMode = 0;
      break;
    case PE_TCUR:
      penX = ox + r[0];
      penY = oy + r[1];
      if (currentFont != nullptr) currentFont->setMargins(ox + r[0], currentFont->getRightMargin());
      break;
    case PE_BITM:
      if (r[2] < 0 || r[2] >= bitmapCount) {
        Fatal("PrimElemList::draw: illegal Bitmap list index\n");
        break;
      }
      if (gl != nullptr) bitmaps[r[2]]->draw(ox + r[0], oy + r[1], 0);
      break;
    case PE_TRI:
      if (r[0] < 0 || r[0] >= materialCount) {
        Fatal("PrimElemList::draw: illegal Material list index\n");
        break;
      }
      drawTriangle(r);
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------------------
// Names and frames for the gauges

const char* PrimElemList::getBitmapName(int32_t n) const {
  // n counts the BFIL elements alone, from 0 in list order. The returned pointer leads into the
  // element's record and is valid only as long as the element.
  int32_t seen = 0;
  for (const PrimElem* element = head; element != nullptr; element = element->next) {
    if (element->type != PE_BFIL) continue;
    if (seen++ == n) return reinterpret_cast<const char*>(element->record);
  }
  return nullptr;
}

void PrimElemList::getBitmapFrame(int32_t* first, int32_t* second, int32_t* third, int32_t n) const {
  int32_t seen = 0;
  for (const PrimElem* element = head; element != nullptr; element = element->next) {
    if (element->type != PE_BFID) continue;
    if (seen++ != n) continue;
    if (first != nullptr) *first = element->record[0];
    if (second != nullptr) *second = element->record[1];
    if (third != nullptr) *third = element->record[2];
    return;
  }
  // Reached when there is no BFID element number n; -1 then marks each output that was asked for.
  if (first != nullptr) *first = -1;
  if (second != nullptr) *second = -1;
  if (third != nullptr) *third = -1;
}

// ---------------------------------------------------------------------------
// Variables

int32_t PrimElem::getValue(const PrimElemList& list, int32_t variable, const char** text, int32_t* side) {
  if (text != nullptr) *text = nullptr;
  if (side != nullptr) *side = PE_SIDE_NEUTRAL;
  Ship* ship = list.getShip();
  // The two player variables are answered before the test for the list's ship, so they work in a
  // list without one.
  if (variable == PE_VAR_PITCH_RATE) {
    const Ship* player = CSpaceflight::getPlayerShip();
    // Rates are passed on in hundredths, so 0.25 becomes 25 and the bounds in the record have to
    // use the same unit.
    return player != nullptr ? floatToInt(player->getPitchRate() * 100.0f) : 0;
  }
  if (variable == PE_VAR_PLAYER_NAME) {
    const Ship* player = CSpaceflight::getPlayerShip();
    if (text != nullptr && player != nullptr) *text = player->getName();
    return 0;
  }
  if (ship == nullptr) return 0;
  SpaceObject* target = ship->getTarget().getTarget();
  switch (variable) {
    case PE_VAR_SPEED:
      return floatToInt(std::sqrt(ship->getVelocity().lengthSquared()));
    case PE_VAR_YAW_RATE:
      return floatToInt(ship->getYawRate() * 100.0f);
    case PE_VAR_ENGINE_SHARE:
    case PE_VAR_GUN_SHARE:
    case PE_VAR_SHIELD_SHARE: {
      static constexpr SystemType kTypes[] = {SYSTEM_ENGINES, SYSTEM_GUNS, SYSTEM_SHIELDS};
      // The subtraction indexes kTypes, so the engine, gun and shield share variables have to be
      // numbered consecutively in this order.
      PoweredSystem* system = ship->getSystem(kTypes[variable - PE_VAR_ENGINE_SHARE]);
      const PowerPlant* plant = ship->getPowerPlant();
      if (system == nullptr || plant == nullptr) return 0;
      return floatToInt(plant->getShare(system) * 100.0f);
    }
    case PE_VAR_TARGET_NAME:
      if (target == nullptr) return 0;
      if (text != nullptr) *text = target->getName();
      if (side != nullptr) *side = PrimElemList::sideClass(ship->getSide(), target->getSide());
      return 0;
    case PE_VAR_TARGET_HIT_POINTS:
      return target != nullptr ? floatToInt(target->hitPoints) : 0;
    case PE_VAR_TARGET_DISTANCE:
      return target != nullptr ? floatToInt(distanceBetween(*ship, *target) * 10.0f) : 0;
    case PE_VAR_TARGET_FRONT_SHIELD:
    case PE_VAR_TARGET_REAR_SHIELD: {
      if (target == nullptr) return 0;
      // The result is tested for null because a target need not be a ship; the static_cast itself
      // checks nothing.
      auto* targetShip = static_cast<Ship*>(target->asType(kShipObjectType));
      const ShieldSystem* shields = targetShip != nullptr ? targetShip->getShields() : nullptr;
      if (shields == nullptr) return 0;
      return floatToInt(variable == PE_VAR_TARGET_FRONT_SHIELD ? shields->frontLevel : shields->rearLevel);
    }
    case PE_VAR_NAV_POINT:
      return SpaceflightWorld::getCurrentSphere();
    case PE_VAR_NAV_DISTANCE: {
      const CActionSphere* sphere = SpaceflightWorld::getSphere(SpaceflightWorld::getCurrentSphere());
      return sphere != nullptr ? floatToInt(distanceBetween(*ship, *sphere) * 10.0f) : 0;
    }
    case PE_VAR_GUN_ENERGY: {
      const PoweredSystem* guns = ship->getSystem(SYSTEM_GUNS);
      return guns != nullptr ? floatToInt(ratioPercent(guns->level, guns->capacity)) : 0;
    }
    case PE_VAR_GUN_AMMO: {
      const auto* guns = static_cast<const GunSystem*>(ship->getSystem(SYSTEM_GUNS));
      return guns != nullptr ? guns->getSelectedGunAmmo() : 0;
    }
    case PE_VAR_AFTERBURNER_FUEL: {
      const Engines* engines = ship->getEngines();
      return engines != nullptr ? floatToInt(ratioPercent(engines->fuel, engines->fuelCapacity)) : 0;
    }
    default:
      return 0;
  }
}

// Fetches the value anew on each call, clamps it to the record's bounds and then shows it by
// display kind, so a gauge stops at its end position when the value runs past it.
void PrimElem::draw(PrimElemList& list, PrimElem& element) {
  int32_t* r = element.record;
  const int32_t variable = r[kVariVariable];
  const char* text = nullptr;
  int32_t side = PE_SIDE_NEUTRAL;
  int32_t value = 0;
  // An unknown variable is not dropped: it goes on as 0 and is clamped like the others, so a
  // minimum of 10 makes it 10.
  if (variable < 0 || variable >= PE_VAR_COUNT) {
    DebugMessage("PrimElem::draw: (drawvari) unknown control variable type\n");
  } else {
    value = getValue(list, variable, &text, &side);
  }
  const int32_t minimum = r[kVariMinimum];
  const int32_t maximum = r[kVariMaximum];
  // Taken in 64 bits, because the widest bounds give 4294967295, which an int32_t cannot hold.
  const int64_t range = int64_t(maximum) - minimum;
  // Equal bounds would leave interpolate without a divisor, so the element is not shown. This
  // holds for string displays too, although they do not use the range.
  if (range == 0) {
    DebugMessage("PrimElem::draw: (drawvari) uninitialised variable_divider\n");
    return;
  }
  if (value < minimum) value = minimum;
  if (value > maximum) value = maximum;
  GL* gl = GL::current();
  const int32_t ox = list.baseX;
  const int32_t oy = list.baseY;
  auto at = [&](int32_t start, int32_t end) { return PrimElemList::interpolate(start, end, value, range); };
  switch (r[kVariDisplay]) {
    case PE_DISPLAY_BAR: {
      // With P6 = 10, P8 = 110, bounds of 0 to 100 and a value of 25, x becomes 35. The four lines
      // then outline the rectangle between the fixed corner and this moving one.
      const int32_t x = at(r[kVariP6], r[kVariP8]);
      const int32_t y = at(r[kVariP7], r[kVariP9]);
      const int32_t fx = r[kVariP4];
      const int32_t fy = r[kVariP5];
      if (gl == nullptr) break;
      const uint16_t c = list.currentColor;
      gl->drawLine(ox + fx, oy + fy, ox + fx, oy + y, c);
      gl->drawLine(ox + fx, oy + fy, ox + x, oy + fy, c);
      gl->drawLine(ox + x, oy + fy, ox + x, oy + y, c);
      gl->drawLine(ox + fx, oy + y, ox + x, oy + y, c);
      break;
    }
    case PE_DISPLAY_NUMBER: {
      // Tests the clamped value: for bounds of 0 to 100, P10 = 0 and P11 = 20 show the number only
      // while it is 20 or less. Elements with different windows can thus show one variable in
      // different colours.
      if (value < r[kVariP10] || value > r[kVariP11]) break;
      if (list.currentFont == nullptr) {
        DebugMessage("PrimElem::draw: (drawvari): no font specified\n");
        break;
      }
      char digits[LanguageManager::kItosStringLength + 1];
      LanguageManager::itos(value, digits, int32_t(sizeof digits), kNumberBase);
      list.drawText(digits, list.currentFont);
      break;
    }
    case PE_DISPLAY_OFFSET:
      // Draws nothing itself; it leaves the shift that later LINE elements add while offset mode
      // is on.
      list.offsetX = at(r[kVariP4], r[kVariP6]);
      list.offsetY = at(r[kVariP5], r[kVariP7]);
      break;
    case PE_DISPLAY_STRING: {
      if (text == nullptr) break;
      Font* font = list.currentFont;
      // Only the target's name gets a font coloured by side. The list's current font is not
      // replaced, so later texts keep theirs.
      if (variable == PE_VAR_TARGET_NAME) {
        static constexpr int32_t kSideColours[][3] = {{128, 128, 128}, {0, 0, 255}, {255, 0, 0}};
        // side indexes the table directly, so the PE_SIDE constants have to stay within 0 to 2 and
        // match the order of its rows.
        const int32_t* rgb = kSideColours[side];
        element.font = LanguageManager::getFont(kSideFont, rgb[0], rgb[1], rgb[2]);
        font = element.font;
      }
      if (font == nullptr) {
        DebugMessage("PrimElem::draw: (drawvari): no font specified\n");
        break;
      }
      list.drawText(text, font);
      break;
    }
    case PE_DISPLAY_BITMAP: {
      const int32_t index = r[kVariP10];
      if (index < 0 || index >= list.bitmapCount) {
        Fatal("PrimElemList::draw: illegal Bitmap list index\n");
        break;
      }
      // The last argument is interpolated between the frame limits: P8 = 0 and P9 = 10 with a
      // value of 50 in 0 to 100 give 5.
      if (gl != nullptr) list.bitmaps[index]->draw(ox + r[kVariP6], oy + r[kVariP7], at(r[kVariP8], r[kVariP9]));
      break;
    }
    default:
      DebugMessage("PrimElem::draw: (drawvari) unknown variable display PrimElem\n");
      break;
  }
}
