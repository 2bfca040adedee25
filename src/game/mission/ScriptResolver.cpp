/*
 * Holds the one installed resolver and forwards the static calls to it, so callers need no null
 * check of their own.
 */
#include "game/mission/ScriptResolver.h"

#include "engine/engine/Reporters.h"

namespace {

// Constant initialisation makes this null before any constructor of a static object runs, so an
// early install is not overwritten. The pointer is not owned: whoever installs a resolver must
// install null or another before destroying it.
constinit ScriptResolver* installed = nullptr;

}  // namespace

void ScriptResolver::install(ScriptResolver* resolver) { installed = resolver; }

ScriptResolver* ScriptResolver::current() { return installed; }

int32_t ScriptResolver::flagValue(uint32_t crc) {
  if (installed == nullptr) {
    Fatal("CMcp::getFlagValue - no flag lists for flag %x\n", crc);
    // Reached only if Fatal returns; the flag then reads as 0.
    return 0;
  }
  return installed->getFlagValue(crc);
}

void ScriptResolver::setFlag(uint32_t crc, int32_t value) {
  if (installed == nullptr) {
    Fatal("CMcp::setFlagValue - no flag lists for flag %x\n", crc);
    return;
  }
  installed->setFlagValue(crc, value);
}

uint32_t* ScriptResolver::findFunction(uint32_t crc, const char* functionText, const char* objectText) {
  if (installed == nullptr) {
    Fatal("CMcp::findFunctionStart - no code to find function %x in (%s, %s)\n", crc, functionText, objectText);
    return nullptr;
  }
  return installed->findFunctionStart(crc, functionText, objectText);
}

const char* ScriptResolver::nameOf(uint32_t crc) { return installed ? installed->crcToName(crc) : nullptr; }
