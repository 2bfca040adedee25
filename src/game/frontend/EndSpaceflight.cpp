/*
 * Runs the screens that take over when a flight ends by death, ejection, a change of sides or an
 * abort. The base constructor links the screen into a live list, asks once for the end of the
 * flight, loads the shared menu and pushes the window. The death and eject screens then turn frame
 * time into fixed steps that drive a phase machine, while the traitor screen has its menu up at
 * once. Leaving goes through the closing mark, which makes a later update or event stop the flight
 * and answer with a delete. The live list, the open flag and the request flag are shared state,
 * and reset must clear them between flights.
 */
#include "game/frontend/EndSpaceflight.h"

#include <cstdio>

#include "engine/engine/ControlMessageQueue.h"
#include "engine/engine/Crc.h"
#include "engine/engine/FileName.h"
#include "engine/engine/Iff.h"
#include "engine/engine/MemoryManager.h"
#include "engine/graphics/GL.h"
#include "engine/graphics/Object.h"
#include "engine/graphics/ObjectList.h"
#include "engine/ui/Font.h"
#include "engine/ui/IoWinEvent.h"
#include "engine/ui/IoWinManager.h"
#include "engine/ui/LanguageManager.h"
#include "engine/ui/LanguageSection.h"
#include "engine/ui/MenuLoad.h"
#include "engine/ui/String.h"
#include "game/Game.h"
#include "game/flight/CSpaceflight.h"
#include "game/flight/CStarCamera.h"
#include "game/flight/Control.h"
#include "game/flight/Engines.h"
#include "game/flight/FlightHooks.h"
#include "game/flight/FlightObjectType.h"
#include "game/flight/Ship.h"
#include "game/flight/SpaceObject.h"
#include "game/flight/SpaceflightWorld.h"
#include "game/flight/StillCamera.h"
#include "game/frontend/CPlaqueManager.h"
#include "game/frontend/CockpitIncomingComm.h"
#include "game/frontend/DeathMovieQueue.h"
#include "game/frontend/MoviePlaceholder.h"
#include "game/frontend/WinningEndgame.h"
#include "game/mission/CMcp.h"
#include "game/mission/CMission.h"
#include "game/mission/StatisticsTracker.h"
#include "platform/win95/Clock.h"
#include "platform/win95/InputMap.h"
#include "platform/win95/Sound.h"
#include "platform/win95/Wind.h"

namespace {

constexpr uint32_t kElementForm = iffTag("ELEM");

// Module state: the screens alive (newest first), the open flag, whether
// the end of this flight was requested.
EndSpaceflight* gLive = nullptr;
// Follows whether gLive is empty, except after markOpen, which raises it with no screen alive. It
// then stays up until reset, or until a later screen is destroyed and leaves the list empty.
bool gOpen = false;
// Outlives the screen that set it: destroying the last screen lowers gOpen but leaves this up, so
// a new flight can make its own request only after reset.
bool gRequested = false;

// Constructors and updates both call this, so the flag keeps the request to one per flight however
// many screens or frames ask.
void requestEndOnce() {
  if (gRequested) return;
  gRequested = true;
  CSpaceflight::requestEnd(EndSpaceflight::kEndSeconds);
}

// An object's extent radius; 0 for one without an appearance.
float radiusOf(const Object* object) {
  const float radius = object != nullptr ? object->getRadius() : 0.0f;
  // A null object, a negative radius and NaN all give 0 here, so callers can add or scale the
  // result without a check.
  return radius > 0.0f ? radius : 0.0f;
}

// Takes no null, unlike radiusOf. It gives the origin of the world transform, whereas centreOf
// gives the middle of the appearance; the two differ for a model not built around its origin.
Vector positionOf(const Object* object) {
  Vector position;
  object->getWorld().getPosition(position);
  return position;
}

// The appearance's centre in the world.
Vector centreOf(const Object* object) {
  Vector centre;
  object->getWorld().transformPoint(object->getCenter(), centre);
  return centre;
}

// The watches are filled with a pointer cast to Object*, so it must be read back as Object* before
// it is narrowed. An empty watch gives null, and callers have to test for it.
SpaceObject* spaceObjectOf(const WatchPointer& watch) {
  auto* object = static_cast<Object*>(watch.get());
  return object != nullptr ? SpaceObject::from(object) : nullptr;
}

// The first update of the flight after the screen went would see the keys
// held when it came up: they are let go now.
void releaseFlightInput() {
  InputMap* map = CSpaceflight::getInputMap();
  if (map == nullptr) return;
  map->releaseAll();
  map->releaseKeys();
}

}  // namespace

