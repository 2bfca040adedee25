/*
 * Runs a window that turns sets of 3D objects in front of one camera. The constructor builds
 * everything once: four object lists share the same three lights, and changing the view only swaps
 * the list the camera holds. update() turns the current view's objects, and draw() renders them
 * and writes the text lines. Key presses set the wanted view and fog; the fog reaches the
 * rasterizer in draw(), when it differs from what was sent last. The page, not its lists, deletes
 * the objects and lights.
 */
#include "game/frontend/ScenePage.h"

#include <cstdio>

#include "engine/engine/MemoryManager.h"
#include "engine/graphics/Appearance.h"
#include "engine/graphics/AppearanceInstance.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/CompositeAppearance.h"
#include "engine/graphics/GL.h"
#include "engine/graphics/Light.h"
#include "engine/graphics/ObjectList.h"
#include "engine/ui/Font.h"
#include "engine/ui/IoWinEvent.h"
#include "engine/ui/IoWinManager.h"
#include "engine/ui/LanguageManager.h"
#include "platform/win95/Clock.h"

namespace {

// DirectInput scan codes.
constexpr int32_t kKeyEscape = 1;
constexpr int32_t kKeyF = 33;
constexpr int32_t kKeySpace = 57;
constexpr int32_t kKeyLeft = 203;
constexpr int32_t kKeyRight = 205;

constexpr const char* kFont = "terminal";
constexpr int32_t kMargin = 8;
constexpr int32_t kTitleY = 6;
constexpr int32_t kStatisticsFromBottom = 18;
// The fullest view is the asteroid field: 24 objects and three lights, 27 entries.
constexpr int32_t kListCapacity = 64;
constexpr int32_t kCameraLists = 2;
// The fog's colour: a dark blue, as space would be.
constexpr int32_t kFogRed = 16;
constexpr int32_t kFogGreen = 20;
constexpr int32_t kFogBlue = 40;

}  // namespace

void ScenePage::open() { new (MM_HERE) ScenePage; }

// build() must come before showView(), which indexes views. The push comes last, so the window
// stack receives a finished page.
ScenePage::ScenePage() : IoWin(kWindowName) {
  camera = new (MM_HERE) Camera(kCameraLists);
  build();
  showView(0);
  IoWinManager::push(this);
}

// Fog is rasterizer state that outlives the page, so it is switched off if it was left on. The
// camera goes before the lists it may still hold, and the lists before the objects and lights they
// point at.
ScenePage::~ScenePage() {
  if (fogSent) sendFog(false);
  delete camera;
  for (View& view : views) delete view.list;
  for (Object* object : objects) delete object;
  for (Light* light : lights) delete light;
}

// Enters the new object in three places: objects, which owns it; the view's list, which the camera
// draws; and the view's spins, which update() turns. The rates are per second, as update()
// multiplies them by the frame time.
Object* ScenePage::place(View& view, const char* appearance, float x, float y, float z, float yawRate,
                         float pitchRate) {
  auto* object = new (MM_HERE) Object(OBJECT_PLAIN, appearance, nullptr, 0);
  object->move(x, y, z);
  if (object->getAppearance() != nullptr) object->getAppearance()->prepareTextures();
  objects.push_back(object);
  view.list->insert(object);
  view.spins.push_back({object, yawRate, pitchRate});
  return object;
}

