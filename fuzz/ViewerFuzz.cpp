// The object viewer's list ("VIEWER", FORM LIST of FORM "OBJ ") on untrusted
// bytes, read against the demo's viewer objects: the numbers and the STAT
// and WEAP words. A broken list, or an entry whose object VIEWOBJ lacks,
// must end in the fatal report (which returns under the fuzzer), never in a
// crash or a read outside the image; stepping through what was read wraps
// within the entries.
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "databuild/DemoViewers.h"
#include "game/frontend/CViewerObjectManager.h"
#include "game/frontend/ObjectViewer.h"

namespace {

constinit std::vector<uint8_t>* objects = nullptr;
volatile int32_t sink;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  installInputOnlyFuzzing();
  objects = new std::vector<uint8_t>(databuild::viewObjectsFile(databuild::demoViewerObjects()));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzzIffImage(data, size, [](Iff& iff) {
    FuzzIff list(objects->data(), objects->size());
    if (!CViewerObjectManager::load(list.iff)) __builtin_trap();
    std::vector<ObjectViewer::Entry> entries;
    ObjectViewer::readEntries(iff, entries);
    const int32_t count = int32_t(entries.size());
    for (int32_t index = -1; index <= count; ++index) {
      const int32_t wrapped = ObjectViewer::wrapIndex(index, count);
      if (count > 0 && (wrapped < 0 || wrapped >= count)) __builtin_trap();
      if (count == 0) continue;
      const ObjectViewer::Entry& entry = entries[size_t(wrapped)];
      for (int32_t text : entry.statTexts) sink = text;
      for (int32_t value : entry.weapons) sink = value;
    }
    CViewerObjectManager::free();
  });
}
