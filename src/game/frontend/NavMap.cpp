/*
 * Shows space around the player as a turnable 3D map whose objects and nav points can be picked
 * with the mouse. rebuild() makes the markers, up to a fixed capacity, and layOut() scales their
 * positions to a set model size around the origin. Events store mouse, key and toggle state, and
 * two keys rebuild the markers. update() then steps the view in fixed ticks, places the cameras,
 * projects the markers to screen boxes and picks against those, and draw() uses the results. The
 * selection is kept as a marker and as an object id, because a rebuild replaces the markers while
 * the id lives on.
 */
#include "game/frontend/NavMap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/engine/FileName.h"
#include "engine/engine/Iff.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/AppearanceInstance.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/GL.h"
#include "engine/graphics/Light.h"
#include "engine/graphics/ObjectList.h"
#include "engine/graphics/WireGrid.h"
#include "engine/ui/Font.h"
#include "engine/ui/IoWinEvent.h"
#include "engine/ui/IoWinManager.h"
#include "engine/ui/LanguageManager.h"
#include "engine/ui/LanguageSection.h"
#include "engine/ui/String.h"
#include "game/flight/CActionSphere.h"
#include "game/flight/CSpaceflight.h"
#include "game/flight/CStarCamera.h"
#include "game/flight/FlightObjectType.h"
#include "game/flight/ObjectPosition.h"
#include "game/flight/Ship.h"
#include "game/flight/SpaceflightWorld.h"
#include "game/flight/Target.h"
#include "game/frontend/CPlaqueManager.h"
#include "platform/win95/Clock.h"
#include "platform/win95/InputMap.h"
#include "platform/win95/Sound.h"
#include "platform/win95/Wind.h"

namespace {

constexpr float kPi = NavMapView::kPi;
constexpr int32_t kOpenSample = 115;
constexpr int32_t kSelectSample = 66;
constexpr int32_t kActionSample = 67;
constexpr int32_t kSampleVolume = 100;
constexpr int32_t kCursorMode = 1;
constexpr const char* kCursorNormal = "mouse_f";
constexpr const char* kCursorHover = "mouse_h";
constexpr const char* kMarkerAppearance = "polyjack";
constexpr const char* kFont = "ansi08";
constexpr const char* kSpeaker = "Computer";
constexpr float kMessageSeconds = 3.0f;
// "Spaceflight" strings: the panels' captions and the nav point's message.
constexpr int32_t kStringIdentity = 52;
constexpr int32_t kStringDistance = 54;
constexpr int32_t kStringNavPoint = 180;
constexpr int32_t kStringNavDistance = 181;
constexpr int32_t kStringNavSet = 291;
constexpr float kGridHalf = 500.0f;
constexpr int32_t kGridLines = 10;
constexpr int32_t kGridLinesWithNav = 20;
constexpr float kCloseUpPitch = kPi / 8.0f;
// The close-up camera's turn per tick: a full circle takes 128 ticks, 2 pi divided by pi / 64.
constexpr float kCloseUpTurn = -kPi / 64.0f;
constexpr float kCloseUpRadii = 2.5f;
// The panels' distances are shown ten times the world's.
constexpr float kDistanceUnits = 10.0f;
constexpr int32_t kCameraLists = 2;

// DirectInput scan codes.
constexpr int32_t kKeyEscape = 1;
constexpr int32_t kKeyOpenBracket = 26;
constexpr int32_t kKeyCloseBracket = 27;
constexpr int32_t kKeyS = 31;
constexpr int32_t kKeyG = 34;
constexpr int32_t kKeyZ = 44;
constexpr int32_t kKeyC = 46;
constexpr int32_t kKeySpace = 57;
constexpr int32_t kKeyUp = 200;
constexpr int32_t kKeyLeft = 203;
constexpr int32_t kKeyRight = 205;
constexpr int32_t kKeyDown = 208;

constexpr NavMapColour kWhite{255, 255, 255};
constexpr NavMapColour kGrey{128, 128, 128};
constexpr NavMapColour kYellow{255, 255, 0};

NavMapColour allegianceColour(NavMapAllegiance allegiance) {
  switch (allegiance) {
    case NavMapAllegiance::kHostile:
      return {255, 0, 0};
    case NavMapAllegiance::kFriendly:
      return {0, 0, 255};
    case NavMapAllegiance::kNeither:
      break;
  }
  return kGrey;
}

uint16_t pixelOf(NavMapColour colour) { return GL::packRGB(colour.r, colour.g, colour.b); }

// Without a player ship the default side is answered, for which navMapAllegiance() gives kNeither,
// so sides are then shown in grey.
int32_t playerSide() {
  Ship* player = CSpaceflight::getPlayerShip();
  return player != nullptr ? static_cast<SpaceObject*>(player)->getSide() : SpaceObject::kDefaultSide;
}

NavMapColour colourOfSide(int32_t side) { return allegianceColour(navMapAllegiance(side, playerSide())); }

// In world units; callers multiply by kDistanceUnits for display. Answers 0 when there is no
// player ship.
float distanceToPlayer(const Object* object) {
  Ship* player = CSpaceflight::getPlayerShip();
  if (player == nullptr) return 0.0f;
  // Vector::distance answers the square.
  return std::sqrt(Vector::distance(positionOf(player), positionOf(object)));
}

// Volume 100 of 100, centred.
void playSample(int32_t sample) { Sound::play(sample, FT_SOUNDFX, 0, float(kSampleVolume), 0.0f); }

// The caller owns the bitmap; the map deletes both of its cursors in its destructor.
Bitmap* loadCursor(const char* name) {
  Iff iff(FileName(FT_GAMEFLOW, name).get(), 0);
  return new (MM_HERE) Bitmap(iff, nullptr);
}

}  // namespace

