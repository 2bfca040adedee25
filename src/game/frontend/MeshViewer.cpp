/*
 * Shows one mesh, named by a start-up option, in a window with two lights and a camera of its own.
 * processEvent only notes which keys are down; step, run by each update, turns those flags into
 * new angles, distance and colours and writes them to the mesh and lights. draw then places the
 * camera and renders. The constructor runs step once before pushing the window, so the mesh is
 * posed from the start.
 */
#include "game/frontend/MeshViewer.h"

#include <algorithm>
#include <cstring>

#include "engine/engine/MemoryManager.h"
#include "engine/engine/Options.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/GL.h"
#include "engine/graphics/Light.h"
#include "engine/graphics/Object.h"
#include "engine/graphics/ObjectList.h"
#include "engine/ui/Font.h"
#include "engine/ui/IoWinEvent.h"
#include "engine/ui/IoWinManager.h"
#include "engine/ui/LanguageManager.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int32_t kListCapacity = 3;
constexpr int32_t kCameraLists = 10;
constexpr int32_t kKeyEscape = 1;

// The held keys, in the order of their flags.
enum Held : int32_t {
  kPad4,
  kPad6,
  kPad2,
  kPad8,
  kPad1,
  kPad3,
  kPad7,
  kPad9,
  kQ,
  kA,
  kW,
  kS,
  kE,
  kD,
  kR,
  kF,
  kT,
  kG,
  kY,
  kH,
  kUp,
  kDown,
  kLeft,
  kRight,
  kHeldCount
};
// Key codes in the order of Held, since a code's index here is also its index in held. A new key
// needs an entry in both and a larger held array in the class.
constexpr int32_t kHeldKeys[kHeldCount] = {75, 77, 80, 72, 79, 81, 71, 73, 16,  30,  17,  31,
                                           18, 32, 19, 33, 20, 34, 21, 35, 200, 208, 203, 205};

// The fourth component is the average of the three colours: 0.2, 0.2, 0.5 gives 0.3.
void setLight(Light* light, const float rgb[3]) {
  const float colour[4] = {rgb[0], rgb[1], rgb[2], (rgb[0] + rgb[1] + rgb[2]) / 3.0f};
  light->setColor(colour);
}

// Both keys together cancel out, and the result stays within 0 to 1: 0.98 raised by 0.05 ends at
// 1.
void raise(float& component, bool up, bool down, float step) {
  if (up) component += step;
  if (down) component -= step;
  component = std::clamp(component, 0.0f, 1.0f);
}

}  // namespace

MeshViewer::MeshViewer() : IoWin(kWindowName) {
  const char* option = gameOptions.viewMesh;
  if (option == nullptr || option[0] == '\0') {
    Fatal("This viewer is for debug purposes only and should only be invoked with the viewMesh=mesh_name parameter");
    // Should Fatal return, this keeps a null option from reaching strlen.
    option = "";
  }
  const size_t length = std::strlen(option) + 1;
  name = static_cast<char*>(MemoryManager::alloc(length, MM_HERE));
  std::memcpy(name, option, length);
  list = new (MM_HERE) ObjectList(kListCapacity, 0, false, false, "mesh viewer");
  mesh = new (MM_HERE) Object(0, nullptr, nullptr, 0);
  mesh->setAppearanceByName(name, 1.0f);
  ambientLight = new (MM_HERE) Light(Light::kAmbient);
  directionalLight = new (MM_HERE) Light(Light::kDirectional);
  directionalLight->yaw(-kPi / 4.0f);
  directionalLight->pitch(kPi / 4.0f);
  setLight(ambientLight, ambient);
  setLight(directionalLight, directional);
  list->insert(mesh);
  list->insert(ambientLight);
  list->insert(directionalLight);
  camera = new (MM_HERE) Camera(kCameraLists);
  camera->setName("object viewer cam");
  camera->fitViewportToScreen();
  camera->addObjectList(list);
  // The lower bound keeps the zoom range from shrinking to nothing for a mesh without size. A
  // radius of 2 starts the camera at 6 and lets it move between 2 and 10.
  radius = mesh->getAppearance() != nullptr ? std::max(mesh->getRadius(), 1e-3f) : 1.0f;
  distance = kStartRadii * radius;
  step();
  IoWinManager::push(this);
}

