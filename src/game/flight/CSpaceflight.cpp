/*
 * Runs one flight from the player's seat: it steps and draws the world, turns input into control
 * messages, and picks which of the sixteen cameras is live. The static functions and the window's
 * event, update and draw calls share one module-level record, so other flight code can ask for the
 * player ship or the current view without holding the window. The window must exist and the player
 * ship must be set before the views are made, and the views must go before the world does. An end
 * request starts a countdown that update runs down while draw fades the music with it, and then
 * the mission is told to quit.
 */
#include "game/flight/CSpaceflight.h"

#include <cstring>

#include "engine/engine/ControlMessageQueue.h"
#include "engine/engine/FileName.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Options.h"
#include "engine/engine/Reporters.h"
#include "engine/engine/WatchPointer.h"
#include "engine/graphics/GL.h"
#include "engine/graphics/ObjectList.h"
#include "engine/ui/IoWinEvent.h"
#include "engine/ui/String.h"
#include "game/flight/AutopilotCamera.h"
#include "game/flight/CActionSphere.h"
#include "game/flight/ChaseCamera.h"
#include "game/flight/DeathCamera.h"
#include "game/flight/DustCamera.h"
#include "game/flight/FixedViewCamera.h"
#include "game/flight/FlightHooks.h"
#include "game/flight/FlightObjectType.h"
#include "game/flight/FlybyCamera.h"
#include "game/flight/PlayerControl.h"
#include "game/flight/PoweredControl.h"
#include "game/flight/RotoCamera.h"
#include "game/flight/Ship.h"
#include "game/flight/SpaceflightWorld.h"
#include "game/flight/StillCamera.h"
#include "game/flight/TakeoffSequence.h"
#include "game/flight/TrackCamera.h"
#include "game/flight/WingCamera.h"
#include "game/frontend/CPlaqueManager.h"
#include "game/frontend/Cockpit.h"
#include "game/frontend/EndSpaceflight.h"
#include "game/frontend/Options.h"
#include "game/mission/CMcp.h"
#include "game/mission/CampaignHooks.h"
#include "platform/win95/Clock.h"
#include "platform/win95/DirectSound.h"
#include "platform/win95/InputMap.h"
#include "platform/win95/Sound.h"
#include "platform/win95/SoundManager.h"
#include "platform/win95/Streamer.h"
#include "platform/win95/Wind.h"

