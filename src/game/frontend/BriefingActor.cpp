/*
 * Interprets an actor's script and draws its marker and label. On each step alter either fetches
 * the next command word from the program or repeats the unfinished one, and update carries it out,
 * looking its operands up through the program. Commands that last several steps share
 * commandState, where zero means the first step, and one timer. Effects beyond the actor itself,
 * such as the camera, subtitles and list membership, go through BriefingSystem, so a briefing must
 * be set up before scripts run.
 */
#include "game/frontend/BriefingActor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/engine/Crc.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Options.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/AppearanceInstance.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/GL.h"
#include "engine/graphics/Material.h"
#include "engine/ui/Font.h"
#include "engine/ui/LanguageManager.h"
#include "game/frontend/BriefingSystem.h"
#include "game/mission/CProgram.h"

namespace {

// The BRIEF_ set; the last byte is the operand byte count.
constexpr CommandWord kActivate = 0xd7a9c900;
constexpr CommandWord kDeactivate = 0xa6752f00;
constexpr CommandWord kSetAppearance = 0x15213f04;
constexpr CommandWord kSetColor = 0x0eba380c;
constexpr CommandWord kSetSize = 0xc969ef04;
constexpr CommandWord kDisplayName = 0x66a33b04;
constexpr CommandWord kDisplayNamePos = 0x2b1a1308;
constexpr CommandWord kGetX = 0xe3748000;
constexpr CommandWord kGetY = 0x9473b000;
constexpr CommandWord kGetZ = 0x0d7ae100;
constexpr CommandWord kGetXObj = 0xa39d6f04;
constexpr CommandWord kGetYObj = 0x1b210804;
constexpr CommandWord kGetZObj = 0x0994a704;
constexpr CommandWord kFaceObject = 0xb501be04;
// The low byte 0x14 is 20, which makes five operands of four bytes: x, y, z, the time and its
// unit. A command's reads in update must stay within that count.
constexpr CommandWord kGotoPointSeconds = 0x35151d14;
constexpr CommandWord kGotoObjRelWorldSeconds = 0x6793c818;
constexpr CommandWord kGotoObjRelFrameSeconds = 0x8204ce18;
constexpr CommandWord kMoveSeconds = 0xb712960c;
constexpr CommandWord kMoveMilliseconds = 0x8049dd0c;
constexpr CommandWord kMoveObjSeconds = 0x8d6c6e08;
constexpr CommandWord kMoveObjMilliseconds = 0xbad93008;
constexpr CommandWord kAttachToObj = 0xc4b8a910;
constexpr CommandWord kDetachFromObj = 0xb0817704;
constexpr CommandWord kWaitSeconds = 0x26ea8604;
constexpr CommandWord kWaitMilliseconds = 0x2619b604;
constexpr CommandWord kVoiceover = 0x1c85ea0c;
constexpr CommandWord kPlayBitmapAnimation = 0x4ea4fb14;
constexpr CommandWord kSetCameraMode = 0x4bb4ec04;
constexpr CommandWord kSetCameraSwoop = 0x72ed0104;
constexpr CommandWord kSetCameraPos = 0x2715f50c;
constexpr CommandWord kSetCameraPosObj = 0x5b0d4f04;
constexpr CommandWord kSetZoomSeconds = 0xf964ad08;
constexpr CommandWord kSetZoomMilliseconds = 0xc6e12208;
constexpr CommandWord kExplode = 0xff2b5a00;
constexpr CommandWord kExit = 0x90377800;
constexpr CommandWord kCameraTargetOn = 0xe8741400;
constexpr CommandWord kCameraTargetOff = 0xd013cf00;

constexpr float kMilliseconds = 0.001f;
constexpr float kMoveHeight = 1.0f;
constexpr int32_t kWhite = 255;
const Vector kWorldUp(0.0f, 1.0f, 0.0f);

// The marker materials, shared by every actor: found on the first marker
// drawn, released when the last actor goes.
constinit Material* markerMaterials[2] = {nullptr, nullptr};
// Raised by the constructor and lowered by the destructor; reaching zero releases the shared
// materials.
constinit int32_t liveActors = 0;

// Looks the material up on first use and caches it in the slot. preloadMaterials is global, so it
// is switched on for this one lookup and then put back to what it was. A lookup that gives null
// leaves the slot empty, and the next draw tries again.
Material* markerMaterial(int32_t slot, uint32_t id) {
  if (markerMaterials[slot] == nullptr) {
    const bool preload = preloadMaterials;
    preloadMaterials = true;
    markerMaterials[slot] = Material::find(id);
    preloadMaterials = preload;
  }
  return markerMaterials[slot];
}

// Script times are whole numbers: 1500 with the milliseconds flag gives 1.5, without it 1500
// seconds.
float seconds(int32_t value, bool milliseconds) { return milliseconds ? float(value) * kMilliseconds : float(value); }

}  // namespace

