/*
 * Loads, encodes, draws and counts multi-frame run-length coded images. Both file forms end in the
 * same frame record: old frames are raw indices that pass through setFrame and the encoder, while
 * new ones bring their runs, which are checked before they are kept. Drawing creates a GL handle
 * for a frame on demand, and the handle can be dropped and rebuilt from the runs at any time.
 * Every bitmap sits in one global list, which lets handles be released or created for the whole
 * program. The shared statistics stay right only if each count added for a frame or handle is
 * taken off with the same width and height.
 */
#include "engine/graphics/Bitmap.h"

#include <cstring>

#include "engine/engine/Iff.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Options.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/GL.h"
#include "engine/graphics/Palette.h"
#include "engine/graphics/RunScanner.h"
#include "platform/win95/Mouse.h"

// Head of the list of all living bitmaps, newest first; link adds to it and the destructor
// removes.
Bitmap* Bitmap::first = nullptr;
Bitmap* Bitmap::current = nullptr;
constinit Bitmap::Statistics Bitmap::statistics{};

namespace {

constexpr uint32_t kBitmapForm = iffTag("BITM");
constexpr uint32_t kPaletteForm = iffTag("PAL ");
constexpr uint32_t kInfoChunk = iffTag("INFO");
constexpr uint32_t kHotSpotChunk = iffTag("HOTS");
constexpr uint32_t kPixelsChunk = iffTag("PXLS");
constexpr uint32_t kCompressedChunk = iffTag("COMP");
constexpr uint32_t kRowTableChunk = iffTag("YTAB");
constexpr uint32_t kRunsChunk = iffTag("RLE ");
constexpr int32_t kLocationRoom = 256;
// Sides beyond this are broken data: a frame of zero width and a huge height
// holds no pixels, yet would ask for a row table of gigabytes.
constexpr int32_t kMaxSide = 65535;

// Zero is allowed for either side and gives a frame without pixels.
bool badSize(int32_t width, int32_t height) { return width < 0 || height < 0 || width > kMaxSide || height > kMaxSide; }

// The frame's HOTS chunk, where it has one; else the hot spot stays as it is.
void readHotSpot(Iff& iff, int32_t& hotX, int32_t& hotY) {
  if (!iff.seek(kHotSpotChunk, Iff::kChunkOnly | Iff::kEnter)) return;
  hotX = iff.readInt32();
  hotY = iff.readInt32();
  iff.exitChunk();
}

// Walks the runs of one row from start: true when they lie inside the data,
// are of a known type, use indices below colorCount and cover exactly the
// width; end is where the next row's runs would start. Reports nothing: what
// is wrong goes into problem.
template <typename Unit>
bool walkRow(const Unit* runs, int64_t length, int64_t start, int32_t width, int32_t colorCount,
             int64_t& end, const char*& problem, int32_t& value) {
  // Positions are 64-bit so that adding a run's count cannot overflow before it is compared with
  // the length. The caller must pass a start that is not negative. A width of 0 reads nothing and
  // gives end = start.
  int64_t at = start;
  int64_t covered = 0;
  while (covered < width) {
    // A run starts with two units, type and count, so both must exist before either is read.
    if (at + 2 > length) {
      problem = "runs past the data";
      return false;
    }
    const int32_t type = runs[at];
    const int32_t count = runs[at + 1];
    if (type == RunScanner::kLiteral) {
      // A literal is followed by one index per pixel, so it takes 2 + count units. For a width of
      // 10, a literal of 4 (6 units) and a skip of 6 (2 units) cover the row, and end is start +
      // 8.
      if (at + 2 + count > length) {
        problem = "literal run past the data";
        return false;
      }
      for (int32_t i = 0; i < count; ++i) {
        if (runs[at + 2 + i] >= colorCount) {
          problem = "colour index out of range";
          value = runs[at + 2 + i];
          return false;
        }
      }
      at += 2 + count;
    } else if (type == RunScanner::kFill) {
      // A fill has a single index after its count, whatever the count is, so it takes 3 units.
      if (at + 3 > length) {
        problem = "fill run past the data";
        return false;
      }
      if (runs[at + 2] >= colorCount) {
        problem = "colour index out of range";
        value = runs[at + 2];
        return false;
      }
      at += 3;
    } else if (type == RunScanner::kSkip) {
      // A skip carries no index, so there is nothing to check against the palette.
      at += 2;
    } else {
      problem = "unknown run type";
      value = type;
      return false;
    }
    covered += count;
    // A run may not spill into the next row: with 8 of 10 pixels covered, a run of 5 makes 13 and
    // fails.
    if (covered > width) {
      problem = "runs wider than the frame";
      return false;
    }
  }
  end = at;
  return true;
}

// Checks a frame's runs and row table (see Bitmap.h); reports and answers
// false when they are broken.
template <typename Unit>
bool checkRuns(Iff& iff, int32_t frame, const Unit* runs, int64_t length, const int32_t* rowTable,
               int32_t width, int32_t height, int32_t colorCount) {
  char location[kLocationRoom];
  const char* problem = nullptr;
  int32_t value = 0;
  int64_t at = 0;
  for (int32_t row = 0; row < height; ++row) {
    int64_t end = 0;
    // The rows are walked back to back first, each starting where the one before ended, regardless
    // of what the row table says.
    if (!walkRow(runs, length, at, width, colorCount, end, problem, value)) {
      Fatal("Bitmap::loadFrame - (DB) frame %d row %d: %s (%d; %d colours) (%s)", frame, row, problem, value,
            colorCount, iff.describeLocation(location, kLocationRoom));
      return false;
    }
    // A row table that agrees with the sequence needs no second walk.
    if (rowTable[row] != at) {
      // The offset is checked before the walk because walkRow tests only the upper end of the
      // data.
      if (rowTable[row] < 0 || rowTable[row] >= length) {
        Fatal("Bitmap::loadFrame - (DB) frame %d row %d: row offset %d past the data (%d) (%s)", frame, row,
              rowTable[row], int32_t(length), iff.describeLocation(location, kLocationRoom));
        return false;
      }
      int64_t ignored = 0;
      // Rows may share runs: with row 0 ending at 8, a table of {0, 0} sends row 1 back to offset
      // 0, and those runs are walked again for it.
      if (!walkRow(runs, length, rowTable[row], width, colorCount, ignored, problem, value)) {
        Fatal("Bitmap::loadFrame - (DB) frame %d row %d at offset %d: %s (%d; %d colours) (%s)", frame, row,
              rowTable[row], problem, value, colorCount, iff.describeLocation(location, kLocationRoom));
        return false;
      }
    }
    // The sequence goes on from its own end, not from the row table's offset.
    at = end;
  }
  return true;
}

// The file name part of the Iff's location text ("(unknown)" for an image
// that was not read from a file).
void fileNameOf(const Iff& iff, char* name, int32_t room) {
  // Without a slash in the text, all of it is kept.
  iff.describeLocation(name, room);
  char* slash = std::strchr(name, '/');
  if (slash != nullptr) *slash = 0;
}

}  // namespace

