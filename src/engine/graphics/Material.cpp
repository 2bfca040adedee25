/*
 * Loads materials by id from IFF files, shares them through one linked cache and turns them into
 * rasterizer textures on demand. find looks in the cache, else builds a colour from the id or lets
 * load pick the class by the file's first form; animations call find again for their frames.
 * Picture materials keep their texels in memory, so a texture dropped by releaseHandle is made
 * again by the next getHandle. Cache, clock and counters are shared without a lock, so calls must
 * not overlap between threads, and resetStatistics has to run before the first material is
 * counted.
 */
#include "engine/graphics/Material.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/engine/FileName.h"
#include "engine/engine/Iff.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Options.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/FloatToInt.h"
#include "engine/graphics/Palette.h"

namespace {

constexpr uint32_t kBitmapForm = iffTag("BITM");
constexpr uint32_t kAlphaForm = iffTag("SALF");
constexpr uint32_t kAnimForm = iffTag("ANIM");
constexpr uint32_t kFrameForm = iffTag("FRAM");
// The same tag as kFrameForm: in a bitmap FRAM is a form, in an animation a chunk of ids. The
// kFormOnly and kChunkOnly flags of seek tell them apart.
constexpr uint32_t kFramesChunk = iffTag("FRAM");
constexpr uint32_t kPaletteForm = iffTag("PAL ");
constexpr uint32_t kInfoChunk = iffTag("INFO");
constexpr uint32_t kPixelsChunk = iffTag("PXLS");
constexpr uint32_t kAlphaChunk = iffTag("ALPH");
constexpr uint32_t kColorChunk = iffTag("COLR");
constexpr uint32_t kHertzChunk = iffTag("HZ  ");
constexpr uint32_t kSecondsChunk = iffTag("SEC ");

constexpr int32_t kLocationRoom = 256;
constexpr int32_t kMessageRoom = 256;
constexpr int32_t kBitmapInfoBytes = 12;  // width, height, flags
constexpr int32_t kAlphaInfoBytes = 8;    // width, height
constexpr int32_t kColorBytes = 12;       // red, green, blue
constexpr int32_t kIdBytes = 4;

// Head of the list linked through next. The list holds no reference of its own: release unlinks a
// material when its last holder lets go.
constinit Material* cache = nullptr;
constinit Material* defaultMaterial = nullptr;
constinit float materialClock = 0.0f;
constinit Material::Statistics statistics = {};

// The ids being read now, innermost last: an animation whose frames lead
// back to one of them would never finish loading.
constinit uint32_t loadingIds[Material::kMaxAnimationNesting] = {};
constinit int32_t loadingCount = 0;

// "Material::<method> - (DB) <what> (<file and place>)".
void failAt(const Iff& iff, const char* method, const char* format, ...) GAME_PRINTF(3, 4);
void failAt(const Iff& iff, const char* method, const char* format, ...) {
  char what[kMessageRoom];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(what, sizeof what, format, arguments);
  va_end(arguments);
  char location[kLocationRoom];
  Fatal("Material::%s - (DB) %s (%s)", method, what, iff.describeLocation(location, kLocationRoom));
}

// A power of two shares no bit with the number below it: 64 & 63 is 0, while 48 & 47 is 32. The
// lower bound is needed because 0 would pass the bit test.
bool isTextureSide(int32_t side) { return side >= 1 && side <= Material::kMaxSide && (side & (side - 1)) == 0; }

// Reads INFO's width and height and checks the picture is one the plug-in
// can hold: square, a power of two from 1 to 256.
bool readSides(Iff& iff, int32_t infoBytes, int32_t& width, int32_t& height, int32_t* flags) {
  if (!iff.seek(kInfoChunk, Iff::kChunkOnly | Iff::kRewind | Iff::kEnter)) {
    failAt(iff, "load", "a picture without its INFO");
    return false;
  }
  if (iff.getChunkLength() < infoBytes) {
    failAt(iff, "load", "INFO of %d bytes, not %d", iff.getChunkLength(), infoBytes);
    iff.exitChunk();
    return false;
  }
  const int32_t w = iff.readInt32();
  const int32_t h = iff.readInt32();
  if (flags != nullptr) *flags = iff.readInt32();
  iff.exitChunk();
  if (w != h || !isTextureSide(w)) {
    failAt(iff, "load", "a picture of %d x %d: it must be square, a power of two from 1 to %d", w, h,
           Material::kMaxSide);
    return false;
  }
  // The sides are handed out only after both checks, so a refused picture leaves the caller's
  // values as they were. The flags may already have been written by then.
  width = w;
  height = h;
  return true;
}

// The ALPH chunk of a picture of `texels` texels: one byte for them all, or
// one each. Null when there is none (or after the report).
uint8_t* readAlpha(Iff& iff, int32_t texels, bool required) {
  if (!iff.seek(kAlphaChunk, Iff::kChunkOnly | Iff::kRewind | Iff::kEnter)) {
    if (required) failAt(iff, "load", "an alpha map without its ALPH");
    return nullptr;
  }
  const int32_t length = iff.getChunkLength();
  uint8_t* alpha = nullptr;
  // A 64 x 64 picture needs 4096 bytes here. The single byte for all texels is accepted only where
  // alpha is optional; an alpha map must bring one byte per texel.
  if (length == texels || (length == 1 && !required)) {
    alpha = static_cast<uint8_t*>(MemoryManager::alloc(size_t(texels), MM_HERE));
    if (alpha == nullptr) {
      Fatal("Material::load - no memory for %d alpha bytes", texels);
    } else if (length == texels) {
      iff.readBytes(texels, alpha);
    } else {
      std::memset(alpha, iff.readUint8(), size_t(texels));
    }
  } else {
    failAt(iff, "load", "ALPH of %d bytes for %d texels", length, texels);
  }
  iff.exitChunk();
  return alpha;
}

}  // namespace

