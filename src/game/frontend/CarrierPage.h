// CarrierPage: the test page "carrier". Four "striker"s under fighter
// controls attack the demo carrier (under its capital-ship control) in an
// asteroid belt, in a flight world and field of the page's own; the
// carrier's turrets fire back and its missile, under its own control,
// chases the first striker by script. The strikers go for the turrets, then
// the emitter, bridge and engines; without bridge and engines the carrier
// dies and breaks apart into wrecks. The camera stands off the carrier's
// bow quarter, above it, with the belt behind the carrier in view; the
// field manager lends the visible rocks to the camera at each draw.
//
// Keys: Space starts a new battle, Escape closes. A new battle also starts
// a while after the carrier has died or the strikers are gone. The window
// pushes itself; the window stack owns it. Needs the flight modules of
// Game::install and Game::init (ship types, capital ships, maneuvers,
// bullets, missiles, explosions, debris, collisions, formations,
// particles); it loads the pilot table, brings up the comms and the field
// manager ("fieldmgr") when nobody has, and takes down what it brought up.
// The controls run the script of "game\carrierbattle" (a missing file or
// one without its functions "Fight" and "Hunt" is fatal): while the page is
// open a resolver of its own answers those functions and hands every other
// name to the resolver that was there before. Main thread only.
#pragma once

#include <cstdint>

#include "engine/ui/IoWin.h"

class CMasterCodeBlock;
class CapitalShip;
class Camera;
class Light;
class Object;
class ObjectList;
class FlightPageStage;
class Ship;

class CarrierPage : public IoWin {
 public:
  static constexpr const char* kWindowName = "carrier page";
  static constexpr int32_t kStrikerSide = 0;
  static constexpr int32_t kCarrierSide = 1;
  static constexpr int32_t kStrikers = 4;
  // The strikers start this far in front of the carrier; the belt crosses
  // behind it.
  static constexpr float kStrikerDistance = 700.0f;
  static constexpr int32_t kBeltRocks = 600;
  static constexpr int32_t kBeltSeed = 0x2323;
  static constexpr int32_t kBeltRadius = 200;
  // A new battle this long after the end (the wrecks stay in view).
  static constexpr float kAfterEndSeconds = 12.0f;

  static void open();

  CarrierPage();
  ~CarrierPage() override;

  IoWinResult processEvent(IoWinEvent* event) override;
  IoWinResult update() override;
  void draw() override;

  Camera* getCamera() const { return camera; }
  int32_t getBattleCount() const { return battles; }
  // The carrier while it is in the world, else null.
  CapitalShip* getCarrier() const;
  int32_t strikersLeft() const;

  // Lays the battle's belt into the installed field manager's grid.
  static void layBelt();

 private:
  void loadScript();
  void startBattle();
  Ship* launchStriker(const char* name, int32_t pilot, float x, float z, int32_t number);
  void launchCarrier();
  void launchMissile();
  void placeCamera();

  uint32_t* fightStart = nullptr;
  uint32_t* huntStart = nullptr;
  // Lights, the flight modules it brought up, the script and its resolver.
  FlightPageStage* stage = nullptr;
  Camera* camera = nullptr;
  int32_t battles = 0;
  uint32_t carrierId = 0;
  float sinceEnd = -1.0f;
};
