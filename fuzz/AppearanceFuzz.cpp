// The appearance factory on untrusted bytes: the input is an appearance
// file, built with Appearance::create at two scales as the game's hook
// would; its NAME forms may lead into a small set of files that the seed
// writer made (FUZZ_APPEARANCE_FILES: meshes, a detail appearance with
// hardpoints and a collision tree, wrappers, an alias, a NAME form naming
// itself and two naming each other). What was built is then used as the
// game uses it: its extents asked about a segment, its hardpoints looked up,
// its references given back. A broken file must end in the fatal report
// (which returns under the fuzzer) and never in a crash, a hang, a stack
// overflow or a cache entry linked twice.
#include <cstdint>

#include "FuzzSupport.h"
#include "engine/engine/ExitChain.h"
#include "engine/engine/FileName.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/PerThreadData.h"
#include "engine/graphics/Appearance.h"
#include "engine/graphics/ExtentTree.h"
#include "game/Game.h"
#include "game/flight/HardpointList.h"
#include "platform/win95/FileStreamer.h"
#include "platform/win95/TreeFile.h"

namespace {

constexpr float kScales[] = {1.0f, 2.0f};
constexpr int32_t kCacheLimit = 1000;

volatile float sink;

// Every cache entry is linked once: the walk ends, and no entry points at
// itself.
void checkCache() {
  int32_t entries = 0;
  for (const Appearance* a = Appearance::firstCached(); a != nullptr; a = a->nextCached())
    if (a->nextCached() == a || ++entries > kCacheLimit) __builtin_trap();
}

void use(Appearance* appearance) {
  if (appearance == nullptr) return;
  if (const ExtentTree* tree = appearance->getExtents()) {
    const Vector a(-50.0f, 1.0f, 2.0f), b(50.0f, -1.0f, -2.0f);
    Vector hit;
    if (tree->hitsSegment(&a, &b, 0.0f, &hit)) sink = hit.x;
    if (tree->intersectSegment(&a, &b, &hit, nullptr, nullptr)) sink = hit.y;
  }
  if (const HardpointList* hardpoints = appearance->getHardpoints()) {
    int32_t index = 0;
    if (hardpoints->find("gun", &index)) sink = hardpoints->get(index).transform.m[3];
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  installFuzzReporters();
  installFuzzFileLayer(FUZZ_APPEARANCE_FILES);
  Appearance::setCreateHook(Game::createAppearance);
  HardpointList::installHooks();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > size_t(INT32_MAX)) return 0;
  for (const float scale : kScales) {
    startFuzzInput();
    FuzzIff input(data, size);
    Appearance* appearance = Appearance::addRef(Appearance::create("input", input.iff, scale));
    use(appearance);
    checkCache();
    Appearance::release(appearance);
  }
  return 0;
}
