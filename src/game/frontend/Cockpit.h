// Cockpit: the player's view 0 ("cockpit"), a dust camera that looks out of
// the player ship from the pilot's seat, draws the cockpit structure (the
// struts, swaying with the ship's turning), lays the gauges over the
// picture, shows the kill count and washes the screen in a colour when the
// ship is hit. The flight screen makes it once per flight for the player
// ship and cycles its three display states when view 0 is chosen again:
//   full (structure and gauges shown) -> hideStructure -> gauges only
//   -> hideGauges -> world only (the HUD list) -> showAll -> full.
//
// Its make-up comes from one cockpit file, a FORM COCK in "cockpits": STRU
// (the structure appearance, its scale and offset), SCAL (the screen scale)
// and one FORM per gauge, made by the gauge factory. The gauge chain owns
// the gauges; the always-updated and HUD lists only refer to them (both
// run head first, the reverse of file order). A broken file is a fatal
// report: no STRU or SCAL, a STRU, SCAL or VIEW of another size, a zero x or
// y divider in SCAL. A common gauge without a leading VIEW is dropped with
// debug messages; an unknown tag is skipped.
//
// The cockpit renders only while its ship exists (render answers false
// without it, so the world render switches it off). Its own object lists
// (the radar's) hold at most the capacity given at construction (more is a
// fatal report); the flight world registers list 0 there
// (SpaceflightWorld::attachCockpit). While a cockpit exists it answers the
// flight core's sphereVisible and the ships' hit flashes (the hooks point
// at the last one made). Main thread only.
#pragma once

#include <cstdint>

#include "engine/engine/WatchPointer.h"
#include "engine/graphics/Vector.h"
#include "game/flight/DustCamera.h"

class Camera;
class Engines;
class CockpitTargetGauge;
class ControlMessageQueue;
class Gauge;
class Object;
class ObjectList;
class Iff;
class LanguageSection;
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

  // Object's own load stays reachable beside the cockpit file's.
  using DustCamera::load;
  // Reads the cockpit file of that name (FT_COCKPIT).
  void load(const char* name);
  // The same from an open file (its FORM COCK is sought from the top).
  void load(Iff& iff);
  // Reads the VIEW and element FORM of a common gauge (the Iff at its
  // FORM); false when the gauge was dropped (no leading VIEW: it is
  // unlinked and destroyed, the FORM skipped).
  bool loadgauge(Iff& iff, Gauge* gauge);
  // Whether the view sees a world sphere (the far plane is not tested).
  bool sphereVisible(const Vector& center, float radius);
  // Every gauge of the chain in order.
  void setRectAll(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  void updateAll(float dt);
  void pauseAll();
  void resumeAll();

  // The class-wide hit flash: a wash that fades from the colour over the
  // seconds (the ships start it).
  static void startFlash(int32_t red, int32_t green, int32_t blue, int32_t alpha, float seconds);
  struct Flash {
    float duration = 0.0f;
    float elapsed = 0.0f;
    float color[4] = {};
  };
  static Flash& getFlash() { return flash; }
  // The cockpit the hooks answer for, or null.
  static Cockpit* hookedCockpit() { return hooked; }
  // The class-wide afterburner streak state.
  static bool getAfterburnerWasEngaged() { return afterburnerWasEngaged != 0; }
  static bool getOverspeed() { return overspeed != 0; }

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

  // What the gauges read.
  // The TARO gauge (the last one in the file), or null.
  CockpitTargetGauge* getTargetGauge() const { return targetGauge; }
  // The screen scale of the file's SCAL, in the stored order: x, y and
  // third multiplier, then x, y and third divider.
  struct ScreenScale {
    int32_t xMultiplier = 0;
    int32_t yMultiplier = 0;
    int32_t thirdMultiplier = 0;
    int32_t xDivider = 0;
    int32_t yDivider = 0;
    int32_t thirdDivider = 0;
  };
  const ScreenScale& getScreenScale() const { return screenScale; }
  // The first gauge of the chain (file order).
  Gauge* getFirstGauge() const { return gauges; }
  int32_t getGaugeCount() const;
  // The always-updated and HUD lists, head first (tests, the comm gauges).
  int32_t getAlwaysUpdatedCount() const { return alwaysUpdated.count; }
  Gauge* getAlwaysUpdated(int32_t index) const { return alwaysUpdated.at(index); }
  int32_t getHudCount() const { return hud.count; }
  Gauge* getHud(int32_t index) const { return hud.at(index); }
  LanguageSection* getSection() const { return section; }

 private:
  // A list of gauges of the chain (nodes at the head).
  struct Node {
    Gauge* gauge;
    Node* next;
  };
  struct GaugeList {
    Node* head = nullptr;
    int32_t count = 0;
    Node* cursor = nullptr;
    void push(Gauge* gauge);
    void remove(Gauge* gauge);
    void clear();
    Gauge* at(int32_t index) const;
  };

  // Links a made gauge at the tail of the chain and into its lists.
  void linkGauge(Gauge* gauge, bool alwaysUpdatedGauge, bool hudGauge);
  // Takes it out of the chain and both lists again.
  void unlinkGauge(Gauge* gauge);
  void swayStructure(Ship* owner, const Engines* engines);
  void drawGauges();
  // Replaces (copy) or extends (append) the cockpit queue with the ship
  // control's first queue; empties it without a ship or a control.
  void takeControlMessages(bool copy);

  WatchPointer ship;
  Gauge* gauges = nullptr;
  CockpitTargetGauge* targetGauge = nullptr;
  ScreenScale screenScale;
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
  GaugeList alwaysUpdated;
  GaugeList hud;
  LanguageSection* section = nullptr;

  static Gauge* lastGauge;
  static Flash flash;
  static uint8_t afterburnerWasEngaged;
  static uint8_t overspeed;
  static Cockpit* hooked;
};