void ScenePage::build() {
  // Lights shared by every view: a dim ambient, a white light from the
  // upper left, and an orange point light lighting each vertex.
  const float ambientColor[4] = {0.22f, 0.22f, 0.26f, 0.22f};
  const float sunColor[4] = {0.95f, 0.92f, 0.85f, 0.9f};
  const float lampColor[4] = {1.0f, 0.55f, 0.2f, 0.6f};
  auto* ambient = new (MM_HERE) Light(Light::kAmbient, ambientColor, 0.0f);
  auto* sun = new (MM_HERE) Light(Light::kDirectional, sunColor, 0.0f);
  const Vector up(0.0f, 1.0f, 0.0f);
  Vector along(0.45f, -0.55f, 0.7f);
  along.normalize();
  sun->lookAt(nullptr, &up, &along);
  auto* lamp = new (MM_HERE) Light(Light::kPointPerVertex, lampColor, 40.0f);
  lamp->move(-6.0f, 4.0f, 20.0f);
  lights = {ambient, sun, lamp};

  const char* const titles[kViewCount] = {"models", "detail levels", "asteroids in fog", "translucency"};
  for (const char* title : titles)
    views.push_back(View{title, new (MM_HERE) ObjectList(kListCapacity, 0, true, true, title), {}});
  // The same three lights go into all four lists, so no list may delete its contents; the
  // destructor deletes each light once through lights.
  for (View& view : views)
    for (Light* light : lights) view.list->insert(light);

  // References into views are taken only after the last push_back, because a growing vector moves
  // its elements and would leave them dangling.
  View& models = views[0];
  place(models, "cube", -7.0f, 3.5f, 22.0f, 0.7f, 0.4f);
  place(models, "hull", 3.0f, -1.0f, 34.0f, 0.5f, 0.15f);
  place(models, "missile", -8.0f, -4.0f, 24.0f, 1.2f, 0.0f);
  place(models, "blinker", 9.0f, 6.0f, 30.0f, 0.3f, 0.0f);
  place(models, "pulsar", -2.0f, 7.0f, 28.0f, 0.9f, 0.6f);

  View& detail = views[1];
  place(detail, "hull", -9.0f, -5.0f, 50.0f, 0.4f, 0.0f);
  place(detail, "hull", 10.0f, 0.0f, 110.0f, 0.4f, 0.0f);
  place(detail, "hull", 40.0f, 10.0f, 400.0f, 0.4f, 0.0f);
  place(detail, "hull", -150.0f, 40.0f, 1200.0f, 0.4f, 0.0f);

  View& field = views[2];
  // The remainders scatter the field the same way on every run: x stays within -44 to 44, y within
  // -18 to 18, and z runs from 30 to 1065 in steps of 45. For i = 1, 37 % 23 = 14 gives x = 12, 17
  // % 13 = 4 gives y = -6, and z is 75. Every third one is a boulder, with a pitch rate of 0.
  for (int32_t i = 0; i < 24; ++i) {
    const float x = float((i * 37) % 23 - 11) * 4.0f;
    const float y = float((i * 17) % 13 - 6) * 3.0f;
    const float z = 30.0f + float(i) * 45.0f;
    place(field, i % 3 == 0 ? "boulder" : "asteroid", x, y, z, 0.2f + float(i % 5) * 0.1f, 0.1f * float(i % 3));
  }

  View& glass = views[3];
  place(glass, "hull", 0.0f, 0.0f, 45.0f, 0.3f, 0.1f);
  place(glass, "bubble", 0.0f, 0.0f, 45.0f, -0.2f, 0.0f);
  Object* ghost = place(glass, "cube", -12.0f, 2.0f, 30.0f, 0.8f, 0.5f);
  auto* instance = new (MM_HERE) AppearanceInstance("cube", 2.0f);
  instance->translucent = 1;
  instance->translucency = 140;
  // update() asks the object for its appearance each frame and keeps no pointer to it, so it can
  // be replaced after place().
  ghost->setAppearance(instance);
  place(glass, "asteroid", 14.0f, -3.0f, 60.0f, 0.3f, 0.2f);
}

// Resets the fog to the view's own setting, so a choice made with F lasts only until the view
// changes. The constructor's call asks to remove a list that was never added, which
// removeObjectList() has to accept.
void ScenePage::showView(int32_t index) {
  if (!views.empty()) camera->removeObjectList(views[size_t(current)].list);
  current = index;
  camera->addObjectList(views[size_t(current)].list);
  fog = current == 2;
}

