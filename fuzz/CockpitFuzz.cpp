// The cockpit file on untrusted bytes: the input is a cockpit file (FORM
// COCK: STRU, SCAL and the gauge FORMs of every tag the factory knows), read
// by Cockpit::load on a stand-in ship with a 640 x 480 screen, the language
// sections, fonts, materials, gauge bitmaps, tones and appearances of the demo cockpit found
// in an archive that the seed writer made (FUZZ_COCKPIT_FILES). What loads is then
// destroyed as the flight screen destroys it. A broken file must end in the
// fatal report (which returns under the fuzzer) and never in a crash or a
// read outside an array.
#include <cstdint>

#include "FlightFuzzSupport.h"
#include "engine/engine/MemoryManager.h"
#include "engine/graphics/GL.h"
#include "engine/ui/LanguageManager.h"
#include "game/flight/Ship.h"
#include "game/frontend/Cockpit.h"
#include "platform/win95/Sound.h"
#include "platform/win95/TreeFile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  installFlightObjectFuzzing(FUZZ_COCKPIT_FILES);
  TreeFile::addArchive(FUZZ_COCKPIT_FILES "/cockpit.tre", 0);
  LanguageManager::install();
  // The lights' and the targeting gauge's tones come from the sound pool.
  Sound::install();
  GL::setScreenSizeForTests(640, 480, 2);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  startFuzzInput();
  Ship ship;
  ship.setName("fuzzed");
  auto* cockpit = new (MM_HERE) Cockpit(&ship, 2, 10, nullptr);
  if (fatalText()[0] == 0) {
    FuzzIff input(data, size);
    cockpit->load(input.iff);
  }
  delete cockpit;
  return 0;
}
