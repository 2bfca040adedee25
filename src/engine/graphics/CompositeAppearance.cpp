/*
 * Builds appearances out of child appearances and chooses which child is shown: by distance and
 * detail level, by number of calls, or by elapsed time. The base class loads the children, holds a
 * reference to each and passes updates, hardpoints, extents and texture preparation down to them.
 * In getVisible a child is picked and asked the same question, so nested composites resolve step
 * by step. The detail variant may answer with itself instead, and its render then draws a small
 * coloured square. A null child keeps its slot, so child indexes stay in step with the level
 * tables.
 */
#include "engine/graphics/CompositeAppearance.h"

#include <cmath>

#include "engine/engine/Iff.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/ExtentTree.h"
#include "engine/graphics/GL.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/Object.h"

int32_t DetailAppear::detailLevel = 0;
// Negative means the child is chosen by distance; 0 or more picks the first child whose entry in
// levels equals it.
int32_t DetailAppear::forcedLevel = -1;

namespace {

constexpr uint32_t kSuperChunk = iffTag("SUPR");
constexpr uint32_t kRangeChunk = iffTag("RANG");
constexpr uint32_t kLevelChunk = iffTag("LTAB");
constexpr uint32_t kMeshForm = iffTag("MESH");
constexpr uint32_t kFarChunk = iffTag("FAR ");
constexpr uint32_t kAnimForm = iffTag("ANIM");
constexpr uint32_t kSecondsChunk = iffTag("SEC ");
constexpr uint32_t kRateChunk = iffTag("HZ  ");
constexpr int32_t kFarBytes = 8;
constexpr int32_t kLocationRoom = 256;
// The flags of the far dot's polygon (full bright, one normal).
constexpr uint32_t kFarDotFlags = 0x0a;
// A frame step this long or more is made at once rather than frame by frame.
constexpr int32_t kMaxFrameSteps = 64;

// Gives null for a count of 0 or less, so a chunk without elements is later treated like a chunk
// that was not there.
template <typename T>
T* allocateArray(int32_t count) {
  if (count <= 0) return nullptr;
  return static_cast<T*>(MemoryManager::alloc(sizeof(T) * size_t(count), MM_HERE));
}

void reportBreak(const char* where, const char* name, const char* what, Iff& iff) {
  char location[kLocationRoom];
  Fatal("%s - (DB) %s: %s (%s)", where, name != nullptr ? name : "", what,
        iff.describeLocation(location, kLocationRoom));
}

}  // namespace

// ---------------------------------------------------------------- composite

CompositeAppearance::CompositeAppearance(int32_t typeCode, const char* appearanceName, float appearanceScale)
    : Appearance(typeCode, appearanceName, appearanceScale) {}

CompositeAppearance::~CompositeAppearance() { releaseChildren(); }

// Clears the pointer and the count as well, because a failed load calls this and the destructor
// calls it again.
void CompositeAppearance::releaseChildren() {
  for (int32_t i = 0; i < childCount; ++i) release(children[i]);
  MemoryManager::free(children);
  children = nullptr;
  childCount = 0;
}

void CompositeAppearance::loadChildren(Iff& iff) {
  const int32_t count = iff.getCount(0, 0);
  if (count <= 0) return;
  children = allocateArray<Appearance*>(count);
  if (children == nullptr) {
    Fatal("CompositeAppearance::loadChildren - no memory for %d children", count);
    return;
  }
  for (int32_t i = 0; i < count; ++i) {
    Appearance* child = addRef(make(name, iff, scale));
    // The count grows only as slots are filled, so it never covers an unset pointer. A null child
    // is stored too, which is why the loops over children test for null.
    children[childCount++] = child;
    if (child != nullptr && child->isAnimated()) animated = 1;
  }
}

void CompositeAppearance::update(float seconds) {
  for (int32_t i = 0; i < childCount; ++i)
    if (children[i] != nullptr && children[i]->isAnimated()) children[i]->update(seconds);
}

void CompositeAppearance::setHardpoints(HardpointList* list) {
  Appearance::setHardpoints(list);
  for (int32_t i = 0; i < childCount; ++i)
    if (children[i] != nullptr) children[i]->setHardpoints(list);
}