void ScenePage::sendFog(bool on) {
  GL* gl = GL::current();
  // Leaving before fogSent changes makes draw() try again on a later frame.
  if (gl == nullptr) return;
  GLFogControl data;
  data.on = on ? 1 : 0;
  data.density = kFogDensity;
  data.r = kFogRed;
  data.g = kFogGreen;
  data.b = kFogBlue;
  gl->control(GL_CONTROL_FOG, &data);
  fogSent = on;
}

IoWinResult ScenePage::processEvent(IoWinEvent* event) {
  if (event->type == IWE_SHUTDOWN) return IWR_DELETE_PASS;
  if (event->type != IWE_KEY_DOWN) return IWR_HANDLED;
  switch (event->code) {
    case kKeyEscape:
      return IWR_DELETE_STOP;
    case kKeySpace:
    case kKeyRight:
      showView((current + 1) % kViewCount);
      break;
    case kKeyLeft:
      // Adding kViewCount - 1 instead of subtracting 1 keeps the remainder from going negative:
      // from view 0, (0 + 3) % 4 = 3.
      showView((current + kViewCount - 1) % kViewCount);
      break;
    case kKeyF:
      fog = !fog;
      break;
    default:
      break;
  }
  return IWR_HANDLED;
}

IoWinResult ScenePage::update() {
  const float dt = Clock::frameTime();
  clock += dt;
  // Only the shown view advances; the others keep their angles and go on from there when shown
  // again.
  for (Spin& spin : views[size_t(current)].spins) {
    spin.yaw += spin.yawRate * dt;
    spin.pitch += spin.pitchRate * dt;
    spin.object->setOrientation(spin.yaw, spin.pitch, 0.0f);
    // Animations run with their object's step.
    spin.object->alter(dt);
    Appearance* appearance = spin.object->getAppearance();
    // The step appearance shows its steps over and over.
    if (appearance != nullptr && appearance->getType() == APPEARANCE_STEP) {
      auto* steps = static_cast<StepAppear*>(appearance);
      if (steps->getStep() >= steps->getChildCount()) steps->restart();
    }
  }
  return IWR_HANDLED;
}

void ScenePage::draw() {
  GL* gl = GL::current();
  if (gl == nullptr) return;
  const int32_t width = GL::getScreenWidth();
  const int32_t height = GL::getScreenHeight();
  camera->fitViewportToScreen();
  // Sent before the render, so that a change shows in this very frame.
  if (fog != fogSent) sendFog(fog);

  // Without the reset the counts in the bottom line would not be those of this frame alone.
  camera->resetStatistics();
  camera->render(true);
  if (current == 3) {
    // A wash over the lower right corner.
    GLRectWashControl wash{width - 150, height - 110, width - 20, height - 40, 255, 60, 40, 150};
    gl->control(GL_CONTROL_RECT_WASH, &wash);
  }

  Font* font = LanguageManager::getFont(kFont, 255, 255, 255);
  char line[200];
  std::snprintf(line, sizeof line, "%d/%d  %s%s  (Space: next, F: fog)", int(current + 1), int(kViewCount),
                views[size_t(current)].title, fog ? "  [fog]" : "");
  font->putStrAt(line, kMargin, kTitleY);
  std::snprintf(line, sizeof line, "objects %d  faces drawn %d  culled %d  clipped %d  deferred %d  dots %d",
                int(camera->getStatistic(Camera::kStatObjectsAdded)), int(camera->getStatistic(Camera::kStatFacesDrawn)),
                int(camera->getStatistic(Camera::kStatFacesCulled)), int(camera->getStatistic(Camera::kStatFacesClipped)),
                int(camera->getStatistic(Camera::kStatTranslucentDeferred)),
                int(camera->getStatistic(Camera::kStatFarDots)));
  font->putStrAt(line, kMargin, height - kStatisticsFromBottom);
}