// Drops the low bits the display cannot hold, then moves each component to its place. With a red
// loss of 3 and a red shift of 11, 255 becomes 31 and then 0xf800. Components belong in 0 to 255,
// since a larger one would spill into the neighbouring bits.
uint32_t CBriefingObject::packColour(int32_t red, int32_t green, int32_t blue) {
  const GLPixelFormat& format = GL::getPixelFormat();
  const uint32_t r = (uint32_t(red) >> format.redLoss) << format.redShift;
  const uint32_t g = (uint32_t(green) >> format.greenLoss) << format.greenShift;
  const uint32_t b = (uint32_t(blue) >> format.blueLoss) << format.blueShift;
  return r | g | b;
}

// colour can copy initialColour because that member is declared earlier in the class and so is
// initialised first. Keep that order in the header.
CBriefingObject::CBriefingObject()
    : Object(kType, nullptr, nullptr, 0),
      initialColour(packColour(255, 0, 0)),
      colour(initialColour),
      program(new (MM_HERE) CProgram()) {
  ++liveActors;
  setSize(kDefaultSize);
}

// The last actor to go releases the marker materials and clears their slots, so an actor made
// later looks them up afresh instead of using released pointers.
CBriefingObject::~CBriefingObject() {
  if (--liveActors == 0) {
    for (Material*& material : markerMaterials) {
      if (material != nullptr) Material::release(material);
      material = nullptr;
    }
  }
  delete program;
}

// BriefingSystem turns list entries back into actors through this call, so it must answer for
// kType before asking the base class.
Object* CBriefingObject::asType(int32_t code) { return code == kType ? this : Object::asType(code); }

bool CBriefingObject::isType(int32_t code) { return code == kType || Object::isType(code); }

// Scripts refer to actors by the CRC of the name, so it is worked out once here for
// BriefingSystem::findObject to compare. An actor without a name has CRC 0 and length 0, and the
// length in turn limits the label.
void CBriefingObject::setName(const char* text) {
  Object::setName(text);
  nameCrc = getName() != nullptr ? crcString(getName()) : 0;
  nameLength = getName() != nullptr ? int32_t(std::strlen(getName())) : 0;
}

// Writes each value to both its current and its initial field, which is what restart returns to.
// Elements 3, 7 and 11 of the transform hold the position. The kind is only recorded here; shapes
// are made in setAppearanceKind.
void CBriefingObject::init(int32_t newKind, const Vector& position, uint32_t newColour) {
  kind = initialKind = newKind;
  colour = initialColour = newColour;
  home = position;
  localTransform().m[3] = position.x;
  localTransform().m[7] = position.y;
  localTransform().m[11] = position.z;
  updateWorldTransform();
}

// Rebuilds the marker as two copies of one flat square in the plane y = 0, the second wound the
// opposite way, so one of them faces the viewer from either side. A size of 10 gives a square 20
// units wide.
void CBriefingObject::setSize(float newSize) {
  size = newSize;
  const float s = size;
  const Vector points[8] = {{-s, 0, s}, {s, 0, s}, {s, 0, -s}, {-s, 0, -s},
                            {-s, 0, s}, {-s, 0, -s}, {s, 0, -s}, {s, 0, s}};
  for (int32_t i = 0; i < 8; ++i) marker[i] = points[i];
}

Vector CBriefingObject::worldPosition() const {
  Vector position;
  getWorld().getPosition(position);
  return position;
}

// Runs at most one command per step. While a command is unfinished, ready is 0 and the same word
// goes to update again. A program without code skips the script, but the base class is still
// stepped.
bool CBriefingObject::alter(float dt) {
  if (program->hasCode()) {
    const CommandWord* word = currentCommand;
    if (ready) {
      // Must be cleared before a new command starts, because the lasting commands take zero as the
      // sign to set themselves up.
      commandState = 0;
      word = program->run();
      currentCommand = word;
    }
    ready = update(word, dt) ? 1 : 0;
  }
  return Object::alter(dt);
}