Bitmap::Bitmap() { link(); }

Bitmap::Bitmap(int32_t count) {
  link();
  // Each frame starts empty and draws nothing until setFrame or setFrame16 fills it.
  allocateFrames(count);
}

Bitmap::Bitmap(Iff& iff, Palette* palette) {
  link();
  load(iff, palette);
}

Bitmap::Bitmap(const char* fileName, Palette* palette) {
  link();
  Iff iff(fileName, 0);
  load(iff, palette);
}

Bitmap::~Bitmap() {
  // Other code may still hold this bitmap through the static pointer, so it is cleared before the
  // frames go.
  if (current == this) current = nullptr;
  // The cursor is not owned: a menu deleted in a frame's update must not
  // leave its picture to be drawn as the cursor of that frame.
  if (Mouse::getCursorBitmap() == this) Mouse::setCursor(nullptr, 0);
  releaseFrames();
  // Walking the links themselves rather than the bitmaps makes removing the head the same as
  // removing any other entry.
  Bitmap** at = &first;
  while (*at != nullptr && *at != this) at = &(*at)->next;
  if (*at == this) *at = next;
  statistics.bitmaps -= 1;
}

void Bitmap::link() {
  next = first;
  first = this;
  statistics.bitmaps += 1;
}

// The caller must have released any earlier frames, since the array pointer is simply overwritten.
// A count of 0 or less leaves the bitmap without frames.
void Bitmap::allocateFrames(int32_t count) {
  if (count <= 0) return;
  frames = static_cast<Frame*>(MemoryManager::alloc(sizeof(Frame) * size_t(count), MM_HERE));
  if (frames == nullptr) {
    Fatal("Bitmap::Bitmap - no memory for %d frames", count);
    return;
  }
  // Zeroed records have null runs and handles, which is how draw and releaseFrame recognise an
  // empty frame.
  std::memset(static_cast<void*>(frames), 0, sizeof(Frame) * size_t(count));
  // Set only once the array exists, so a failed allocation leaves a count of 0 and the range
  // checks keep callers off the null array.
  frameCount = count;
}

