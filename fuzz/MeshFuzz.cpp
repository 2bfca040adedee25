// Meshes and composite appearances on untrusted bytes, loaded and then
// drawn as the game draws them: the input is an appearance file built with
// Appearance::create (through the game's hook), put on objects at fixed
// poses (near, far, crossing the near plane, behind the camera), animated
// a step, and rendered by a camera through the rasterizer plug-in (its
// sources compiled in, bound as the binding binds it) into the software
// accelerator of the headless host. A broken file must end in the fatal
// report (which returns under the fuzzer) and never in a crash, a hang or
// a read or write out of bounds, in the loader, the 3D stage or the card.
#include <cstdint>

#include "FuzzSupport.h"
#include "engine/engine/ExitChain.h"
#include "engine/engine/FileName.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Options.h"
#include "engine/engine/PerThreadData.h"
#include "engine/graphics/Appearance.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/GL.h"
#include "engine/graphics/Light.h"
#include "engine/graphics/ObjectList.h"
#include "game/Game.h"
#include "game/flight/HardpointList.h"
#include "host/Platform.h"
#include "platform/win95/FileStreamer.h"
#include "platform/win95/TreeFile.h"
#include "platform/win95/gl_accel/GlEntry.h"

namespace {

struct Pose {
  float x, y, z, yaw, pitch;
};
constexpr Pose kPoses[] = {
    {0.0f, 0.0f, 8.0f, 0.3f, 0.2f},      // near, turned
    {20.0f, -5.0f, 400.0f, 1.0f, 0.0f},  // far
    {0.5f, 0.0f, 0.5f, 0.0f, 0.7f},      // crossing the near plane
    {0.0f, 0.0f, -10.0f, 0.0f, 0.0f},    // behind the camera
};

Camera* camera = nullptr;
ObjectList* list = nullptr;
Light* lights[3] = {};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  installFuzzReporters();
  MemoryManager::install();
  FileStreamer::install();
  TreeFile::install();
  FileName::registerTypes(fileTypeTable, kFileTypeCount);
  Appearance::setCreateHook(Game::createAppearance);
  HardpointList::installHooks();
  host::selectPlatform({"headless", 0, ""});
  static const GL::PluginEntries entries{InitGl, CreateGl, DestroyGl};
  GL::setTestPlugin(&entries);
  platformOptions.rasterMajor = 2;
  GL::setup();
  keepExitChainAside();

  camera = new (MM_HERE) Camera(1);
  list = new (MM_HERE) ObjectList(16, 0, true, true, "fuzz");
  camera->addObjectList(list);
  const float white[4] = {1, 1, 1, 1};
  lights[0] = new (MM_HERE) Light(Light::kAmbient, white, 0.0f);
  lights[1] = new (MM_HERE) Light(Light::kDirectional, white, 0.0f);
  lights[2] = new (MM_HERE) Light(Light::kPointPerVertex, white, 50.0f);
  lights[2]->move(1.0f, 2.0f, 3.0f);
  for (Light* light : lights) list->insert(light);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > size_t(INT32_MAX)) return 0;
  startFuzzInput();
  FuzzIff input(data, size);
  Appearance* appearance = Appearance::addRef(Appearance::create("input", input.iff, 1.0f));
  if (appearance == nullptr) return 0;
  startFuzzInput();
  Object* objects[std::size(kPoses)] = {};
  for (size_t i = 0; i < std::size(kPoses); ++i) {
    const Pose& pose = kPoses[i];
    objects[i] = new (MM_HERE) Object(OBJECT_PLAIN, nullptr, nullptr, 0);
    objects[i]->setAppearance(appearance);
    objects[i]->setOrientation(pose.yaw, pose.pitch, 0.0f);
    objects[i]->localTransform().m[3] = pose.x;
    objects[i]->localTransform().m[7] = pose.y;
    objects[i]->localTransform().m[11] = pose.z;
    objects[i]->updateWorldTransform();
    list->insert(objects[i]);
  }
  appearance->prepareTextures();
  for (int32_t frame = 0; frame < 2; ++frame) {
    objects[0]->alter(0.4f);
    if (GL::lock()) {
      camera->render(true);
      GL::unlock();
    }
  }
  for (Object* object : objects) {
    list->remove(object, false, false);
    delete object;
  }
  Appearance::release(appearance);
  return 0;
}