// Index 1 is the first operand, since word[0] is the command itself. Lasting commands look their
// operands up again on each step.
int32_t CBriefingObject::operand(const CommandWord* word, int32_t index) {
  return program->getInt32FlagValueFromCrc(ScriptOperand(word[index]));
}

// Treats the operand as a name CRC. The report may return, so callers must still test the result
// for null.
CBriefingObject* CBriefingObject::requireActor(const CommandWord* word, int32_t index, const char* command) {
  const int32_t value = operand(word, index);
  CBriefingObject* actor = BriefingSystem::findObject(uint32_t(value));
  if (actor == nullptr) {
    Fatal("CBriefingObject::update (%s) - %s : no actor %x\n", getName() != nullptr ? getName() : "", command,
          uint32_t(value));
  }
  return actor;
}

// Puts the running state back to that of an actor not yet started, leaving name, home, kind and
// program alone. Clearing visible does not take the actor out of the camera list;
// BriefingSystem::restart empties that list itself.
void CBriefingObject::clearState() {
  labelOn = 0;
  labelShown = 0;
  labelColour[0] = labelColour[1] = labelColour[2] = 0;
  visible = 0;
  currentCommand = nullptr;
  ready = 1;
  commandState = 0;
  cameraTarget = 0;
  velocity = Vector();
  setSize(kDefaultSize);
  timer.period = 0.0f;
  nameLength = getName() != nullptr ? int32_t(std::strlen(getName())) : 0;
}

void CBriefingObject::restart() {
  clearState();
  if (kind != initialKind) setAppearanceKind(initialKind);
  kind = initialKind;
  colour = initialColour;
  resetOrientation();
  localTransform().m[3] = home.x;
  localTransform().m[7] = home.y;
  localTransform().m[11] = home.z;
  updateWorldTransform();
  program->reset();
}

// Kinds up to 8 have no shape, while 9 to 65 are indexes into the briefing's shape table. The old
// kind is saved first because leaving kind 8 also clears the appearance.
void CBriefingObject::setAppearanceKind(int32_t newKind) {
  const int32_t previous = kind;
  kind = newKind;
  if (previous == kKindNoShape && newKind != kKindNoShape) setAppearance(nullptr);
  if (newKind > kKindNoShape) {
    if (newKind > kLastShapeKind) {
      Fatal("CBriefingObject::update (%s) - BRIEF_SetAppearance : shape %d out of range\n",
            getName() != nullptr ? getName() : "", newKind);
      return;
    }
    AppearanceInstance* shape = BriefingSystem::makeShape(newKind);
    if (shape == nullptr) {
      Fatal("CBriefingObject::update (%s) - BRIEF_SetAppearance : shape %d has no name\n",
            getName() != nullptr ? getName() : "", newKind);
      return;
    }
    // The shape shows in the actor's colour.
    shape->wireframeColor = uint16_t(colour);
    shape->wireframe = 1;
    setAppearance(shape);
  }
}

// Modes 0 and 3 switch the label off, 1 and 2 show the whole name at once, and 4 types it out.
// labelShown is the number of characters drawn so far.
bool CBriefingObject::displayName(int32_t mode) {
  switch (mode) {
    case 0:
    case 3:
      labelOn = 0;
      return true;
    case 1:
    case 2:
      labelColour[0] = labelColour[1] = labelColour[2] = kWhite;
      labelShown = nameLength;
      labelOn = 1;
      return true;
    case 4:
      // The first step only starts the typing. Later steps add one character whenever the timer
      // fills, and the command ends once the whole name is out; an empty name ends on the second
      // step.
      if (commandState == 0) {
        labelOn = 1;
        labelColour[0] = labelColour[1] = labelColour[2] = kWhite;
        labelShown = 0;
        timer.period = kTypewriterPeriod;
        commandState = 1;
        return false;
      }
      if (labelShown >= nameLength) return true;
      timer.elapsed += Clock::frameTime();
      if (timer.elapsed >= timer.period) {
        timer.elapsed = 0.0f;
        ++labelShown;
      }
      return false;
    default:
      return false;
  }
}

// The first step only stores the duration and counts no time. From a timer at zero, a wait of 1
// second with dt 1/32 therefore completes on the 33rd call.
bool CBriefingObject::wait(float duration, float dt) {
  if (commandState == 0) {
    timer.period = duration;
    commandState = 1;
    return false;
  }
  timer.elapsed += dt;
  if (timer.elapsed >= timer.period) {
    timer.elapsed = 0.0f;
    return true;
  }
  return false;
}