// --- module state ---

bool EndSpaceflight::isOpen() { return gOpen; }

void EndSpaceflight::markOpen() {
  gOpen = true;
  requestEndOnce();
}

bool EndSpaceflight::endRequested() { return gRequested; }

// The loop ends because each destructor unlinks its own screen and moves gLive on to the next, so
// the newest screen goes first.
void EndSpaceflight::reset() {
  // The screens hold the flight's objects, views and lists: they cannot
  // outlive it. Deleting a window takes it off the stack.
  while (gLive != nullptr) delete gLive;
  gOpen = false;
  gRequested = false;
}

int32_t EndSpaceflight::heldCount() {
  int32_t count = 0;
  for (const EndSpaceflight* screen = gLive; screen != nullptr; screen = screen->nextLive) ++count;
  return count;
}

bool EndSpaceflight::isSimulatorFlight() { return CMission::simulatorMission > 0; }

// The result of new is not kept: the base constructor has already pushed the window, and the
// window stack owns it from then on.
void EndSpaceflight::abortFlight() { new (MM_HERE) EndSpaceflightAbort(CSpaceflight::getPlayerShip()); }

// Whatever is pushed after this call lies above the winning end. The death screen relies on that
// to play its movies first.
void EndSpaceflight::pushEndSequence() {
  // The series ends at once; the winning end then shows the main-menu
  // scene with the winning credits.
  CMcp::endSeries();
  new (MM_HERE) WinningEndgame();
}

// --- base ---

EndSpaceflight::EndSpaceflight(Ship* ship, int32_t kind)
    : SpaceflightMenu(nullptr, GL::getScreenWidth(), GL::getScreenHeight(), nullptr),
      endKind(kind),
      playerShip(static_cast<Object*>(ship)) {
  // Links the screen in as the new head. The head is the one screen whose previousLive is null,
  // which is what the destructor tests to see whether gLive must move.
  nextLive = gLive;
  if (gLive != nullptr) gLive->previousLive = this;
  gLive = this;
  gOpen = true;
  requestEndOnce();
  Iff iff(FileName(FT_MENU, kMenuFile).get(), 0);
  if (iff.seekForm(kElementForm, 0)) {
    load(&iff);
  } else {
    menuload::fail(iff, "EndSpaceflight::EndSpaceflight", kMenuFile, "no FORM ELEM");
  }
  // Paired with the pop in the destructor, so end screens that are alive together must each push
  // and pop exactly once.
  Wind::pushCursorMode(kCursorMode);
  releaseFlightInput();
  if (CockpitIncomingComm::getCommMovie() != nullptr) CockpitIncomingComm::stopVideo();
  setName("end spaceflight");
  // The window is on the stack before the derived constructor's body runs, so a derived class sets
  // its name, state and closing mark on a window already pushed. Virtual calls made during this
  // push still reach the base versions.
  IoWinManager::push(this);
}

EndSpaceflight::~EndSpaceflight() {
  Wind::popCursorMode();
  if (CPlaqueManager::installed()) CPlaqueManager::clear();
  // Unlinks from any place in the list. With B opened over A, deleting A leaves gLive at B with no
  // next screen; deleting B instead makes A the head with no previous one.
  if (previousLive != nullptr) previousLive->nextLive = nextLive;
  else gLive = nextLive;
  if (nextLive != nullptr) nextLive->previousLive = previousLive;
  // Another end screen still up keeps the flag (a second death screen
  // must not open under it).
  gOpen = gLive != nullptr;
  playerShip.set(nullptr);
}