// ------------------------------------------------------------------ base

Material::Material(uint32_t materialId, int32_t materialKind) : id(materialId), kind(materialKind) {}

Material::~Material() {
  // Only find counts a material in. The copies an animation hands out are not counted, so they
  // must not be subtracted here.
  if (counted) countMaterial(-1);
  next = nullptr;
}

// Callers must keep the returned pointer, not the one they called on: an animation overrides this
// and returns a new object.
Material* Material::addRef() {
  referenceCount += 1;
  return this;
}

// Row 0 collects every side that matches no other row, so the result is a valid index even for an
// odd side.
int32_t Material::rowOf(int32_t side) {
  for (int32_t row = 1; row < kStatisticsRows; ++row)
    if (statistics.rows[row].width == side && statistics.rows[row].height == side) return row;
  return 0;
}

void Material::countMaterial(int32_t delta) {
  // The row is kept: the destructor cannot ask the kind for its side.
  if (delta > 0) statisticsRow = rowOf(getSide());
  counted = delta > 0;
  statistics.materials += delta;
  statistics.rows[statisticsRow].materials += delta;
}

// Asks for the side again, so it must run while the derived object still exists and its side is
// unchanged since creation. The derived destructors meet this by calling releaseHandle themselves.
void Material::countTexture(bool created) {
  SizeRow& row = statistics.rows[rowOf(getSide())];
  const int32_t delta = created ? 1 : -1;
  statistics.liveTextures += delta;
  row.liveTextures += delta;
  (created ? statistics.created : statistics.destroyed) += 1;
  (created ? row.created : row.destroyed) += 1;
}