void Bitmap::releaseFrames() {
  for (int32_t i = 0; i < frameCount; ++i) releaseFrame(i);
  MemoryManager::free(frames);
  frames = nullptr;
  frameCount = 0;
}

// Must run after the record has its size, because releaseFrame later subtracts the same product.
void Bitmap::countFrame(const Frame& record) {
  statistics.frames += 1;
  statistics.framePixels += int64_t(record.width) * record.height;
}

void Bitmap::load(Iff& iff, Palette* palette) {
  // The old frames go first, so an Iff without the form leaves the bitmap with no frames rather
  // than the old ones.
  releaseFrames();
  if (!iff.seek(kBitmapForm, Iff::kFormOnly | Iff::kEnter)) return;
  loadBlocks(iff, palette);
}

void Bitmap::loadBlocks(Iff& iff, Palette* palette) {
  // Needed for callers that come here directly; after load it finds nothing left to release.
  releaseFrames();
  Palette* bitmapPalette = nullptr;
  // True only when the palette form was really entered, so it also tells whether exitForm is due
  // below.
  const bool paletteFormHere = iff.getCurrentTag() == kPaletteForm && iff.enterForm();
  // A supplied palette wins, but the file's own form is still entered and left, which moves the
  // position past it to the frames.
  if (palette != nullptr) {
    bitmapPalette = Palette::addRef(palette);
  } else if (paletteFormHere) {
    bitmapPalette = Palette::loadShared(iff);
  }
  if (paletteFormHere) iff.exitForm();

  // The count is taken after the palette form has been left, as the frame array is sized from it.
  allocateFrames(iff.getCount(0, 0));
  bool warned = false;
  for (int32_t i = 0; i < frameCount; ++i) {
    if (!iff.enterForm()) {
      char location[kLocationRoom];
      Fatal("Bitmap::load - (DB) frame %d is not a FORM (%s)", i, iff.describeLocation(location, kLocationRoom));
      break;
    }
    // A frame whose first block is INFO is in the old form; anything else is read as the new one.
    const bool loaded = iff.getCurrentTag() == kInfoChunk ? loadOldFrame(i, iff, bitmapPalette, &warned)
                                                          : loadFrame(i, iff, bitmapPalette);
    // The form is left before the result is looked at, so entering and leaving stay paired when a
    // frame fails.
    iff.exitForm();
    if (!loaded) {
      // Earlier frames are kept. This one and those after it stay empty, and the frame count still
      // includes them.
      releaseFrame(i);
      break;
    }
  }
  // Drops only the reference held during loading; each loaded frame has its own.
  Palette::release(bitmapPalette);
}