// Shutdown is tested before the closing mark, so a closing screen still answers it with
// IWR_DELETE_PASS and does not call stopFlight on that path.
IoWinResult EndSpaceflight::processEvent(IoWinEvent* event) {
  if (event != nullptr && event->type == IWE_SHUTDOWN) return IWR_DELETE_PASS;
  if (closing != 0) {
    closeNow();
    return IWR_DELETE_STOP;
  }
  return IWR_HANDLED;
}

IoWinResult EndSpaceflight::update() {
  requestEndOnce();
  return IWR_PASS;
}

// Looked up afresh on each call because the ship can be destroyed while the screen is up. Callers
// must be ready for null.
Ship* EndSpaceflight::getPlayerShip() const {
  auto* object = static_cast<Object*>(playerShip.get());
  return object != nullptr ? static_cast<Ship*>(object->asType(OBJECT_SHIP)) : nullptr;
}

// Time short of a whole step waits in the accumulator. With frames of 0.05 s the first runs one
// step and keeps 0.01875 s; the second then has 0.06875 s, runs two and keeps 0.00625 s. A step
// that sets closing ends the loop at once, whatever time is left.
bool EndSpaceflight::runSteps() {
  requestEndOnce();
  accumulator += Clock::frameTime();
  bool stepped = false;
  while (accumulator >= kStepSeconds && closing == 0) {
    accumulator -= kStepSeconds;
    ++steps;
    // Advanced before step(), so a phase test there counts the current step. 1/32 is exact in
    // binary and the sum does not drift: a phase of 5 s ends on its 160th step.
    phaseElapsed += kStepSeconds;
    step();
    stepped = true;
  }
  return stepped;
}

// Does not delete the window. That is left to the caller's delete answer or, when a menu choice
// led here, to the next update or event that finds the mark set.
void EndSpaceflight::closeNow() {
  closing = 1;
  CSpaceflight::stopFlight();
}

// Closing is tested on both sides of the steps: a screen already closing runs none, and one whose
// step has just set the mark goes in this same update, before its menu could be updated.
IoWinResult EndSpaceflight::updateSteppedMenu(int32_t menuState) {
  SpaceflightMenu::update();
  if (closing == 0) runSteps();
  if (closing != 0) {
    closeNow();
    return IWR_DELETE_STOP;
  }
  if (state == menuState) MenuElement::update();
  return IWR_HANDLED;
}

// A menu choice that sets closing inside MenuElement::processEvent still gets IWR_HANDLED here, so
// the window is not deleted in the middle of its own event; the next update or event removes it.
IoWinResult EndSpaceflight::menuScreenEvent(IoWinEvent* event, int32_t menuState) {
  if (event == nullptr) return IWR_HANDLED;
  if (event->type == IWE_SHUTDOWN) return IWR_DELETE_PASS;
  if (closing != 0) {
    closeNow();
    return IWR_DELETE_STOP;
  }
  if (state != menuState) return eventBeforeMenu(event);
  MenuElement::processEvent(event);
  return IWR_HANDLED;
}

// The line starts at half the width it leaves free, a sixteenth of the way down: 200 pixels of
// text on a 640 by 480 screen start at x 220, y 30. Proportional spacing is set before the width
// is measured so that both use the same spacing. A missing section, line or font draws nothing.
void EndSpaceflight::drawTitle(int32_t text) {
  LanguageSection* section = LanguageManager::loadSection(kTextFile, kTextSection, 0, false, true);
  if (section == nullptr) return;
  String* line = section->getStr(text);
  Font* font = LanguageManager::getFont(kTextFont, 255, 255, 255);
  if (line == nullptr || font == nullptr) return;
  font->setProportional(true);
  const int32_t width = GL::getScreenWidth();
  font->putStrAt(*line, (width - font->pixelWidth(*line)) / 2, GL::getScreenHeight() >> 4);
}

void EndSpaceflight::actOnMenuEvent(int32_t eventId) {
  switch (eventId) {
    case kRetryEvent:
      retry();
      break;
    case kContinueEvent:
      continueGame();
      break;
    case kQuitEvent:
      quitGame();
      break;
    default:
      break;
  }
}