void CompositeAppearance::setExtents(ExtentTree* tree) {
  // Held while it is handed on: a child may hold the only other reference.
  if (tree != nullptr) tree->referenceCount += 1;
  Appearance::setExtents(tree);
  for (int32_t i = 0; i < childCount; ++i)
    if (children[i] != nullptr) children[i]->setExtents(tree);
  if (tree != nullptr && --tree->referenceCount <= 0) delete tree;
}

void CompositeAppearance::prepareTextures() {
  for (int32_t i = 0; i < childCount; ++i)
    if (children[i] != nullptr) children[i]->prepareTextures();
}

// ---------------------------------------------------------------- detail

DetailAppear::DetailAppear(const char* appearanceName, Iff& iff, float appearanceScale)
    : CompositeAppearance(APPEARANCE_DETAIL, appearanceName, appearanceScale) {
  load(iff);
}

DetailAppear::~DetailAppear() {
  Material::release(farMaterial);
  MemoryManager::free(levels);
  MemoryManager::free(ranges);
  MemoryManager::free(superRanges);
}

// Makes a table ready for comparison with squared distances. A last entry of 0 marks the table as
// empty, and it is refilled with doubling distances: f, 2f, 4f from kFirstRefill f, squared to
// f*f, 4f*f, 16f*f. Needs at least one child and an entry for each.
void DetailAppear::finishTable(float* table, const char* warning) {
  if (table[childCount - 1] == 0.0f) {
    Warning(warning, name != nullptr ? name : "");
    float distance = kFirstRefill;
    for (int32_t i = 0; i < childCount; ++i, distance *= 2.0f) table[i] = distance;
  }
  for (int32_t i = 0; i < childCount; ++i) table[i] *= table[i];
}

void DetailAppear::load(Iff& iff) {
  const char* kWhere = "DetailAppear::load";
  // The tables as stored; kept once the children are known.
  int32_t superCount = -1, rangeCount = -1, levelCount = -1;
  float* superTable = nullptr;
  float* rangeTable = nullptr;
  int32_t* levelTable = nullptr;
  if (iff.seek(kSuperChunk, Iff::kChunkOnly | Iff::kRewind | Iff::kEnter)) {
    superCount = iff.getChunkElementCount(4);
    superTable = allocateArray<float>(superCount);
    for (int32_t i = 0; i < superCount; ++i) superTable[i] = iff.readFloat();
    iff.exitChunk();
  }
  bool broken = false;
  if (iff.seek(kRangeChunk, Iff::kChunkOnly | Iff::kRewind | Iff::kEnter)) {
    rangeCount = iff.getChunkElementCount(4);
    rangeTable = allocateArray<float>(rangeCount);
    for (int32_t i = 0; i < rangeCount; ++i) rangeTable[i] = iff.readFloat();
    iff.exitChunk();
  } else {
    reportBreak(kWhere, name, "no chunk RANG", iff);
    broken = true;
  }
  if (!broken && iff.seek(kLevelChunk, Iff::kChunkOnly | Iff::kRewind | Iff::kEnter)) {
    levelCount = iff.getChunkElementCount(4);
    levelTable = allocateArray<int32_t>(levelCount);
    for (int32_t i = 0; i < levelCount; ++i) levelTable[i] = iff.readInt32();
    iff.exitChunk();
  }
  if (!broken) {
    if (iff.seek(kMeshForm, Iff::kFormOnly | Iff::kRewind | Iff::kEnter)) {
      loadChildren(iff);
      iff.exitForm();
    } else {
      reportBreak(kWhere, name, "no FORM MESH of levels", iff);
      broken = true;
    }
  }
  if (!broken && childCount == 0) {
    reportBreak(kWhere, name, "no levels", iff);
    broken = true;
  }
  // Later code indexes all three tables by child index, so each table present needs at least
  // childCount entries. Longer ones are accepted and their extra entries ignored.
  if (!broken && (rangeCount < childCount || (levelTable != nullptr && levelCount < childCount) ||
                  (superTable != nullptr && superCount < childCount))) {
    reportBreak(kWhere, name, "a table shorter than the levels", iff);
    broken = true;
  }
  // The tables are still locals here, so they are freed by hand. Releasing the children leaves
  // childCount at 0, which makes getVisible answer null for this appearance.
  if (broken) {
    MemoryManager::free(superTable);
    MemoryManager::free(rangeTable);
    MemoryManager::free(levelTable);
    releaseChildren();
    return;
  }

  // One entry per child.
  ranges = rangeTable;
  superRanges = superTable;
  levels = levelTable;
  if (levels == nullptr) {
    levels = allocateArray<int32_t>(childCount);
    // Default numbering for three children is 0, 1, 2, or 1, 2, 3 when there is a super table.
    // With the second numbering, a detailLevel of 1 still allows child 0; with the first it starts
    // at child 1.
    for (int32_t i = 0; i < childCount; ++i) levels[i] = superRanges != nullptr ? i + 1 : i;
  }
  if (superRanges != nullptr) finishTable(superRanges, "DetailAppear:: empty super range table for %s\n");
  finishTable(ranges, "DetailAppear:: empty range table for %s\n");

  loadParts(iff);
  // Comes after loadParts so that extents set there win. Otherwise the sphere of child 0 serves
  // for the whole, and setExtents hands the new tree to the children as well.
  if (extents == nullptr && children[0] != nullptr && children[0]->getExtents() != nullptr) {
    const ExtentTree* first = children[0]->getExtents();
    setExtents(new (MM_HERE) ExtentTree(&first->center, first->radius));
  }

  if (iff.seek(kFarChunk, Iff::kChunkOnly | Iff::kRewind | Iff::kEnter)) {
    if (iff.getChunkLength() < kFarBytes) {
      reportBreak(kWhere, name, "a \"FAR \" chunk of fewer than 8 bytes", iff);
    } else {
      const uint32_t red = iff.readUint8();
      const uint32_t green = iff.readUint8();
      const uint32_t blue = iff.readUint8();
      const int32_t size = iff.readInt8();
      farThreshold = iff.readFloat();
      // Half the stored size, since render measures from the centre: size 3 gives 1.5 and a square
      // 3 pixels wide. The colour bytes are packed into the material id, so 255, 128, 0 become
      // 0xff8000 beneath the tag.
      farHalfSize = float(size) * 0.5f;
      farMaterial = Material::find(Material::kColorIdTag | red << 16 | green << 8 | blue);
    }
    iff.exitChunk();
  }
}