// Turns part of the way to the point. The point is taken into the actor's own space, where its
// heading and pitch are the angles still to turn, and each is limited to kTurnLimit per step.
// Rebuilding the orientation from the new forward direction and world up keeps roll from building
// up.
void CBriefingObject::turnToward(const Vector& point) {
  Vector local;
  getWorld().inverseTransformPoint(point, local);
  const float heading = std::clamp(local.heading(), -kTurnLimit, kTurnLimit);
  const float pitchAngle = std::clamp(local.pitch(), -kTurnLimit, kTurnLimit);
  yaw(heading);
  pitch(pitchAngle);
  Vector forward;
  getLocal().getForward(forward);
  lookAt(nullptr, &kWorldUp, &forward);
}

bool CBriefingObject::flyTo(const Vector& point, float duration, float dt) {
  // A flight of no time arrives at once: it would divide by zero.
  if (!(duration > 0.0f)) {
    localTransform().m[3] = point.x;
    localTransform().m[7] = point.y;
    localTransform().m[11] = point.z;
    updateWorldTransform();
    return true;
  }
  if (commandState == 0) {
    timer.period = duration;
    timer.elapsed = 0.0f;
    // Only the length of this vector is used later, as the distance per step. For 64 units in 2
    // seconds at dt 1/32 it is 1 unit, covered in 64 moves after this step.
    velocity = (point - worldPosition()) * (dt / duration);
    commandState = 1;
    return false;
  }
  // The actor moves along its own forward axis, so it flies a curve while it is still turning. The
  // flight ends by time, not by reaching the point. A goal that moves is followed, but at the
  // speed fixed on the first step.
  turnToward(point);
  move(0.0f, 0.0f, std::sqrt(velocity.lengthSquared()));
  timer.elapsed += dt;
  if (timer.elapsed >= timer.period) {
    timer.elapsed -= timer.period;
    return true;
  }
  return false;
}

// Plays out over 13 steps with the present constants: one to set up, ten growing the square from 0
// to 10, one to notice the full size and one to hide the actor and finish.
bool CBriefingObject::explode() {
  switch (commandState) {
    case 0:
      // Tests the old kind, so it has to come before kind is overwritten.
      if (kind > kKindNoShape) BriefingSystem::hideObject(this);
      kind = kKindExplosionMarker;
      colour = packColour(255, 0, 0);
      setSize(0.0f);
      commandState = 1;
      return false;
    case 1:
      if (size < kDefaultSize) {
        setSize(size + kExplosionGrowth);
      } else {
        commandState = 2;
      }
      return false;
    default:
      visible = 0;
      return true;
  }
}

// Makes this actor a child of target, with offset as its position in the target's space. It leaves
// the briefing's actor list because the parent now owns it; while attached, findObject does not
// find it and BriefingSystem::draw does not draw its marker or label.
void CBriefingObject::attachTo(CBriefingObject* target, const Vector& offset) {
  // An actor under itself would make a loop of the scene tree.
  for (Object* up = target; up != nullptr; up = up->getParent()) {
    if (up == this) return;
  }
  resetOrientation();
  localTransform().m[3] = offset.x;
  localTransform().m[7] = offset.y;
  localTransform().m[11] = offset.z;
  updateWorldTransform();
  target->addChild(this, true);
  if (visible) BriefingSystem::hideObject(this);
  BriefingSystem::dropObject(this);
}

// Reverses attachTo: the actor leaves its parent before the briefing's list takes it back, so it
// has one owner at a time. Without a parent it is already on its own and nothing happens.
void CBriefingObject::detachFromParent() {
  if (getParent() == nullptr) return;
  detach();
  if (visible) BriefingSystem::showObject(this);
  BriefingSystem::addObject(this);
}