void EndSpaceflight::retry() {
  closeNow();
  CMcp::loadGame(kAutosave);
}

void EndSpaceflight::quitGame() {
  // Sets the mark alone and leaves stopFlight to the next update or event, whereas retry calls
  // closeNow itself before it asks for the load.
  closing = 1;
  Game::requestQuit();
}

// --- abort ---

EndSpaceflightAbort::EndSpaceflightAbort(Ship* ship) : EndSpaceflight(ship, kAbort) {
  setName("end spaceflight abort");
  // The first update closes this screen whatever the mark holds; setting it here makes isClosing
  // answer true from the start.
  closing = 1;
}

EndSpaceflightAbort::~EndSpaceflightAbort() = default;

// Swallows events although the screen is closing. The base version would delete the window on the
// first event, and the autosave load in update would then be skipped.
IoWinResult EndSpaceflightAbort::processEvent(IoWinEvent* event) {
  if (event != nullptr && event->type == IWE_SHUTDOWN) return IWR_DELETE_PASS;
  return IWR_HANDLED;
}

IoWinResult EndSpaceflightAbort::update() {
  requestEndOnce();
  closeNow();
  // A simulator flight just stops; a campaign flight goes back to where the
  // mission last saved.
  if (!isSimulatorFlight()) CMcp::loadGame(kAutosave);
  return IWR_DELETE_STOP;
}

void EndSpaceflightAbort::draw() {}

// --- death ---

EndSpaceflightDeath::EndSpaceflightDeath(Ship* ship) : EndSpaceflight(ship, kDeath) {
  setName("end spaceflight death");
  state = kDeathCamera;
  phaseSeconds = kDeathCameraSeconds;
  CSpaceflight::switchView(CSpaceflight::kDeathView, ship);
}

EndSpaceflightDeath::~EndSpaceflightDeath() = default;

// Sets either the closing mark or the menu state, so a caller that needs to act at once must look
// at closing afterwards.
void EndSpaceflightDeath::showMenu() {
  // A simulator flight has no campaign to retry or continue.
  if (isSimulatorFlight()) {
    closing = 1;
    return;
  }
  state = kMenu;
}

void EndSpaceflightDeath::step() {
  if (state == kDeathCamera) {
    // The flight goes on under the death camera; the screen runs its world
    // itself, so the flight's own end countdown cannot take the flight (and
    // this screen) down before the menu is up.
    SpaceflightWorld::step(kStepSeconds);
    if (phaseElapsed >= phaseSeconds) showMenu();
  } else if (state == kMenu && isSimulatorFlight()) {
    // showMenu does not enter kMenu in a simulator flight, so this is reached only if the
    // simulator count rises while the menu is already up.
    closing = 1;
  }
}

IoWinResult EndSpaceflightDeath::update() { return updateSteppedMenu(kMenu); }

IoWinResult EndSpaceflightDeath::processEvent(IoWinEvent* event) { return menuScreenEvent(event, kMenu); }

IoWinResult EndSpaceflightDeath::eventBeforeMenu(IoWinEvent* event) {
  // Escape cuts the death camera short.
  if (event->type == IWE_KEY_DOWN && event->code == kEscapeKey) {
    showMenu();
    // In a simulator flight showMenu has set closing and not the menu state, so the window goes
    // with this key press and does not wait for the next update.
    if (closing != 0) {
      closeNow();
      return IWR_DELETE_STOP;
    }
  }
  return IWR_HANDLED;
}

void EndSpaceflightDeath::draw() {
  if (closing != 0) return;
  if (state != kMenu) {
    IoWin::draw();
    return;
  }
  MenuElement::draw();
  if (GL::current() != nullptr) drawTitle(kDeathText);
}

// The state test keeps events sent during the death camera from acting, and the closing test keeps
// a second choice from loading or quitting again once one was made.
void EndSpaceflightDeath::sendEvent(int32_t eventId, MenuElement* source) {
  MenuElement::sendEvent(eventId, source);
  if (state != kMenu || closing != 0) return;
  actOnMenuEvent(eventId);
}