Palette* Bitmap::framePalette(Iff& iff, Palette* palette) {
  if (iff.seek(kPaletteForm, Iff::kFormOnly | Iff::kEnter)) {
    Palette* own = Palette::loadShared(iff);
    iff.exitForm();
    // When the frame's own palette form yields nothing, the supplied palette is used after all.
    if (own != nullptr) return own;
  }
  return Palette::addRef(palette);
}

bool Bitmap::loadOldFrame(int32_t frame, Iff& iff, Palette* palette, bool* warned) {
  char location[kLocationRoom];
  // The flag belongs to the caller's loop, so a file with many old frames warns once per load.
  if (!*warned) {
    fileNameOf(iff, location, kLocationRoom);
    Warning("Bitmap::loadOldFrame from %s\n", location);
    *warned = true;
  }
  if (!iff.seek(kInfoChunk, Iff::kChunkOnly | Iff::kEnter)) return false;
  const int32_t width = iff.readInt32();
  const int32_t height = iff.readInt32();
  const int32_t flags = iff.readInt32();
  iff.exitChunk();
  if (badSize(width, height)) {
    Fatal("Bitmap::loadOldFrame - (DB) frame %d: bad size %d x %d (%s)", frame, width, height,
          iff.describeLocation(location, kLocationRoom));
    return false;
  }
  int32_t hotX = 0;
  int32_t hotY = 0;
  readHotSpot(iff, hotX, hotY);
  Palette* own = framePalette(iff, palette);
  if (own == nullptr) {
    Fatal("Bitmap::loadOldFrame - (DB) frame %d has no palette (%s)", frame,
          iff.describeLocation(location, kLocationRoom));
    return false;
  }
  // Multiplied in 64 bits: the largest allowed frame, 65535 x 65535, has 4294836225 pixels, more
  // than int32_t can hold.
  const int64_t pixelCount = int64_t(width) * height;
  // Comparing the chunk's length with the pixel count comes before the allocation, so the sides
  // alone cannot ask for memory the file does not back with data.
  if (!iff.seek(kPixelsChunk, Iff::kChunkOnly | Iff::kEnter) || iff.getChunkLength() < pixelCount) {
    Fatal("Bitmap::loadOldFrame - (DB) frame %d: PXLS missing or shorter than %d x %d (%s)", frame, width,
          height, iff.describeLocation(location, kLocationRoom));
    Palette::release(own);
    return false;
  }
  // The extra byte keeps the request above zero for a frame without pixels.
  uint8_t* pixels = static_cast<uint8_t*>(MemoryManager::alloc(size_t(pixelCount) + 1, MM_HERE));
  if (pixels == nullptr) {
    Fatal("Bitmap::loadOldFrame - no memory for %d x %d pixels", width, height);
    Palette::release(own);
    return false;
  }
  if (pixelCount > 0) iff.readBytes(int32_t(pixelCount), pixels);
  iff.exitChunk();
  for (int64_t i = 0; i < pixelCount; ++i) {
    // The encoder is not given the palette's count, so every index is checked before encoding.
    if (pixels[i] >= own->getCount()) {
      Fatal("Bitmap::loadOldFrame - (DB) frame %d: colour index %d out of range (%d colours) (%s)", frame,
            pixels[i], own->getCount(), iff.describeLocation(location, kLocationRoom));
      MemoryManager::free(pixels);
      Palette::release(own);
      return false;
    }
  }
  // The last argument is false: the frame adopts the reference in own, so it must not be released
  // here afterwards.
  setFrame(frame, pixels, width, height, own, (flags & kInfoZeroTransparent) != 0, hotX, hotY, false);
  // The frame holds its own encoded copy, so the raw pixels are no longer needed.
  MemoryManager::free(pixels);
  return true;
}