namespace {

constexpr int32_t kViewLists = CStarCamera::kViewListCapacity;
constexpr int32_t kCockpitObjectLists = 2;
// Angles are in radians: half a turn is pi and a quarter turn is pi/2.
constexpr float kHalfTurn = 3.14159265f;
constexpr float kQuarterTurn = 1.57079633f;
constexpr float kChaseMinimum = 3.5f;
constexpr float kChaseFactor = 5.0f;
constexpr float kChaseMaximum = 7.5f;
// One divided by kMusicFadeSeconds (4 s), so the fade in draw starts at the full noted volume.
// Change the two together, or the music jumps when the fade begins.
constexpr float kMusicFadeRate = 0.25f;

// Titles: string numbers of the language section "Spaceflight".
constexpr int32_t kCockpitTitle = 186;
constexpr int32_t kLeftTitle = 187;
constexpr int32_t kRightTitle = 188;
constexpr int32_t kRearTitle = 189;
constexpr int32_t kChaseTitle = 190;
constexpr int32_t kRotoTitle = 191;
constexpr int32_t kWingTitle = 192;
constexpr int32_t kTrackTitle = 270;
constexpr int32_t kFlybyTitle = 271;
constexpr int32_t kMissileTitle = 290;

// The applied control type that gives the mouse buttons to the player's control.
constexpr int32_t kMouseControl = 1;
// DirectInput scan code.
constexpr int32_t kEscapeKey = 1;
// The missile trigger.
constexpr int32_t kMessageMissileTrigger = 13;
// Sizes buttonHeld and bounds the button codes that processEvent stores there.
constexpr int32_t kChordButtons = 2;
// The joystick axes whose values the flight reads the other way round.
constexpr int32_t kInvertedAxes[] = {1, 2};

// Our own access code for the debug keys (DirectInput scan codes).
constexpr int32_t kDebugKeys[CSpaceflight::kDebugKeyCount] = {0x1f, 0x14, 0x1e, 0x13, 0x21, 0x17, 0x13, 0x12};
constexpr const char* kDebugSpeaker = "cheater!";
constexpr const char* kDebugText = "debug features enabled";
constexpr float kDebugMessageSeconds = 3.0f;
constexpr int32_t kDebugSound = 11;
constexpr int32_t kDebugBackground = 1505;

// The order in which createViews builds the views and adds them to the world's extra list. Each
// index must appear once, because createViews afterwards goes through every slot without a null
// check.
constexpr int32_t kCreationOrder[CSpaceflight::kViewCount] = {
    CSpaceflight::kCockpitView,   CSpaceflight::kLeftView,      CSpaceflight::kRightView,
    CSpaceflight::kRearView,      CSpaceflight::kChaseView,     CSpaceflight::kRotoView,
    CSpaceflight::kTrackView,     CSpaceflight::kWingView,      CSpaceflight::kFlybyView,
    CSpaceflight::kAutopilotView, CSpaceflight::kDeathView,     CSpaceflight::kEjectView,
    CSpaceflight::kStillView,     CSpaceflight::kTrackingStillView, CSpaceflight::kMissileView,
    CSpaceflight::kVictimView,
};

// Indexed by view number, not by creation order: entry 13 is "trackcam" although that view is made
// seventh.
constexpr const char* kViewNames[CSpaceflight::kViewCount] = {
    "cockpit",  "leftcam",  "rightcam", "rearcam", "chasecam", "rotocam", "wingcam", "stunning flybycam",
    "tracking stillcam", "non-tracking stillcam", "autocam", "deathcam", "ejectcam", "trackcam", "misscam",
    "victim camera",
};

// All the state of the flight screen. The window's constructor replaces it whole, apart from the
// two handle records, so a new field needs a default that suits the start of a flight.
struct FlightScreenState {
  CSpaceflight* instance = nullptr;
  // Made at the first use and freed with the flight screen: the flight
  // code reads the player ship before and after the window exists.
  WatchPointer* playerShip = nullptr;
  WatchPointer* launchObject = nullptr;
  int32_t launchSphere = 0;
  // Owned here and indexed by FlightView. The slots are null before createViews and again after
  // destroyViews.
  CStarCamera* views[CSpaceflight::kViewCount] = {};
  // Index into views, or -1 when none of them is current, for example while a script camera has
  // the picture.
  int32_t currentView = -1;
  InputMap* inputMap = nullptr;
  // Once set, update and draw do nothing more. Only the constructor's reset clears it.
  bool flightStopped = false;
  bool endRequested = false;
  Timer endCountdown;
  bool autopilotStarted = false;
  bool autopilotReady = false;
  Timer autopilotTimer;
  int32_t autopilotMode = CSpaceflight::kAutopilotNormal;
  bool hostileNear = false;
  bool musicNoted = false;
  float musicVolume = 0.0f;
  float lastMusicVolume = -1.0f;
  bool buttonHeld[kChordButtons] = {};
  // True from the moment a chord has fired until one of its buttons is released.
  bool chordLatch = false;
  bool debugMode = false;
  // How many keys of the debug sequence have matched so far, which is also the index of the next
  // one expected.
  int32_t debugPosition = 0;
  bool debugBackgroundSet = false;
};

// Constant-initialized, so it is valid before any constructor runs at program start.
constinit FlightScreenState screen{};

// Makes the record on demand, so the ship can be set before there is a window. getPlayerShip does
// not come through here: it answers null instead of allocating.
WatchPointer& playerHandle() {
  if (screen.playerShip == nullptr) screen.playerShip = new (MM_HERE) WatchPointer;
  return *screen.playerShip;
}

WatchPointer& launchHandle() {
  if (screen.launchObject == nullptr) screen.launchObject = new (MM_HERE) WatchPointer;
  return *screen.launchObject;
}

// Nulls the pointers as well, so getPlayerShip and getLaunchObject answer null afterwards and a
// later set makes a fresh record.
void freeHandles() {
  delete screen.playerShip;
  screen.playerShip = nullptr;
  delete screen.launchObject;
  screen.launchObject = nullptr;
}

// The player control's first queue (the one its ship's systems read), null
// without a ship or a control.
ControlMessageQueue* playerQueue(Ship* ship) {
  SpaceControl* control = ship != nullptr ? ship->getSpaceControl() : nullptr;
  return control != nullptr ? &control->getFirstQueue() : nullptr;
}

// The player's control, null without a ship or when another control flies it.
PlayerControl* playerControl(Ship* ship) {
  return ship != nullptr ? dynamic_cast<PlayerControl*>(ship->getControl()) : nullptr;
}

// Whether the player's control has a comm being sent or waiting to go.
bool playerSendingComm(Ship* ship) {
  const auto* control = ship != nullptr ? dynamic_cast<const PoweredControl*>(ship->getControl()) : nullptr;
  if (control == nullptr) return false;
  return control->getCurrentOutgoing() != nullptr || !control->getOutgoingQueue().isEmpty();
}

// The slot (1 to 9) of the one sphere of world list 6 whose radius holds the
// point; -1 when none or more than one does.
int32_t sphereHolding(const Vector& point) {
  ObjectList* spheres = SpaceflightWorld::getList(SpaceflightWorld::kSpheres);
  if (spheres == nullptr) return -1;
  int32_t found = -1;
  for (int32_t i = 0; i < spheres->getCount(); ++i) {
    auto* sphere = static_cast<CActionSphere*>(spheres->get(i)->asType(OBJECT_ACTION_SPHERE));
    if (sphere == nullptr) continue;
    // Compares squares to spare a root. A point exactly on the surface counts as inside: with
    // radius 10, a squared distance of 100 passes and 101 does not.
    if (sphere->distanceSquaredTo(point) > sphere->radius * sphere->radius) continue;
    // A second sphere around the point makes the answer ambiguous, so the search ends with -1 at
    // once.
    if (found >= 0) return -1;
    // Turns the sphere pointer into its slot number. Slot 0 is not searched, which lets
    // setLaunchObject use 0 for "no sphere".
    for (int32_t slot = 1; slot < SpaceflightWorld::kSphereSlots; ++slot) {
      if (SpaceflightWorld::getSphere(slot) == sphere) found = slot;
    }
  }
  return found;
}

// Whether world list 0 holds a ship hostile to the player.
bool hostileShipNear(Ship* player) {
  // No distance is measured: any hostile ship in the list counts, however far away it is.
  ObjectList* ships = SpaceflightWorld::getList(SpaceflightWorld::kShips);
  if (ships == nullptr) return false;
  for (int32_t i = 0; i < ships->getCount(); ++i) {
    Object* object = ships->get(i);
    // The player's own ship sits among the candidates and is skipped. The type test comes before
    // the conversion, so objects of other types in the list are passed over.
    if (object == static_cast<Object*>(player) || object->getObjectType() != OBJECT_SHIP) continue;
    const SpaceObject* other = SpaceObject::from(object);
    if (other != nullptr && other->isHostileTo(player)) return true;
  }
  return false;
}

void disableScriptCameras() {
  ObjectList* cameras = SpaceflightWorld::getList(SpaceflightWorld::kCameras);
  if (cameras == nullptr) return;
  for (int32_t i = 0; i < cameras->getCount(); ++i) cameras->get(i)->deactivate();
}

// The current view (if any) off, the view at the index current and on.
void makeCurrent(int32_t index) {
  if (screen.currentView >= 0 && screen.views[screen.currentView] != nullptr) {
    screen.views[screen.currentView]->deactivate();
  }
  screen.currentView = index;
  screen.views[index]->activate();
}

// Installed in FlightHooks by the constructor, so code that does not know this window can still
// ask for the player ship.
Object* playerShipHook() { return static_cast<Object*>(playerHandle().get()); }

// The dying player's explosion becomes the death view's subject; the view
// itself stays as it is: the death screen switched to it already, and an
// ejection keeps its own camera on the pod while the abandoned ship blows up.
void showDeathViewHook(Object* explosion) {
  if (screen.views[CSpaceflight::kDeathView] != nullptr) screen.views[CSpaceflight::kDeathView]->setTarget(explosion);
}

// Gives the view its internal name and, unless the title is 0, its on-screen title. It returns the
// concrete type, so the caller can go on with that camera's own setters.
template <typename View>
View* named(View* view, int32_t index, int32_t title) {
  view->setName(kViewNames[index]);
  if (title != 0) view->setTitle(title);
  return view;
}

// Builds one view and gives it what is fixed for the flight. The missile, victim, death and two
// still views get no target here; theirs comes later through switchView or the death hook.
CStarCamera* makeView(int32_t index, Ship* ship) {
  ControlMessageQueue* queue = playerQueue(ship);
  switch (index) {
    case CSpaceflight::kCockpitView: {
      // A cockpit named in the options wins over the ship's own; a null or empty option falls back
      // to the ship.
      const char* cockpitName = gameOptions.cockpit != nullptr && gameOptions.cockpit[0] != 0
                                    ? gameOptions.cockpit
                                    : ship->getCockpitName();
      auto* cockpit = named(new (MM_HERE) Cockpit(ship, kCockpitObjectLists, kViewLists, cockpitName), index,
                            kCockpitTitle);
      // Before the display exists (headless tools) the camera keeps its
      // default, the whole screen.
      if (GL::getScreenWidth() > 1 && GL::getScreenHeight() > 1) {
        // The corners are inclusive, hence the minus one: a 640 by 480 screen gives 0, 0 to 639,
        // 479.
        cockpit->setViewport(0, 0, GL::getScreenWidth() - 1, GL::getScreenHeight() - 1);
      }
      return cockpit;
    }
    case CSpaceflight::kLeftView:
    case CSpaceflight::kRightView:
    case CSpaceflight::kRearView: {
      // Both tables are indexed by view number 1 to 3, so entry 0 is only a filler. Left is a
      // negative yaw, right a positive one, and rear half a turn.
      static constexpr float kYaw[] = {0.0f, -kQuarterTurn, kQuarterTurn, kHalfTurn};
      static constexpr int32_t kTitle[] = {0, kLeftTitle, kRightTitle, kRearTitle};
      auto* fixed = named(new (MM_HERE) FixedViewCamera(kViewLists, ship), index, kTitle[index]);
      fixed->setTarget(ship);
      fixed->setOffsets(kYaw[index], 0.0f, 0.0f);
      return fixed;
    }
    case CSpaceflight::kChaseView:
    case CSpaceflight::kMissileView: {
      // The chase and missile views share a camera class and its distance factors. Only the chase
      // view is tied to the player ship from the start.
      const bool chase = index == CSpaceflight::kChaseView;
      auto* camera = named(new (MM_HERE) ChaseCamera(kViewLists), index, chase ? kChaseTitle : kMissileTitle);
      camera->setFactors(kChaseMinimum, kChaseFactor, kChaseMaximum);
      if (chase) {
        camera->setTarget(ship);
      } else {
        camera->setRaised(false);
      }
      return camera;
    }
    case CSpaceflight::kRotoView: {
      auto* roto = named(new (MM_HERE) RotoCamera(kViewLists), index, kRotoTitle);
      roto->setTarget(ship);
      roto->setMessageQueue(queue);
      return roto;
    }
    case CSpaceflight::kTrackView: {
      auto* track = named(new (MM_HERE) TrackCamera(kViewLists), index, kTrackTitle);
      track->setTarget(ship);
      track->setMessageQueue(queue);
      return track;
    }
    case CSpaceflight::kWingView: {
      auto* wing = named(new (MM_HERE) WingCamera(kViewLists), index, kWingTitle);
      wing->setTarget(ship);
      wing->setMessageQueue(queue);
      return wing;
    }
    case CSpaceflight::kFlybyView: {
      auto* flyby = named(new (MM_HERE) FlybyCamera(kViewLists), index, kFlybyTitle);
      flyby->setTarget(ship);
      return flyby;
    }
    case CSpaceflight::kVictimView:
      return named(new (MM_HERE) FlybyCamera(kViewLists), index, 0);
    case CSpaceflight::kTrackingStillView:
    case CSpaceflight::kStillView: {
      auto* still = named(new (MM_HERE) StillCamera(kViewLists), index, 0);
      still->setTracking(index == CSpaceflight::kTrackingStillView);
      return still;
    }
    case CSpaceflight::kAutopilotView: {
      auto* autopilot = named(new (MM_HERE) AutopilotCamera(kViewLists), index, 0);
      autopilot->setTarget(ship);
      return autopilot;
    }
    case CSpaceflight::kDeathView:
      return named(new (MM_HERE) DeathCamera(kViewLists), index, 0);
    case CSpaceflight::kEjectView: {
      auto* eject = named(new (MM_HERE) StillCamera(kViewLists), index, 0);
      eject->setTarget(ship);
      return eject;
    }
    default:
      return nullptr;
  }
}

}  // namespace