void EndSpaceflightDeath::continueGame() {
  // The end sequence first, then the movies newest first: each movie
  // screen pushes itself, so the first one queued ends on top and they
  // play in the order the scripts queued them, before the end.
  pushEndSequence();
  // With movies 4 and then 9 queued, takeLast gives 9 first and 4 second. Movie 4 is pushed last,
  // lies on top and plays first, then 9, then the winning end.
  int32_t movie = 0;
  while (DeathMovieQueue::takeLast(&movie)) new (MM_HERE) MoviePlaceholder(movie);
  closeNow();
  CMcp::quit();
}

// --- traitor ---

EndSpaceflightTraitor::EndSpaceflightTraitor(Ship* ship) : EndSpaceflight(ship, kTraitor) {
  setName("end spaceflight traitor");
  // menuScreenEvent compares against this value; with the state left at 0 the menu would get no
  // events.
  state = kMenu;
  if (isSimulatorFlight()) closing = 1;
}

EndSpaceflightTraitor::~EndSpaceflightTraitor() = default;

// No steps are run here, so the world stands still under the menu. The end request, which runSteps
// makes for the stepped screens, is therefore made directly.
IoWinResult EndSpaceflightTraitor::update() {
  SpaceflightMenu::update();
  requestEndOnce();
  if (closing != 0) {
    closeNow();
    return IWR_DELETE_STOP;
  }
  MenuElement::update();
  return IWR_HANDLED;
}

// The traitor screen shows its menu from the start.
IoWinResult EndSpaceflightTraitor::processEvent(IoWinEvent* event) { return menuScreenEvent(event, kMenu); }

void EndSpaceflightTraitor::draw() {
  if (closing != 0) return;
  MenuElement::draw();
  if (GL::current() != nullptr) drawTitle(kTraitorText);
}

void EndSpaceflightTraitor::sendEvent(int32_t eventId, MenuElement* source) {
  MenuElement::sendEvent(eventId, source);
  if (closing != 0) return;
  actOnMenuEvent(eventId);
}

void EndSpaceflightTraitor::continueGame() {
  closeNow();
  CMcp::quit();
  pushEndSequence();
}

// --- eject ---

EndSpaceflightEject::EndSpaceflightEject(Ship* ship) : EndSpaceflight(ship, kEject) {
  setName("end spaceflight eject");
  state = kWaiting;
  phaseSeconds = kWaitSeconds;
  // Made now but put into the world only by eject(). Until then this screen owns it, and
  // podInWorld tells the destructor which of the two cases holds.
  auto* podObject = new (MM_HERE) SpaceObject(OBJECT_SPACE, nullptr);
  podObject->setAppearanceByName(kPodAppearance, 1.0f);
  pod.set(static_cast<Object*>(podObject));
  ejectSound = new Sound(kEjectSample, FT_SOUNDFX, false);
  if (StatisticsTracker::getMissionResult() != StatisticsTracker::kResultSuccess)
    StatisticsTracker::setMissionResult(StatisticsTracker::kResultFailure);
  CSpaceflight::switchView(CSpaceflight::kEjectView, ship);
  auto* camera = static_cast<StillCamera*>(CSpaceflight::getView(CSpaceflight::kEjectView));
  if (camera != nullptr && ship != nullptr) {
    // Beside and behind the ship, looking where it points, until the pod
    // is out.
    camera->setTracking(false);
    camera->localTransform() = ship->getWorld();
    camera->updateWorldTransform();
    const float r = radiusOf(ship);
    // The offset is about 2.45 radii long, so a ship of radius 10 has the camera some 24.5 units
    // away, clear of its hull.
    camera->move(r, r, -2.0f * r);
  }
}

