// DogfightPage: the test page "dogfight". Wings of AI pilots fight in a
// flight world of the page's own, on the demo's dogfight ships: the ship in
// the player's slot (an "escort" flown by a fighter control) with its
// wingman in a vee, the class-7 wing of three "brennick"s (the ships that
// fly the spiral attack), and two hostile wings of "bandit"s, all with the
// demo's pilots and their comm sets, guns, missiles and decoys, and the
// demo's skerrit carrier ("triray", under a multi-ship control) behind the
// hostiles. The camera rides behind and above the player's-slot ship (or
// the first ship left when it is gone) and looks where it flies.
//
// Keys: Space starts a new fight, Escape closes. A new fight also starts a
// few seconds after one side is gone. The window pushes itself; the window
// stack owns it. Needs the flight modules of Game::install and Game::init
// (ship types, maneuvers, bullets, missiles, explosions, debris,
// collisions, formations, particles); it loads the pilot table and brings
// up the comms when nobody has, and takes down what it brought up. The
// pilots and the carrier's skerrits run the script of "game\dogfight" (a
// missing file or one without its function "Fight" is fatal): while the
// page is open a resolver of its own answers that function and hands every
// other name to the resolver that was there before. Main thread only.
#pragma once

#include <cstdint>

#include "engine/ui/IoWin.h"

class CMasterCodeBlock;
class FighterControl;
class Camera;
class Light;
class Object;
class ObjectList;
class FlightPageStage;
class Ship;

class DogfightPage : public IoWin {
 public:
  static constexpr const char* kWindowName = "dogfight page";
  // The camera's place behind and above the ship it follows.
  static constexpr float kCameraBack = 90.0f;
  static constexpr float kCameraUp = 25.0f;
  // A new fight this long after a side is gone.
  static constexpr float kAfterEndSeconds = 6.0f;
  // The two sides (hostile to each other).
  static constexpr int32_t kFriendSide = 0;
  static constexpr int32_t kHostileSide = 1;

  static void open();

  DogfightPage();
  ~DogfightPage() override;

  IoWinResult processEvent(IoWinEvent* event) override;
  IoWinResult update() override;
  void draw() override;

  Camera* getCamera() const { return camera; }
  int32_t getFightCount() const { return fights; }
  // The player's-slot ship while it is in the world, else null.
  Ship* getPlayerSlot() const;
  // The page's ships of the side still in the world's ship list.
  int32_t shipsLeft(int32_t side) const;

 private:
  void loadScript();
  void startFight();
  // A ship of the file under a fighter control, in the world and the
  // registry; null when the world refused it.
  // (null: a new FighterControl).
  Ship* launch(const char* fileName, const char* name, int32_t pilot, int32_t side, float x, float z, float heading,
               FighterControl* control = nullptr);
  void followCamera();

  // The pilots' script (FT_GAME "dogfight": FORM DGFT { FUNC }), which
  // never ends: a control whose script ends takes its ship out.
  uint32_t* scriptStart = nullptr;
  // Lights, the flight modules it brought up, the script and its resolver.
  FlightPageStage* stage = nullptr;
  Camera* camera = nullptr;
  Object* (*savedPlayerShip)() = nullptr;
  int32_t fights = 0;
  uint32_t playerSlotId = 0;
  float sinceEnd = -1.0f;
};
