/*
 * Runs the briefing screen: it loads the tables of bitmaps and shapes, steps the actors' scripts
 * at a fixed rate, moves the camera and draws the scene. Everything the static functions share
 * sits in one BriefingState, made by setUp and freed by tearDown. Actors are added after setUp;
 * the first runFrame centres and scales them, and later ones spend frame time in whole steps.
 * During a step the actors call back into this module to show themselves, zoom, speak or start
 * animations. A restart restores the saved mission flags and sends each listed actor back to its
 * home.
 */
#include "game/frontend/BriefingSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/engine/FileName.h"
#include "engine/engine/Iff.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/engine/StrDup.h"
#include "engine/graphics/AppearanceInstance.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/CompositeAppearance.h"
#include "engine/graphics/GL.h"
#include "engine/graphics/ObjectList.h"
#include "engine/graphics/WireGrid.h"
#include "engine/ui/Font.h"
#include "engine/ui/IoWinEvent.h"
#include "engine/ui/LanguageManager.h"
#include "engine/ui/LanguageSection.h"
#include "engine/ui/Rect.h"
#include "engine/ui/String.h"
#include "game/frontend/BriefingActor.h"
#include "game/mission/CFlagList.h"
#include "game/mission/CMcp.h"
#include "game/mission/MissionClock.h"
#include "platform/win95/Clock.h"
#include "platform/win95/Sound.h"
#include "platform/win95/SoundManager.h"
#include "platform/win95/Wind.h"

