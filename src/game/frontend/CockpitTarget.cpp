/*
 * Renders one of three cameras into a small viewport of the cockpit. The constructor builds the
 * cameras, the light and the target list, then reads the viewport from the form. On each frame
 * update handles the toggle messages, picks the camera and places it; draw renders whatever update
 * picked, and nothing when activeCamera is null. The missile view comes first, then the rear view,
 * then the target. The target camera has a list of its own holding the light and at most one
 * target, which showTarget keeps in step with the watch pointer shownTarget.
 */
#include "game/frontend/CockpitTarget.h"

#include <numbers>

#include "engine/engine/ControlMessageQueue.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/GL.h"
#include "engine/graphics/LensFlare.h"
#include "engine/graphics/Light.h"
#include "engine/graphics/ObjectList.h"
#include "engine/graphics/Vector.h"
#include "engine/graphics/Xform.h"
#include "engine/ui/Font.h"
#include "engine/ui/LanguageManager.h"
#include "engine/ui/LanguageSection.h"
#include "engine/ui/String.h"
#include "game/flight/Cargo.h"
#include "game/flight/DustCamera.h"
#include "game/flight/MissileCameraSequence.h"
#include "game/flight/Ship.h"
#include "game/flight/SpaceflightWorld.h"
#include "game/frontend/CPlaqueManager.h"
#include "game/frontend/Cockpit.h"
#include "game/frontend/GaugeForm.h"
#include "game/frontend/Options.h"
#include "game/frontend/WorldCentre.h"

namespace {

constexpr uint32_t kVcam = iffTag("VCAM");
constexpr const char* kLoader = "CockpitTarget::CockpitTarget";
constexpr int32_t kTargetListCapacity = 2;
constexpr float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr float kPi = std::numbers::pi_v<float>;

// The translation is the fourth element of each row of four, so writing these three leaves the
// rotation as it was.
void setPosition(Xform& transform, const Vector& position) {
  transform.m[3] = position.x;
  transform.m[7] = position.y;
  transform.m[11] = position.z;
}

}  // namespace

CockpitTarget::CockpitTarget(Cockpit* owner, Iff& iff) : Gauge(owner) {
  MissileCameraSequence::setCockpitMissile(nullptr);
  targetCamera = new (MM_HERE) Camera(1);
  targetCamera->setName("cockpit target camera");
  targetList = new (MM_HERE) ObjectList(kTargetListCapacity, 0, false, false, "cockpit target list");
  light = new (MM_HERE) Light(Light::kDirectional, kWhite, 0.0f);
  // The light goes in first and takes one of the two places; the other is for the target that
  // showTarget inserts.
  targetList->insert(light);
  targetCamera->addObjectList(targetList);
  missileCamera = new (MM_HERE) DustCamera(kDustLists, kDustDensity);
  missileCamera->setName("cockpit missile camera");
  SpaceflightWorld::attachCamera(missileCamera);
  rearCamera = new (MM_HERE) DustCamera(kDustLists, kDustDensity);
  rearCamera->setName("cockpit rear camera");
  SpaceflightWorld::attachCamera(rearCamera);
  // The rear camera sits at the ship's own position, so the ship itself is left out of its
  // picture.
  rearCamera->setIgnoredObject(getShip());
  if (owner != nullptr) messageQueue = owner->getMessageQueue();
  font = LanguageManager::getFont(kFontName, 255, 255, 255);
  if (font == nullptr) {
    Fatal("CockpitTarget::CockpitTarget: cannot get font <%s>.\n", kFontName);
  } else {
    font->setProportional(true);
    font->setSpaceAdvance(8);
    font->setDrawAlpha(1);
  }
  section = LanguageManager::loadSection(kSpaceflightFile, kSpaceflightSection, 0, false, false);
  if (section == nullptr)
    Fatal("CockpitTarget::CockpitTarget: cannot get languageSection <%s>.\n", kSpaceflightSection);
  // The form has to be read before the viewports are set, because it supplies the four vcam
  // corners they use.
  readForm(iff);
  targetCamera->setViewport(vcamX0, vcamY0, vcamX1, vcamY1);
  missileCamera->setViewport(vcamX0, vcamY0, vcamX1, vcamY1);
  rearCamera->setViewport(vcamX0, vcamY0, vcamX1, vcamY1);
}

