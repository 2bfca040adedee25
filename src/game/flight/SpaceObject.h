// SpaceObject: the base of every object that takes part in a flight (ships,
// capital ships and their parts, turrets, missiles, bullets, decoys,
// explosions, debris, field objects, buoys, cargo, planetoids, action
// spheres). It adds to the rigid body hit points and how damage destroys
// it, a Target, a side, six object flags, two display ids, the action
// sphere it belongs to, and the control messages by which scripts and
// controls switch it on (49), put it to sleep (50), remove it (57), return
// it to its sphere (58) and damage it (99); its update runs those messages
// and then integrates the body.
//
// Rules callers rely on:
// - Controls are attached after construction (Object::setControl); one
//   given to the constructor is fatal.
// - Sides are 0 to 14 (AIRules.h). A side outside that range is refused
//   with a warning and changes no registry counter.
// - An object leaves the world by answering false from alter or
//   inactiveAlter: it first takes itself out of the world's bookkeeping
//   (AI queue, registry counts, lists), and the world list deletes it.
// - An object is in one place at a time: a world list or its sphere. A
//   dormant object that message 58 stores in its sphere (also one that a
//   wake-up of the same step had put back in its own list) handles no
//   further messages in that step.
// - Dying: a destroyed object keeps flying for 0 s without a control, else
//   0.2 s + 0.01 s x k (k random 0 to 180); damage no longer kills it.
// - Chunk SPAC (save, load): the hit points truncated and clamped to -1 ..
//   250 plus 1 in one byte, the body of chunk PHYS, the control's part.
//   Hit points that do not fit the byte survive in chunk HITP {hit points,
//   maximum} written right after SPAC when saving as a chunk; a file
//   without it (older saves) loads with the byte's value. Saved data is
//   untrusted: a body shorter than its 61 bytes, a transform that is not
//   finite, or a broken HITP is a fatal report "SpaceObject::load (name)
//   - ..." and nothing of that chunk is applied.
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/ui/String.h"
#include "game/flight/DamageRecord.h"
#include "game/flight/PhysicalObject.h"
#include "game/flight/Target.h"
#include "platform/win95/Clock.h"

class Font;
class Material;
class SpaceControl;

class SpaceObject : public PhysicalObject {
 public:
  static constexpr float kInitialHitPoints = 200.0f;
  static constexpr int32_t kDefaultSide = 12;
  static constexpr int32_t kDefaultVduId = 2;
  static constexpr int32_t kNameVduId = 0;
  static constexpr int32_t kCallsignVduId = 1;  // "TARGSTR_UseCallsign"
  static constexpr int32_t kMaxVduId = 217;
  static constexpr const char* kTargetIdFile = "targetid";
  static constexpr const char* kTargetIdSection = "TargetIds";

  // Object flags (getFlag / setFlag).
  static constexpr int32_t kFlagVulnerable = 0;
  static constexpr int32_t kFlagScript1 = 1;
  static constexpr int32_t kFlagScript2 = 2;
  static constexpr int32_t kFlagSide = 3;
  static constexpr int32_t kFlagNone = 4;
  static constexpr int32_t kFlagCollides = 5;
  static constexpr int32_t kFlagCount = 6;

  // Control messages this class handles (data word 0 only).
  static constexpr int32_t kMessageWakeUp = 49;
  static constexpr int32_t kMessageSleep = 50;
  static constexpr int32_t kMessageRemove = 57;
  static constexpr int32_t kMessageReturnToSphere = 58;
  static constexpr int32_t kMessageDamage = 99;
  // The effect of the effect factory that flashes on waking and sleeping.
  static constexpr int32_t kWakeEffect = 0;

  static constexpr float kDyingBase = 0.2f;
  static constexpr float kDyingStep = 0.01f;
  static constexpr int32_t kDyingSteps = 180;

  // SPAC: the hit-point byte, then the PHYS body.
  static constexpr int32_t kHitPointMin = -1;
  static constexpr int32_t kHitPointMax = 250;
  static constexpr int32_t kSpacBytes = 1 + kBodyBytes;
  static constexpr int32_t kHitpBytes = 8;

  SpaceObject(int32_t type, Control* control);
  ~SpaceObject() override;