// Returning true lets the script go on at the next step, and false brings the same word back. A
// null word, the end of the script, hides the actor.
bool CBriefingObject::update(const CommandWord* word, float dt) {
  if (word == nullptr) {
    visible = 0;
    return true;
  }
  const auto point = [&](int32_t first) {
    return Vector(float(operand(word, first)), float(operand(word, first + 1)), float(operand(word, first + 2)));
  };
  switch (*word) {
    case kActivate:
      visible = 1;
      if (kind > kKindNoShape) BriefingSystem::showObject(this);
      return true;
    case kDeactivate:
      visible = 0;
      if (kind > kKindNoShape) BriefingSystem::hideObject(this);
      return true;
    case kSetAppearance:
      setAppearanceKind(operand(word, 1));
      return true;
    case kSetColor:
      colour = packColour(operand(word, 1), operand(word, 2), operand(word, 3));
      return true;
    case kSetSize:
      setSize(float(operand(word, 1)));
      return true;
    case kDisplayName:
      // Set on the first step only, as mode 4 comes through here many times.
      if (commandState == 0) labelPosition = 0;
      return displayName(operand(word, 1));
    case kDisplayNamePos:
      if (commandState == 0) labelPosition = operand(word, 2);
      return displayName(operand(word, 1));
    case kGetX:
    case kGetY:
    case kGetZ:
    case kGetXObj:
    case kGetYObj:
    case kGetZObj: {
      const bool other = *word == kGetXObj || *word == kGetYObj || *word == kGetZObj;
      CBriefingObject* actor = other ? requireActor(word, 1, "BRIEF_GetObj") : this;
      if (actor == nullptr) return true;
      const Vector position = actor->worldPosition();
      const float value = (*word == kGetX || *word == kGetXObj)   ? position.x
                          : (*word == kGetY || *word == kGetYObj) ? position.y
                                                                  : position.z;
      // The result goes to the flag with CRC 0 as a whole number, cut toward zero: 12.9 gives 12
      // and -12.9 gives -12.
      program->setInt32FlagValueFromCrc(0, int32_t(value));
      return true;
    }
    case kFaceObject: {
      CBriefingObject* actor = requireActor(word, 1, "BRIEF_FaceObject");
      if (actor == nullptr) return true;
      Vector from;
      Vector to;
      // Aims from centre to centre and turns at once, with no turn limit. The up vector is the
      // second column of the other actor's matrix, its own y axis, so this actor also takes on its
      // roll.
      getWorld().transformPoint(getCenter(), from);
      actor->getWorld().transformPoint(actor->getCenter(), to);
      Vector forward = to - from;
      forward.normalize();
      Vector up(actor->getWorld().m[1], actor->getWorld().m[5], actor->getWorld().m[9]);
      lookAt(nullptr, &up, &forward);
      return true;
    }
    case kGotoPointSeconds:
      return flyTo(point(1), seconds(operand(word, 4), operand(word, 5) != 0), dt);
    case kGotoObjRelWorldSeconds:
    case kGotoObjRelFrameSeconds: {
      CBriefingObject* actor = requireActor(word, 1, "BRIEF_GotoObj");
      if (actor == nullptr) return true;
      const Vector offset = point(2);
      Vector goal;
      // The frame form turns the offset with the other actor, so (0, 0, 10) lies 10 units along
      // that actor's z axis; the world form adds it along the world axes. The goal is worked out
      // anew each step and so follows an actor that moves.
      if (*word == kGotoObjRelFrameSeconds) {
        actor->getWorld().transformPoint(offset, goal);
      } else {
        goal = actor->worldPosition() + offset;
      }
      return flyTo(goal, seconds(operand(word, 5), operand(word, 6) != 0), dt);
    }
    case kMoveSeconds:
    case kMoveMilliseconds:
      return flyTo(Vector(float(operand(word, 1)), kMoveHeight, float(operand(word, 2))),
                   seconds(operand(word, 3), *word == kMoveMilliseconds), dt);
    case kMoveObjSeconds:
    case kMoveObjMilliseconds: {
      CBriefingObject* actor = BriefingSystem::findObject(uint32_t(operand(word, 1)));
      // Unlike the goto commands, a missing actor is not reported here; the flight goes to the
      // origin instead.
      const Vector goal = actor != nullptr ? actor->worldPosition() : Vector();
      return flyTo(goal, seconds(operand(word, 2), *word == kMoveObjMilliseconds), dt);
    }
    case kAttachToObj: {
      CBriefingObject* actor = BriefingSystem::findObject(uint32_t(operand(word, 1)));
      if (actor != nullptr) attachTo(actor, point(2));
      return true;
    }
    case kDetachFromObj:
      detachFromParent();
      return true;
    case kWaitSeconds:
    case kWaitMilliseconds:
      return wait(seconds(operand(word, 1), *word == kWaitMilliseconds), dt);
    case kVoiceover:
      // Completes at once while sound and subtitle run on. A script that should pause for the
      // speech needs a wait command.
      BriefingSystem::voiceOver(operand(word, 1), operand(word, 2), operand(word, 3));
      return true;
    case kPlayBitmapAnimation:
      BriefingSystem::playBitmapAnimation(operand(word, 1), operand(word, 2), operand(word, 3), operand(word, 4),
                                          operand(word, 5));
      return true;
    case kSetCameraMode:
      BriefingSystem::setCameraMode(operand(word, 1));
      return true;
    case kSetCameraSwoop:
      BriefingSystem::setCameraSwoop(operand(word, 1) != 0);
      return true;
    case kSetCameraPos:
      BriefingSystem::setPanPoint(Vector(float(operand(word, 1)), float(operand(word, 2)), float(operand(word, 3))));
      return true;
    case kSetCameraPosObj: {
      CBriefingObject* actor = requireActor(word, 1, "BRIEF_SetCameraPosObj");
      if (actor != nullptr) BriefingSystem::setPanPoint(actor->worldPosition());
      return true;
    }
    case kSetZoomSeconds:
    case kSetZoomMilliseconds:
      BriefingSystem::setZoom(float(operand(word, 1)), seconds(operand(word, 2), *word == kSetZoomMilliseconds));
      return true;
    case kExplode:
      return explode();
    case kExit:
      // Returning false keeps the script on this word, and runFrame takes no further steps once
      // done is set.
      BriefingSystem::setDone(true);
      return false;
    case kCameraTargetOn:
      cameraTarget = 1;
      return true;
    case kCameraTargetOff:
      cameraTarget = 0;
      return true;
    default:
      Fatal("CBriefingObject::update (%s) - unknown command : %x\n", getName() != nullptr ? getName() : "", *word);
      return true;
  }
}