// ---------------------------------------------------------------------------
// The view

void NavMapView::input() {
  // Input ends the idle drift and restarts its timer. From here on the later period applies, not
  // the first one that the NavMap constructor set.
  idlePeriod = kLaterIdle;
  idleElapsed = 0.0f;
  idle = false;
}

// Runs as many whole ticks as the frame time covers and keeps the remainder for the next call, so
// the view's speed does not depend on the frame rate. Two and a half ticks of time run two ticks
// and leave half a tick. The count is answered so that update() can step the close-up at the same
// pace.
int32_t NavMapView::advance(float frameTime) {
  accumulator += frameTime;
  int32_t ticks = 0;
  while (accumulator >= kTick) {
    accumulator -= kTick;
    tick();
    ++ticks;
  }
  return ticks;
}

void NavMapView::tick() {
  // The idle timer counts ticks, so a slow frame that runs several ticks
  // does not count its time more than once.
  idleElapsed += kTick;
  if (idleElapsed >= idlePeriod) idle = true;
  if (!idle) {
    // Pitch stops at straight up and straight down, so the view cannot tip over; the heading has
    // no such limit and is wrapped below.
    if (held[kPitchUp]) pitch = std::min(pitch + kTurn, kPi / 2.0f);
    if (held[kPitchDown]) pitch = std::max(pitch - kTurn, -kPi / 2.0f);
    if (held[kTurnLeft]) heading -= kTurn;
    if (held[kTurnRight]) heading += kTurn;
    if (held[kZoomIn]) distance -= kZoom;
    if (held[kZoomOut]) distance += kZoom;
  } else {
    heading += kIdleTurn;
    // The idle view drifts back to its rest pitch and distance in fixed steps. Each stops inside a
    // small band around its goal, since stepping on would make it swing back and forth across it.
    if (std::fabs(pitch - kRestPitch) > kPitchNear) pitch += pitch < kRestPitch ? kPitchStep : -kPitchStep;
    if (std::fabs(distance - kRestDistance) > kDistanceStep)
      distance += distance < kRestDistance ? kDistanceStep : -kDistanceStep;
  }
  // fmod keeps the sign of its first argument, so a negative heading needs one more turn added:
  // -0.1 becomes about 6.18.
  heading = std::fmod(heading, 2.0f * kPi);
  if (heading < 0.0f) heading += 2.0f * kPi;
  distance = std::clamp(distance, kMinDistance, kMaxDistance);
}

// ---------------------------------------------------------------------------
// Layout, counts, allegiance, panels