CockpitTarget::~CockpitTarget() {
  // The list refers to the target; it owns nothing but is emptied first.
  targetList->clear(false);
  // The camera goes before the list it was given, and the list before the light it refers to, so
  // neither is left holding a deleted object.
  delete targetCamera;
  targetCamera = nullptr;
  delete targetList;
  targetList = nullptr;
  delete light;
  light = nullptr;
  delete missileCamera;
  missileCamera = nullptr;
  delete rearCamera;
  rearCamera = nullptr;
  shownTarget.set(nullptr);
}

Gauge* CockpitTarget::create(Cockpit* cockpit, Iff& iff) { return new (MM_HERE) CockpitTarget(cockpit, iff); }

void CockpitTarget::readForm(Iff& iff) {
  if (!GaugeForm::enter(iff, kLoader)) return;
  GaugeForm::readView(iff, kLoader, *this);
  GaugeForm::readQuads(iff, kLoader, *this);
  // The offsets count from the rectangle VIEW has just set.
  int32_t offsets[kVcamValues] = {};
  if (GaugeForm::readInts(iff, kLoader, kVcam, offsets, kVcamValues)) {
    // The sum is made in unsigned arithmetic, so an extreme offset wraps instead of overflowing a
    // signed integer. With x1 at 100, an offset of 8 gives 108.
    vcamX0 = int32_t(uint32_t(offsets[0]) + uint32_t(x1));
    vcamY0 = int32_t(uint32_t(offsets[1]) + uint32_t(y1));
    vcamX1 = int32_t(uint32_t(offsets[2]) + uint32_t(x1));
    vcamY1 = int32_t(uint32_t(offsets[3]) + uint32_t(y1));
  }
  iff.exitForm();
}

void CockpitTarget::readMessages() {
  if (messageQueue == nullptr) return;
  // The states are remembered so that a notice goes out only when the whole pass changed a view.
  // Two missile messages in one pass flip the bit twice, leave it as it was and announce nothing.
  const uint8_t missileBefore = missileView;
  const uint8_t rearBefore = rearView;
  messageQueue->rewind();
  for (; !messageQueue->atEnd(); messageQueue->next()) {
    int32_t id = 0;
    float value = 0.0f;
    intptr_t data = 0;
    messageQueue->get(&id, &value, &data);
    // An entry that carries data is passed over, even when its id is one of the two toggles.
    if (data != 0) continue;
    if (id == kMessageMissileView) missileView ^= 1;
    if (id == kMessageRearView) rearView ^= 1;
  }
  const String* speaker = section != nullptr ? section->getStr(kSpeakerString) : nullptr;
  const String name = speaker != nullptr ? *speaker : String("");
  if (missileView != missileBefore)
    CPlaqueManager::addMessageString(name, String(missileView != 0 ? kMissileOn : kMissileOff), kNoticeSeconds);
  if (rearView != rearBefore)
    CPlaqueManager::addMessageString(name, String(rearView != 0 ? kRearOn : kRearOff), kNoticeSeconds);
}

void CockpitTarget::showTarget(Object* target) {
  // A destroyed target left its pointer in the list: drop it without
  // touching it (the list's remove would read its id).
  if (shownTarget.get() == nullptr && targetList->getCount() > 1) {
    targetList->clear(false);
    targetList->insert(light);
  }
  Object* shown = getShownTarget();
  if (target == shown) return;
  // The old target has to leave the list before the watch pointer is set to the new one, since
  // that pointer is what identifies it. This also keeps the list within its capacity of two.
  if (shown != nullptr) targetList->remove(shown, false, false);
  shownTarget.set(target);
  if (target != nullptr) targetList->insert(target);
}

// Looks at the target from the ship's side. The camera starts with the ship's transform, turns by
// the heading and pitch of the target's centre as seen from the ship, and is then moved close to
// the target. The centre must be converted before the turns, while the transform is still the
// ship's.
void CockpitTarget::placeTargetCamera(Object* ship, Object* target) {
  Xform& transform = targetCamera->localTransform();
  transform = ship->getWorld();
  const Vector centre = worldCentre(target);
  Vector local;
  transform.inverseTransformPoint(centre, local);
  transform.rotateY(local.heading());
  transform.rotateX(local.pitch());
  Vector forward;
  transform.getForward(forward);
  Vector eye = centre;
  // After the turns, forward points at the target, so stepping back along it keeps the target
  // centred. A radius of 50 puts the eye 100 away.
  forward *= 2.0f * target->getRadius();
  eye -= forward;
  setPosition(transform, eye);
  targetCamera->updateWorldTransform();
  // The light copies the camera's transform, so its direction follows the view and not the ship.
  light->localTransform() = transform;
  light->updateWorldTransform();
}

