// Engine cones (FORM CONE) on untrusted bytes: MRPH must hold whole
// triangles of 40-byte elements and "MAT " at least one material id. A
// broken file must end in the fatal report (which returns under the fuzzer)
// with an empty cone, and never in a read outside its arrays. A cone that
// loads is drawn by a camera through the rasterizer plug-in (its sources
// compiled in) into the software accelerator, at rest and with the
// afterburner flag set, so the morph runs its whole range.
#include <cstdint>
#include <iterator>

#include "FuzzSupport.h"
#include "engine/engine/ExitChain.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Options.h"
#include "engine/engine/PerThreadData.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/EngineConeAppearance.h"
#include "engine/graphics/GL.h"
#include "engine/graphics/ObjectList.h"
#include "host/Platform.h"
#include "platform/win95/gl_accel/GlEntry.h"

namespace {

constexpr float kDistances[] = {6.0f, 0.5f, -4.0f};
constexpr int32_t kFrames = 20;
constexpr int32_t kRestFrames = 3;

Camera* camera = nullptr;
ObjectList* list = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  installFuzzReporters();
  MemoryManager::install();
  host::selectPlatform({"headless", 0, ""});
  static const GL::PluginEntries entries{InitGl, CreateGl, DestroyGl};
  GL::setTestPlugin(&entries);
  platformOptions.rasterMajor = 2;
  GL::setup();
  keepExitChainAside();
  camera = new (MM_HERE) Camera(1);
  list = new (MM_HERE) ObjectList(8, 0, true, true, "fuzz");
  camera->addObjectList(list);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  startFuzzInput();
  FuzzIff input(data, size);
  uint8_t afterburner = 0;
  auto* cone = new (MM_HERE) EngineConeAppearance(&afterburner, input.iff);
  Appearance::addRef(cone);
  startFuzzInput();
  Object* objects[std::size(kDistances)] = {};
  for (size_t i = 0; i < std::size(kDistances); ++i) {
    objects[i] = new (MM_HERE) Object(OBJECT_PLAIN, nullptr, nullptr, 0);
    objects[i]->setAppearance(cone);
    objects[i]->setOrientation(0.4f * float(i), 0.2f, 0.0f);
    objects[i]->localTransform().m[11] = kDistances[i];
    objects[i]->updateWorldTransform();
    list->insert(objects[i]);
  }
  cone->prepareTextures();
  for (int32_t frame = 0; frame < kFrames; ++frame) {
    afterburner = frame >= kRestFrames ? 1 : 0;
    if (GL::lock()) {
      camera->render(true);
      GL::unlock();
    }
  }
  if (cone->getMorph() < 0.0f || cone->getMorph() > 1.0f) __builtin_trap();
  for (Object* object : objects) {
    list->remove(object, false, false);
    delete object;
  }
  Appearance::release(cone);
  return 0;
}
