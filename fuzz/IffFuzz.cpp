// The IFF reader on untrusted bytes. Every navigation and read path walks
// the image, so a broken length, a short header or a string without its NUL
// must end in the fatal report (which returns under the fuzzer) and never in
// a crash, a hang or a read outside the image. An image whose structure
// reads without a report must also come back unchanged through the writer.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "engine/engine/MemoryManager.h"

namespace {

enum class Pass { kStructure, kValues, kArrays };

void readChunk(Iff& iff, Pass pass) {
  if (pass == Pass::kValues) {
    if (iff.getChunkBytesLeft() >= 7) {
      iff.readInt8();
      iff.readUint16();
      iff.readFloat();
    }
    char name[16];
    if (iff.getChunkBytesLeft() <= int32_t(sizeof(name))) {
      iff.readString(name, sizeof(name));
    } else {
      MemoryManager::free(iff.readString(nullptr));
    }
  } else if (pass == Pass::kArrays) {
    MemoryManager::free(iff.readTransformArray(-1, nullptr));
    MemoryManager::free(iff.readVectorArray(-1, nullptr));
    MemoryManager::free(iff.readInt32Array(-1, nullptr));
    MemoryManager::free(iff.readUint16Array(-1, nullptr));
    MemoryManager::free(iff.readBytes(-1, nullptr));
    iff.readUint8();  // one past the end: always the fatal report
  }
}

// Every block from the position to the end of the level, depth first, as
// text. Each turn moves the position forward or stops, so a broken image
// cannot make it spin.
void walk(Iff& iff, Pass pass, std::string& trace) {
  char location[64];
  while (!iff.atEndOfForm()) {
    iff.getCount(0, 0);
    iff.getCount(Iff::kMatchTag | Iff::kChunkOnly, iff.getCurrentTag());
    iff.describeLocation(location, sizeof(location));
    if (iff.enterForm()) {
      trace += std::to_string(iff.getFormType()) + "{";
      walk(iff, pass, trace);
      iff.exitForm();
      trace += "}";
    } else if (iff.enterChunk()) {
      trace += std::to_string(iff.getCurrentTag()) + "[" + std::to_string(iff.getChunkLength()) + "]";
      readChunk(iff, pass);
      iff.exitChunk();
    } else {
      return;
    }
  }
}

void copy(Iff& from, Iff& to) {
  while (!from.atEndOfForm()) {
    if (from.enterForm()) {
      to.insertForm(from.getFormType());
      copy(from, to);
      to.exitForm();
      from.exitForm();
    } else if (from.enterChunk()) {
      void* bytes = from.readBytes(-1, nullptr);
      to.insertChunk(from.getCurrentTag(), bytes, from.getChunkLength());
      MemoryManager::free(bytes);
      from.exitChunk();
    } else {
      return;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  installFuzzReporters();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > size_t(INT32_MAX)) return 0;
  startFuzzInput();
  FuzzIff input(data, size);
  Iff& iff = input.iff;

  std::string structure;
  walk(iff, Pass::kStructure, structure);
  if (fatalText()[0] == 0) {
    Iff writer(16, true);
    iff.goToTop();
    copy(iff, writer);
    writer.goToTop();
    std::string again;
    walk(writer, Pass::kStructure, again);
    if (again != structure) __builtin_trap();
  }

  std::string ignored;
  for (Pass pass : {Pass::kValues, Pass::kArrays}) {
    iff.goToTop();
    walk(iff, pass, ignored);
  }
  iff.goToTop();
  iff.seek(iffTag("FORM"), Iff::kRewind | Iff::kFormOnly | Iff::kEnter);
  iff.seek(iffTag("DATA"), Iff::kChunkOnly | Iff::kEnter);
  iff.skipToEndOfForm();
  return 0;
}