void CockpitTarget::update(float) {
  if (Options::applied.varCameraVDU == 0) {
    shown = 0;
    activeCamera = nullptr;
    return;
  }
  shown = 1;
  readMessages();
  // The choice is made afresh on each update. A return before a camera is picked leaves null here,
  // and draw then shows nothing.
  activeCamera = nullptr;
  Ship* ship = getShip();
  if (ship == nullptr) {
    showTarget(nullptr);
    return;
  }
  Object* missile = MissileCameraSequence::getCockpitMissile();
  // The toggle stays on when no missile is in flight; the display then falls through to the rear
  // or target view, and returns to the missile view once a missile is followed again.
  if (missileView != 0 && missile != nullptr) {
    Xform& transform = missileCamera->localTransform();
    transform.setIdentity();
    setPosition(transform, worldCentre(missile));
    Vector forward;
    missile->getWorld().getForward(forward);
    // The camera is built from identity with heading and pitch alone, so the missile's roll does
    // not turn the picture.
    transform.rotateY(forward.heading());
    transform.rotateX(forward.pitch());
    missileCamera->updateWorldTransform();
    missileCamera->setIgnoredObject(missile);
    activeCamera = missileCamera;
    mode = kMissileMode;
    return;
  }
  if (rearView != 0) {
    Xform& transform = rearCamera->localTransform();
    transform = ship->getWorld();
    // Half a turn about the ship's own Y axis looks backwards while keeping its position.
    transform.rotateY(kPi);
    rearCamera->updateWorldTransform();
    rearCamera->setIgnoredObject(ship);
    activeCamera = rearCamera;
    mode = kRearMode;
    return;
  }
  SpaceObject* target = ship->getTarget().getTarget();
  if (target == nullptr || target == ship) {
    // Nothing to show: the list keeps no target, least of all a gone one.
    showTarget(nullptr);
    return;
  }
  mode = kTargetMode;
  activeCamera = targetCamera;
  showTarget(target);
  placeTargetCamera(ship, target);
}

void CockpitTarget::draw() {
  GL* gl = GL::current();
  if (shown == 0 || activeCamera == nullptr || gl == nullptr) return;
  drawQuads();
  // The backdrop is painted before the camera renders over it: dark blue for the target view,
  // black for the other two.
  gl->drawRect(vcamX0, vcamY0, vcamX1, vcamY1, mode == kTargetMode ? GL::packRGB(0, 0, 32) : GL::packRGB(0, 0, 0),
               true);
  // Lens flares are held back for this small view. The flag is cleared afterwards only if it was
  // set here, so a suppression already in force survives.
  const bool raised = !LensFlare::suppressed;
  if (raised) LensFlare::suppressed = true;
  activeCamera->render(true);
  if (raised) LensFlare::suppressed = false;
  if (mode == kTargetMode) drawCargoLines();
}

void CockpitTarget::drawCargoLines() {
  Ship* ship = getShip();
  if (ship == nullptr) return;
  // The cast gives null both for no target and for a target that is not cargo, so neither adds
  // lines.
  const Cargo* cargo = dynamic_cast<const Cargo*>(ship->getTarget().getTarget());
  if (cargo == nullptr) return;
  // With x1 at 100 and y2 at 200, the title stands at (104, 184) and the contents at (120, 192).
  section->putStrAt(kCargoString, x1 + kCargoTitleX, y2 - kCargoTitleRise, font);
  const String* contents = cargo->isCollected() ? section->getStr(cargo->getMessageId()) : nullptr;
  // Until it is identified, or when its text is missing, the contents stay dashes.
  if (contents != nullptr) {
    font->putStrAt(*contents, x1 + kCargoContentsX, y2 - kCargoContentsRise);
  } else {
    font->putStrAt(kUnidentified, x1 + kCargoContentsX, y2 - kCargoContentsRise);
  }
}