// Gives the caller one reference, to be returned through release, or null when loading fails. For
// an animation the first call returns the cached object and later calls return separate copies,
// through addRef.
Material* Material::find(uint32_t materialId) {
  for (Material* m = cache; m != nullptr; m = m->next)
    if (m->id == materialId) return m->addRef();

  Material* material = nullptr;
  if ((materialId & kColorIdMask) == kColorIdTag) {
    material = new (MM_HERE) ColorMaterial(materialId);
    material->referenceCount = 1;
  } else {
    // A material joins the cache only after it has loaded, so the search above cannot see one
    // still in progress. Without this check an animation listing its own id would load itself
    // again and again.
    for (int32_t i = 0; i < loadingCount; ++i) {
      if (loadingIds[i] == materialId) {
        Fatal("Material::find - (DB) the frames of animated material %08d lead back to it", int(materialId));
        return nullptr;
      }
    }
    if (loadingCount >= kMaxAnimationNesting) {
      Fatal("Material::find - (DB) material %08d: animations nested deeper than %d", int(materialId),
            kMaxAnimationNesting);
      return nullptr;
    }
    char fileName[16];
    // Id 1234 becomes "00001234". Sixteen characters also hold the longest int with its sign and
    // terminator.
    std::snprintf(fileName, sizeof fileName, "%08d", int(materialId));
    // Pushed before load because an animation's constructor calls find for each frame; the
    // matching decrement must run on failure as well, or the nesting limit would fill up.
    loadingIds[loadingCount++] = materialId;
    {
      Iff iff(FileName(FT_MATERIAL, fileName).get(), 0);
      material = load(materialId, iff);
    }
    --loadingCount;
    if (material == nullptr) return nullptr;
  }
  material->countMaterial(1);
  // Animations need no case here: their frames passed through this line when they were found.
  // Colours ask for their handle in the constructor.
  if (preloadMaterials && (material->kind == kBitmap || material->kind == kAlpha)) material->getHandle();
  // The head is read only now, since loading an animation may have put its frames on the list in
  // the meantime.
  material->next = cache;
  cache = material;
  return material;
}

// Returns null only for an unknown first form. A picture or animation with bad contents still
// yields an object, left empty by its constructor, so find caches it and does not read and report
// the file again while it is held.
Material* Material::load(uint32_t materialId, Iff& iff) {
  const uint32_t formType = iff.getCurrentTag();
  Material* material = nullptr;
  if (formType == kBitmapForm) {
    material = new (MM_HERE) BitmapMaterial(materialId, iff);
  } else if (formType == kAlphaForm) {
    material = new (MM_HERE) AlphaMaterial(materialId, iff);
  } else if (formType == kAnimForm) {
    material = new (MM_HERE) AnimatedMaterial(materialId, iff);
  } else {
    failAt(iff, "find", "material %08d: its first form is none of ANIM, BITM and SALF", int(materialId));
    return nullptr;
  }
  material->referenceCount = 1;
  return material;
}

void Material::release(Material* material) {
  if (material == nullptr) return;
  material->referenceCount -= 1;
  if (material->referenceCount > 0) return;
  // Walking the links rather than the materials lets the head be removed like any other entry. An
  // animation copy is not on the list, so the loop ends without a match and the copy is simply
  // deleted.
  for (Material** link = &cache; *link != nullptr; link = &(*link)->next) {
    if (*link == material) {
      *link = material->next;
      break;
    }
  }
  if (material == defaultMaterial) defaultMaterial = nullptr;
  // Comes after unlinking because deleting an animation releases its frames, which walks and
  // changes the same list.
  delete material;
}

void Material::releaseAllHandles() {
  for (Material* m = cache; m != nullptr; m = m->next) m->releaseHandle();
  // The default is let go only after the loop, as its release may delete a cached material. The
  // pointer is cleared first; getDefault finds the material again when next asked.
  Material* wasDefault = defaultMaterial;
  defaultMaterial = nullptr;
  release(wasDefault);
}

void Material::releaseColorHandles() {
  for (Material* m = cache; m != nullptr; m = m->next)
    if (m->kind == kColor) static_cast<ColorMaterial*>(m)->dropHandle();
}

// Makes only what is absent, because getHandle returns an existing handle unchanged. It is the
// counterpart of releaseColorHandles.
void Material::remakeColorHandles() {
  for (Material* m = cache; m != nullptr; m = m->next)
    if (m->kind == kColor) m->getHandle();
}

// The reference stays with this class, so callers must not release the result. If find fails, null
// is returned and the next call tries again.
Material* Material::getDefault() {
  if (defaultMaterial == nullptr) defaultMaterial = find(uint32_t(engineOptions.debugTexture));
  return defaultMaterial;
}

// Rows 0 and 1 stand for no match and side 0; from row 2 on the side doubles, so side 4 is row 4.
// Live totals are cleared too: a material counted before this call would push its total below zero
// when destroyed.
void Material::resetStatistics() {
  statistics = Statistics{};
  statistics.rows[0].width = -1;
  statistics.rows[0].height = -1;
  statistics.rows[1].width = 0;
  statistics.rows[1].height = 0;
  for (int32_t row = 2, side = 1; row < kStatisticsRows; ++row, side *= 2) {
    statistics.rows[row].width = side;
    statistics.rows[row].height = side;
  }
}

