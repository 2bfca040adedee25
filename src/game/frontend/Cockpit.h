// Cockpit: the player's view 0 ("cockpit"), a dust camera that looks out of
// the player ship from the pilot's seat. The flight screen makes it once per
// flight for the player ship and cycles its three display states when view
// 0 is chosen again while it is current:
//   full (structure and gauges shown) -> hideStructure -> gauges only
//   -> hideGauges -> world only (the HUD) -> showAll -> full.
//
// This is the view's lasting shape; what it draws so far is the world from
// the ship's pose (the ship itself is never drawn by it) and the view title.
// The cockpit file (the struts, the screen scale, the gauges), the hit
// flash and the afterburner streaks come with the gauges; until then the
// cockpit name is kept and no file is read, the structure object carries no
// appearance and the gauge chain is empty.
//
// The cockpit renders only while its ship exists (render answers false
// without it, so the world render switches it off). Its own object lists
// (the radar's) hold at most the capacity given at construction; the
// flight world registers list 0 there (SpaceflightWorld::attachCockpit).
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/engine/WatchPointer.h"
#include "engine/graphics/Vector.h"
#include "game/flight/DustCamera.h"

class Camera;
class ControlMessageQueue;
class Object;
class ObjectList;
class Ship;

class Cockpit : public DustCamera {
 public:
  // The CockpitDisplayMode groups: 1 to 4, 16 to 64, 256 to 2048.
  static constexpr int32_t kDefaultDisplayMode = 276;
  static constexpr int32_t kRestoreDisplayMode = -1;
  static constexpr int32_t kQueueCapacity = 256;
  static constexpr int32_t kInnerCameraLists = 10;

  // The flight screen passes the player ship, 2, 10 and the cockpit name
  // (which may be null).
  Cockpit(Ship* ship, int32_t objectListCapacity, int32_t cameraListCapacity, const char* cockpitName);
  ~Cockpit() override;

  void activate() override;
  void deactivate() override;
  // The world from the ship's pose, the structure over it while shown, then
  // the title; false without a ship.
  bool render(bool flag) override;
  // While current: the ship control's first queue handed on to the cockpit
  // queue until a frame draws it; what no frame drew is dropped when the
  // next step's messages would not fit.
  bool alter(float dt) override;
  // While not current: the cockpit queue is a copy of the control's queue.
  bool inactiveAlter(float dt) override;
  void setViewport(int32_t x0, int32_t y0, int32_t x1, int32_t y1) override;

  // The three display states.
  bool showAll();
  void hideGauges();
  void hideStructure();
  bool areGaugesShown() const { return gaugesShown != 0; }
  bool isStructureShown() const { return structureShown != 0; }

  // -1 restores the default; a value of a group replaces that group; other
  // values change nothing.
  void setDisplayMode(int32_t value);
  int32_t getDisplayMode() const { return displayMode; }

  // The cockpit's own lists (the radar's), kept in ascending sort-key order
  // (a new list goes before equal keys). Not Camera::addObjectList.
  void addObjectList(ObjectList* list);
  ObjectList* getObjectList(int32_t index) const;
  int32_t getObjectListCount() const { return objectListCount; }
  // A list drawn with the structure through the inner camera (the lights).
  void addCameraObjectList(ObjectList* list);

  Ship* getShip() const;
  const char* getCockpitName() const { return cockpitName; }
  ControlMessageQueue* getMessageQueue() const { return messages; }
  Camera* getInnerCamera() const { return innerCamera; }
  Object* getStructureObject() const { return structure; }
  ObjectList* getStructureList() const { return structureList; }
  const Vector& getStructureOffset() const { return structureOffset; }
  float getClock() const { return clock; }

 private:
  // Replaces (copy) or extends (append) the cockpit queue with the ship
  // control's first queue; empties it without a ship or a control.
  void takeControlMessages(bool copy);

  WatchPointer ship;
  ControlMessageQueue* messages = nullptr;
  Vector structureOffset;
  Object* structure = nullptr;
  ObjectList* structureList = nullptr;
  Camera* innerCamera = nullptr;
  int32_t objectListCapacity = 0;
  int32_t objectListCount = 0;
  ObjectList** objectLists = nullptr;
  int32_t displayMode = kDefaultDisplayMode;
  float clock = 0.0f;
  char* cockpitName = nullptr;
  uint8_t gaugesShown = 1;
  uint8_t structureShown = 1;
};