MeshViewer::~MeshViewer() {
  MemoryManager::free(name);
  // The camera must let go of the list before the list is emptied and deleted.
  camera->removeObjectList(list);
  list->clear(true);
  delete list;
  delete camera;
}

IoWinResult MeshViewer::processEvent(IoWinEvent* event) {
  if (event == nullptr) return IWR_HANDLED;
  if (event->type == IWE_SHUTDOWN) return IWR_DELETE_PASS;
  if (event->type == IWE_KEY_DOWN || event->type == IWE_KEY_UP) {
    for (int32_t i = 0; i < kHeldCount; ++i) {
      // Key down sets the flag and key up clears it, so a held key acts on every update, whether
      // or not its down event repeats.
      if (kHeldKeys[i] == event->code) held[i] = event->type == IWE_KEY_DOWN;
    }
    if (event->type == IWE_KEY_UP && event->code == kKeyEscape) return IWR_DELETE_STOP;
  }
  return IWR_HANDLED;
}

IoWinResult MeshViewer::update() {
  step();
  return IWR_HANDLED;
}

// Each call moves by fixed amounts without regard to elapsed time, so the speed follows the update
// rate.
void MeshViewer::step() {
  if (held[kPad4]) yaw -= kTurn;
  if (held[kPad6]) yaw += kTurn;
  if (held[kPad2]) pitch -= kTurn;
  if (held[kPad8]) pitch += kTurn;
  if (held[kPad1]) roll -= kTurn;
  if (held[kPad3]) roll += kTurn;
  if (held[kPad9]) distance -= radius / 10.0f;
  if (held[kPad7]) distance += radius / 10.0f;
  distance = std::clamp(distance, kMinRadii * radius, kMaxRadii * radius);
  // The mesh turns about the centre of its extent, which sits at the zero point.
  mesh->resetOrientation();
  // The angles are running totals applied to a fresh orientation, so turns do not pile up on the
  // previous frame's rotation.
  mesh->rotate(yaw, pitch, roll);
  Xform& local = mesh->localTransform();
  local.m[3] = local.m[7] = local.m[11] = 0.0f;
  // The world transform must hold the new rotation before the centre is turned by it. Moving the
  // mesh by the negated result brings its centre to the origin: unrotated, a centre of (0, 0, 2)
  // gives an offset of (0, 0, -2).
  mesh->updateWorldTransform();
  Vector centre;
  mesh->getWorld().rotateVector(mesh->getCenter(), centre);
  local.m[3] = -centre.x;
  local.m[7] = -centre.y;
  local.m[11] = -centre.z;
  mesh->updateWorldTransform();
  for (int32_t c = 0; c < 3; ++c) {
    // Each colour has a raise key and a lower key side by side in Held, so stepping by two picks
    // the pair: c = 1 reads W and S here, T and G below.
    raise(ambient[c], held[kQ + 2 * c], held[kA + 2 * c], kColourStep);
    raise(directional[c], held[kR + 2 * c], held[kF + 2 * c], kColourStep);
  }
  setLight(ambientLight, ambient);
  setLight(directionalLight, directional);
  // Unlike the mesh, the light is turned from where it stands, so its orientation itself carries
  // the sum of all turns.
  if (held[kUp]) directionalLight->pitch(-kTurn);
  if (held[kDown]) directionalLight->pitch(kTurn);
  if (held[kLeft]) directionalLight->yaw(-kTurn);
  if (held[kRight]) directionalLight->yaw(kTurn);
  directionalLight->updateWorldTransform();
}

void MeshViewer::draw() {
  camera->resetOrientation();
  Xform& local = camera->localTransform();
  local.m[3] = 0.0f;
  local.m[7] = 0.0f;
  // The mesh is centred on the origin, so backing off along z alone sets the viewing distance.
  local.m[11] = -distance;
  camera->updateWorldTransform();
  camera->makeCurrent();
  camera->render(true);
  Font* font = LanguageManager::getFont(kFont, 255, 255, 255);
  // Without the font only the captions are lost; the scene is already rendered.
  if (font == nullptr) return;
  const int32_t width = GL::getScreenWidth();
  const int32_t height = GL::getScreenHeight();
  // Centred by its pixel width: 100 pixels of text on a 640 by 480 screen start at x 270, y 30.
  font->putStrAt("Object Viewer", (width - font->pixelWidth("Object Viewer")) / 2, height / 16);
  font->putStrAt(name, (width - font->pixelWidth(name)) / 2, height / 8);
}
