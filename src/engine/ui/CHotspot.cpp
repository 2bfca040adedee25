/*
 * Keeps a polygon with its bounding box, tests points against it, runs the attached scripts and
 * advances the bitmap's frame. Corners are added one by one, and each addition refreshes the box
 * that the hit test uses for early rejection. animate drives two timers, one for the pause between
 * fidgets and one for the frame period, and passes the hover or idle record to step. The fidget
 * works by swapping the idle record, so step needs no knowledge of it. The hotspot owns its corner
 * array, programs and bitmap.
 */
#include "engine/ui/CHotspot.h"

#include <algorithm>

#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/Bitmap.h"
#include "engine/ui/MenuSound.h"

namespace {

// More corners than any room's area could want; more is a broken file.
constexpr int32_t kMaxVertices = 4096;

// Read only while a hotspot is being constructed: installing another factory does not change
// hotspots that already exist.
constinit CHotspot::ProgramFactory programFactory = nullptr;

// Division rounding toward minus infinity.
int32_t floorHalf(int64_t sum) {
  // Plain division would round toward zero. A sum of -3 gives -((3 + 1) / 2) = -2, and -4 gives
  // -(5 / 2) = -2.
  return static_cast<int32_t>(sum >= 0 ? sum / 2 : -((-sum + 1) / 2));
}

}  // namespace

CHotspot::ProgramFactory CHotspot::setProgramFactory(ProgramFactory factory) {
  ProgramFactory previous = programFactory;
  programFactory = factory;
  return previous;
}

CHotspot::CHotspot(int32_t id, int32_t maxVertices) : id(id), vertexCapacity(maxVertices) {
  if (maxVertices < 0 || maxVertices > kMaxVertices) {
    Fatal("CHotspot::CHotspot - (DB) vertex capacity %d outside 0 to %d\n", static_cast<int>(maxVertices),
          static_cast<int>(kMaxVertices));
    // Should the report return, the hotspot has no corner storage, and addVertex then reports
    // every corner as one too many.
    vertexCapacity = 0;
  }
  if (vertexCapacity > 0) {
    vertices = static_cast<Point*>(MemoryManager::alloc(sizeof(Point) * size_t(vertexCapacity), MM_HERE));
    for (int32_t i = 0; i < vertexCapacity; ++i) vertices[i] = Point{-1, -1};
  }
  if (programFactory != nullptr) {
    for (int32_t i = 0; i < kProgramCount; ++i) programs[i] = programFactory(this, static_cast<Program>(i));
  }
}

CHotspot::~CHotspot() {
  for (HotspotProgram*& program : programs) {
    delete program;
    program = nullptr;
  }
  MemoryManager::free(vertices);
  delete bitmap;
}

void CHotspot::setBitmap(Bitmap* newBitmap) {
  // Passing the bitmap already held must not delete it, as the pointer is stored again below.
  if (newBitmap != bitmap) delete bitmap;
  bitmap = newBitmap;
}

void CHotspot::addVertex(int32_t x, int32_t y) {
  if (vertexCount >= vertexCapacity) {
    Fatal("CHotspot::addVertex - vertexList is full!\n");
    return;
  }
  vertices[vertexCount++] = Point{x, y};
  update();
}

void CHotspot::update() {
  // Without corners there is no first point to start from, so the box keeps its earlier values.
  if (vertexCount <= 0) return;
  minX = maxX = vertices[0].x;
  minY = maxY = vertices[0].y;
  for (int32_t i = 1; i < vertexCount; ++i) {
    minX = std::min(minX, vertices[i].x);
    maxX = std::max(maxX, vertices[i].x);
    minY = std::min(minY, vertices[i].y);
    maxY = std::max(maxY, vertices[i].y);
  }
  centerX = floorHalf(int64_t(minX) + maxX);
  centerY = floorHalf(int64_t(minY) + maxY);
  if (centerX < minX || centerX > maxX || centerY < minY || centerY > maxY)
    Fatal("CHotspot::update - hotspot center is not within hotspot boundaries!");
}

// Even-odd test: counts the polygon edges that cross the row of y to the right of x; an odd count
// means inside. The last corner is joined to the first, so callers need not repeat it.
bool CHotspot::withinBoundaries(int32_t x, int32_t y) const {
  if (vertexCount < 3) {
    Fatal("CHotspot::withinBoundaries - not enough vertices to do boundary checking\n");
    return false;
  }
  if (x < minX || x > maxX || y < minY || y > maxY) return false;
  int32_t crossings = 0;
  for (int32_t i = 0; i < vertexCount; ++i) {
    const Point& a = vertices[i];
    const Point& b = vertices[i + 1 < vertexCount ? i + 1 : 0];
    // 64 bits: a corner's coordinate minus one, and the products below, must
    // not overflow whatever the room file holds.
    const int64_t x1 = a.x;
    const int64_t x2 = b.x;
    // A corner exactly on the row is treated as one pixel higher, so two edges meeting there are
    // not miscounted. In the square 0,0 to 10,10, the point 5,0 crosses only the right edge and is
    // inside; 5,10 lies below every shifted edge and is outside.
    const int64_t y1 = y == a.y ? int64_t(a.y) - 1 : a.y;
    const int64_t y2 = y == b.y ? int64_t(b.y) - 1 : b.y;
    if (y < std::min(y1, y2) || y > std::max(y1, y2)) continue;
    const int64_t crossing = y1 == y2 ? std::max(x1, x2) : (int64_t(y) - y1) * (x2 - x1) / (y2 - y1) + x1;
    // Strictly greater: a point on a vertical right edge does not count that edge and falls
    // outside, while one on the left edge still counts the right edge.
    if (crossing > x) ++crossings;
  }
  return (crossings & 1) != 0;
}

