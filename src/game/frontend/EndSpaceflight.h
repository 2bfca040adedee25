// EndSpaceflight: the screens that open over the flight when it ends badly
// or is given up: the player's ship destroyed (death), the player ejected
// (eject), the player turned on his own side (traitor), the mission aborted
// from the escape menu (abort). Each is an in-flight menu (SpaceflightMenu)
// of the whole screen that loads the menu file "rcq_menu" and, where it
// shows it, acts on its three events: 1 retry from the automatic save
// "autosave", 2 continue (the queued death movies, then the end sequence),
// 3 quit the game.
//
// The screens run their own clock in fixed steps of 1/32 s gathered from the
// frame time, so they take the same number of steps at any frame rate. A
// screen asks the flight screen to end the flight in 5.0 s as it is made;
// only the first screen of a flight does (the request is cleared when a
// flight screen is built, see reset). The flight below stands still under
// every end screen (its end countdown with it), so it cannot go, taking the
// screen along, before the player chose; where the flight must go on (the
// death camera, the pod flying off) the screen steps its world itself. Once a screen is closing, its
// next update sets the flight-stopped flag and answers IWR_DELETE_STOP.
// While a simulator flight runs, a screen closes where it would show its
// menu.
//
// Rules for callers: a screen is made with new (MM_HERE) and pushes itself;
// the window stack owns it. The end-screen-open flag is set while a screen
// lives. The flight screen calls reset when it is built and when it goes:
// the screens still alive are deleted (they hold the flight's objects and
// views) and the request is cleared. Main thread only.
#pragma once

#include <cstdint>

#include "engine/engine/WatchPointer.h"
#include "engine/graphics/Vector.h"
#include "engine/ui/SpaceflightMenu.h"

class Object;
class ObjectList;
class Ship;
class Sound;
class SpaceObject;
class StillCamera;

class EndSpaceflight : public SpaceflightMenu {
 public:
  enum EndKind : int32_t { kDeath = 0, kEject = 1, kTraitor = 2, kAbort = 3 };
  // The events of "rcq_menu".
  enum MenuEvent : int32_t { kRetryEvent = 1, kContinueEvent = 2, kQuitEvent = 3 };
  // Death and traitor: the death camera, then the menu.
  enum State : int32_t { kDeathCamera = 6, kMenu = 7 };

  static constexpr float kEndSeconds = 5.0f;
  static constexpr float kStepSeconds = 1.0f / 32.0f;
  static constexpr float kInitialPhaseSeconds = 10.0f;
  static constexpr const char* kMenuFile = "rcq_menu";
  static constexpr const char* kAutosave = "autosave";
  static constexpr int32_t kCursorMode = 3;
  static constexpr int32_t kEscapeKey = 1;  // DirectInput scan code
  // The texts over the menu.
  static constexpr const char* kTextFile = "spacefli";
  static constexpr const char* kTextSection = "Spaceflight";
  static constexpr const char* kTextFont = "eurose20";
  static constexpr int32_t kDeathText = 294;
  static constexpr int32_t kTraitorText = 295;

  ~EndSpaceflight() override = 0;

  // 2 to the program shutdown; else 3 when closing, else 1.
  IoWinResult processEvent(IoWinEvent* event) override;
  // Requests the end of the flight (once); answers 0.
  IoWinResult update() override;

  // The end-screen-open flag.
  static bool isOpen();
  // A flight screen is built or goes: the screens still alive are deleted,
  // the flag and the end request are cleared.
  static void reset();
  // The number of end screens alive (tests).
  static int32_t heldCount();
  // Requests the end of the flight once per flight and sets the open flag
  // (tests; cleared by reset).
  static void markOpen();
  // Whether the end of this flight was requested.
  static bool endRequested();

  // A simulator screen exists (CMission::simulatorMission counts them).
  static bool isSimulatorFlight();

  // The escape menu's abort: opens the abort screen.
  static void abortFlight();
  // Continue's end sequence, pushed below the death movies: the series
  // ends, the winning end shows.
  static void pushEndSequence();

  int32_t getEndKind() const { return endKind; }
  int32_t getState() const { return state; }
  bool isClosing() const { return closing != 0; }
  Ship* getPlayerShip() const;
  // Steps run so far (tests).
  int32_t getSteps() const { return steps; }

 protected:
  // Loads "rcq_menu", releases the flight's input, stops the comm movie and
  // pushes the screen.
  EndSpaceflight(Ship* ship, int32_t kind);

