// NavMap: the in-flight map window ("nav map"). It pauses the flight and
// shows a scaled model of the flight world: one marker per object of the
// ship list and per nav point, a wire grid and the star field, through a
// camera that the player turns (arrows) and zooms ("[" and "]") or that
// turns by itself after 30 s without input (10 s after any input). A click
// on a marker selects it (information panel and close-up); a right click
// makes a nav point the player's current nav point, or another object the
// player ship's target. Z shows or hides the nav points, Space the target
// lines, G the grid, S the star field, C centres on the selection; Escape
// (on release) closes the map.
//
// Markers are made when the map opens (and again on Z and C) and do not
// follow the objects afterwards. The marker list holds 200: nav points are
// taken first, then the ship list's objects while there is room; what does
// not fit is left off the map. A world whose markers have no spread (one
// marker, or all at one place) keeps a scale of 1.
//
// The view's arithmetic (NavMapView), the layout's scale and the panel
// rectangles are separate so that they can be checked without a flight.
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/engine/WatchPointer.h"
#include "engine/graphics/Vector.h"
#include "engine/ui/SpaceflightMenu.h"
#include "game/frontend/NavMapMarker.h"

class AppearanceInstance;
class Bitmap;
class Camera;
class CStarCamera;
class CWireGrid;
class Light;
class Object;
class ObjectList;

// The turning, zooming and idling of the map's camera, one tick at a time.
struct NavMapView {
  static constexpr float kPi = 3.14159265358979f;
  static constexpr float kTick = 1.0f / 32.0f;
  static constexpr float kTurn = kPi / 64.0f;
  static constexpr float kZoom = 1000.0f / 32.0f;
  static constexpr float kMinDistance = 500.0f;
  static constexpr float kMaxDistance = 1500.0f;
  static constexpr float kFirstIdle = 30.0f;
  static constexpr float kLaterIdle = 10.0f;
  // Idle: the heading grows by this a tick; pitch and distance drift to
  // their rest values by their steps unless within them.
  static constexpr float kIdleTurn = kPi / 512.0f;
  static constexpr float kRestPitch = kPi / 12.0f;
  static constexpr float kPitchNear = kPi / 192.0f;
  static constexpr float kPitchStep = kPi / 128.0f;
  static constexpr float kRestDistance = 1000.0f;
  static constexpr float kDistanceStep = 15.625f;

  enum Held : int32_t { kPitchUp, kPitchDown, kTurnLeft, kTurnRight, kZoomIn, kZoomOut, kHeldCount };

  float heading = kPi / 4.0f;
  float pitch = kPi / 8.0f;
  float distance = kMaxDistance;
  bool held[kHeldCount] = {};
  float idlePeriod = kFirstIdle;
  float idleElapsed = 0.0f;
  bool idle = false;
  float accumulator = 0.0f;

  // Any key or mouse event: quiet for 10 s from now.
  void input();
  // The frame's time: one tick per whole 1/32 s gathered; answers the ticks.
  int32_t advance(float frameTime);
  void tick();
};

// Where the layout puts the markers: map position = (world - centre) * scale.
struct NavMapLayout {
  static constexpr float kModelRadius = 500.0f;
  Vector centre;
  float scale = 1.0f;
};
// The layout of the points whose counts flag is set (the others, bullets
// and missiles, are moved and scaled but give no extent). Without a counted
// point away from the centre the scale stays 1.
NavMapLayout navMapLayout(const Vector* points, const bool* counts, int32_t count);

// How many nav points and objects get a marker in a list of the capacity:
// nav points first, then objects while there is room.
struct NavMapMarkerCounts {
  int32_t navPoints;
  int32_t objects;
};
NavMapMarkerCounts navMapMarkerCounts(int32_t navPoints, int32_t objects, int32_t capacity);

// Allegiance of a side against the player's side.
enum class NavMapAllegiance { kNeither, kFriendly, kHostile };
NavMapAllegiance navMapAllegiance(int32_t side, int32_t playerSide);

struct NavMapPanels {
  int32_t navX0, navY0, navX1, navY1;
  int32_t infoX0, infoY0, infoX1, infoY1;
  int32_t closeUpWidth, closeUpHeight;
};
NavMapPanels navMapPanels(int32_t width, int32_t height);

class NavMap : public SpaceflightMenu {
 public:
  static constexpr int32_t kMarkerCapacity = 200;
  static constexpr const char* kWindowName = "nav map";

  NavMap();
  ~NavMap() override;

  void resize(int oldWidth, int oldHeight, int oldDepth, int newWidth, int newHeight, int newDepth) override;
  IoWinResult processEvent(IoWinEvent* event) override;
  IoWinResult update() override;
  void draw() override;

  // Tests.
  const NavMapView& getView() const { return view; }
  ObjectList* getMarkers() const { return markers; }
  NavMapMarker* getSelection() const { return static_cast<NavMapMarker*>(selection.get()); }
  NavMapMarker* getHovered() const { return hovered; }
  const NavMapLayout& getLayout() const { return layout; }
  bool navPointsShown() const { return showNavPoints; }

 private:
  void rebuild();
  void makeNavPointMarkers();
  void makeObjectMarkers();
  void layOut();
  void projectMarkers();
  void pick();
  void drawInformationPanel();
  void drawNavPointPanel();
  Vector mapPosition(const Vector& world) const;

  NavMapView view;
  bool showNavPoints = true;
  bool targetLines = true;
  bool grid = true;
  bool stars = true;
  bool centreOnSelection = false;
  bool firstFrame = true;
  int32_t mouseX = 0, mouseY = 0;
  bool button[2] = {};
  bool pressHandled[2] = {};
  Bitmap* cursorNormal = nullptr;
  Bitmap* cursorHover = nullptr;
  ObjectList* markers = nullptr;
  Camera* camera = nullptr;
  CStarCamera* starCamera = nullptr;
  CWireGrid* wireGrid = nullptr;
  NavMapMarker* hovered = nullptr;
  WatchPointer selection;
  bool selectionShown = false;
  uint32_t selectedId = 0;
  bool hasSelectedId = false;
  Vector centreOffset;
  NavMapLayout layout;
  Camera* closeUpCamera = nullptr;
  ObjectList* closeUpList = nullptr;
  Object* closeUp = nullptr;
  AppearanceInstance* closeUpInstance = nullptr;
  float closeUpDistance = 0.0f;
  NavMapPanels panels{};
};