NavMapLayout navMapLayout(const Vector* points, const bool* counts, int32_t count) {
  // Works in two passes over the counted points: the first finds their bounding box and its
  // centre, the second the farthest point from that centre, which sets the scale. Points at x = 0
  // and x = 10 give the centre 5 and the scale kModelRadius / 5, so both land on the model radius.
  // With no counted point the default layout is answered; with a single one the centre is set but
  // the scale keeps its default.
  NavMapLayout layout;
  bool any = false;
  Vector low, high;
  for (int32_t i = 0; i < count; ++i) {
    if (!counts[i]) continue;
    const Vector& p = points[i];
    if (!any) {
      low = high = p;
      any = true;
      continue;
    }
    low = Vector(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
    high = Vector(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
  }
  if (!any) return layout;
  // The box widened by a tenth of its size on each side keeps its centre.
  layout.centre = (low + high) * 0.5f;
  float farthest = 0.0f;
  for (int32_t i = 0; i < count; ++i) {
    if (counts[i]) farthest = std::max(farthest, std::sqrt(Vector::distance(points[i], layout.centre)));
  }
  // Nothing away from the centre: no extent to scale by.
  if (farthest > 1e-6f && std::isfinite(farthest)) layout.scale = NavMapLayout::kModelRadius / farthest;
  return layout;
}

// Nav points take their places first and objects share what is left. With a capacity of 10, 4 nav
// points and 9 objects give 4 and 6. Negative input counts as 0.
NavMapMarkerCounts navMapMarkerCounts(int32_t navPoints, int32_t objects, int32_t capacity) {
  NavMapMarkerCounts counts;
  counts.navPoints = std::clamp(navPoints, 0, std::max(capacity, 0));
  counts.objects = std::clamp(objects, 0, std::max(capacity, 0) - counts.navPoints);
  return counts;
}

// The rule depends on which side of kDefaultSide the player stands. Below it, only the player's
// own side is friendly and every other side, the default one included, is hostile. At it, nobody
// is friend or foe. Above it, all sides above the default are friendly, those below are hostile
// and the default itself is neither.
NavMapAllegiance navMapAllegiance(int32_t side, int32_t player) {
  if (player < SpaceObject::kDefaultSide)
    return side == player ? NavMapAllegiance::kFriendly : NavMapAllegiance::kHostile;
  if (player == SpaceObject::kDefaultSide) return NavMapAllegiance::kNeither;
  return side >= SpaceObject::kDefaultSide + 1 ? NavMapAllegiance::kFriendly
         : side < SpaceObject::kDefaultSide    ? NavMapAllegiance::kHostile
                                               : NavMapAllegiance::kNeither;
}

// The panels are fractions of the screen, cut by shifts in whole pixels. At 640 by 480 the nav
// point panel spans 80..560 by 390..450, the information panel 520..600 by 30..90, and the
// close-up is 180 high. Its width starts at 80 + 160 = 240 and is lowered to 239. A starting width
// below 3 ends at 0.
NavMapPanels navMapPanels(int32_t w, int32_t h) {
  NavMapPanels p;
  p.navX0 = w >> 3;
  p.navY0 = h - ((3 * h) >> 4);
  p.navX1 = w - (w >> 3);
  p.navY1 = h - (h >> 4);
  p.infoX0 = w - (w >> 4) - (w >> 3);
  p.infoY0 = h >> 4;
  p.infoX1 = w - (w >> 4);
  p.infoY1 = (h >> 4) + (h >> 3);
  p.closeUpHeight = (h >> 3) + (h >> 2);
  // Lowered to the nearest width whose two low bits are both set.
  int32_t width = (w >> 3) + (w >> 2);
  while (width > 0 && (width & 3) != 3) --width;
  p.closeUpWidth = width;
  return p;
}

// ---------------------------------------------------------------------------
// The map

NavMap::NavMap() : SpaceflightMenu(nullptr, GL::getScreenWidth(), GL::getScreenHeight(), nullptr) {
  playSample(kOpenSample);
  setName(kWindowName);
  if (InputMap* inputMap = CSpaceflight::getInputMap()) inputMap->releaseAll();
  Wind::pushCursorMode(kCursorMode);
  cursorNormal = loadCursor(kCursorNormal);
  cursorHover = loadCursor(kCursorHover);
  markers = new (MM_HERE) ObjectList(kMarkerCapacity, 0, false, false, "nav map markers");
  camera = new (MM_HERE) Camera(kCameraLists);
  camera->fitViewportToScreen();
  camera->addObjectList(markers);
  starCamera = new (MM_HERE) CStarCamera(1);
  starCamera->fitViewportToScreen();
  // The grid lies in the plane y = 0 of the map, 1000 units a side; draw() drops its height lines
  // to that same plane.
  wireGrid = new (MM_HERE) CWireGrid(Vector(-kGridHalf, 0, kGridHalf), Vector(kGridHalf, 0, kGridHalf),
                                     Vector(-kGridHalf, 0, -kGridHalf), Vector(kGridHalf, 0, -kGridHalf), kGridLines);
  closeUpList = new (MM_HERE) ObjectList(1, 0, false, false, "nav map close-up");
  closeUp = new (MM_HERE) Object(0, nullptr, nullptr, 0);
  // The pitch is set once on the object itself. The turning is done by the camera, so the object's
  // own orientation stays as it is here.
  closeUp->pitch(kCloseUpPitch);
  const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  closeUp->addChild(new (MM_HERE) Light(Light::kAmbient, white, 0.0f), true);
  closeUpList->insert(closeUp);
  closeUpCamera = new (MM_HERE) Camera(1);
  closeUpCamera->addObjectList(closeUpList);
  panels = navMapPanels(GL::getScreenWidth(), GL::getScreenHeight());
  closeUpCamera->setViewport(0, 0, panels.closeUpWidth, panels.closeUpHeight);
  // Holds until the first input, which switches to the later period.
  view.idlePeriod = NavMapView::kFirstIdle;
  // Needs the marker list, the close-up object and the wire grid, so it runs after all three are
  // made.
  rebuild();
  firstFrame = true;
  IoWinManager::push(this);
}

NavMap::~NavMap() {
  Wind::popCursorMode();
  // The camera lets go of the list before the list is emptied and deleted, and the close-up pair
  // below follows the same order.
  camera->removeObjectList(markers);
  markers->clear(true);
  delete markers;
  delete camera;
  delete starCamera;
  delete wireGrid;
  delete cursorNormal;
  delete cursorHover;
  closeUpCamera->removeObjectList(closeUpList);
  delete closeUpCamera;
  closeUpList->clear(true);
  delete closeUpList;
  selection.set(nullptr);
}

void NavMap::resize(int oldWidth, int oldHeight, int oldDepth, int newWidth, int newHeight, int newDepth) {
  SpaceflightMenu::resize(oldWidth, oldHeight, oldDepth, newWidth, newHeight, newDepth);
  // Computed before the close-up viewport is set again, because that takes its size from the
  // panels.
  panels = navMapPanels(newWidth, newHeight);
  camera->fitViewportToScreen();
  starCamera->fitViewportToScreen();
  closeUpCamera->setViewport(0, 0, panels.closeUpWidth, panels.closeUpHeight);
}

void NavMap::rebuild() {
  // These pointers reach into the old markers: hovered is one of them, and the close-up shows an
  // appearance taken from one. Both are dropped before the list is cleared. selectedId is left
  // alone, so layOut() can still centre on the same object, while selectionShown hides the
  // information panel until the next pick.
  hovered = nullptr;
  closeUp->setAppearance(nullptr);
  markers->clear(true);
  selectionShown = false;
  int32_t navPoints = 0;
  if (showNavPoints) {
    for (int32_t slot = 0; slot < SpaceflightWorld::kSphereSlots; ++slot) {
      // The test for a shown sphere must match the one in makeNavPointMarkers(), or the reported
      // count would differ from the markers made.
      CActionSphere* sphere = SpaceflightWorld::getSphere(slot);
      navPoints += sphere != nullptr && sphere->installed != 0 && sphere->hidden == 0 ? 1 : 0;
    }
  }
  ObjectList* ships = SpaceflightWorld::getList(SpaceflightWorld::kShips);
  const int32_t objects = ships != nullptr ? ships->getCount() : 0;
  // These counts serve only the message below; the two makers stop by themselves when the list is
  // full.
  const NavMapMarkerCounts room = navMapMarkerCounts(navPoints, objects, kMarkerCapacity);
  if (room.navPoints + room.objects < navPoints + objects)
    DebugMessage("NavMap: %d of %d objects left off the map\n", navPoints + objects - room.navPoints - room.objects,
                 navPoints + objects);
  // Nav points go in first, so on a crowded map it is the objects that are left off.
  if (showNavPoints) makeNavPointMarkers();
  makeObjectMarkers();
  layOut();
}

void NavMap::makeNavPointMarkers() {
  for (int32_t slot = 0; slot < SpaceflightWorld::kSphereSlots; ++slot) {
    if (markers->getCount() >= kMarkerCapacity) return;
    CActionSphere* sphere = SpaceflightWorld::getSphere(slot);
    if (sphere == nullptr || sphere->installed == 0 || sphere->hidden != 0) continue;
    auto* marker = new (MM_HERE) NavMapMarker(sphere);
    // Marks a nav point. pick() relies on it to cast the object to CActionSphere, so it must be
    // set only on markers made for a sphere.
    marker->range = true;
    marker->labelColour = kWhite;
    marker->instance = new (MM_HERE) AppearanceInstance(kMarkerAppearance, 1.0f);
    marker->instance->wireframe = 1;
    // The wireframe takes its colour here once; draw() works out the label's colour separately
    // each frame.
    marker->instance->wireframeColor = pixelOf(marker->labelColour);
    marker->setAppearance(marker->instance);
    markers->insert(marker);
  }
}

// Makes a marker for each entry of the ship list that is not null. Bullets and missiles get no
// wireframe and appear by their label alone. Other kinds get one in the colour of their side,
// except action spheres, which are grey and are not asked for a side.
void NavMap::makeObjectMarkers() {
  ObjectList* ships = SpaceflightWorld::getList(SpaceflightWorld::kShips);
  if (ships == nullptr) return;
  for (int32_t i = 0; i < ships->getCount(); ++i) {
    // The list is full: the rest stay off the map.
    if (markers->getCount() >= kMarkerCapacity) return;
    Object* object = ships->get(i);
    if (object == nullptr) continue;
    auto* marker = new (MM_HERE) NavMapMarker(object);
    const int32_t kind = object->getObjectType();
    auto* space = static_cast<SpaceObject*>(object);
    if (kind == OBJECT_BULLET) {
      // Bullets carry no owner here: grey.
      marker->labelColour = kGrey;
    } else if (kind == OBJECT_MISSILE) {
      marker->labelColour = kYellow;
    } else {
      marker->labelColour = kind == OBJECT_ACTION_SPHERE ? kGrey : colourOfSide(space->getSide());
      marker->instance = new (MM_HERE) AppearanceInstance(kMarkerAppearance, 1.0f);
      marker->instance->wireframe = 1;
      marker->instance->wireframeColor = pixelOf(marker->labelColour);
      marker->setAppearance(marker->instance);
    }
    markers->insert(marker);
  }
}

// Overwrites each marker's position with its place on the map, so it must run just once on freshly
// made markers; a second run would take map positions for world positions and scale them again.
// The arrays have room for kMarkerCapacity entries, a limit the two makers keep.
void NavMap::layOut() {
  const int32_t count = markers->getCount();
  Vector points[kMarkerCapacity];
  bool counts[kMarkerCapacity] = {};
  for (int32_t i = 0; i < count; ++i) {
    auto* marker = static_cast<NavMapMarker*>(markers->get(i));
    points[i] = positionOf(marker);
    // Bullets and missiles do not stretch the layout. They are still placed by it, so one far away
    // may land outside the model radius.
    counts[i] = !NavMapMarker::isBulletOrMissile(marker->kind);
  }
  layout = navMapLayout(points, counts, count);
  centreOffset = Vector();
  if (centreOnSelection && hasSelectedId) {
    for (int32_t i = 0; i < count; ++i) {
      auto* marker = static_cast<NavMapMarker*>(markers->get(i));
      Object* object = marker->getObject();
      if (object != nullptr && object->getId() == selectedId) {
        // Measured in map units, after scaling. With the centre at 0 and a scale of 2, a selected
        // object at x = 10 gives the offset 20 and so lands on the origin, the point the camera
        // circles. If no marker has the selected id, the offset stays zero.
        centreOffset = (points[i] - layout.centre) * layout.scale;
        break;
      }
    }
  }
  for (int32_t i = 0; i < count; ++i) {
    setPosition(markers->get(i), (points[i] - layout.centre) * layout.scale - centreOffset);
  }
  wireGrid->reset(Vector(-kGridHalf, 0, kGridHalf), Vector(kGridHalf, 0, kGridHalf), Vector(-kGridHalf, 0, -kGridHalf),
                  Vector(kGridHalf, 0, -kGridHalf), showNavPoints ? kGridLinesWithNav : kGridLines);
}

// Must stay the same formula as in layOut(), or the target lines, which start from world
// positions, would miss the markers.
Vector NavMap::mapPosition(const Vector& world) const { return (world - layout.centre) * layout.scale - centreOffset; }

// Answers IWR_HANDLED whatever the base class does with the event, apart from shutdown and the
// release of Esc, which remove the window before the base class sees them.
IoWinResult NavMap::processEvent(IoWinEvent* event) {
  if (event == nullptr) return IWR_HANDLED;
  bool input = false;
  switch (event->type) {
    case IWE_SHUTDOWN:
      return IWR_DELETE_PASS;
    case IWE_MOUSE_MOVED:
      mouseX = event->mouseX;
      mouseY = event->mouseY;
      input = true;
      break;
    case IWE_BUTTON_DOWN:
    case IWE_BUTTON_UP:
      mouseX = event->mouseX;
      mouseY = event->mouseY;
      // Also guards the index: button and pressHandled are used here for codes 0 and 1 only. Other
      // buttons still count as input for the idle timer.
      if (event->code == 0 || event->code == 1) {
        button[event->code] = event->type == IWE_BUTTON_DOWN;
        // The release arms the button again. Until then pick() acts at most once on a press,
        // although it runs every update with the button still down.
        if (!button[event->code]) pressHandled[event->code] = false;
      }
      input = true;
      break;
    case IWE_KEY_DOWN:
      input = true;
      switch (event->code) {
        case kKeyZ:
          showNavPoints = !showNavPoints;
          rebuild();
          break;
        case kKeySpace:
          targetLines = !targetLines;
          break;
        case kKeyG:
          grid = !grid;
          break;
        case kKeyUp:
          // Only the state is noted here. The movement itself happens in NavMapView::tick() for as
          // long as the flag stays set.
          view.held[NavMapView::kPitchUp] = true;
          break;
        case kKeyDown:
          view.held[NavMapView::kPitchDown] = true;
          break;
        case kKeyLeft:
          view.held[NavMapView::kTurnLeft] = true;
          break;
        case kKeyRight:
          view.held[NavMapView::kTurnRight] = true;
          break;
        case kKeyOpenBracket:
          view.held[NavMapView::kZoomOut] = true;
          break;
        case kKeyCloseBracket:
          view.held[NavMapView::kZoomIn] = true;
          break;
        default:
          break;
      }
      break;
    case IWE_KEY_UP:
      input = true;
      switch (event->code) {
        case kKeyEscape:
          return IWR_DELETE_STOP;
        case kKeyUp:
          view.held[NavMapView::kPitchUp] = false;
          break;
        case kKeyDown:
          view.held[NavMapView::kPitchDown] = false;
          break;
        case kKeyLeft:
          view.held[NavMapView::kTurnLeft] = false;
          break;
        case kKeyRight:
          view.held[NavMapView::kTurnRight] = false;
          break;
        case kKeyOpenBracket:
          view.held[NavMapView::kZoomOut] = false;
          break;
        case kKeyCloseBracket:
          view.held[NavMapView::kZoomIn] = false;
          break;
        case kKeyS:
          stars = !stars;
          break;
        case kKeyC:
          // Centring needs an object picked earlier. The markers are made anew because layOut()
          // cannot be run again on markers it has already placed.
          if (hasSelectedId) {
            centreOnSelection = !centreOnSelection;
            rebuild();
            if (!centreOnSelection) centreOffset = Vector();
          }
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
  if (input) view.input();
  SpaceflightMenu::processEvent(event);
  return IWR_HANDLED;
}

// The order matters: the camera must stand at its new place before the markers are projected, and
// picking needs the boxes of this same frame. draw() then finds the hovered marker and all cameras
// ready.
IoWinResult NavMap::update() {
  const int32_t ticks = view.advance(Clock::frameTime());
  // Map camera: turned by the heading, pitched, backed off along its own z.
  camera->resetOrientation();
  setPosition(camera, Vector());
  camera->yaw(view.heading);
  camera->pitch(view.pitch);
  // The camera starts at the origin and moves back along its own axis after turning, so it keeps
  // the map's centre in view from any heading and pitch.
  camera->move(0.0f, 0.0f, -view.distance);
  camera->updateWorldTransform();
  // The star camera takes over the same transform, so the stars turn together with the map.
  starCamera->localTransform() = camera->getLocal();
  starCamera->updateWorldTransform();
  projectMarkers();
  pick();
  // The close-up turns a step a tick and eases out to its distance.
  for (int32_t i = 0; i < ticks; ++i) {
    closeUpCamera->yaw(kCloseUpTurn);
    const float goal = closeUp->getAppearance() != nullptr ? kCloseUpRadii * closeUp->getRadius() : 0.0f;
    if (closeUpDistance < goal) {
      // Each tick closes a quarter of the gap: for a goal of 100, starting at 0, the distance runs
      // 25, 43.75, 57.8. A goal that is smaller than the current distance, or 0 for an empty
      // close-up, is taken at once.
      closeUpDistance += (goal - closeUpDistance) * 0.25f;
    } else {
      closeUpDistance = goal;
    }
  }
  Xform turned = closeUpCamera->getLocal();
  // Clears the translation and keeps the rotation. The turn thus adds up from frame to frame,
  // while the distance is applied afresh from the origin; without this the camera would move
  // further back at each update.
  turned.m[3] = turned.m[7] = turned.m[11] = 0.0f;
  closeUpCamera->localTransform() = turned;
  closeUpCamera->updateWorldTransform();
  closeUpCamera->move(0.0f, 0.0f, -closeUpDistance);
  closeUpCamera->updateWorldTransform();
  SpaceflightMenu::update();
  return IWR_HANDLED;
}

// Turns each marker into a square on the screen for pick(). A marker the camera cannot project is
// only flagged as not visible and its old corners remain, so the flag must be tested before the
// box is read.
void NavMap::projectMarkers() {
  for (int32_t i = 0; i < markers->getCount(); ++i) {
    auto* marker = static_cast<NavMapMarker*>(markers->get(i));
    NavMapMarker::ScreenBox& box = marker->box;
    int32_t x = 0, y = 0;
    const Vector at = positionOf(marker);
    if (!camera->projectToScreen(at, &x, &y, false, false)) {
      box.visible = false;
      continue;
    }
    // Half the box: how far a point one radius aside lands on the screen.
    Vector side;
    // The offset is a step along the camera's own x axis turned into world space, so it runs
    // sideways on the screen whatever the view. The radius counts as at least 1, which gives
    // markers without an appearance an extent too. A centre at x = 300 and an edge at 312 give a
    // half of 12 and a box from 288 to 312.
    camera->getWorld().rotateVector(Vector(std::max(marker->getRadius(), 1.0f), 0, 0), side);
    int32_t ex = x, ey = y;
    camera->projectToScreen(at + side, &ex, &ey, false, true);
    const int32_t half = std::max(std::abs(ex - x), 0);
    box.visible = true;
    Vector local;
    camera->getWorld().inverseTransformPoint(at, local);
    box.depth = local.z;
    box.x0 = x - half;
    box.y0 = y - half;
    box.x1 = x + half;
    box.y1 = y + half;
  }
}

// Finds the marker under the cursor and handles a button press on it. Button 0 selects; button 1
// selects and then acts on the object. A press over empty space is not used up, so it takes effect
// when the cursor reaches a marker with the button still held.
void NavMap::pick() {
  hovered = nullptr;
  for (int32_t i = 0; i < markers->getCount(); ++i) {
    auto* marker = static_cast<NavMapMarker*>(markers->get(i));
    const NavMapMarker::ScreenBox& box = marker->box;
    if (!box.visible || marker->getObject() == nullptr) continue;
    // The loop does not stop at the first hit, so where boxes overlap the marker later in the list
    // wins.
    if (mouseX >= box.x0 && mouseX <= box.x1 && mouseY >= box.y0 && mouseY <= box.y1) hovered = marker;
  }
  if (hovered == nullptr) return;
  if ((button[0] && !pressHandled[0]) || (button[1] && !pressHandled[1])) {
    playSample(kSelectSample);
    // Compared before the selection is replaced. The close-up eases out from 0 only for a new
    // marker, so picking the same one again does not restart it.
    const bool changed = selection.get() != hovered;
    selection.set(hovered);
    selectionShown = true;
    selectedId = hovered->getObject()->getId();
    hasSelectedId = true;
    closeUp->setAppearance(hovered->getAppearance());
    if (changed) closeUpDistance = 0.0f;
    // Button 1 is left pending on purpose of the block below, which tests the same flag and then
    // sets it.
    if (button[0]) pressHandled[0] = true;
  }
  if (button[1] && !pressHandled[1]) {
    pressHandled[1] = true;
    playSample(kActionSample);
    Object* object = hovered->getObject();
    if (hovered->range) {
      auto* sphere = static_cast<CActionSphere*>(object);
      for (int32_t slot = 0; slot < SpaceflightWorld::kSphereSlots; ++slot) {
        // The marker knows only its sphere, while the current nav point is kept as a slot number,
        // so the slot is looked up.
        if (SpaceflightWorld::getSphere(slot) == sphere) SpaceflightWorld::setCurrentSphere(slot);
      }
      String text = NavMapMarker::spaceflightString(sphere->nameString);
      text += String(" ");
      text += NavMapMarker::spaceflightString(kStringNavSet);
      CPlaqueManager::addMessage(kSpeaker, text, kMessageSeconds);
    } else {
      Ship* player = CSpaceflight::getPlayerShip();
      auto* space = static_cast<SpaceObject*>(object);
      // The player's ship can be picked like any other object, but it is not made its own target.
      if (player != nullptr && static_cast<Object*>(player) != object)
        static_cast<SpaceObject*>(player)->getTarget().setTarget(space, false);
      CPlaqueManager::addMessage(kSpeaker, String("Target selected"), kMessageSeconds);
    }
  }
}

// Draws from back to front: stars, grid, markers with their labels, panels, and the cursor last so
// that nothing covers it. The first call draws nothing.
void NavMap::draw() {
  if (firstFrame) {
    firstFrame = false;
    return;
  }
  GL* gl = GL::current();
  camera->makeCurrent();
  if (stars) starCamera->render(true);
  // Made current again because the star camera may have rendered in between; the grid below is
  // drawn through the map camera.
  camera->makeCurrent();
  if (grid && gl != nullptr) {
    GL::Pass3d pass(*gl, false, 0, 0, GL::getScreenWidth() - 1, GL::getScreenHeight() - 1);
    wireGrid->render();
  }
  camera->render(true);
  auto* selected = static_cast<NavMapMarker*>(selection.get());
  for (int32_t i = 0; i < markers->getCount(); ++i) {
    auto* marker = static_cast<NavMapMarker*>(markers->get(i));
    Object* object = marker->getObject();
    if (object == nullptr) continue;
    NavMapColour colour = kWhite;
    // Nav points and the selected marker keep white; other labels follow the side their object has
    // at this moment, seen from the player's side.
    if (marker != selected && !marker->range) colour = colourOfSide(static_cast<SpaceObject*>(object)->getSide());
    camera->makeCurrent();
    marker->drawLabel(colour, camera, layout.scale);
    // Height lines belong to the view without nav points. Bullets and missiles get none.
    if (!showNavPoints && !marker->range && !NavMapMarker::isBulletOrMissile(marker->kind) && gl != nullptr) {
      // A line down to the grid shows the height.
      const Vector top = positionOf(marker);
      const Vector bottom(top.x, 0.0f, top.z);
      GL::Pass3d pass(*gl, false, 0, 0, GL::getScreenWidth() - 1, GL::getScreenHeight() - 1);
      gl->drawLine3d(&top, &bottom, pixelOf(colour));
    }
  }
  if (selectionShown && selected != nullptr) drawInformationPanel();
  drawNavPointPanel();
  Bitmap* cursor = hovered != nullptr ? cursorHover : cursorNormal;
  if (cursor != nullptr && cursor->getFrameCount() > 0) cursor->draw(mouseX, mouseY, 0);
}

// Shows the picked object: optional target lines on the map, then its id and distance, and the
// close-up. Grey lines come from the ships that target it, and a white one leads to its own
// target. An object that is gone leaves the panel out.
void NavMap::drawInformationPanel() {
  auto* selected = static_cast<NavMapMarker*>(selection.get());
  Object* object = selected != nullptr ? selected->getObject() : nullptr;
  if (object == nullptr) return;
  auto* space = static_cast<SpaceObject*>(object);
  GL* gl = GL::current();
  if (targetLines && gl != nullptr) {
    camera->makeCurrent();
    GL::Pass3d pass(*gl, false, 0, 0, GL::getScreenWidth() - 1, GL::getScreenHeight() - 1);
    const Vector from = mapPosition(positionOf(object));
    const uint16_t grey = GL::packRGB(128, 128, 128);
    ObjectList* ships = SpaceflightWorld::getList(SpaceflightWorld::kShips);
    for (int32_t i = 0; ships != nullptr && i < ships->getCount(); ++i) {
      auto* other = static_cast<SpaceObject*>(ships->get(i));
      if (other == nullptr || other == space || other->getTarget().getTarget() != space) continue;
      const Vector to = mapPosition(positionOf(other));
      gl->drawLine3d(&from, &to, grey);
    }
    if (SpaceObject* target = space->getTarget().getTarget()) {
      const Vector to = mapPosition(positionOf(target));
      gl->drawLine3d(&from, &to, GL::packRGB(255, 255, 255));
    }
  }
  Font* font = LanguageManager::getFont(kFont, 0, 255, 0);
  if (font != nullptr) {
    const int32_t x = panels.infoX0 + 2;
    // With a line height of L the rows stand at 2, 2 + L, 2 + 3L and 2 + 4L below the panel's top;
    // the extra step leaves a blank row between the id and the distance. L is taken as at least 8.
    int32_t y = panels.infoY0 + 2;
    const int32_t line = std::max(font->getLineHeight(), 8);
    font->putStrAt(NavMapMarker::spaceflightString(kStringIdentity), x, y);
    font->putStrAt(NavMapMarker::displayedId(space), x, y += line);
    y += line;
    font->putStrAt(NavMapMarker::spaceflightString(kStringDistance), x, y += line);
    char number[32];
    // The cast cuts off the fraction: a distance of 12.37 is shown as 123.
    std::snprintf(number, sizeof number, "%d", int32_t(distanceToPlayer(object) * kDistanceUnits));
    font->putStrAt(number, x, y += line);
  }
  if (gl != nullptr)
    gl->drawRect(panels.infoX0, panels.infoY0, panels.infoX1, panels.infoY1, GL::packRGB(0, 255, 0), false);
  closeUpCamera->makeCurrent();
  closeUpCamera->render(true);
}

// Shown for the current nav point whether or not a marker is selected. Without a player ship there
// is no distance to give, so the panel is left out.
void NavMap::drawNavPointPanel() {
  CActionSphere* sphere = SpaceflightWorld::getSphere(SpaceflightWorld::getCurrentSphere());
  if (sphere == nullptr || CSpaceflight::getPlayerShip() == nullptr) return;
  GL* gl = GL::current();
  if (gl != nullptr) {
    // The black fill goes first, so the green frame on the same corners stays visible.
    gl->drawRect(panels.navX0, panels.navY0, panels.navX1, panels.navY1, GL::packRGB(0, 0, 0), true);
    gl->drawRect(panels.navX0, panels.navY0, panels.navX1, panels.navY1, GL::packRGB(0, 255, 0), false);
  }
  Font* font = LanguageManager::getFont(kFont, 0, 255, 0);
  if (font == nullptr) return;
  const int32_t x = panels.navX0 + 4;
  int32_t y = panels.navY0 + 4;
  const int32_t line = std::max(font->getLineHeight(), 8);
  String first = NavMapMarker::spaceflightString(kStringNavPoint);
  first += String(" : ");
  // A sphere without a name gives an empty string here, so String is not handed a null pointer.
  first += String(sphere->getName() != nullptr ? sphere->getName() : "");
  font->putStrAt(first, x, y);
  char number[32];
  std::snprintf(number, sizeof number, " : %d", int32_t(distanceToPlayer(sphere) * kDistanceUnits));
  String second = NavMapMarker::spaceflightString(kStringNavDistance);
  second += String(number);
  font->putStrAt(second, x, y += line);
  // Skips one row, which sets the sphere's own text apart from the name and distance above.
  y += line;
  font->putStrAt(NavMapMarker::spaceflightString(sphere->nameString), x, y += line);
}