CSpaceflight::CSpaceflight() : IoWin("spaceflight") {
  // Every flag and handle starts clear; the handles' records stay, since
  // the flight code may hold the player ship's from before the window.
  WatchPointer* player = screen.playerShip;
  WatchPointer* launch = screen.launchObject;
  screen = FlightScreenState{};
  screen.playerShip = player;
  screen.launchObject = launch;
  // The record survives but its object does not: a ship set before the window was made must be set
  // again after it.
  if (player != nullptr) player->set(nullptr);
  if (launch != nullptr) launch->set(nullptr);
  screen.instance = this;
  // A new flight has no end-of-flight screen open (the last one's flag
  // would keep the death screen from opening).
  EndSpaceflight::reset();
  screen.inputMap = new (MM_HERE) InputMap;
  for (int32_t axis : kInvertedAxes) screen.inputMap->setAxisInvert(axis, true);
  DustCamera::install();
  SpaceflightWorld::install();
  Streamer::stop();
  if (!gameOptions.noMusic) Streamer::play();
  FlightHooks::Services& hooks = FlightHooks::services();
  hooks.playerShip = playerShipHook;
  hooks.showDeathView = showDeathViewHook;
}

CSpaceflight::~CSpaceflight() {
  FlightHooks::Services& hooks = FlightHooks::services();
  // Takes back only its own hooks, so an answer that other code has installed since then stays in
  // place.
  if (hooks.playerShip == playerShipHook) hooks.playerShip = nullptr;
  if (hooks.showDeathView == showDeathViewHook) hooks.showDeathView = nullptr;
  // The mission destroys the views first; a window deleted without that
  // must not leave them in a world that is going away.
  destroyViews();
  // The player's control reads the input map until the world deletes it.
  SpaceflightWorld::remove();
  EndSpaceflight::reset();
  delete screen.inputMap;
  screen.inputMap = nullptr;
  DustCamera::remove();
  Streamer::stop();
  SoundManager::stopAll();
  CPlaqueManager::clear();
  screen.currentView = -1;
  screen.instance = nullptr;
  // Last, because the steps above may still ask for the player ship. The other flags keep their
  // final values until the next window's constructor.
  freeHandles();
}