void CHotspot::setIdleAnimation(int32_t first, int32_t last, int32_t mode) {
  idle = Animation{first, last, mode, uint8_t(first > last ? 1 : 0)};
}

void CHotspot::setHoverAnimation(int32_t first, int32_t last, int32_t mode) {
  hover = Animation{first, last, mode, uint8_t(first > last ? 1 : 0)};
}

void CHotspot::setFidgetAnimation(int32_t first, int32_t last, int32_t mode, float delay) {
  // A range of one frame has no movement to show, so it turns the fidget off.
  fidget.enabled = first != last ? 1 : 0;
  fidget.first = first;
  fidget.last = last;
  fidget.reversed = first > last ? 1 : 0;
  fidget.mode = mode;
  fidget.state = 0;
  fidget.delay = delay;
  fidget.delayTimer = Timer(delay, Timer::kPeriod);
  fidget.delayTimer.elapsed = 0.0f;
}

void CHotspot::setFrameRate(int32_t rate, bool isClickable) {
  frameRate = rate;
  // A rate of 0 gives a period of 0, which the elapsed time always reaches, so animate then steps
  // on every call.
  framePeriod = rate != 0 ? 1.0f / static_cast<float>(rate) : 0.0f;
  clickable = isClickable ? 1 : 0;
}

void CHotspot::runProgram(Program which, const char* failure) {
  HotspotProgram* program = programs[which];
  if (program == nullptr || !program->holdsCode()) return;
  // A program may have run on an earlier update, so it is rewound before each run.
  program->reset();
  if (!program->run()) Fatal("%s", failure);
}

void CHotspot::runEvaluateProgram() {
  runProgram(kEvaluate, "CHotspot::runEvaluateProgram - evaluate program should have finished, but didn't!\n");
}

void CHotspot::runClickProgram() {
  // The sound plays even when the click program is absent or holds no code.
  MenuSound::playSample(kClickSample, kClickFileType, 0, MenuSound::kFullVolume, MenuSound::kCentre);
  runProgram(kClick, "CHotspot::runClickProgram - click program should have finished, but didn't!\n");
}

void CHotspot::runHoverProgram() {
  runProgram(kHover, "CHotspot::runHoverProgram - hover program should have finished, but didn't!\n");
}

void CHotspot::runFidgetProgram() {
  runProgram(kFidget, "CHotspot::runFidgetProgram - fidget program should have finished, but didn't!\n");
}

void CHotspot::step(const Animation& animation) {
  const int32_t low = std::min(animation.first, animation.last);
  const int32_t high = std::max(animation.first, animation.last);
  // The range's first frame is shown for a period of its own, because this step ends here without
  // advancing.
  if (frame < low || frame > high) {
    // The range changed under the frame (hover, fidget): back into it.
    frame = animation.first;
    return;
  }
  switch (animation.mode) {
    case kModeLoop:
      if (!animation.reversed) {
        ++frame;
        if (frame >= animation.last) frame = animation.first;
      } else {
        --frame;
        if (frame <= animation.first) frame = animation.last;
      }
      break;
    case kModeBounce:
      // Going from 0 to 3, the frames run 0, 1, 2, 3, 2, 1, 0, 1: each end is shown once per turn.
      if (!bounceDown) {
        ++frame;
        if (frame >= animation.last) bounceDown = 1;
      } else {
        --frame;
        if (frame <= animation.first) bounceDown = 0;
      }
      break;
    case kModeHold:
      if (!animation.reversed) {
        if (frame < animation.last) ++frame;
      } else {
        if (frame > animation.last) --frame;
      }
      break;
    default:
      break;
  }
}

// Without a bitmap neither timer advances. The fidget moves on by at most one state per call, and
// its swap of the idle record happens before step, so it can take effect in the same call.
void CHotspot::animate(bool hovered) {
  if (bitmap == nullptr) return;
  if (fidget.enabled) {
    switch (fidget.state) {
      case 0:
        fidget.delayTimer.elapsed += Clock::frameTime();
        if (fidget.delayTimer.elapsed >= fidget.delayTimer.period) {
          fidget.delayTimer.elapsed = 0.0f;
          fidget.state = 1;
        }
        break;
      case 1:
        // The idle record is saved here and put back in the default case, once the frame has been
        // seen at the fidget's last and then its first frame.
        savedIdle = idle;
        idle = Animation{fidget.first, fidget.last, fidget.mode, fidget.reversed};
        fidget.state = 2;
        break;
      case 2:
        if (frame == fidget.last) fidget.state = 3;
        break;
      case 3:
        if (frame == fidget.first) fidget.state = 4;
        break;
      default:
        idle = savedIdle;
        fidget.state = 0;
        break;
    }
  }
  frameTimer.elapsed += Clock::frameTime();
  if (frameTimer.elapsed >= frameTimer.period) {
    // Time beyond the period is dropped, so a long delay causes one step and no catching up. A
    // changed frame rate is also picked up here, after the old period has run out.
    frameTimer.elapsed = 0.0f;
    frameTimer.period = framePeriod;
    step(hovered ? hover : idle);
  }
}

void CHotspot::draw() {
  // Two corners are enough here, though withinBoundaries asks for three; the check applies even
  // when there is no bitmap to draw.
  if (vertexCount < 2) {
    Fatal("CHotspot::draw - not enough vertices draw hotspot!\n");
    return;
  }
  if (bitmap != nullptr) bitmap->draw(bitmapX, bitmapY, frame);
}
