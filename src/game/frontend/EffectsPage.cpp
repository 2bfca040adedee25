/*
 * Shows one sample of each of a set of graphics effects at fixed places in front of a slowly
 * drifting camera. The constructor places every sample through one helper, which records it both
 * in the camera's list and in the page's own vector; update ages them all and renews the two that
 * run out, the burst and the shockwave. Draw renders the list, then the debug marks, then a status
 * line. The particle samples exist only when the particle pool was installed before the page
 * opened.
 */
#include "game/frontend/EffectsPage.h"

#include <cmath>
#include <cstdio>

#include "engine/engine/FileName.h"
#include "engine/engine/Iff.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/DebugPrim.h"
#include "engine/graphics/GL.h"
#include "engine/graphics/LensFlare.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/ObjectList.h"
#include "engine/graphics/QuadAppear.h"
#include "engine/graphics/SpaceDust.h"
#include "engine/graphics/WireGrid.h"
#include "engine/ui/Font.h"
#include "engine/ui/IoWinEvent.h"
#include "engine/ui/IoWinManager.h"
#include "engine/ui/LanguageManager.h"
#include "platform/win95/Clock.h"

namespace {

// DirectInput scan codes.
constexpr int32_t kKeyEscape = 1;
constexpr int32_t kKeyD = 32;
constexpr int32_t kKeySpace = 57;

constexpr const char* kFont = "terminal";
constexpr const char* kTypesFile = "effects";
constexpr int32_t kMargin = 8;
constexpr int32_t kTitleY = 6;
// The constructor places twelve objects, or eleven without the particle pool, well within this
// size.
constexpr int32_t kListCapacity = 32;
// The effect factory's materials and the placeholders' rings, spark and flares.
constexpr int32_t kFlash = 5000;
constexpr int32_t kPuff = 4000;
constexpr int32_t kMarker = 6000;
constexpr int32_t kRibbon = 4500;
constexpr int32_t kSmoke = 4400;
constexpr int32_t kSpark = 7100;
constexpr int32_t kRing = 500;
constexpr int32_t kFirstFlare = 800;
constexpr int32_t kFireSprite = 300;
constexpr int32_t kFireSprites = 4;
constexpr int32_t kSpriteCacheOffset = 8000;
// The shockwave grows this much a frame and starts again past kWaveLimit.
constexpr float kWaveGrowth = 0.35f;
constexpr float kWaveLimit = 30.0f;

// The wire grid drawn in the camera's pass like any other shape.
class GridShape : public Appearance {
 public:
  // A square of 120 by 120 units lying level at y -22, from z 20 to z 140.
  GridShape()
      : Appearance(APPEARANCE_MESH, nullptr, 1.0f),
        grid(Vector(-60, -22, 20), Vector(60, -22, 20), Vector(-60, -22, 140), Vector(60, -22, 140), 12) {
    grid.markers = 1;
  }
  // Neither the camera nor the transform is passed on: the grid is drawn from its own corner
  // points, so moving the object would not move it.
  void render(Camera*, const Xform*) override { grid.render(); }

 private:
  CWireGrid grid;
};

}  // namespace

void EffectsPage::open() { new (MM_HERE) EffectsPage; }