IoWinResult CSpaceflight::preUpdate() { return IWR_PASS; }

IoWinResult CSpaceflight::update() {
  if (screen.flightStopped) return IWR_PASS;
  const float frameTime = Clock::frameTime();
  // The countdown comes before the world step, so the frame that ends the flight no longer moves
  // the world.
  if (screen.endRequested) {
    screen.endCountdown.elapsed += frameTime;
    if (screen.endCountdown.elapsed >= screen.endCountdown.period) {
      screen.endCountdown.elapsed = 0.0f;
      screen.flightStopped = true;
      CMcp::quit();
      return IWR_PASS;
    }
  }
  SpaceflightWorld::update();
  if (!screen.autopilotReady) {
    // The first update only starts the timer and its own frame is not counted. With frames of one
    // second, five more updates fill the 5 s.
    if (!screen.autopilotStarted) {
      screen.autopilotStarted = true;
      screen.autopilotTimer = Timer(kAutopilotDelay, Timer::kPeriod);
      return IWR_PASS;
    }
    screen.autopilotTimer.elapsed += frameTime;
    if (screen.autopilotTimer.elapsed >= screen.autopilotTimer.period) {
      // Back to zero now, so that clearing autopilotReady later is enough to make the whole delay
      // run again.
      screen.autopilotTimer.elapsed = 0.0f;
      screen.autopilotReady = true;
    }
  }
  return IWR_PASS;
}