bool Bitmap::loadFrame(int32_t frame, Iff& iff, Palette* palette) {
  char location[kLocationRoom];
  if (!iff.seek(kCompressedChunk, Iff::kChunkOnly | Iff::kEnter)) {
    Fatal("Bitmap::loadFrame - (DB) frame %d has no COMP (%s)", frame, iff.describeLocation(location, kLocationRoom));
    return false;
  }
  const int32_t width = iff.readInt32();
  const int32_t height = iff.readInt32();
  const int32_t kind = iff.readInt32();
  iff.exitChunk();
  if (badSize(width, height)) {
    Fatal("Bitmap::loadFrame - (DB) frame %d: bad size %d x %d (%s)", frame, width, height,
          iff.describeLocation(location, kLocationRoom));
    return false;
  }
  int32_t hotX = 0;
  int32_t hotY = 0;
  readHotSpot(iff, hotX, hotY);

  // The parts are kept aside until the runs have passed their check, so a
  // frame record only ever holds a whole, valid frame.
  Palette* own = framePalette(iff, palette);
  int32_t* rowTable = nullptr;
  void* runs = nullptr;
  // Captures by reference, so it frees whatever has been obtained by the time it is called. Every
  // failure from here on must return through it, and after the record is filled it must not be
  // used, since the frame then owns all three.
  auto fail = [&]() {
    Palette::release(own);
    MemoryManager::free(rowTable);
    MemoryManager::free(runs);
    return false;
  };
  if (own == nullptr) {
    Fatal("Bitmap::loadFrame - (DB) frame %d has no palette (%s)", frame, iff.describeLocation(location, kLocationRoom));
    return fail();
  }
  // Each row offset takes 4 bytes, so a table for 100 rows needs a chunk of at least 400.
  if (!iff.seek(kRowTableChunk, Iff::kChunkOnly | Iff::kEnter) || iff.getChunkLength() / 4 < height) {
    Fatal("Bitmap::loadFrame - (DB) frame %d: YTAB missing or shorter than %d rows (%s)", frame, height,
          iff.describeLocation(location, kLocationRoom));
    return fail();
  }
  rowTable = static_cast<int32_t*>(MemoryManager::alloc(sizeof(int32_t) * size_t(height) + 4, MM_HERE));
  if (rowTable == nullptr) {
    Fatal("Bitmap::loadFrame - no memory for %d rows", height);
    return fail();
  }
  if (height > 0) iff.readInt32Array(height, rowTable);
  iff.exitChunk();

  if (!iff.seek(kRunsChunk, Iff::kChunkOnly | Iff::kEnter)) {
    Fatal("Bitmap::loadFrame - (DB) frame %d has no RLE (%s)", frame, iff.describeLocation(location, kLocationRoom));
    return fail();
  }
  const bool byteRuns = kind == kByteRuns;
  // Length is in units, not bytes. With 16-bit runs an odd last byte is ignored: 7 bytes make 3
  // units.
  const int32_t length = byteRuns ? iff.getChunkLength() : iff.getChunkLength() / 2;
  // At least one unit, so that a loaded frame always has its run array.
  runs = MemoryManager::alloc(size_t(length) * (byteRuns ? 1 : 2) + 2, MM_HERE);
  if (runs == nullptr) {
    Fatal("Bitmap::loadFrame - no memory for %d units of runs", length);
    return fail();
  }
  if (length > 0) {
    // 16-bit runs are read as values rather than raw bytes, leaving the byte order to the Iff.
    if (byteRuns)
      iff.readBytes(length, runs);
    else
      iff.readUint16Array(length, static_cast<uint16_t*>(runs));
  }
  iff.exitChunk();

  // Indices are checked against the palette this frame will use, which may be its own or the
  // shared one.
  const int32_t colors = own->getCount();
  const bool valid =
      byteRuns ? checkRuns(iff, frame, static_cast<const uint8_t*>(runs), length, rowTable, width, height, colors)
               : checkRuns(iff, frame, static_cast<const uint16_t*>(runs), length, rowTable, width, height, colors);
  if (!valid) return fail();

  Frame& record = frames[frame];
  record.width = width;
  record.height = height;
  record.hotX = hotX;
  record.hotY = hotY;
  // Exactly one of the two run pointers is set; it tells later code which unit the runs and the
  // row table are in.
  record.byteRuns = byteRuns ? static_cast<uint8_t*>(runs) : nullptr;
  record.wordRuns = byteRuns ? nullptr : static_cast<uint16_t*>(runs);
  record.rowTable = rowTable;
  record.palette = own;
  countFrame(record);
  // Preloading needs a GL; without one the handle is left to the first draw or to
  // createAllHandles.
  if (preloadBitmaps && GL::current() != nullptr) createHandle(record);
  return true;
}

