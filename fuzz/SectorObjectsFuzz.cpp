// A sector file's objects read as the mission's sector loader reads them, up
// to their creation, which a recording factory stands in for: the sector's
// FORM MED_, its property list, then every object's TYPE, COMN, kind and
// properties with the loader's checks. Broken objects (missing blocks, type
// names without their NUL, old or unknown kinds, belt and sphere numbers
// outside their tables, bogus properties) must end in the fatal report
// (which returns under the fuzzer), never in a crash, a hang or a read
// outside the input; what reaches the factory has passed every check.
#include <cstdint>
#include <cstring>

#include "FuzzSupport.h"
#include "engine/engine/Iff.h"
#include "engine/engine/MemoryManager.h"
#include "game/mission/CPropertyList.h"
#include "game/mission/SectorObjects.h"

namespace {

constexpr uint32_t kFormSectorFile = iffTag("MED_");
constexpr uint32_t kFormPropertyList = iffTag("PLST");
constexpr int32_t kMaxRecords = 4096;

// What the loader would make, checked against the reader's promises.
class RecordingFactory : public SectorObjects::Factory {
 public:
  bool create(const SectorObjects::Header& header, const CPropertyList& properties) override {
    using SectorObjects::KindAction;
    if (SectorObjects::actionOf(header.kind) != KindAction::kCreate) __builtin_trap();
    if (strnlen(header.type, sizeof(header.type)) >= sizeof(header.type)) __builtin_trap();
    if (strnlen(header.name, sizeof(header.name)) >= sizeof(header.name)) __builtin_trap();
    const int32_t* belt = header.kind == SectorObjects::kBelt ? &properties.fieldInfo[0]
                          : header.kind == SectorObjects::kBeltControlPoint ? &properties.controlPoint[0]
                                                                            : nullptr;
    if (belt != nullptr && (*belt < 0 || *belt >= SectorObjects::kBeltCount)) __builtin_trap();
    const int32_t sphere =
        header.kind == SectorObjects::kActionSphere ? properties.navPointNumber : properties.startNavPoint;
    if (header.kind != SectorObjects::kLight && header.kind != SectorObjects::kHeavenlyBody &&
        header.kind != SectorObjects::kBelt && header.kind != SectorObjects::kBeltControlPoint &&
        header.kind != SectorObjects::kScriptCamera && header.kind != SectorObjects::kPlanetoid &&
        (sphere < 0 || sphere >= SectorObjects::kSphereSlots))
      __builtin_trap();
    for (int32_t i = 0; i < CPropertyList::kTextCount; ++i) {
      if (const char* text = properties.getText(CPropertyList::Text(i))) sink = sink + int32_t(std::strlen(text));
    }
    return ++records < kMaxRecords;
  }
  int32_t records = 0;
  volatile int32_t sink = 0;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  installFuzzReporters();
  MemoryManager::install();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  startFuzzInput();
  FuzzIff image(data, size);
  Iff& iff = image.iff;
  if (!iff.seek(kFormSectorFile, Iff::kFormOnly | Iff::kEnter)) return 0;
  if (iff.seek(kFormPropertyList, Iff::kFormOnly | Iff::kEnter)) {
    if (!iff.enterForm()) return 0;
    iff.exitForm();
    const CPropertyList properties(iff);
    iff.exitForm();
  }
  RecordingFactory factory;
  SectorObjects::read(iff, "fuzz.sct", factory);
  return 0;
}