void CSpaceflight::draw() {
  if (screen.flightStopped || Wind::quitFlag() != 0) return;
  SpaceflightWorld::render();
  IoWin::draw();
  // The volume is noted once, before any fade has touched it, so the fade scales from the original
  // level and not from its own last result.
  if (!screen.musicNoted) {
    screen.musicNoted = true;
    screen.musicVolume = StreamerThread::installed() ? StreamerThread::volume() : 0.0f;
  }
  if (screen.endRequested) {
    const float left = getEndTimeLeft();
    if (left < kMusicFadeSeconds) {
      // Falls in a straight line to silence. With a noted volume of 0.8, 2 s left gives 0.8 * 2 *
      // 0.25 = 0.4 and 1 s left gives 0.2.
      screen.lastMusicVolume = screen.musicVolume * left * kMusicFadeRate;
      Streamer::setVolume(screen.lastMusicVolume);
    }
  }
}

IoWinResult CSpaceflight::processEvent(IoWinEvent* event) {
  // Escape opens the game menu over the flight, which stands still under it.
  if (event->type == IWE_KEY_DOWN && event->code == kEscapeKey && !isFlightStopped()) {
    CampaignHooks::open(CampaignHooks::kEscapeMenu, 1);
    return IWR_HANDLED;
  }
  if (PlayerControl* control = playerControl(getPlayerShip())) {
    control->setInputSeen();
    // The button is handed to the control directly, and the event still goes on to the input map
    // below.
    if (Options::applied.varControlType == kMouseControl &&
        (event->type == IWE_BUTTON_DOWN || event->type == IWE_BUTTON_UP)) {
      control->setMouseButton(event->code, event->type == IWE_BUTTON_DOWN);
    }
  }
  if (event->type == IWE_JOYSTICK_BUTTON_DOWN || event->type == IWE_JOYSTICK_BUTTON_UP) {
    // Other button codes are left out, which also keeps the index inside buttonHeld.
    if (event->code >= 0 && event->code < kChordButtons) {
      screen.buttonHeld[event->code] = event->type == IWE_JOYSTICK_BUTTON_DOWN;
    }
  }
  // Restarted input forgets what was held; no release follows for it.
  if (event->type == IWE_INPUT_RESTARTED) screen.buttonHeld[0] = screen.buttonHeld[1] = false;
  const bool chord = screen.buttonHeld[0] && screen.buttonHeld[1];
  if (chord && !screen.chordLatch) {
    // The trigger goes into the input map's queue as a message. Holding both buttons sends nothing
    // more; releasing one and pressing it again sends the next.
    screen.inputMap->getQueue()->event(kMessageMissileTrigger, 1.0f, intptr_t(0));
    screen.chordLatch = true;
  } else if (!chord) {
    // Only a released button ends the chord: one missile per chord.
    screen.chordLatch = false;
  }
  // Watches without consuming: the keys of the sequence still do their normal work through the
  // input map.
  debugKey(event);
  return screen.inputMap->handleEvent(event) ? IWR_HANDLED : IWR_PASS;
}