// The live totals stay, since they describe objects that still exist and will be subtracted later.
void Material::resetCounters() {
  statistics.created = 0;
  statistics.destroyed = 0;
  for (SizeRow& row : statistics.rows) row.created = row.destroyed = 0;
}

const Material::Statistics& Material::getStatistics() { return statistics; }

float Material::getClock() { return materialClock; }

void Material::advanceClock(float seconds) { materialClock += seconds; }

Material* Material::firstCached() { return cache; }

// ----------------------------------------------------------------- colour

ColorMaterial::ColorMaterial(uint32_t materialId) : Material(materialId, kColor) {
  // With no rasterizer current the handle is left unmade, and getHandle tries again later.
  if (GL* gl = GL::current()) handle = gl->createColorMaterial(this, getRed(), getGreen(), getBlue(), 0);
}

ColorMaterial::~ColorMaterial() { dropHandle(); }

GLTexture* ColorMaterial::getHandle() {
  if (handle == nullptr) {
    if (GL* gl = GL::current()) handle = gl->createColorMaterial(this, getRed(), getGreen(), getBlue(), 0);
  }
  return handle;
}

void ColorMaterial::dropHandle() {
  if (handle != nullptr) {
    // With no rasterizer current there is nothing to call, and the handle is just forgotten.
    if (GL* gl = GL::current()) gl->destroyTexture(handle);
  }
  handle = nullptr;
}

// ----------------------------------------------------------------- bitmap

BitmapMaterial::BitmapMaterial(uint32_t materialId, Iff& iff) : Material(materialId, kBitmap) {
  if (!iff.seek(kBitmapForm, Iff::kFormOnly | Iff::kEnter)) return;
  if (!iff.seek(kFrameForm, Iff::kFormOnly | Iff::kEnter)) {
    failAt(iff, "load", "BITM without its FORM FRAM");
    iff.exitForm();
    return;
  }
  int32_t flags = 0;
  // From here whole carries success: after the first failure the later reads are skipped, but
  // control still reaches the two exitForm calls that match the two forms entered.
  bool whole = readSides(iff, kBitmapInfoBytes, width, height, &flags);
  color0Transparent = (flags & kColor0Transparent) != 0 ? 1 : 0;
  if (whole) {
    if (iff.seek(kPaletteForm, Iff::kFormOnly | Iff::kRewind | Iff::kEnter)) {
      palette = Palette::loadShared(iff);
      iff.exitForm();
    }
    if (palette == nullptr) {
      failAt(iff, "load", "a picture without its palette");
      whole = false;
    }
  }
  const int32_t texels = width * height;
  if (whole && !iff.seek(kPixelsChunk, Iff::kChunkOnly | Iff::kRewind | Iff::kEnter)) {
    failAt(iff, "load", "a picture without its PXLS");
    whole = false;
  } else if (whole) {
    if (iff.getChunkLength() != texels) {
      failAt(iff, "load", "PXLS of %d bytes for %d texels", iff.getChunkLength(), texels);
      whole = false;
    } else {
      // Given no destination, readBytes returns a buffer that this material owns and frees through
      // MemoryManager.
      pixels = static_cast<uint8_t*>(iff.readBytes(texels, nullptr));
      whole = pixels != nullptr;
    }
    iff.exitChunk();
  }
  // A missing or refused ALPH does not clear whole, so the picture is kept without alpha.
  if (whole) alpha = readAlpha(iff, texels, false);
  iff.exitForm();
  iff.exitForm();
  if (!whole) {
    // Nothing of it is drawn.
    MemoryManager::free(pixels);
    // Null pixels make getHandle return null. The palette, if one was loaded, is still released by
    // the destructor.
    pixels = nullptr;
    width = height = 0;
  }
}

BitmapMaterial::~BitmapMaterial() {
  // Goes first, while the texels and palette the texture was made from still exist.
  releaseHandle();
  MemoryManager::free(pixels);
  MemoryManager::free(alpha);
  Palette::release(palette);
}