// One body serves both index widths: runs is a pointer to the member, byteRuns or wordRuns, that
// receives the encoded data, and method only names the caller in reports.
template <typename Pixel>
void Bitmap::setEncodedFrame(const char* method, Pixel* Frame::*runs, int32_t frame, const Pixel* pixels, int32_t width,
                             int32_t height, Palette* palette, bool zeroTransparent, int32_t hotX, int32_t hotY,
                             bool takeReference) {
  if (frame < 0 || frame >= frameCount) {
    Fatal("PB: Bitmap::%s - frame %d out of range (%d frames)", method, frame, frameCount);
    return;
  }
  // Gives back the old frame's counts, handle and memory, and leaves a zeroed record, so the other
  // run pointer is null afterwards.
  releaseFrame(frame);
  Frame& record = frames[frame];
  // The size is counted in pixels of the given width, and a first pass over the image finds it so
  // that encode can write into an exact buffer.
  const int32_t size = RunScanner::encodedSize(pixels, width, height, zeroTransparent);
  record.rowTable = static_cast<int32_t*>(MemoryManager::alloc(sizeof(int32_t) * size_t(height) + 4, MM_HERE));
  record.*runs = static_cast<Pixel*>(MemoryManager::alloc(sizeof(Pixel) * (size_t(size) + 1), MM_HERE));
  if (record.rowTable == nullptr || record.*runs == nullptr) {
    Fatal("Bitmap::%s - no memory for a %d x %d frame", method, width, height);
    // Either allocation may have succeeded, so both are freed and cleared, which leaves the frame
    // empty.
    MemoryManager::free(record.rowTable);
    MemoryManager::free(record.*runs);
    record.rowTable = nullptr;
    record.*runs = nullptr;
    // An adopted reference has no frame to hold it now, so it is dropped here; with takeReference
    // the caller still has its own.
    if (!takeReference) Palette::release(palette);
    return;
  }
  // Fills the runs and the row offsets together, so the two agree.
  RunScanner::encode(pixels, width, height, zeroTransparent, record.*runs, record.rowTable);
  record.width = width;
  record.height = height;
  record.hotX = hotX;
  record.hotY = hotY;
  record.palette = takeReference ? Palette::addRef(palette) : palette;
  countFrame(record);
  if (preloadBitmaps && GL::current() != nullptr) createHandle(record);
}

void Bitmap::setFrame(int32_t frame, const uint8_t* pixels, int32_t width, int32_t height, Palette* palette,
                      bool zeroTransparent, int32_t hotX, int32_t hotY, bool takeReference) {
  setEncodedFrame("setFrame", &Frame::byteRuns, frame, pixels, width, height, palette, zeroTransparent, hotX, hotY,
                  takeReference);
}

void Bitmap::setFrame16(int32_t frame, const uint16_t* pixels, int32_t width, int32_t height, Palette* palette,
                        bool zeroTransparent, int32_t hotX, int32_t hotY, bool takeReference) {
  setEncodedFrame("setFrame16", &Frame::wordRuns, frame, pixels, width, height, palette, zeroTransparent, hotX, hotY,
                  takeReference);
}