void CSpaceflight::debugKey(const IoWinEvent* event) {
  // Reached by the first event after the mode came on, whether by the keys or through
  // setDebugMode. The flag keeps the background from being set again on later events.
  if (screen.debugMode) {
    if (!screen.debugBackgroundSet) {
      screen.debugBackgroundSet = true;
      CStarCamera::setBackground(kDebugBackground);
    }
    return;
  }
  // Key releases are ignored, so they do not break the sequence.
  if (event->type != IWE_KEY_DOWN) return;
  if (event->code != kDebugKeys[screen.debugPosition]) {
    // Starts over from the first key. The wrong key itself is not tried as a new beginning.
    screen.debugPosition = 0;
    return;
  }
  screen.debugPosition += 1;
  if (screen.debugPosition < kDebugKeyCount) return;
  screen.debugMode = true;
  screen.debugPosition = 0;
  CPlaqueManager::addMessage(kDebugSpeaker, String(kDebugText), kDebugMessageSeconds);
  if (DirectSound::primaryExists()) Sound::play(kDebugSound, FT_SOUNDFX, 0, Sound::getGlobalVolume(), 0.0f);
}

// Needs empty slots, since a view still in its slot would be overwritten without being deleted;
// destroyViews comes before a second call.
void CSpaceflight::createViews() {
  Ship* ship = getPlayerShip();
  if (ship == nullptr) {
    Fatal("CSpaceflight::createViews - playerShip is NULL\n");
    return;
  }
  for (int32_t index : kCreationOrder) {
    CStarCamera* view = makeView(index, ship);
    if (view == nullptr) continue;
    screen.views[index] = view;
    SpaceflightWorld::attachCamera(view);
    if (index == kCockpitView) SpaceflightWorld::attachCockpit(static_cast<Cockpit*>(view));
    SpaceflightWorld::addExtraObject(view);
  }
  // All views are switched off before the cockpit is chosen, so exactly one of them is active when
  // this returns.
  for (CStarCamera* view : screen.views) view->deactivate();
  screen.currentView = -1;
  switchView(kCockpitView, nullptr);
}

