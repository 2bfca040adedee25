// The asteroid-field reader on untrusted bytes: the input is the file
// "fieldmgr" (FORM FLDM: GRID and the APPR kinds of FORM FOBJ), read by
// CFieldManager::install against the rock meshes the seed writer made
// (FUZZ_FIELD_FILES). When it installs, a belt is laid, a ship flies through
// it in an empty flight world and everything is removed again. A broken
// file must end in the fatal report (which returns under the fuzzer) and
// never in a crash, a huge allocation, a draw past the last kind or a read
// outside an array.
#include <cstdint>

#include "FuzzSupport.h"
#include "engine/engine/ExitChain.h"
#include "engine/engine/FileName.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/PerThreadData.h"
#include "engine/graphics/Appearance.h"
#include "game/Game.h"
#include "game/flight/AIPriorityList.h"
#include "game/flight/CAsteroidBelt.h"
#include "game/flight/CFieldManager.h"
#include "game/flight/FieldObject.h"
#include "game/flight/FlightObjectType.h"
#include "game/flight/SpaceflightWorld.h"
#include "platform/win95/FileStreamer.h"
#include "platform/win95/TreeFile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  installFuzzReporters();
  MemoryManager::install();
  FileStreamer::install();
  TreeFile::install();
  FileName::registerTypes(fileTypeTable, kFileTypeCount);
  TreeFile::addSearchDirectory(FUZZ_FIELD_FILES, 0);
  // A fatal report runs the exit chain; the file layer must outlive every
  // input, so its records are kept aside (still reachable) instead.
  static ExitChainRecord* kept = PerThreadData::get()->exitChainHead;
  (void)kept;
  PerThreadData::get()->exitChainHead = nullptr;
  Appearance::setCreateHook(Game::createAppearance);
  AIPriorityList::install();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  startFuzzInput();
  FuzzIff input(data, size);
  CFieldManager::generator().seed = 1;
  if (CFieldManager::install(input.iff)) {
    SpaceflightWorld::install();
    if (CFieldManager::getKindCount() > 0) {
      CAsteroidBelt belt;
      belt.init(-300.0f, 0.0f, 0.0f, 150, int32_t(size), 30, 0, 0, 0);
      belt.addControlPoint(1, 300.0f, 50.0f, 0.0f, false);
      belt.populate();
    }
    auto* ship = new (MM_HERE) SpaceObject(OBJECT_SHIP, nullptr);
    ship->localTransform().m[3] = -320.0f;
    ship->updateWorldTransform();
    ship->setVelocity(Vector(400.0f, 10.0f, 0.0f));
    if (SpaceflightWorld::addObject(ship, SpaceflightWorld::kShips)) {
      for (int32_t i = 0; i < 64; ++i) SpaceflightWorld::step(SpaceflightWorld::kFixedStep);
      SpaceflightWorld::clearForJump();
    } else {
      delete ship;
    }
    SpaceflightWorld::remove();
  }
  // A returned fatal report leaves the thread marked fatal, and a pool
  // destroyed in that mode keeps its memory; remove destroys the pools
  // after every input.
  PerThreadData::get()->fatal = 0;
  CFieldManager::remove();
  if (FieldObject::poolUsedCount() == 0) FieldObject::removePool();
  return 0;
}