void Bitmap::createHandle(Frame& record) {
  // The palette is handed to the GL along with the runs, so a frame without one gets no handle.
  if (record.palette == nullptr) {
    Fatal("PB: Bitmap::draw - frame without a palette");
    return;
  }
  // The result is not used; the call comes before the palette is passed on to the GL.
  record.palette->getHandle();
  GL* gl = GL::current();
  record.handle = record.byteRuns != nullptr
                      ? gl->createBitmap(record.width, record.height, record.byteRuns, record.rowTable, record.palette)
                      : gl->createBitmapWide(record.width, record.height, record.wordRuns, record.rowTable,
                                             record.palette);
  // Counted only when the GL really made a handle, since releaseFrameHandle subtracts only for a
  // handle that exists.
  if (record.handle != nullptr) {
    statistics.handleFrames += 1;
    statistics.handlePixels += int64_t(record.width) * record.height;
  }
}

void Bitmap::draw(int32_t x, int32_t y, int32_t frame) {
  if (frame < 0 || frame >= frameCount) return;
  Frame& record = frames[frame];
  if (record.byteRuns == nullptr && record.wordRuns == nullptr) return;
  // Covers the first draw and the first one after the handles were dropped. A failed creation is
  // tried again at the next draw.
  if (record.handle == nullptr) createHandle(record);
  if (GL::in3d) GL::failMode();
  // The hot spot lands on x, y: at x = 100 with hotX = 8, the left edge is drawn at 92.
  if (record.handle != nullptr) GL::current()->drawBitmap(record.handle, x - record.hotX, y - record.hotY);
}

// For an index out of range both outputs keep their values, so callers should set them beforehand.
// Either pointer may be null.
void Bitmap::getHotSpot(int32_t* x, int32_t* y, int32_t frame) const {
  if (frame < 0 || frame >= frameCount) return;
  if (x != nullptr) *x = frames[frame].hotX;
  if (y != nullptr) *y = frames[frame].hotY;
}

void Bitmap::releaseFrameHandle(int32_t frame) {
  if (frame < 0 || frame >= frameCount) return;
  Frame& record = frames[frame];
  if (record.handle == nullptr) return;
  // Without a current GL the handle is only forgotten, and the counts still go down.
  if (GL::current() != nullptr) GL::current()->destroyBitmap(record.handle);
  record.handle = nullptr;
  statistics.handleFrames -= 1;
  statistics.handlePixels -= int64_t(record.width) * record.height;
}

void Bitmap::releaseTextures() {
  for (int32_t i = 0; i < frameCount; ++i) releaseFrameHandle(i);
}

// The runs stay in place, so each frame can make a new handle at its next draw.
void Bitmap::releaseAllHandles() {
  for (Bitmap* bitmap = first; bitmap != nullptr; bitmap = bitmap->next) bitmap->releaseTextures();
}

// Needs a current GL, because createHandle calls through it. Frames that already have a handle are
// passed over, so calling it again adds no second one.
void Bitmap::createAllHandles() {
  for (Bitmap* bitmap = first; bitmap != nullptr; bitmap = bitmap->next) {
    for (int32_t i = 0; i < bitmap->frameCount; ++i) {
      Frame& record = bitmap->frames[i];
      if (record.handle == nullptr && (record.byteRuns != nullptr || record.wordRuns != nullptr))
        bitmap->createHandle(record);
    }
  }
}

void Bitmap::releaseFrame(int32_t frame) {
  if (frame < 0 || frame >= frameCount) return;
  Frame& record = frames[frame];
  const bool hasRuns = record.byteRuns != nullptr || record.wordRuns != nullptr;
  // An empty frame returns here, which makes a second release harmless and keeps the counts from
  // going down twice.
  if (!hasRuns && record.handle == nullptr) return;
  // The handle goes first, as its counts are taken off using the record's size, which is wiped at
  // the end.
  releaseFrameHandle(frame);
  // Only whole frames ever get runs, and each was counted when it got them.
  if (hasRuns) {
    statistics.frames -= 1;
    statistics.framePixels -= int64_t(record.width) * record.height;
  }
  Palette::release(record.palette);
  MemoryManager::free(record.byteRuns);
  MemoryManager::free(record.wordRuns);
  MemoryManager::free(record.rowTable);
  // Clearing the record makes the frame empty again, ready to be filled anew.
  std::memset(static_cast<void*>(&record), 0, sizeof(Frame));
}