EffectsPage::EffectsPage() : IoWin(kWindowName) {
  camera = new (MM_HERE) Camera(1);
  list = new (MM_HERE) ObjectList(kListCapacity, 0, true, true, "effects");
  camera->addObjectList(list);
  // The page installs the debug pool only if nobody has, and remembers that, so the destructor
  // removes no pool that others still use.
  if (!DebugPrim::poolInstalled()) {
    DebugPrim::installPool();
    ownDebugPool = true;
  }
  if (Particle::poolInstalled()) {
    // Preloads materials 8300 to 8303: the first sprite 300, plus the cache offset 8000, plus 0 to
    // 3.
    for (int32_t i = 0; i < kFireSprites; ++i) Particle::preloadMaterial(kFireSprite + kSpriteCacheOffset + i);
    loadTypes();
  }

  place(new (MM_HERE) GridShape, 0.0f, 0.0f, 0.0f);
  place(new (MM_HERE) SpaceDust(camera, 0.4f), 0.0f, 0.0f, 0.0f);
  // Placed without an appearance, so that the object exists for draw's marks even when there is no
  // particle pool; startBurst fills it in.
  burst = place(nullptr, -14.0f, 4.0f, 60.0f);
  if (Particle::poolInstalled()) {
    // Relies on loadTypes having run, since the system is built on a type from that array.
    Object* plume = place(new (MM_HERE) ParticleSystem(&types[1]), 22.0f, -8.0f, 75.0f);
    static_cast<ParticleSystem*>(plume->getAppearance())->driftVelocity = Vector(0.0f, 4.0f, 0.0f);
    startBurst();
  }

  auto* flashQuad = new CQuadAppear(kFlash, 9.0f);
  flashQuad->orientation = CQuadAppear::kScreenAligned;
  flash = place(flashQuad, 2.0f, 12.0f, 55.0f);
  auto* puff = new CQuadAppear(kPuff, 6.0f);
  puff->orientation = CQuadAppear::kUpright;
  place(puff, 13.0f, 9.0f, 50.0f);
  place(new CQuadAppear(kMarker, 5.0f), -9.0f, 13.0f, 48.0f);
  auto* smoke = new CQuadAppear(kSmoke, 7.0f);
  smoke->translucent = 1;
  smoke->translucency = 120;
  place(smoke, 26.0f, 6.0f, 62.0f);
  place(new CQuadAppear(kSpark, 3.0f), -24.0f, 12.0f, 58.0f);

  auto* ring = new (MM_HERE) ShockwaveAppearance(kRing, kWaveGrowth);
  ring->translucent = 1;
  ring->translucency = 60;
  wave = place(ring, 0.0f, -12.0f, 70.0f);
  wave->pitch(-0.35f);

  Object* ribbon = place(new (MM_HERE) TrailAppearance(kRibbon, 1.2f, 26.0f), -34.0f, -6.0f, 52.0f);
  ribbon->yaw(1.2f);

  auto* record = new (MM_HERE) GLSpriteControl;
  for (int32_t i = 0; i < 4; ++i) {
    // The same pointers are kept twice: the flare's record uses them, and the vector lets the
    // destructor release each one.
    flareMaterials.push_back(Material::find(uint32_t(kFirstFlare + i)));
    record->materials[i] = flareMaterials.back();
  }
  place(new (MM_HERE) LensFlare(GL_CONTROL_SPRITE, record), -600.0f, 380.0f, 2400.0f);

  // The page is pushed last, when everything that update and draw use is in place.
  IoWinManager::push(this);
}

EffectsPage::~EffectsPage() {
  // The camera and the list go before the objects they refer to, and the materials are released
  // only after the flare that uses them is deleted.
  delete camera;
  delete list;
  for (Object* object : objects) delete object;
  for (Material* material : flareMaterials) Material::release(material);
  if (ownDebugPool) DebugPrim::removePool();
}

Object* EffectsPage::place(Appearance* appearance, float x, float y, float z) {
  auto* object = new (MM_HERE) Object(OBJECT_PLAIN, nullptr, nullptr, 0);
  object->move(x, y, z);
  // Textures are prepared here, at placing, and not when the sample is first drawn; a null
  // appearance leaves a bare object.
  if (appearance != nullptr) {
    object->setAppearance(appearance);
    appearance->prepareTextures();
  }
  objects.push_back(object);
  list->insert(object);
  return object;
}

void EffectsPage::loadTypes() {
  Iff iff(FileName(FT_GAME, kTypesFile).get(), 0);
  if (!iff.enterForm()) {
    Fatal("EffectsPage::loadTypes - (DB) no FORM EFCT\n");
    return;
  }
  // The types are read one after another, so their order in the file matters: the first drives the
  // burst, the second the plume.
  for (ParticleSystemType& type : types) {
    type.load(iff);
    type.checkMaterials(kWindowName);
  }
}

ParticleSystem* EffectsPage::getBurst() const {
  // The cast holds because startBurst alone gives this object an appearance, and it is always a
  // ParticleSystem.
  return burst != nullptr ? static_cast<ParticleSystem*>(burst->getAppearance()) : nullptr;
}