void CSpaceflight::destroyViews() {
  // Taken by reference, so each slot is nulled after the delete. That makes a second call
  // harmless, such as the one from the destructor after the mission has already destroyed the
  // views.
  for (CStarCamera*& view : screen.views) {
    if (view == nullptr) continue;
    SpaceflightWorld::removeExtraObject(view);
    delete view;
    view = nullptr;
  }
  screen.currentView = -1;
}

void CSpaceflight::switchView(int32_t index, Object* target) {
  if (index < 0 || index >= kViewCount || screen.views[index] == nullptr) {
    Warning("CSpaceflight::switchView - no view %d\n", static_cast<int>(index));
    return;
  }
  // A script camera would otherwise stay active beside the chosen view. A bad index returns
  // earlier and leaves the script cameras alone.
  disableScriptCameras();
  CStarCamera* view = screen.views[index];
  // Applied before the activation, and also when the view is already current, so a repeated call
  // can change the subject.
  if (target != nullptr) view->setTarget(target);
  switch (index) {
    case kCockpitView: {
      if (getPlayerShip() == nullptr) return;
      // Choosing the cockpit while it is current steps through its looks: everything shown, then
      // no structure, then no gauges either, then everything again.
      if (screen.currentView == kCockpitView) {
        auto* cockpit = static_cast<Cockpit*>(view);
        if (cockpit->isStructureShown()) {
          cockpit->hideStructure();
        } else if (cockpit->areGaugesShown()) {
          cockpit->hideGauges();
        } else {
          cockpit->showAll();
        }
        return;
      }
      makeCurrent(index);
      return;
    }
    case kTrackingStillView:
    case kStillView:
    case kEjectView:
      if (screen.currentView >= 0) screen.views[screen.currentView]->deactivate();
      // The flag is set before the activation, and there is no test for the view being current
      // already, so each switch asks the still camera to take a new place.
      static_cast<StillCamera*>(view)->setPlaceAgain(true);
      screen.currentView = index;
      view->activate();
      return;
    case kMissileView:
      // Restarts the view even when it is already current, unlike the default case, and then sets
      // its transition time to zero.
      makeCurrent(index);
      static_cast<ChaseCamera*>(view)->setTransitionTime(0.0f);
      return;
    default:
      if (screen.currentView != index) makeCurrent(index);
      return;
  }
}

void CSpaceflight::deactivateViews() {
  for (CStarCamera* view : screen.views) {
    if (view != nullptr) view->deactivate();
  }
  disableScriptCameras();
  // Without the -1, a later switch to the same view would take it for current: the cockpit would
  // change its look and most others would stay off.
  screen.currentView = -1;
}

void CSpaceflight::deactivateScriptCameras() { disableScriptCameras(); }

void CSpaceflight::setViewports(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  for (CStarCamera* view : screen.views) {
    if (view != nullptr) view->setViewport(x0, y0, x1, y1);
  }
}

// A second request replaces the first and counts from zero: asking for 10 s and then, 4 s later,
// for 3 s ends the flight 3 s after the second call.
void CSpaceflight::requestEnd(float seconds) {
  screen.endRequested = true;
  screen.endCountdown.period = seconds;
  screen.endCountdown.elapsed = 0.0f;
}

float CSpaceflight::getEndTimeLeft() { return screen.endCountdown.period - screen.endCountdown.elapsed; }

bool CSpaceflight::isEndRequested() { return screen.endRequested; }

