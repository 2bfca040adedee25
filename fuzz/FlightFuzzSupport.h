// What the fuzz targets of flight object files (ships, capital ships,
// capital-ship missiles) share: the set-up that lets an object load its
// appearance and hardpoints from the target's data files, and the round
// trip of its saved state through an IFF in memory (a broken object must
// save and load back without reading past what it wrote).
#pragma once

#include <cstdint>

#include "FuzzSupport.h"
#include "engine/engine/Iff.h"
#include "engine/graphics/Appearance.h"
#include "game/Game.h"
#include "game/flight/HardpointList.h"

// From LLVMFuzzerInitialize.
inline void installFlightObjectFuzzing(const char* searchDirectory) {
  installFuzzReporters();
  installFuzzFileLayer(searchDirectory);
  Appearance::setCreateHook(Game::createAppearance);
  HardpointList::installHooks();
}

// The object's save as a chunk inside FORM TEST, loaded back into it.
template <class Flown>
void saveAndLoad(Flown& object, int32_t bufferBytes = 512) {
  Iff writer(bufferBytes, true);
  writer.insertForm(iffTag("TEST"));
  object.save(writer, true);
  writer.exitForm();
  writer.goToTop();
  if (!writer.seek(iffTag("TEST"), Iff::kFormOnly | Iff::kEnter)) __builtin_trap();
  object.load(writer, true);
}