void EffectsPage::startBurst() {
  // Space reaches this function even when no pool is installed, so the check is needed here too.
  if (!Particle::poolInstalled()) return;
  burst->setAppearance(new (MM_HERE) ParticleSystem(&types[0]));
  burstAge = 0.0f;
}

IoWinResult EffectsPage::processEvent(IoWinEvent* event) {
  // Shutdown closes the page and passes the event on, while Escape closes it and stops the event
  // there.
  if (event->type == IWE_SHUTDOWN) return IWR_DELETE_PASS;
  if (event->type != IWE_KEY_DOWN) return IWR_HANDLED;
  switch (event->code) {
    case kKeyEscape:
      return IWR_DELETE_STOP;
    case kKeySpace:
      startBurst();
      break;
    case kKeyD:
      streaks = !streaks;
      break;
    default:
      break;
  }
  return IWR_HANDLED;
}

IoWinResult EffectsPage::update() {
  // One frame time drives everything below, so the samples, the materials and the camera keep in
  // step.
  const float dt = Clock::frameTime();
  clock += dt;
  burstAge += dt;
  Material::advanceClock(dt);
  // The camera drifts from side to side, so the dust streaks.
  camera->localTransform().m[3] = 6.0f * std::sin(clock * 0.6f);
  // The two sines run at different rates, about 10.5 seconds a swing sideways and 18 in depth, so
  // the path does not simply repeat with each swing.
  camera->localTransform().m[11] = 3.0f * std::sin(clock * 0.35f);
  camera->updateWorldTransform();
  // Every object ages before the ring's size is read below, so its fading fits the size drawn in
  // this frame.
  for (Object* object : objects) object->alter(dt);
  auto* ring = static_cast<ShockwaveAppearance*>(wave->getAppearance());
  // Fades the ring as it grows: 60 at size 0, 155 at size 15 and 250 at the limit of 30.
  ring->translucency = int32_t(60.0f + 190.0f * ring->getSize() / kWaveLimit);
  if (ring->getSize() > kWaveLimit) {
    auto* fresh = new (MM_HERE) ShockwaveAppearance(kRing, kWaveGrowth);
    fresh->translucent = 1;
    wave->setAppearance(fresh);
  }
  ParticleSystem* system = getBurst();
  // A burst is renewed when it has died out or has run its time, whichever comes first; without a
  // particle pool there is no system to test.
  if (system != nullptr && (!system->isAlive() || burstAge > kBurstSeconds)) startBurst();
  return IWR_HANDLED;
}

void EffectsPage::draw() {
  GL* gl = GL::current();
  if (gl == nullptr) return;
  camera->fitViewportToScreen();

  // Marks around the burst and the flash, drawn once after the 3D pass.
  const auto positionOf = [](const Object* object) {
    Vector at;
    object->getWorld().getPosition(at);
    return at;
  };
  // These calls only queue the marks; they appear when DebugPrimManager renders them after the
  // scene.
  DebugPrim::add(DebugPrim::kCircle, GL::packRGB(255, 80, 80), 40, 0, positionOf(burst));
  DebugPrim::add(DebugPrim::kRectangle, GL::packRGB(80, 255, 255), 60, 60, positionOf(flash));
  camera->resetStatistics();
  // The flag is static and so shared by all dust; it is set just for this render and cleared at
  // once, so that other views do not take over the page's choice.
  SpaceDust::drawStreaks = streaks;
  camera->render(true);
  SpaceDust::drawStreaks = false;
  DebugPrimManager::render(camera);

  Font* font = LanguageManager::getFont(kFont, 255, 255, 255);
  char line[200];
  // The face count is read after the render and was reset before it, so it covers this frame
  // alone.
  std::snprintf(line, sizeof line, "effects  particles %d  faces %d  (Space: burst, D: streaks%s)",
                int(Particle::poolUsedCount()), int(camera->getStatistic(Camera::kStatFacesDrawn)),
                streaks ? " on" : " off");
  font->putStrAt(line, kMargin, kTitleY);
}