namespace {

constexpr const char* kBriefingFile = "briefing";
constexpr const char* kMenuFile = "briefing";
constexpr const char* kWindowName = "briefing animation";
constexpr const char* kSubtitleFile = "brief%02i";
constexpr const char* kSubtitleSection = "Series%02iBriefings";
constexpr const char* kSubtitleFont = "eurose20";
constexpr int32_t kSubtitleJustify = Font::kJustifyCentre | Font::kJustifyMiddle;
constexpr int32_t kSubtitleBand = 8;
constexpr float kFloatMax = 3.4028235e38f;
constexpr float kPercent = 0.01f;
const Vector kWorldUp(0.0f, 1.0f, 0.0f);

// A running bitmap animation. It owns its bitmap and is linked into a list with the newest at the
// head.
struct BriefingAnimation {
  float framePeriod = 0.0f;
  Timer timer;
  Bitmap* bitmap = nullptr;
  int32_t frame = 0;
  int32_t x = 0;
  int32_t y = 0;
  int32_t centred = 0;
  BriefingAnimation* next = nullptr;
};

// One slot of the shape table. The name is owned by the slot, and null marks a slot the file did
// not fill.
struct Shape {
  char* name = nullptr;
  float scale = 1.0f;
};

struct BriefingState {
  uint8_t done = 0;
  uint8_t initialised = 0;
  // Zero until fitScene has run. Drawing waits for it, because the grid does not exist before
  // then.
  uint8_t fitted = 0;
  // Collects frame time not yet spent on steps.
  Timer stepTimer;
  ObjectList* actors = nullptr;
  ObjectList* cameraList = nullptr;
  Camera* camera = nullptr;
  char* bitmapNames[BriefingSystem::kBitmapSlots] = {};
  Shape shapes[BriefingSystem::kShapeSlots];
  BriefingAnimation* animations = nullptr;
  int32_t animationCount = 0;
  Sound* loopSound = nullptr;
  // Private copies of the flags as they stood at setUp, so that restart can undo what the scripts
  // changed.
  CFlagList* seriesFlags = nullptr;
  CFlagList* missionFlags = nullptr;
  Vector minimum;
  Vector maximum;
  Vector sizes;
  Vector centre;
  CWireGrid* grid = nullptr;
  int32_t cameraMode = 0;
  uint8_t swoop = 0;
  // Negative by convention: stepCamera moves the camera along its own z axis by this amount, which
  // backs it away.
  float distance = 0.0f;
  Vector panPoint;
  // Where the camera-target actor stood, kept apart for the two camera modes. step writes only the
  // one that belongs to the current mode.
  Vector mapTarget;
  Vector orbitTarget;
  uint8_t zooming = 0;
  float zoomStep = 0.0f;
  Timer zoomTimer;
  uint8_t subtitleShowing = 0;
  int32_t subtitleSeries = 0;
  int32_t subtitleNumber = 0;
  Timer subtitleTimer;
  int32_t lastSpeechSample = 0;
};

// Made by setUp, freed by tearDown: one briefing at a time.
constinit BriefingState* state = nullptr;

void freeName(char* name) {
  if (name != nullptr) MemoryManager::free(name);
}

Vector worldPositionOf(const Object* object) {
  Vector position;
  object->getWorld().getPosition(position);
  return position;
}

void placeAt(Object* object, const Vector& position) {
  object->localTransform().m[3] = position.x;
  object->localTransform().m[7] = position.y;
  object->localTransform().m[11] = position.z;
  object->updateWorldTransform();
}

// The list takes its entries through addObject, which accepts only briefing actors, so callers use
// the result without testing it.
CBriefingObject* actorAt(int32_t index) {
  return static_cast<CBriefingObject*>(state->actors->get(index)->asType(CBriefingObject::kType));
}

// The head is moved on before the node is deleted, so next is not read from freed memory.
void deleteAnimations() {
  while (state->animations != nullptr) {
    BriefingAnimation* animation = state->animations;
    state->animations = animation->next;
    delete animation->bitmap;
    delete animation;
  }
  state->animationCount = 0;
}

// Reads one table of the briefing file. Each chunk holds a slot index and a name, and for shapes a
// scale as well. Bad input is reported and ends the table; the slots filled before it stay as they
// are.
void readSlots(Iff& iff, uint32_t formType, bool shapes) {
  if (!iff.enterForm()) {
    Fatal("BriefingSystem::load - FORM %s missing\n", shapes ? "OBJS" : "BITM");
    return;
  }
  if (iff.getFormType() != formType) {
    Fatal("BriefingSystem::load - FORM %s expected\n", shapes ? "OBJS" : "BITM");
    return;
  }
  while (!iff.atEndOfForm()) {
    // A block that is no chunk (a nested FORM) is passed over; one that
    // cannot be passed (a broken header, already reported) ends the table,
    // since the position would not move.
    if (!iff.enterChunk()) {
      if (!iff.skip(1)) return;
      continue;
    }
    // Checked before the read, so that a short chunk cannot supply half an index.
    if (iff.getChunkBytesLeft() < 4) {
      Fatal("BriefingSystem::load - %s entry too short\n", shapes ? "shape" : "bitmap");
      return;
    }
    const int32_t index = iff.readInt32();
    const int32_t limit = shapes ? BriefingSystem::kShapeSlots : BriefingSystem::kBitmapSlots;
    if (index < 0 || index >= limit) {
      Fatal("BriefingSystem::load - %s index %d out of range (0 to %d)\n", shapes ? "shape" : "bitmap", index,
            limit - 1);
      return;
    }
    char* name = iff.readString(nullptr);
    if (name == nullptr) {
      Fatal("BriefingSystem::load - %s %d has no name\n", shapes ? "shape" : "bitmap", index);
      return;
    }
    if (shapes) {
      if (iff.getChunkBytesLeft() < 4) {
        freeName(name);
        Fatal("BriefingSystem::load - shape %d has no scale\n", index);
        return;
      }
      // An index that comes twice keeps the later entry. The earlier name is freed first, and
      // freeName accepts the null of an unused slot.
      freeName(state->shapes[index].name);
      state->shapes[index].name = name;
      state->shapes[index].scale = iff.readFloat();
    } else {
      freeName(state->bitmapNames[index]);
      state->bitmapNames[index] = name;
    }
    iff.exitChunk();
  }
  iff.exitForm();
}

// Places the camera for this step. Mode 0 looks down on a pan point that trails the map target;
// any other mode stands beyond the orbit target and looks back at the centre of the scene.
void stepCamera() {
  Camera* camera = state->camera;
  if (state->cameraMode == 0) {
    camera->resetOrientation();
    // Covers a fixed share of the remaining gap each step, so the camera slows down as it comes
    // close. A point set by a script is likewise a starting place from which the view drifts back
    // to the target.
    state->panPoint += (state->mapTarget - state->panPoint) * BriefingSystem::kPanFollow;
    camera->pitch(BriefingSystem::kMapPitch);
    placeAt(camera, state->panPoint);
    // The distance is negative (the scripts' zooms give it so) and a camera
    // looks along its +z: moving by it backs the camera up, above and behind
    // the pan point, which it then looks down at.
    camera->move(0.0f, 0.0f, state->distance);
    return;
  }
  const Vector target = state->orbitTarget;
  // With the target 100 units from the centre and a distance of -50, the goal lies 150 units out
  // on the same line.
  const float length = std::sqrt(target.lengthSquared());
  Vector direction = target;
  direction.normalize();
  // Beyond the target by -d, so that the camera, turned to the centre, looks
  // over the target at it (|T| + d would stand between them, its back to
  // the target).
  const Vector goal = direction * (length - state->distance);
  if (state->swoop) {
    // With swoop on, the camera covers only a share of the way each step; otherwise it is at the
    // goal at once.
    const Vector current = worldPositionOf(camera);
    placeAt(camera, current + (goal - current) * BriefingSystem::kSwoopFollow);
  } else {
    placeAt(camera, goal);
  }
  Vector origin;
  // The centre of the scene seen from the camera's own space gives the angles still to turn. This
  // has to follow the placing above, since the angles depend on where the camera now stands.
  camera->getWorld().inverseTransformPoint(Vector(), origin);
  float heading = origin.heading();
  float pitchAngle = origin.pitch();
  if (state->swoop) {
    heading = std::clamp(heading, -BriefingSystem::kSwoopTurnLimit, BriefingSystem::kSwoopTurnLimit);
    pitchAngle = std::clamp(pitchAngle, -BriefingSystem::kSwoopTurnLimit, BriefingSystem::kSwoopTurnLimit);
  }
  camera->yaw(heading);
  camera->pitch(pitchAngle);
  Vector forward;
  camera->getLocal().getForward(forward);
  // Rebuilding the view from its forward direction and world up keeps the horizon level after the
  // yaw and pitch.
  camera->lookAt(nullptr, &kWorldUp, &forward);
}

// Advances each animation and removes the finished ones. link points at the pointer that leads to
// the current node, so removing the head and removing a later node are the same operation.
void stepAnimations() {
  BriefingAnimation** link = &state->animations;
  while (*link != nullptr) {
    BriefingAnimation* animation = *link;
    animation->timer.elapsed += BriefingSystem::kStep;
    if (animation->timer.elapsed >= animation->timer.period) {
      // The remainder is dropped, so a frame lasts a whole number of steps. At 10 frames per
      // second and 32 steps per second, a frame is held for 4 steps, or 0.125 seconds.
      animation->timer.elapsed = 0.0f;
      ++animation->frame;
    }
    if (animation->frame >= animation->bitmap->getFrameCount()) {
      *link = animation->next;
      // The link already leads to the following node here, so the loop goes on without moving it.
      // A bitmap with no frames ends here on its first step.
      delete animation->bitmap;
      delete animation;
      --state->animationCount;
      continue;
    }
    animation->timer.period = animation->framePeriod;
    link = &animation->next;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// The screen

BriefingSystem::BriefingSystem() : MenuElement(nullptr, GL::getScreenWidth(), GL::getScreenHeight(), nullptr) {
  // The module state must exist before the menu loads and the window starts to run, as the event,
  // update and draw methods work on it.
  setUp();
  exitRequested = 0;
  {
    Iff iff(FileName(FT_MENU, kMenuFile).get(), 0);
    if (iff.enterForm()) {
      MenuElement::load(&iff);
      iff.exitForm();
    }
  }
  setName(kWindowName);
  Wind::pushCursorMode(kCursorMode);
  // The detail level is a global setting that other screens use too, so the destructor puts the
  // saved value back.
  savedDetailLevel = DetailAppear::detailLevel;
  DetailAppear::detailLevel = kDetailLevel;
}

// Frees the briefing and undoes the constructor's two global changes, the cursor mode and the
// detail level.
BriefingSystem::~BriefingSystem() {
  tearDown();
  Wind::popCursorMode();
  DetailAppear::detailLevel = savedDetailLevel;
}

IoWinResult BriefingSystem::processEvent(IoWinEvent* event) {
  // An exit chosen in the menu is only noted by sendEvent and takes effect at the next event that
  // arrives here.
  if (exitRequested) setDone(true);
  if (event->type == IWE_KEY_DOWN) handleKey(event->code);
  MenuElement::processEvent(event);
  return IWR_HANDLED;
}

IoWinResult BriefingSystem::update() {
  MenuElement::update();
  runFrame(Clock::frameTime());
  return IWR_PASS;
}

void BriefingSystem::sendEvent(int32_t eventId, MenuElement* source) {
  MenuElement::sendEvent(eventId, source);
  if (eventId == kEventRestart || eventId == kEventRestartToo) restart();
  if (eventId == kEventExit) exitRequested = 1;
}

void BriefingSystem::draw() {
  if (state != nullptr && state->fitted) {
    GL* gl = GL::current();
    {
      // The clip covers the view area only. Its block ends before the subtitle, which is drawn in
      // a band across the whole screen.
      GL::ClipScope clip(kViewX0, kViewY0, kViewX1, kViewY1);
      state->camera->makeCurrent();
      if (gl != nullptr) {
        // This pass closes before the actors are drawn, as each marker opens a pass of its own.
        // The order puts the grid first, then markers and labels, then shapes, with the bitmaps on
        // top.
        GL::Pass3d pass(*gl, false, 0, 0, GL::getScreenWidth() - 1, GL::getScreenHeight() - 1);
        state->grid->render();
      }
      for (int32_t i = 0; i < state->actors->getCount(); ++i) actorAt(i)->draw(state->camera);
      state->camera->render(true);
      for (BriefingAnimation* animation = state->animations; animation != nullptr; animation = animation->next) {
        int32_t x = animation->x;
        int32_t y = animation->y;
        // Centres by the first frame throughout, so frames of different sizes share one top left
        // corner and the picture does not jump.
        if (animation->centred && animation->bitmap->getFrameCount() > 0) {
          x -= animation->bitmap->getFrame(0).width / 2;
          y -= animation->bitmap->getFrame(0).height / 2;
        }
        animation->bitmap->draw(x, y, animation->frame);
      }
    }
    if (state->subtitleShowing) {
      // Subtitles are timed here by frame time, apart from the script steps. On the frame where
      // the time runs out the text is still drawn; it is gone from the next.
      state->subtitleTimer.elapsed += Clock::frameTime();
      if (state->subtitleTimer.elapsed >= state->subtitleTimer.period) {
        state->subtitleTimer.elapsed = 0.0f;
        state->subtitleShowing = 0;
      }
      char file[32];
      char section[48];
      // The series number picks both names: series 3 reads the section "Series03Briefings" of the
      // file "brief03".
      std::snprintf(file, sizeof(file), kSubtitleFile, state->subtitleSeries);
      std::snprintf(section, sizeof(section), kSubtitleSection, state->subtitleSeries);
      LanguageSection* texts = LanguageManager::loadSection(file, section, 0, false, true);
      Font* font = LanguageManager::getFont(kSubtitleFont, 255, 255, 255);
      if (texts != nullptr && font != nullptr) {
        String* text = texts->getStr(state->subtitleNumber);
        const int32_t height = GL::getScreenHeight();
        // The lowest eighth of the screen: at a height of 480 the band runs from 420 to 480.
        const Rect band{0, height - height / kSubtitleBand, GL::getScreenWidth(), height};
        if (text != nullptr) font->putStr(*text, band, kSubtitleJustify, nullptr);
      }
    }
  }
  MenuElement::draw();
}

// ---------------------------------------------------------------------------
// The module

void BriefingSystem::setUp() {
  Iff iff(FileName(FT_BRIEFING, kBriefingFile).get(), 0);
  setUp(iff);
}

// Builds a new briefing, first freeing one that is still there. initialised is set at the very
// end, and tearDown frees the contents only when it is set. fitted stays 0, so the first runFrame
// arranges the actors added in the meantime.
void BriefingSystem::setUp(Iff& briefingFile) {
  if (state != nullptr) tearDown();
  state = new (MM_HERE) BriefingState();
  state->stepTimer = Timer(kStep, Timer::kPeriod);
  state->done = 0;
  MissionClock::set(0.0f);
  state->actors = new (MM_HERE) ObjectList(kActorCapacity, 0, false, false, "briefing actors");
  state->cameraList = new (MM_HERE) ObjectList(kActorCapacity, 0, false, false, "briefing camera");
  state->minimum = Vector(kFloatMax, kFloatMax, kFloatMax);
  state->maximum = Vector(-kFloatMax, -kFloatMax, -kFloatMax);
  state->sizes = Vector(1.0f, 1.0f, 1.0f);
  state->camera = new (MM_HERE) Camera(kCameraLists);
  state->camera->setViewport(kViewX0, kViewY0, kViewX1, kViewY1);
  // The camera renders this list only. It holds the shapes that scripts have shown, while the
  // actors list holds each actor that is stepped on its own.
  state->camera->addObjectList(state->cameraList);
  load(briefingFile);
  if (SoundManager::installed()) {
    state->loopSound = new Sound(kLoopSample, FileType(kLoopFileType), false);
    state->loopSound->looping = 1;
    state->loopSound->start();
  }
  if (CFlagList* flags = CMcp::getSeriesFlagList()) state->seriesFlags = new (MM_HERE) CFlagList(*flags);
  if (CFlagList* flags = CMcp::getMissionFlagList()) state->missionFlags = new (MM_HERE) CFlagList(*flags);
  state->fitted = 0;
  state->initialised = 1;
}

// The two tables are read in file order, so BITM has to come before OBJS. If the outer form is
// wrong, the tables stay empty.
void BriefingSystem::load(Iff& iff) {
  for (char*& name : state->bitmapNames) {
    freeName(name);
    name = nullptr;
  }
  if (!iff.enterForm() || iff.getFormType() != iffTag("BREF")) {
    Fatal("BriefingSystem::load - FORM BREF expected\n");
    return;
  }
  readSlots(iff, iffTag("BITM"), false);
  readSlots(iff, iffTag("OBJS"), true);
  iff.exitForm();
}

void BriefingSystem::tearDown() {
  if (state == nullptr) return;
  if (state->initialised) {
    // Both lists can hold the same actors. The camera list is emptied first without deleting, and
    // the actors list, which owns them, then deletes each once.
    state->cameraList->clear(false);
    // Attached actors go with their parents.
    state->actors->clear(true);
    delete state->actors;
    delete state->cameraList;
    delete state->camera;
    delete state->grid;
    for (char* name : state->bitmapNames) freeName(name);
    for (Shape& shape : state->shapes) freeName(shape.name);
    deleteAnimations();
    delete state->seriesFlags;
    delete state->missionFlags;
    delete state->loopSound;
  }
  delete state;
  state = nullptr;
}

bool BriefingSystem::isInitialised() { return state != nullptr && state->initialised != 0; }
bool BriefingSystem::isDone() { return state != nullptr && state->done != 0; }
void BriefingSystem::setDone(bool value) {
  if (state != nullptr) state->done = value ? 1 : 0;
}

// Turns uneven frame times into even steps. A frame of 0.1 seconds at 32 steps per second gives 3
// steps and carries 0.00625 seconds over. The first call only fits the scene, and its time is not
// counted.
void BriefingSystem::runFrame(float frameTime) {
  if (state == nullptr) return;
  if (!state->fitted) {
    fitScene();
    return;
  }
  state->stepTimer.elapsed += frameTime;
  while (state->stepTimer.elapsed >= kStep) {
    state->stepTimer.elapsed -= kStep;
    // Tested before each step, so an exit command ends the briefing within the frame, even if more
    // time is waiting.
    if (state->done) break;
    step();
  }
}

// Advances the briefing by one fixed step. Actors come first, so that the camera follows the
// positions and zooms they set in this same step.
void BriefingSystem::step() {
  MissionClock::advance(kStep);
  // Scripts may attach or detach actors while they are stepped, which changes the list, so the
  // walk is made over a snapshot of it.
  state->actors->snapshot();
  state->actors->alterSnapshot(kStep);
  // If several actors are marked as camera target, the last in the list decides.
  for (int32_t i = 0; i < state->actors->getCount(); ++i) {
    CBriefingObject* actor = actorAt(i);
    if (!actor->isCameraTarget()) continue;
    (state->cameraMode != 0 ? state->orbitTarget : state->mapTarget) = worldPositionOf(actor);
  }
  if (state->zooming) {
    state->zoomTimer.elapsed += kStep;
    if (state->zoomTimer.elapsed >= state->zoomTimer.period) {
      state->zoomTimer.elapsed = 0.0f;
      state->zooming = 0;
    }
    // Also added on the step that ends the zoom; without that last share the distance would stop
    // one step short of its target.
    state->distance += state->zoomStep;
  }
  stepCamera();
  stepAnimations();
}

// Moves the actors so that the middle of their bounding box is the origin, then scales them so
// that the farthest lies at kSceneRadius. Actors at x 0 and 10 have their centre at 5, become -5
// and 5, and end at minus and plus kSceneRadius. It also sets the camera and subtitle state to
// their starting values.
void BriefingSystem::fitScene() {
  ObjectList* actors = state->actors;
  const int32_t count = actors->getCount();
  Vector low(kFloatMax, kFloatMax, kFloatMax);
  Vector high(-kFloatMax, -kFloatMax, -kFloatMax);
  for (int32_t i = 0; i < count; ++i) {
    const Vector p = worldPositionOf(actors->get(i));
    low = Vector(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
    high = Vector(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
  }
  // With no actors the bounds are still the inverted extremes, so the centre falls back to the
  // origin.
  const Vector centre = count > 0 ? low + (high - low) * 0.5f : Vector();
  float radius = 0.0f;
  for (int32_t i = 0; i < count; ++i) {
    const Vector p = worldPositionOf(actors->get(i)) - centre;
    placeAt(actors->get(i), p);
    radius = std::max(radius, std::sqrt(p.lengthSquared()));
  }
  // One actor, or all at one spot, has no size to scale by: centred only.
  const float scale = count >= 2 && radius > 0.0f ? (1.0f / radius) * kSceneRadius : 1.0f;
  for (int32_t i = 0; i < count; ++i) {
    CBriefingObject* actor = actorAt(i);
    const Vector p = worldPositionOf(actor) * scale;
    placeAt(actor, p);
    // The fitted place becomes the new home; otherwise a restart would send the actor back to its
    // unscaled mission position.
    actor->setHomePosition(p);
  }
  state->minimum = Vector(-kSceneRadius, -kSceneRadius, -kSceneRadius);
  state->maximum = Vector(kSceneRadius, kSceneRadius, kSceneRadius);
  state->sizes = Vector(2 * kSceneRadius, 2 * kSceneRadius, 2 * kSceneRadius);
  state->centre = Vector();
  state->panPoint = state->mapTarget = state->orbitTarget = Vector();
  state->zoomStep = 0.0f;
  state->zooming = 0;
  state->distance = kStartDistance;
  state->cameraMode = 0;
  state->swoop = 0;
  state->subtitleShowing = 0;
  state->subtitleSeries = state->subtitleNumber = 0;
  // Deleting null is harmless, so this serves the first fit as well as a later one.
  delete state->grid;
  state->grid = new (MM_HERE) CWireGrid(Vector(-kSceneRadius, 0, kSceneRadius), Vector(kSceneRadius, 0, kSceneRadius),
                                        Vector(-kSceneRadius, 0, -kSceneRadius),
                                        Vector(kSceneRadius, 0, -kSceneRadius), kGridDivisions);
  state->grid->markers = 1;
  state->fitted = 1;
}

// Starts the briefing over without reading the file or fitting the scene again; the homes set by
// fitScene still hold.
void BriefingSystem::restart() {
  if (state == nullptr) return;
  if (SoundManager::installed()) SoundManager::stopAll();
  deleteAnimations();
  // Hands over a fresh copy and keeps the saved one, so the next restart finds the original flags
  // again.
  if (state->seriesFlags != nullptr) CMcp::setSeriesFlagList(new (MM_HERE) CFlagList(*state->seriesFlags));
  if (state->missionFlags != nullptr) CMcp::setMissionFlagList(new (MM_HERE) CFlagList(*state->missionFlags));
  state->stepTimer = Timer(kStep, Timer::kPeriod);
  MissionClock::set(0.0f);
  state->cameraMode = 0;
  state->swoop = 1;
  state->camera->resetOrientation();
  placeAt(state->camera, Vector());
  // Emptied before the actors restart, because they only clear their own visible flag. Their
  // scripts add them again when they run an activate command.
  state->cameraList->clear(false);
  for (int32_t i = 0; i < state->actors->getCount(); ++i) actorAt(i)->restart();
}

// Escape only marks the briefing as done, whereas the restart key acts at once.
void BriefingSystem::handleKey(int32_t scanCode) {
  if (state == nullptr) return;
  if (scanCode == kEscapeKey) state->done = 1;
  if (scanCode == kRestartKey) restart();
}

// ---------------------------------------------------------------------------
// What the actors call

void BriefingSystem::addObject(CBriefingObject* object) {
  if (state == nullptr) {
    Fatal("BriefingSystem::addObject - no briefing\n");
    return;
  }
  state->actors->insert(object);
}

// Searches by name CRC, and the first match wins when two actors share one. Attached actors have
// left this list and are not found. Returns null when there is no match or no briefing.
CBriefingObject* BriefingSystem::findObject(uint32_t nameCrc) {
  if (state == nullptr) return nullptr;
  for (int32_t i = 0; i < state->actors->getCount(); ++i) {
    CBriefingObject* actor = actorAt(i);
    if (actor->getNameCrc() == nameCrc) return actor;
  }
  return nullptr;
}

// The test by id keeps an actor from being listed twice when its script activates it again.
void BriefingSystem::showObject(CBriefingObject* object) {
  if (state->cameraList->find(object->getId()) == nullptr) state->cameraList->insert(object);
}

// Takes the actor out of the rendered list only; it stays in the actors list, so its script runs
// on.
void BriefingSystem::hideObject(CBriefingObject* object) { state->cameraList->remove(object, false, true); }

// Gives up the actor to its new parent, which is why attachTo calls it only after addChild.
void BriefingSystem::dropObject(CBriefingObject* object) { state->actors->remove(object, false, true); }

// The height is dropped so that the pan point stays in the plane of the grid, y = 0.
void BriefingSystem::setPanPoint(const Vector& point) { state->panPoint = Vector(point.x, 0.0f, point.z); }

void BriefingSystem::setZoom(float target, float seconds) {
  // A zoom of no time would divide by zero: it takes effect at once.
  if (!(seconds > 0.0f)) {
    state->distance = target;
    state->zoomStep = 0.0f;
    state->zooming = 0;
    return;
  }
  // The 32 is the number of steps per second and must agree with kStep. Going from -36 to -100 in
  // 2 seconds takes 64 steps of -1.
  state->zoomStep = (target - state->distance) / (seconds * 32.0f);
  state->zooming = 1;
  state->zoomTimer.period = seconds;
  state->zoomTimer.elapsed = 0.0f;
}

// Makes a new instance on each call, so actors with the same shape do not share colour or other
// settings. Null means the slot has no name or the index is out of range.
AppearanceInstance* BriefingSystem::makeShape(int32_t index) {
  if (index < 0 || index >= kShapeSlots) {
    Fatal("BriefingSystem::makeShape - shape %d out of range (0 to %d)\n", index, kShapeSlots - 1);
    return nullptr;
  }
  const Shape& shape = state->shapes[index];
  if (shape.name == nullptr) return nullptr;
  return new (MM_HERE) AppearanceInstance(shape.name, shape.scale);
}

// Shows the subtitle even without sound installed, so the text does not depend on a sound device.
// A new call replaces a subtitle that is still showing.
void BriefingSystem::voiceOver(int32_t series, int32_t number, int32_t seconds) {
  state->subtitleSeries = series;
  state->subtitleNumber = number;
  state->subtitleShowing = 1;
  state->subtitleTimer.period = float(seconds);
  state->subtitleTimer.elapsed = 0.0f;
  state->lastSpeechSample = speechSample(series, number);
  if (SoundManager::installed()) Sound::play(state->lastSpeechSample, FT_SPEECH, 0, Sound::kFullVolume, 0.0f);
}

void BriefingSystem::playBitmapAnimation(int32_t index, int32_t xPercent, int32_t yPercent, int32_t framesPerSecond,
                                         int32_t centred) {
  // Refused before anything is made, as the frame period below divides by this number.
  if (framesPerSecond <= 0) {
    Warning("BriefingSystem::playBitmapAnimation - %d frames per second refused\n", framesPerSecond);
    return;
  }
  if (index < 0 || index >= kBitmapSlots) {
    Fatal("BriefingSystem::playBitmapAnimation - bitmap %d out of range (0 to %d)\n", index, kBitmapSlots - 1);
    return;
  }
  if (state->bitmapNames[index] == nullptr) {
    Fatal("BriefingSystem::playBitmapAnimation - bitmap %d has no name\n", index);
    return;
  }
  auto* animation = new (MM_HERE) BriefingAnimation();
  animation->bitmap = new (MM_HERE) Bitmap(FileName(FT_BRIEFING, state->bitmapNames[index]).get(), nullptr);
  // Positions are percentages of the screen: 50 on a width of 640 gives 320.
  animation->x = int32_t(float(xPercent) * float(GL::getScreenWidth()) * kPercent);
  animation->y = int32_t(float(yPercent) * float(GL::getScreenHeight()) * kPercent);
  animation->framePeriod = 1.0f / float(framesPerSecond);
  animation->timer.period = animation->framePeriod;
  animation->frame = 0;
  animation->centred = centred;
  // Newest first, so draw reaches the newest before the others and older animations lie on top
  // where they overlap.
  animation->next = state->animations;
  state->animations = animation;
  ++state->animationCount;
}

// Any value is accepted; stepCamera treats 0 as the map view and all others as the orbit view.
void BriefingSystem::setCameraMode(int32_t mode) { state->cameraMode = mode; }
void BriefingSystem::setCameraSwoop(bool swoop) { state->swoop = swoop ? 1 : 0; }

// ---------------------------------------------------------------------------
// Reading the state

ObjectList* BriefingSystem::actors() { return state->actors; }
// These readers use state without testing it, so they may be called only between setUp and
// tearDown. isInitialised can be asked at any time.
ObjectList* BriefingSystem::cameraList() { return state->cameraList; }
Camera* BriefingSystem::camera() { return state->camera; }
const char* BriefingSystem::bitmapName(int32_t index) { return state->bitmapNames[index]; }
const char* BriefingSystem::shapeName(int32_t index) { return state->shapes[index].name; }
float BriefingSystem::shapeScale(int32_t index) { return state->shapes[index].scale; }
int32_t BriefingSystem::animationCount() { return state->animationCount; }
// Index 0 is the animation started last. An index past the end of the list gives -1.
int32_t BriefingSystem::animationFrame(int32_t index) {
  BriefingAnimation* animation = state->animations;
  for (int32_t i = 0; i < index && animation != nullptr; ++i) animation = animation->next;
  return animation != nullptr ? animation->frame : -1;
}
int32_t BriefingSystem::getCameraMode() { return state->cameraMode; }
bool BriefingSystem::getSwoop() { return state->swoop != 0; }
float BriefingSystem::getDistance() { return state->distance; }
const Vector& BriefingSystem::getPanPoint() { return state->panPoint; }
bool BriefingSystem::isZooming() { return state->zooming != 0; }
bool BriefingSystem::isFitted() { return state->fitted != 0; }
bool BriefingSystem::subtitleShowing() { return state->subtitleShowing != 0; }
int32_t BriefingSystem::subtitleSeries() { return state->subtitleSeries; }
int32_t BriefingSystem::subtitleNumber() { return state->subtitleNumber; }
int32_t BriefingSystem::lastSpeechSample() { return state->lastSpeechSample; }
// The time left over for the next frame, less than one step unless done cut the last runFrame
// short.
float BriefingSystem::accumulator() { return state->stepTimer.elapsed; }