// Not a pure query: it refreshes hostileNear and can restart the delay. Always-allowed mode skips
// the sphere and hostile tests but still waits for the delay, a running takeoff and outgoing
// comms. A mode other than the three named ones behaves as normal.
bool CSpaceflight::autopilotAllowed() {
  if (!screen.autopilotReady || TakeoffSequence::isRunning() || screen.autopilotMode == kAutopilotRefused) return false;
  Ship* player = getPlayerShip();
  if (playerSendingComm(player)) return false;
  if (screen.autopilotMode == kAutopilotAlways) return true;
  CActionSphere* sphere = SpaceflightWorld::getSphere(SpaceflightWorld::getCurrentSphere());
  if (sphere == nullptr || SpaceflightWorld::getSphereCount() < 2) return false;
  bool outside = false;
  if (player != nullptr) {
    // The player must have left the current sphere. Being exactly on its surface still counts as
    // inside, as in sphereHolding.
    outside = player->distanceSquaredTo(worldPosition(sphere)) > sphere->radius * sphere->radius;
    screen.hostileNear = hostileShipNear(player);
  }
  if (screen.hostileNear) {
    // Restarts the delay, so after a sighting the ships are scanned again only when another 5 s
    // have passed.
    screen.autopilotReady = false;
    return false;
  }
  return outside;
}

// The timer was zeroed when the delay ran out, so a full delay follows. A call while the delay is
// still running does not lengthen it.
void CSpaceflight::restartAutopilotDelay() { screen.autopilotReady = false; }

void CSpaceflight::resetAfterJump() {
  // The new place starts like a flight: the autopilot waits its delay
  // again, and the hostile scan of the old place no longer counts.
  screen.hostileNear = false;
  restartAutopilotDelay();
}

void CSpaceflight::setLaunchObject(Object* object) {
  launchHandle().set(object);
  if (object == nullptr) {
    screen.launchSphere = 0;
    return;
  }
  const int32_t slot = sphereHolding(worldPosition(object));
  // The sphere is looked up once, at the time of the call; it does not follow the object if that
  // moves later.
  screen.launchSphere = slot < 0 ? 0 : slot;
}

Object* CSpaceflight::getLaunchObject() {
  return screen.launchObject != nullptr ? static_cast<Object*>(screen.launchObject->get()) : nullptr;
}

int32_t CSpaceflight::getLaunchSphere() { return screen.launchSphere; }

int32_t CSpaceflight::findSphereAt(const Vector& point) { return sphereHolding(point); }

Ship* CSpaceflight::getPlayerShip() {
  if (screen.playerShip == nullptr) return nullptr;
  // The ship was stored as an Object, so the way back goes through Object before Ship.
  return static_cast<Ship*>(static_cast<Object*>(screen.playerShip->get()));
}

void CSpaceflight::setPlayerShip(Ship* ship) { playerHandle().set(static_cast<Object*>(ship)); }

CStarCamera* CSpaceflight::getView(int32_t index) {
  return index >= 0 && index < kViewCount ? screen.views[index] : nullptr;
}

int32_t CSpaceflight::getCurrentView() { return screen.currentView; }

InputMap* CSpaceflight::getInputMap() { return screen.inputMap; }

CSpaceflight* CSpaceflight::getInstance() { return screen.instance; }

bool CSpaceflight::isFlightStopped() { return screen.flightStopped; }

void CSpaceflight::stopFlight() { screen.flightStopped = true; }

int32_t CSpaceflight::getAutopilotMode() { return screen.autopilotMode; }

void CSpaceflight::setAutopilotMode(int32_t mode) { screen.autopilotMode = mode; }

bool CSpaceflight::isDebugMode() { return screen.debugMode; }

// Switching the mode on here shows no message and plays no sound; the debug background follows
// with the next event.
void CSpaceflight::setDebugMode(bool on) { screen.debugMode = on; }

bool CSpaceflight::isHostileNear() { return screen.hostileNear; }

bool CSpaceflight::isAutopilotDelayOver() { return screen.autopilotReady; }

float CSpaceflight::getNotedMusicVolume() { return screen.musicVolume; }

float CSpaceflight::getFadedMusicVolume() { return screen.lastMusicVolume; }

void CSpaceflight::noteMusicVolume(float volume) {
  // Marks the volume as noted, so the first draw does not overwrite it with the streamer's.
  screen.musicNoted = true;
  screen.musicVolume = volume;
}