EndSpaceflightEject::~EndSpaceflightEject() {
  delete ejectSound;
  delete tractorSound;
  // The camera and both lists exist only once startRescue has run. The lists hold objects that are
  // owned elsewhere or deleted below, so they come off the camera and are emptied before anything
  // is deleted.
  if (rescueCamera != nullptr) {
    rescueCamera->removeObjectList(sceneList);
    rescueCamera->removeObjectList(backgroundList);
  }
  if (sceneList != nullptr) sceneList->clear(false);
  if (backgroundList != nullptr) backgroundList->clear(false);
  delete sceneList;
  delete backgroundList;
  delete rescueCamera;
  // The rescue ship never joins the world; the pod belongs to the world once
  // it is in it.
  delete spaceObjectOf(rescueShip);
  // podInWorld is still 0 when the screen goes before eject() ran or when addObject refused the
  // pod; in both cases the pod is still this screen's to delete.
  if (podInWorld == 0) delete spaceObjectOf(pod);
  rescueShip.set(nullptr);
  pod.set(nullptr);
}

SpaceObject* EndSpaceflightEject::getPod() const { return spaceObjectOf(pod); }

SpaceObject* EndSpaceflightEject::getRescueShip() const { return spaceObjectOf(rescueShip); }

// Called at the end of kWaiting. The pod takes over the ship's place, speed and mass and must be
// accepted by the world before the explosion, the camera change and the damage to the ship follow;
// a refusal closes the screen with none of them done.
void EndSpaceflightEject::eject() {
  Ship* ship = getPlayerShip();
  SpaceObject* capsule = getPod();
  // The ship went before it could be left: nothing to eject from.
  if (ship == nullptr || capsule == nullptr) {
    closing = 1;
    return;
  }
  // A ship named Alpha gives Alpha_POD and one without a name just the suffix. The buffer holds at
  // most 127 characters, and the object number is the checksum of what it holds.
  char name[128];
  std::snprintf(name, sizeof name, "%s%s", ship->getName() != nullptr ? ship->getName() : "", kPodSuffix);
  capsule->setName(name);
  capsule->objectNumber = static_cast<int32_t>(crcString(name));
  capsule->localTransform() = ship->getLocal();
  capsule->updateWorldTransform();
  capsule->primaryVduId = ship->primaryVduId;
  capsule->setDamped(true);
  capsule->setMass(ship->getMass());
  capsule->getTarget().setTarget(ship, false);
  capsule->hitPoints = capsule->maxHitPoints;
  capsule->setVelocity(ship->getVelocity());
  // Thrown out along its up axis, tumbling.
  const Engines* engines = ship->getEngines();
  const float speed = engines != nullptr ? engines->availableSpeed : 0.0f;
  const float* m = capsule->getWorld().m;
  // Elements 1, 5 and 9 are the second column of the matrix, the pod's y axis; without rotation
  // they give (0, 1, 0). An available speed of 300 makes a push of 100 along it, and a ship
  // without engines gives none.
  const Vector up(m[1], m[5], m[9]);
  capsule->addForce(up * (speed / 3.0f));
  const float inertia = capsule->getInertia();
  capsule->addTorque(Vector(kPitchTumble * inertia, 0.0f, kRollTumble * inertia));
  // SpaceflightWorld::step has already returned when eject() runs, so the depth is raised by hand
  // for this one insertion. It must be lowered on every path, which is why the failure test comes
  // after the lowering.
  SpaceflightWorld::raiseStepDepth();
  podInWorld = SpaceflightWorld::addObject(capsule, SpaceflightWorld::kEffects) ? 1 : 0;
  SpaceflightWorld::lowerStepDepth();
  if (podInWorld == 0) {
    closing = 1;
    return;
  }
  ::FlightHooks::createExplosion(kExplosionType, ship);
  if (CStarCamera* camera = CSpaceflight::getView(CSpaceflight::kEjectView)) camera->setTarget(capsule);
  phaseSeconds = kPodSeconds;
  phaseElapsed = 0.0f;
  if (ejectSound != nullptr) ejectSound->start();
  // The abandoned ship takes more damage than it has left.
  if (Control* control = ship->getControl(); control != nullptr && control->getInputQueue() != nullptr)
    control->getInputQueue()->event(SpaceObject::kMessageDamage, ship->hitPoints + 1.0f, intptr_t(0));
  state = kPodAway;
}

