// CSpaceflight: the window "spaceflight" on top of the window stack while
// the player flies. Each frame it runs the world step, counts down the end
// of the flight and the start delay of the autopilot, passes input to the
// player's control through the input map and draws the world through the
// current view. It owns the sixteen views and the player-ship handle that
// the rest of the flight code reads.
//
// There is one flight screen at a time, so its state is module state; the
// window object itself carries only the IoWin fields. The views are made in
// the order 0, 1, 2, 3, 4, 5, 13, 6, 7, 10, 11, 12, 9, 8, 14, 15, which is
// also their order in the world's extra list.
//
// Autopilot modes: 0 normal, 1 always allowed, 2 refused.
//
// While it lives the screen answers FlightHooks' playerShip and
// showDeathView (the explosion becomes view 11's target; the current view
// does not change). Both joystick buttons 0 and 1
// held fire one missile (message 13) per chord: only a released button (or
// restarted input) ends the chord. Escape (down) opens the game menu over
// a flight that has not stopped (the opener CampaignHooks::kEscapeMenu with
// 1). The player ship's handle outlives no screen: the destructor clears it.
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/ui/IoWin.h"

class CStarCamera;
class InputMap;
class Object;
class Ship;
class Vector;
struct IoWinEvent;

class CSpaceflight : public IoWin {
 public:
  enum FlightView : int32_t {
    kCockpitView = 0,
    kLeftView = 1,
    kRightView = 2,
    kRearView = 3,
    kChaseView = 4,
    kRotoView = 5,
    kWingView = 6,
    kFlybyView = 7,
    kTrackingStillView = 8,
    kStillView = 9,
    kAutopilotView = 10,
    kDeathView = 11,
    kEjectView = 12,
    kTrackView = 13,
    kMissileView = 14,
    kVictimView = 15,
  };
  static constexpr int32_t kViewCount = 16;
  static constexpr float kAutopilotDelay = 5.0f;
  static constexpr float kMusicFadeSeconds = 4.0f;
  static constexpr int32_t kAutopilotNormal = 0;
  static constexpr int32_t kAutopilotAlways = 1;
  static constexpr int32_t kAutopilotRefused = 2;
  static constexpr int32_t kDebugKeyCount = 8;

  CSpaceflight();
  ~CSpaceflight() override;

  IoWinResult preUpdate() override;
  IoWinResult processEvent(IoWinEvent* event) override;
  IoWinResult update() override;
  void draw() override;

  // Fatal without a player ship.
  static void createViews();
  static void destroyViews();
  // index 0 to 15; target may be null.
  static void switchView(int32_t index, Object* target);
  static void deactivateViews();
  static void deactivateScriptCameras();
  static void setViewports(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  static void requestEnd(float seconds);
  static float getEndTimeLeft();
  static bool isEndRequested();
  static bool autopilotAllowed();
  static void restartAutopilotDelay();
  // The flight screen's reset after the autopilot's jump.
  static void resetAfterJump();
  // Stores the object and the index of the one action sphere that holds it
  // (0 when none or more than one).
  static void setLaunchObject(Object* object);
  static Object* getLaunchObject();
  static int32_t getLaunchSphere();
  // The one action sphere whose radius holds the point, -1 when none or
  // more than one.
  static int32_t findSphereAt(const Vector& point);

  static Ship* getPlayerShip();
  static void setPlayerShip(Ship* ship);
  // The view at the index (0 to 15), null before createViews.
  static CStarCamera* getView(int32_t index);
  // -1 when no view is active.
  static int32_t getCurrentView();
  // Null while there is no flight screen.
  static InputMap* getInputMap();
  static CSpaceflight* getInstance();

  static bool isFlightStopped();
  // Set (never cleared) by the screens and commands that end a flight.
  static void stopFlight();
  static int32_t getAutopilotMode();
  static void setAutopilotMode(int32_t mode);
  static bool isDebugMode();
  static void setDebugMode(bool on);

  // The last answer of the autopilot's hostile scan.
  static bool isHostileNear();
  // The 5-s start delay of the autopilot has run out (and not restarted).
  static bool isAutopilotDelayOver();
  // The music volume noted at the first draw, and the last volume the end
  // fade set (-1 before the fade began).
  static float getNotedMusicVolume();
  static float getFadedMusicVolume();
  // Notes the volume the fade starts from as the first draw would (tests,
  // which have no music streamer).
  static void noteMusicVolume(float volume);

 private:
  // One step of the debug key sequence, and the debug background once on.
  static void debugKey(const IoWinEvent* event);
};