GLTexture* BitmapMaterial::getHandle() {
  if (handle == nullptr && pixels != nullptr) {
    if (GL* gl = GL::current()) {
      handle = gl->createTexture(this, pixels, width, height, palette, color0Transparent != 0, alpha);
      // Only a texture that was really made is counted, which keeps the count level with
      // releaseHandle, where a null handle returns early.
      if (handle != nullptr) countTexture(true);
    }
  }
  return handle;
}

void BitmapMaterial::releaseHandle() {
  if (handle == nullptr) return;
  // Forgotten first: destroying it may call back here no more.
  GLTexture* old = handle;
  handle = nullptr;
  if (GL* gl = GL::current()) gl->destroyTexture(old);
  countTexture(false);
}

// ------------------------------------------------------------------ alpha

AlphaMaterial::AlphaMaterial(uint32_t materialId, Iff& iff) : Material(materialId, kAlpha) {
  if (!iff.seek(kAlphaForm, Iff::kFormOnly | Iff::kEnter)) return;
  bool whole = readSides(iff, kAlphaInfoBytes, width, height, nullptr);
  if (whole && !iff.seek(kColorChunk, Iff::kChunkOnly | Iff::kRewind | Iff::kEnter)) {
    failAt(iff, "load", "an alpha map without its COLR");
    whole = false;
  } else if (whole) {
    if (iff.getChunkLength() < kColorBytes) {
      failAt(iff, "load", "COLR of %d bytes, not %d", iff.getChunkLength(), kColorBytes);
      whole = false;
    } else {
      // One colour serves the whole picture and only the alpha varies, which is why ALPH is
      // required below.
      red = iff.readInt32();
      green = iff.readInt32();
      blue = iff.readInt32();
    }
    iff.exitChunk();
  }
  if (whole) {
    alpha = readAlpha(iff, width * height, true);
    whole = alpha != nullptr;
  }
  iff.exitForm();
  // Alpha is read last, so on any failure it is already null and no buffer needs freeing.
  if (!whole) width = height = 0;
}

AlphaMaterial::~AlphaMaterial() {
  releaseHandle();
  MemoryManager::free(alpha);
}

GLTexture* AlphaMaterial::getHandle() {
  if (handle == nullptr && alpha != nullptr) {
    if (GL* gl = GL::current()) {
      handle = gl->createAlphaTexture(this, width, height, red, green, blue, alpha);
      if (handle != nullptr) countTexture(true);
    }
  }
  return handle;
}

void AlphaMaterial::releaseHandle() {
  if (handle == nullptr) return;
  GLTexture* old = handle;
  handle = nullptr;
  if (GL* gl = GL::current()) gl->destroyTexture(old);
  countTexture(false);
}

// --------------------------------------------------------------- animated

