// The bullet-type reader and the gun form on untrusted bytes. Each input is
// read as the file "bullet" (FORM BULL of 23 entries) by Bullet::install,
// with the material and shape an entry may name found in a small file set
// the seed writer made (FUZZ_BULLET_FILES); when it installs, a bullet of
// every type is fired in an empty flight world and flown for a few steps.
// An input that is a FORM GUNS is read by the gun system instead, and its
// guns fire the plain types of the file set. A broken input must end in the fatal report
// (which returns under the fuzzer) and never in a crash, a hang, a division
// by a zero speed or a bullet in a list that does not exist.
#include <cstdint>

#include "FuzzSupport.h"
#include "engine/engine/ExitChain.h"
#include "engine/engine/FileName.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/PerThreadData.h"
#include "engine/graphics/ObjectList.h"
#include "engine/graphics/QuadAppear.h"
#include "game/flight/AIPriorityList.h"
#include "game/flight/Bullet.h"
#include "game/flight/FlightObjectType.h"
#include "game/flight/GunSystem.h"
#include "game/flight/PoweredObject.h"
#include "game/flight/SpaceflightWorld.h"
#include "platform/win95/FileStreamer.h"
#include "platform/win95/Sound.h"
#include "platform/win95/TreeFile.h"

namespace {

constexpr float kStep = 0.03125f;
constexpr int32_t kSteps = 8;
constexpr uint32_t kGunsForm = iffTag("GUNS");

// Empties the process's world for the next input.
void clearWorld() {
  for (int32_t list = 0; list < SpaceflightWorld::kListCount; ++list) {
    ObjectList& objects = *SpaceflightWorld::getList(list);
    while (objects.getCount() > 0) SpaceflightWorld::removeObject(objects.get(0), list, true);
  }
}

void fly() {
  if (!SpaceflightWorld::isInstalled()) SpaceflightWorld::install();
  auto* shooter = new (MM_HERE) PoweredObject(OBJECT_SHIP, nullptr);
  if (!SpaceflightWorld::addObject(shooter, SpaceflightWorld::kShips)) delete shooter;
  for (int32_t type = 0; type < Bullet::kTypeCount; ++type)
    Bullet::spawn(type, 1.0f, shooter, Vector::zero, Vector(float(type % 3) - 1.0f, 0.0f, 0.0f), type % 4);
  for (int32_t step = 0; step < kSteps; ++step) {
    for (int32_t list = 0; list < SpaceflightWorld::kListCount; ++list) {
      ObjectList& objects = *SpaceflightWorld::getList(list);
      for (int32_t i = 0; i < objects.getCount();) {
        Object* object = objects.get(i);
        if (object->isType(OBJECT_BULLET) && !object->alter(kStep)) {
          SpaceflightWorld::removeObject(object, list, true);
        } else {
          ++i;
        }
      }
    }
  }
  clearWorld();
}

bool isGunForm(Iff& iff) {
  iff.goToTop();
  return iff.getCurrentTag() == kGunsForm;
}

bool fatalReported() {
  const char* text = fatalText();
  return text != nullptr && text[0] != '\0';
}

// The input as the gun form, read for an owner; when it reads cleanly every
// gun fires once, linked and single, with the plain types installed, into a
// world that lives as long as the process. (Made and removed per input, the
// world's pools would keep their memory after every returning fatal report,
// and the heap would run out: the clean-up after such a report is not what
// this target tests.)
void readGuns(FuzzIff& input) {
  Iff& iff = input.iff;
  if (!iff.enterForm()) return;
  auto* owner = new (MM_HERE) PoweredObject(OBJECT_SHIP, nullptr);
  {
    GunSystem guns(owner, iff, "fuzz");
    if (!fatalReported()) Bullet::install();
    if (!fatalReported() && Bullet::isInstalled()) {
      if (!SpaceflightWorld::isInstalled()) SpaceflightWorld::install();
      guns.selectMode(GunSystem::kModeLinked);
      for (int32_t i = 0; i < guns.getGunCount(); ++i) guns.gunAt(i).ready = 1;
      guns.fire(kStep);
      guns.selectMode(GunSystem::kModeSingle);
      guns.gunAt(0).ready = 1;
      guns.fire(kStep);
      guns.fireCharged();
      clearWorld();
    }
    Bullet::remove();
  }
  delete owner;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  installFuzzReporters();
  installFuzzFileLayer(FUZZ_BULLET_FILES);
  AIPriorityList::install();
  CQuadAppear::installPool();
  Sound::install();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  startFuzzInput();
  FuzzIff input(data, size);
  if (isGunForm(input.iff)) {
    readGuns(input);
  } else {
    if (Bullet::install(input.iff) && !fatalReported()) fly();
    Bullet::remove();
  }
  return 0;
}
