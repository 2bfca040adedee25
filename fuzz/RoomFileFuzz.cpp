// A room file as the mission's room loader reads it (FORM MED_: the
// background and the hotspots with their properties) into a fresh room,
// then a few room steps and selections. Broken files must end in the fatal
// report (which returns under the fuzzer), never in a crash, a hang or a
// read outside the image. The pictures the demo rooms name are in the seed
// writer's "room-files" directory.
#include <cstdint>

#include "FuzzSupport.h"
#include "engine/ui/CRoom.h"
#include "engine/ui/IoWinManager.h"
#include "engine/ui/LanguageManager.h"
#include "game/frontend/Gameflow.h"
#include "game/mission/CGFProgram.h"
#include "game/mission/CMcp.h"
#include "game/mission/CMission.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  installFuzzReporters();
  installFuzzFileLayer(FUZZ_ROOM_FILES);
  LanguageManager::install();
  // A room moves the mouse, which posts an event.
  IoWinManager::install();
  CGFProgram::installHotspotFactory();
  // The screen's first room loads its cursors and labels, once; what is
  // missing ends in a report that returns.
  startFuzzInput();
  Gameflow::setCurrentRoom(new (MM_HERE) CRoom);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  startFuzzInput();
  FuzzIff image(data, size);
  CMission mission("fuzz.mis", false);
  CMcp::pushMissionNode(&mission);
  Gameflow::setCurrentRoom(new (MM_HERE) CRoom);
  mission.readRoomFile(image.iff, "fuzz.rm");
  if (CRoom* room = Gameflow::getCurrentRoom()) {
    for (int32_t step = 0; step < 4; ++step) {
      room->update();
      room->selectNextHotspot(step & 1 ? 1 : 2);
    }
  }
  Gameflow::freeRoom();
  // No window takes the room's mouse moves: they go.
  IoWinManager::dispatchEvents();
  return 0;
}