AnimatedMaterial::AnimatedMaterial(uint32_t materialId, Iff& iff) : Material(materialId, kAnimated) {
  // Measuring from the clock at load makes the animation begin at frame 0.
  startTime = materialClock;
  if (!iff.seek(kAnimForm, Iff::kFormOnly | Iff::kEnter)) return;
  int32_t* ids = nullptr;
  int32_t count = 0;
  if (!iff.seek(kFramesChunk, Iff::kChunkOnly | Iff::kRewind | Iff::kEnter)) {
    failAt(iff, "load", "an animation without its FRAM");
  } else {
    const int32_t length = iff.getChunkLength();
    // Each id takes 4 bytes: 12 bytes give 3 frames, while 10 bytes or an empty chunk are refused.
    if (length < kIdBytes || length % kIdBytes != 0) {
      failAt(iff, "load", "FRAM of %d bytes: an animation needs whole ids and at least one", length);
    } else {
      count = length / kIdBytes;
      ids = iff.readInt32Array(count, nullptr);
      if (ids == nullptr) count = 0;
    }
    iff.exitChunk();
  }
  // "HZ  " holds seconds per frame, "SEC " frames per second.
  float value = 1.0f / kDefaultRate;
  // A "HZ  " value of 0.1 and a "SEC " value of 10 both come to 10 frames per second. "HZ  " is
  // looked for first and wins if both are present; with neither, the default rate applies.
  bool perFrame = true;
  const char* rateChunk = nullptr;
  if (iff.seek(kHertzChunk, Iff::kChunkOnly | Iff::kRewind | Iff::kEnter)) {
    rateChunk = "HZ  ";
  } else if (iff.seek(kSecondsChunk, Iff::kChunkOnly | Iff::kRewind | Iff::kEnter)) {
    rateChunk = "SEC ";
    perFrame = false;
  }
  if (rateChunk != nullptr) {
    if (iff.getChunkLength() < 4) {
      failAt(iff, "load", "%s of %d bytes", rateChunk, iff.getChunkLength());
      count = 0;
    } else {
      value = iff.readFloat();
    }
    iff.exitChunk();
  }
  const float frameRate = perFrame ? 1.0f / value : value;
  // A rate of 0 would stop the animation, a negative one run it backwards
  // past frame 0 and a NaN one pick no frame at all.
  if (count > 0 && !(std::isfinite(frameRate) && frameRate > 0.0f)) {
    failAt(iff, "load", "a frame rate of %g", static_cast<double>(frameRate));
    count = 0;
  }
  iff.exitForm();
  if (count > 0) {
    frames = static_cast<Material**>(MemoryManager::alloc(sizeof(Material*) * size_t(count), MM_HERE));
    if (frames == nullptr) {
      Fatal("Material::load - no memory for %d frames", count);
      count = 0;
    }
  }
  rate = frameRate;
  // All slots are null and the count is set before the first find, so the array can be read at any
  // point while frames load. A frame that fails to load stays null.
  for (int32_t i = 0; i < count; ++i) frames[i] = nullptr;
  frameCount = count;
  // Each find result is a reference this animation owns and its destructor releases.
  for (int32_t i = 0; i < count; ++i) frames[i] = find(uint32_t(ids[i]));
  MemoryManager::free(ids);
}

// Shares the original's frames by taking a reference to each; a frame that is itself an animation
// is copied in turn. The copy stays out of the cache and the statistics and starts with one
// reference of its own.
AnimatedMaterial::AnimatedMaterial(const AnimatedMaterial& original, float start)
    : Material(original.id, kAnimated), startTime(start), rate(original.rate) {
  if (original.frameCount > 0) {
    frames = static_cast<Material**>(MemoryManager::alloc(sizeof(Material*) * size_t(original.frameCount), MM_HERE));
    if (frames == nullptr) {
      Fatal("Material::addRef - no memory for %d frames", original.frameCount);
      return;
    }
    frameCount = original.frameCount;
    for (int32_t i = 0; i < frameCount; ++i)
      frames[i] = original.frames[i] != nullptr ? original.frames[i]->addRef() : nullptr;
  }
  referenceCount = 1;
}

AnimatedMaterial::~AnimatedMaterial() {
  // release accepts the null left by a frame that failed to load.
  for (int32_t i = 0; i < frameCount; ++i) release(frames[i]);
  MemoryManager::free(frames);
}

// Holders who ask at different times each see the animation from frame 0. The original's count
// does not change, so each copy needs its own release.
Material* AnimatedMaterial::addRef() { return new (MM_HERE) AnimatedMaterial(*this, materialClock); }

int32_t AnimatedMaterial::currentFrame() const {
  if (frameCount <= 0) return 0;
  // Far from its start (or with a broken clock) the product leaves the
  // int32 range; the conversion then gives one fixed value, still wrapped
  // into the frames.
  const int32_t step = floatToInt((materialClock - startTime) * rate);
  // At rate 4, 2.5 seconds make 10 steps, and with 4 frames 10 % 4 shows frame 2. A clock behind
  // the start gives a negative remainder: step -1 becomes -1 + 4, frame 3.
  const int32_t frame = step % frameCount;
  return frame < 0 ? frame + frameCount : frame;
}

GLTexture* AnimatedMaterial::getHandle() {
  if (frameCount <= 0) return nullptr;
  // An animation has no texture of its own but asks the current frame for its handle, which may
  // make that texture now. A nested animation resolves its own frame in the same way.
  Material* frame = frames[currentFrame()];
  return frame != nullptr ? frame->getHandle() : nullptr;
}