  // The request once; then the whole steps of the frame's time, each one
  // step(); answers whether at least one ran.
  bool runSteps();
  virtual void step() {}
  // Closing: flight stopped; the caller answers 3.
  void closeNow();
  // The update and the events of a screen that runs steps and shows its
  // menu in menuState: a closing screen goes first; the menu, once shown,
  // takes its update and its events; until then the events go to
  // eventBeforeMenu.
  IoWinResult updateSteppedMenu(int32_t menuState);
  IoWinResult menuScreenEvent(IoWinEvent* event, int32_t menuState);
  virtual IoWinResult eventBeforeMenu(IoWinEvent*) { return IWR_HANDLED; }
  // The menu text centred at the top.
  void drawTitle(int32_t text);
  // Menu events of death and traitor: retry, continue (continueGame) or
  // quit.
  void actOnMenuEvent(int32_t eventId);
  virtual void continueGame() {}
  void retry();
  void quitGame();

  int32_t endKind;
  int32_t state = 0;
  uint8_t closing = 0;
  float phaseSeconds = kInitialPhaseSeconds;
  float phaseElapsed = 0.0f;
  int32_t steps = 0;

 private:
  float accumulator = 0.0f;
  WatchPointer playerShip;  // holds an Object*
  EndSpaceflight* nextLive = nullptr;
  EndSpaceflight* previousLive = nullptr;
};

class EndSpaceflightAbort : public EndSpaceflight {
 public:
  explicit EndSpaceflightAbort(Ship* ship);
  ~EndSpaceflightAbort() override;
  IoWinResult processEvent(IoWinEvent* event) override;
  IoWinResult update() override;
  void draw() override;
};

class EndSpaceflightDeath : public EndSpaceflight {
 public:
  static constexpr float kDeathCameraSeconds = 5.0f;

  // Switches the flight to view 11 aimed at the ship.
  explicit EndSpaceflightDeath(Ship* ship);
  ~EndSpaceflightDeath() override;
  IoWinResult processEvent(IoWinEvent* event) override;
  IoWinResult update() override;
  void draw() override;
  void sendEvent(int32_t eventId, MenuElement* source) override;

 private:
  void step() override;
  IoWinResult eventBeforeMenu(IoWinEvent* event) override;
  void continueGame() override;
  void showMenu();
};

class EndSpaceflightTraitor : public EndSpaceflight {
 public:
  explicit EndSpaceflightTraitor(Ship* ship);
  ~EndSpaceflightTraitor() override;
  IoWinResult processEvent(IoWinEvent* event) override;
  IoWinResult update() override;
  void draw() override;
  void sendEvent(int32_t eventId, MenuElement* source) override;

 private:
  void continueGame() override;
};

class EndSpaceflightEject : public EndSpaceflight {
 public:
  enum EjectState : int32_t {
    kWaiting = 0,
    kPodAway = 1,
    kLater = 2,
    kRescueArrives = 3,
    kTow = 4,
    kRescueLeaves = 5,
    kEjectMenu = 7,
  };
  static constexpr float kWaitSeconds = 1.0f;
  static constexpr float kPodSeconds = 5.0f;
  static constexpr float kLaterSeconds = 3.0f;
  static constexpr float kArriveSeconds = 5.0f;
  static constexpr float kTowSeconds = 4.0f;
  static constexpr float kLeaveSeconds = 6.0f;
  static constexpr int32_t kEjectSample = 12;
  static constexpr int32_t kTractorSample = 71;
  static constexpr int32_t kArrivalSample = 79;
  static constexpr int32_t kExplosionType = 18;
  static constexpr const char* kPodAppearance = "ejectpod";
  static constexpr const char* kRescueAppearance = "sar";
  static constexpr const char* kSequenceRescueAppearance = "aaceship";
  static constexpr const char* kPodSuffix = "_POD";
  static constexpr const char* kLaterText = "Later...";
  static constexpr float kPitchTumble = 5.0f;
  static constexpr float kRollTumble = 2.5f;
  static constexpr float kLeaveSpeedUp = 1.25f;
  static constexpr float kLeaveYaw = 0.01f;
  static constexpr float kLeaveRoll = -0.002f;

  // Makes the pod, fails the mission (unless it succeeded) and switches the
  // flight to view 12, placed beside the ship.
  explicit EndSpaceflightEject(Ship* ship);
  ~EndSpaceflightEject() override;
  IoWinResult processEvent(IoWinEvent* event) override;
  IoWinResult update() override;
  void draw() override;

  SpaceObject* getPod() const;
  SpaceObject* getRescueShip() const;
  bool isPodClear() const { return podClear != 0; }
  StillCamera* getRescueCamera() const { return rescueCamera; }

 private:
  void step() override;
  IoWinResult eventBeforeMenu(IoWinEvent* event) override;
  void eject();
  void startRescue();

  Sound* ejectSound = nullptr;
  Sound* tractorSound = nullptr;
  WatchPointer pod;          // holds an Object*
  WatchPointer rescueShip;   // holds an Object*
  Vector rescueVelocity;
  Vector towVelocity;
  ObjectList* sceneList = nullptr;
  ObjectList* backgroundList = nullptr;
  StillCamera* rescueCamera = nullptr;
  uint8_t podClear = 0;
  uint8_t podInWorld = 0;
};