  // This object for code 5, else PhysicalObject's answer.
  Object* asType(int32_t code) override;
  // Revalidates the target; when the target has a control, this object
  // joins that control's threat list (priority 1).
  void beginFrame(float dt) override;
  bool inactiveAlter(float dt) override;
  bool alter(float dt) override;
  // The other object's sphere swept over the last step (both moved back by
  // their velocities) against this object's extents. A capital ship as the
  // other object gets the test with the two swapped.
  int32_t hitTest(CollisionQuery* query) override;
  void save(Iff& iff, bool asChunk) override;
  bool load(Iff& iff, bool asChunk) override;
  virtual void takeDamage(const Vector& hitPoint, const DamageRecord& record);
  virtual void destroyed(SpaceObject* killer);
  // The impact of a projectile (bullets, missiles, capital-ship missiles and
  // the capital ship's ram) on the other object, the direction pointing from
  // the other object's centre towards this one in the other's frame. Objects
  // that are not projectiles do nothing.
  virtual void hit(Object* other, const Vector& direction);

  // The object as a space object, or null (Object::asType 5).
  static SpaceObject* from(Object* object);

  // Flags 0 to 5; other indexes read 0 and ignore writes.
  int32_t getFlag(int32_t index) const;
  void setFlag(int32_t index, int32_t value);
  // Moves the registry's count of this object to the new side.
  void setSide(int32_t newSide);
  int32_t getSide() const { return side; }
  bool isHostileTo(const SpaceObject* observer) const;

  // Material::find of the id; the picture is owned.
  void setPicture(uint32_t materialId);
  Material* getPicture() const { return picture; }

  // The text of a display id: 0 the name (a ship: its type's string),
  // 1 the callsign of the pilot of a powered object's control, 2 to 217 a
  // "TargetIds" string. Fatal for 1 on another object and outside 0..217.
  String getDisplayedVDUId(int32_t id) const;
  String getPrimaryDisplayedVDUId() const { return getDisplayedVDUId(primaryVduId); }
  String getSecondaryDisplayedVDUId() const { return getDisplayedVDUId(secondaryVduId); }
  // Draws the text at the font's pen (which moves).
  void displayVDUId(int32_t id, Font* font) const;
  void displayPrimaryVDUId(Font* font) const { displayVDUId(primaryVduId, font); }
  void displaySecondaryVDUId(Font* font) const { displayVDUId(secondaryVduId, font); }

  // Registered objects in the world counted by side (ObjectRegistry).
  int32_t hostileCount() const;
  int32_t friendlyCount() const;
  int32_t neutralCount() const;

  // Squared distance from the object's position to the point.
  float distanceSquaredTo(const Vector& point) const;

  // The control as a SpaceControl, or null.
  SpaceControl* getSpaceControl() const;
  Target& getTarget() { return target; }
  const Target& getTarget() const { return target; }

  int32_t sphereIndex = -1;
  bool wasActive = true;
  float hitPoints = kInitialHitPoints;
  float maxHitPoints = kInitialHitPoints;
  int32_t objectNumber = 0;
  int32_t typeCode = 0;
  int32_t primaryVduId = kDefaultVduId;
  int32_t secondaryVduId = kDefaultVduId;
  int32_t pilotIndex = 0;
  int32_t deathExplosion = 0;
  int32_t finalExplosion = 0;

  bool isDying() const { return dying != 0; }
  const Timer& getDyingTimer() const { return dyingTimer; }
  bool isVulnerable() const { return vulnerable != 0; }
  bool collides() const { return collidesFlag != 0; }

 private:
  // The dying step's end: out of the world, debris, the final explosion,
  // the attached explosions handed to list 3.
  void finishDying();
  // Messages of the control's first queue; false when the object removed
  // itself (57).
  bool handleActiveMessages();
  bool handleInactiveMessages();

  Target target;
  int32_t side = kDefaultSide;
  uint8_t flag1 = 0;
  uint8_t flag2 = 0;
  uint8_t vulnerable = 1;
  uint8_t collidesFlag = 1;
  Material* picture = nullptr;
  uint8_t dying = 0;
  Timer dyingTimer;
};