void EndSpaceflightEject::startRescue() {
  SpaceObject* capsule = getPod();
  if (capsule == nullptr) {
    closing = 1;
    return;
  }
  capsule->setVelocity(Vector::zero);
  auto* ship = new (MM_HERE) SpaceObject(OBJECT_SPACE, nullptr);
  ship->setAppearanceByName(CMission::ejectSequence == 0 ? kRescueAppearance : kSequenceRescueAppearance, 1.0f);
  rescueShip.set(static_cast<Object*>(ship));
  ship->localTransform() = capsule->getWorld();
  // Levelled so that the ship's axes agree with the world's: the offset below and the velocity
  // along plain z then lie on one line.
  ship->resetOrientation();
  const float r = radiusOf(ship);
  ship->move(0.0f, r, -10.0f * r);
  // Spreads the 10 radii of approach over the 160 steps of the phase. With a radius of 16 that is
  // 160 units, or 1 unit a step, and the ship ends one radius above the pod.
  rescueVelocity = Vector(0.0f, 0.0f, 10.0f * r) * (1.0f / (kArriveSeconds * 32.0f));
  phaseSeconds = kArriveSeconds;
  phaseElapsed = 0.0f;

  CSpaceflight::deactivateViews();
  sceneList = new (MM_HERE) ObjectList(10, 0, true, true, "rescue scene");
  backgroundList = new (MM_HERE) ObjectList(100, 0, true, true, "rescue background");
  rescueCamera = new (MM_HERE) StillCamera(10);
  rescueCamera->setViewport(0, 80, 639, 399);
  rescueCamera->addObjectList(sceneList);
  rescueCamera->addObjectList(backgroundList);
  rescueCamera->setTarget(capsule);
  rescueCamera->localTransform() = ship->getWorld();
  rescueCamera->updateWorldTransform();
  rescueCamera->move(0.5f * r, -0.25f * r, 2.0f * r);
  sceneList->insert(ship);
  sceneList->insert(capsule);
  // The sky, and the sector's lights so that the two ships are lit.
  for (ObjectList* list : {CStarCamera::getSkyList(), SpaceflightWorld::getList(SpaceflightWorld::kLights)}) {
    if (list == nullptr) continue;
    // Both sources share one list of capacity 100, and the sky goes in first: after 90 sky objects
    // there is room for 10 lights. The count is tested before each insertion.
    for (int32_t i = 0; i < list->getCount() && backgroundList->getCount() < backgroundList->getCapacity(); ++i)
      backgroundList->insert(list->get(i));
  }
  // Prepared here with looping set, but started only when the tow begins.
  tractorSound = new Sound(kTractorSample, FT_SOUNDFX, false);
  if (tractorSound != nullptr) tractorSound->looping = 1;
  Sound::play(kArrivalSample, FT_SOUNDFX, 0, Sound::kFullVolume, 0.0f);
  state = kRescueArrives;
}