Appearance* DetailAppear::getVisible(Camera* camera, Object* object) {
  if (childCount == 0 || camera == nullptr || object == nullptr) return nullptr;
  Vector eye, position;
  camera->getWorld().getPosition(eye);
  object->getWorld().getPosition(position);
  const float d2 = Vector::distance(eye, position);
  Appearance* choice = nullptr;
  if (forcedLevel >= 0) {
    for (int32_t i = 0; i < childCount; ++i) {
      if (levels[i] == forcedLevel) {
        choice = children[i];
        break;
      }
    }
    if (choice == nullptr) return nullptr;
  } else if (farMaterial != nullptr && d2 > farThreshold) {
    // Answering with itself makes the caller draw through this class's render, which shows the dot
    // in place of a child.
    return this;
  } else {
    // The first loop skips children ruled out by detailLevel, the second those whose successor's
    // range is already reached. With levels 0, 1, 2, detailLevel 0 and squared ranges 0, 100, 400,
    // a d2 of 150 stops at i = 2 and picks child 1. Child i - 1 is used, so the first range is
    // never read and the last child has no upper limit.
    int32_t i = 1;
    while (i < childCount && levels[i] <= detailLevel) ++i;
    const bool super = superRanges != nullptr && GL::getPixelFormat().capabilities[0] != 0;
    const float* table = super ? superRanges : ranges;
    while (i < childCount && table[i] <= d2) ++i;
    choice = children[i - 1];
  }
  return choice != nullptr ? choice->getVisible(camera, object) : nullptr;
}

void DetailAppear::render(Camera* camera, const Xform* world) {
  GL* gl = GL::current();
  if (gl == nullptr || camera == nullptr || world == nullptr || farMaterial == nullptr) return;
  Vector position, local;
  world->getPosition(position);
  camera->getWorld().inverseTransformPoint(position, local);
  float x = 0.0f, y = 0.0f;
  // Success means local.z is at least the near distance, which is above 0, so the division for oow
  // below is sound. A dot whose centre is off screen is neither counted nor drawn.
  if (!camera->projectPoint(local, &x, &y, true, false)) return;
  const float h = farHalfSize;
  const float xs[4] = {x - h, x + h, x + h, x - h};
  const float ys[4] = {y - h, y - h, y + h, y + h};
  GLVertex corners[4];
  for (int32_t i = 0; i < 4; ++i) {
    corners[i].x = xs[i];
    corners[i].y = ys[i];
    corners[i].z = local.z;
    corners[i].oow = 1.0f / local.z;
    corners[i].r = corners[i].g = corners[i].b = 1.0f;
  }
  GLPolygon polygon{farMaterial, corners, 4, kFarDotFlags, 0};
  camera->statisticsBlock()[Camera::kStatFarDots] += 1;
  gl->drawPolygons(&polygon, 1);
}

