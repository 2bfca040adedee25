// The extent-tree reader on untrusted bytes: the input is the contents of a
// FORM COLL (built as one around it), loaded, scaled, then asked about
// segments drawn from a generator seeded by the input. A broken form must end
// in the fatal report (which returns under the fuzzer) and never in a crash,
// a hang, a stack overflow or a read outside the tree; a hit on a finite
// sphere must never be a NaN.
#include <cmath>
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "engine/engine/MemoryManager.h"
#include "engine/graphics/ExtentTree.h"

namespace {

constexpr int kSegments = 16;
constexpr float kReach = 1000.0f;
// Spheres this large square past the float range; their hits are not checked.
constexpr float kCheckedRadius = 1.0e6f;

volatile float sink;

struct Generator {
  uint32_t seed;
  float next() {
    seed = seed * 214013u + 2531011u;
    return (float((seed >> 16) & 0x7fff) / 32767.0f * 2.0f - 1.0f) * kReach;
  }
  Vector point() {
    const float x = next();
    const float y = next();
    return Vector(x, y, next());
  }
};

// The bytes wrapped as FORM COLL: "FORM", length, "COLL", the input.
std::vector<uint8_t> wrap(const uint8_t* data, size_t size) {
  std::vector<uint8_t> image = {'F', 'O', 'R', 'M'};
  const uint32_t length = uint32_t(size + 4);
  for (int shift = 24; shift >= 0; shift -= 8) image.push_back(uint8_t(length >> shift));
  image.insert(image.end(), {'C', 'O', 'L', 'L'});
  image.insert(image.end(), data, data + size);
  if (size % 2) image.push_back(0);
  return image;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  installFuzzReporters();
  MemoryManager::install();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > size_t(INT32_MAX) - 16) return 0;
  startFuzzInput();
  std::vector<uint8_t> image = wrap(data, size);
  Iff iff;
  iff.setBuffer(false, image.data(), int32_t(image.size()));
  if (!iff.enterForm()) return 0;
  ExtentTree tree;
  tree.load(iff);
  if (size > 0 && data[0] & 1) tree.scale(2.5f);

  Generator generator{uint32_t(size) * 2654435761u + (size > 0 ? data[size - 1] : 0u)};
  for (int i = 0; i < kSegments; ++i) {
    const Vector a = generator.point();
    const Vector b = i % 4 == 0 ? a : generator.point();
    Vector hit;
    if (tree.hitsSegment(&a, &b, 0.5f, &hit) && tree.radius < kCheckedRadius &&
        !(std::isfinite(hit.x) && std::isfinite(hit.y) && std::isfinite(hit.z)))
      __builtin_trap();
    Vector normal;
    int32_t leaf = 0;
    if (tree.intersectSegment(&a, &b, &hit, &leaf, &normal)) sink = hit.x + normal.y + float(leaf);
  }
  return 0;
}