void EndSpaceflightEject::step() {
  SpaceObject* capsule = getPod();
  // Relies on the numeric order of the states, kPodAway to kRescueLeaves being 1 to 5. kWaiting
  // stays outside the range because eject() makes its own test for a missing pod.
  if (state >= kPodAway && state <= kRescueLeaves && capsule == nullptr) {
    // The pod was destroyed under the sequence.
    closing = 1;
    return;
  }
  switch (state) {
    case kWaiting:
      SpaceflightWorld::step(kStepSeconds);
      if (phaseElapsed >= phaseSeconds) eject();
      break;
    case kPodAway: {
      SpaceflightWorld::step(kStepSeconds);
      // The world step just run may have destroyed the pod, so the pointer read at the top must
      // not be used any more.
      capsule = getPod();
      if (capsule == nullptr) {
        closing = 1;
        break;
      }
      // The pod starts at the ship's own place and changes lists only when the two extent spheres
      // no longer overlap. Radii of 3 and 12 give a reach of 15, so it is clear from a squared
      // distance of 225. A ship that is gone counts as clear, and a move that fails is tried again
      // on the next step.
      if (podClear == 0) {
        const Ship* ship = getPlayerShip();
        bool clear = ship == nullptr;
        if (!clear) {
          const float reach = radiusOf(capsule) + radiusOf(ship);
          clear = (centreOf(capsule) - centreOf(ship)).lengthSquared() >= reach * reach;
        }
        if (clear && SpaceflightWorld::moveObject(capsule, SpaceflightWorld::kEffects, SpaceflightWorld::kMissiles))
          podClear = 1;
      }
      if (phaseElapsed >= phaseSeconds) {
        phaseSeconds = kLaterSeconds;
        phaseElapsed = 0.0f;
        state = kLater;
        if (isSimulatorFlight()) closing = 1;
      }
      break;
    }
    // From this phase on the world is no longer stepped; the later phases move the pod and the
    // rescue ship by hand.
    case kLater:
      if (phaseElapsed >= phaseSeconds) startRescue();
      break;
    case kRescueArrives:
      rescueCamera->alter(kStepSeconds);
      if (SpaceObject* ship = getRescueShip()) ship->moveBy(rescueVelocity);
      if (phaseElapsed >= phaseSeconds) {
        // Splits the gap over the 128 steps of the tow: a ship 64 units above the pod gives half a
        // unit a step. The pod arrives because the ship is not moved during kTow.
        if (SpaceObject* ship = getRescueShip())
          towVelocity = (positionOf(ship) - positionOf(capsule)) * (1.0f / (kTowSeconds * 32.0f));
        phaseSeconds = kTowSeconds;
        phaseElapsed = 0.0f;
        if (tractorSound != nullptr) tractorSound->start();
        state = kTow;
      }
      break;
    case kTow: {
      rescueCamera->alter(kStepSeconds);
      capsule->moveBy(towVelocity);
      if (phaseElapsed >= phaseSeconds) {
        phaseSeconds = kLeaveSeconds;
        phaseElapsed = 0.0f;
        rescueVelocity *= kLeaveSpeedUp;
        state = kRescueLeaves;
      }
      break;
    }
    case kRescueLeaves:
      // The pod is aboard.
      sceneList->remove(capsule, false, false);
      if (SpaceObject* ship = getRescueShip()) {
        ship->rotate(kLeaveYaw, 0.0f, kLeaveRoll);
        ship->moveBy(rescueVelocity);
      }
      if (phaseElapsed >= phaseSeconds) {
        state = kEjectMenu;
        if (CMission::ejectSequence == 0) closing = 1;
      }
      break;
    default:
      closing = 1;
      break;
  }
}

IoWinResult EndSpaceflightEject::update() { return updateSteppedMenu(kEjectMenu); }

IoWinResult EndSpaceflightEject::processEvent(IoWinEvent* event) { return menuScreenEvent(event, kEjectMenu); }

IoWinResult EndSpaceflightEject::eventBeforeMenu(IoWinEvent* event) {
  // Escape skips the rest of the rescue.
  if (event->type == IWE_KEY_UP && event->code == kEscapeKey) state = kEjectMenu;
  return IWR_HANDLED;
}

void EndSpaceflightEject::draw() {
  if (closing != 0) return;
  // The flight's picture is left to IoWin::draw while the world still runs. After that the screen
  // draws for itself: first the text alone, then the rescue through its own camera and lists.
  switch (state) {
    case kWaiting:
    case kPodAway:
      IoWin::draw();
      break;
    case kLater:
      if (GL::current() != nullptr) {
        Font* font = LanguageManager::getFont(kTextFont, 255, 255, 255);
        if (font == nullptr) break;
        font->setProportional(true);
        font->setSpaceAdvance(8);
        font->putStrAt(kLaterText, GL::getScreenWidth() / 2 - font->pixelWidth(kLaterText) / 2,
                       GL::getScreenHeight() / 2);
      }
      break;
    case kRescueArrives:
    case kTow:
    case kRescueLeaves:
      if (GL::current() != nullptr && rescueCamera != nullptr) rescueCamera->render(true);
      break;
    case kEjectMenu:
      MenuElement::draw();
      break;
    default:
      break;
  }
}