// ---------------------------------------------------------------- step

StepAppear::StepAppear(const char* appearanceName, Iff& iff, float appearanceScale)
    : CompositeAppearance(APPEARANCE_STEP, appearanceName, appearanceScale) {
  loadChildren(iff);
}

// Asking has a side effect: each call moves on to the next child. With two children the calls give
// child 0, child 1, then null from there on, while step comes to rest at 3.
Appearance* StepAppear::getVisible(Camera* camera, Object* object) {
  const int32_t index = step;
  // Every call advances; past the last child the index stops counting
  // before it could wrap.
  if (step <= childCount) ++step;
  if (index >= childCount || children[index] == nullptr) return nullptr;
  return children[index]->getVisible(camera, object);
}

// ---------------------------------------------------------------- anim

AnimAppear::AnimAppear(const char* appearanceName, Iff& iff, float appearanceScale)
    : CompositeAppearance(APPEARANCE_ANIM, appearanceName, appearanceScale) {
  // Set before anything is read, so the early return below also leaves the appearance marked as
  // animated and its parent keeps updating it.
  animated = 1;
  if (iff.seek(kSecondsChunk, Iff::kChunkOnly | Iff::kRewind | Iff::kEnter)) {
    if (iff.getChunkLength() >= 4) secondsPerFrame = iff.readFloat();
    iff.exitChunk();
  } else if (iff.seek(kRateChunk, Iff::kChunkOnly | Iff::kRewind | Iff::kEnter)) {
    const float rate = iff.getChunkLength() >= 4 ? iff.readFloat() : 0.0f;
    iff.exitChunk();
    // A rate of 0 or less leaves the animation standing.
    if (rate > 0.0f) secondsPerFrame = 1.0f / rate;
  } else {
    reportBreak("AnimAppear::load", name, "neither \"SEC \" nor \"HZ  \"", iff);
    return;
  }
  if (iff.seek(kAnimForm, Iff::kFormOnly | Iff::kRewind | Iff::kEnter)) {
    loadChildren(iff);
    iff.exitForm();
  } else {
    reportBreak("AnimAppear::load", name, "no inner FORM ANIM", iff);
  }
  animated = 1;
}

void AnimAppear::update(float seconds) {
  bool advanced = false;
  if (childCount > 0 && secondsPerFrame > 0.0f && std::isfinite(secondsPerFrame) && std::isfinite(seconds)) {
    time += seconds;
    int32_t steps = 0;
    // Time left over stays in the member, so short updates add up to whole frames. After the last
    // child the frame wraps to 0.
    while (time >= secondsPerFrame && steps < kMaxFrameSteps) {
      time -= secondsPerFrame;
      frame = frame + 1 < childCount ? frame + 1 : 0;
      advanced = true;
      ++steps;
    }
    if (time >= secondsPerFrame) {
      // A step longer than kMaxFrameSteps frames is taken whole.
      const double frames = std::floor(double(time) / secondsPerFrame);
      // The frame count is reduced in double before the conversion, as it may exceed int32_t. With
      // 3 children, 0.5 seconds a frame and an update of 40 seconds from the start, 64 steps reach
      // frame 1 and leave 8 seconds; those are 16 frames, 1 after the modulo, so the result is
      // frame 2, the same as 80 % 3.
      frame = int32_t((frame + std::fmod(frames, double(childCount))) ) % childCount;
      time = float(std::fmod(double(time), double(secondsPerFrame)));
    }
  }
  // On a frame change the animated children are updated with 0 seconds, so the time that went into
  // the change is not also counted for them.
  CompositeAppearance::update(advanced ? 0.0f : seconds);
}

Appearance* AnimAppear::getVisible(Camera* camera, Object* object) {
  if (frame < 0 || frame >= childCount || children[frame] == nullptr) return nullptr;
  return children[frame]->getVisible(camera, object);
}

// Clears the leftover time along with the frame, so the first frame gets its full duration again.
// The children are not reset.
void AnimAppear::reset() {
  frame = 0;
  time = 0.0f;
}