// Copies the smallest of the characters typed, the name's length and room - 1, then ends the
// string. room must be at least 1 for the terminator. A name of 12 characters with 5 typed gives
// 5.
int32_t CBriefingObject::labelText(char* out, int32_t room) const {
  int32_t n = std::min(labelShown, nameLength);
  n = std::min(n, room - 1);
  if (n < 0) n = 0;
  if (n > 0) std::memcpy(out, getName(), size_t(n));
  out[n] = '\0';
  return n;
}

void CBriefingObject::draw(Camera* camera) {
  if (!visible) return;
  GL* gl = GL::current();
  if (gl != nullptr && (kind == kKindMarker || kind == kKindExplosionMarker)) {
    Material* material = kind == kKindMarker ? markerMaterial(0, kMarkerMaterial) : markerMaterial(1, kExplosionMaterial);
    // Takes only the position from the actor, so the marker square does not turn with it.
    Xform place;
    const Vector position = worldPosition();
    place.m[3] = position.x;
    place.m[7] = position.y;
    place.m[11] = position.z;
    gl->setTransform(&place);
    GL::Pass3d pass(*gl, false, 0, 0, GL::getScreenWidth() - 1, GL::getScreenHeight() - 1);
    static constexpr float kU[4] = {0.0f, 1.0f, 1.0f, 0.0f};
    static constexpr float kV[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    // Each pass draws one winding of the square: corners 0 to 3, then 4 to 7, as setSize laid them
    // out.
    for (int32_t quad = 0; quad < 2; ++quad) {
      if ((gl->pushVertices(marker + 4 * quad, 4, nullptr, 0) & 0xff) == 0) continue;
      GLCorner corners[4];
      for (int32_t i = 0; i < 4; ++i) {
        corners[i].vertex = i;
        corners[i].u = kU[i];
        corners[i].v = kV[i];
      }
      GLFace face;
      face.corners = corners;
      face.count = 4;
      face.material = material;
      gl->drawFaces(&face, 1);
      gl->popVertices();
    }
  }
  if (labelOn && camera != nullptr) {
    int32_t x = 0;
    int32_t y = 0;
    if (camera->projectToScreen(worldPosition(), &x, &y, false, false)) {
      Font* font = LanguageManager::getFont("ansi08", labelColour[0], labelColour[1], labelColour[2]);
      if (font != nullptr) {
        char text[kLabelBuffer];
        labelText(text, kLabelBuffer);
        // Centres by the width of the whole name, not of the part typed so far, so the text does
        // not slide as it grows. At x 320 a name 80 wide starts at 280 from its first character.
        const int32_t width = font->pixelWidth(getName());
        font->putStrAt(text, x - width / 2, y + kLabelDrop);
      }
    }
  }
}
