// CapshipMissile (object type 32): the large, slow missile that capital
// ships launch. Unlike the fighters' missiles it is a full powered object:
// engines, a power plant, armour and its own AI control
// (CapshipMissileControl) steer it like a ship, and damage destroys it like
// one. Its impact (hit, through the collision manager) deals its damage to
// what it rams, through that object's shields and armour.
//
// FORM CMIS (file type FT_SHIPS, read whole at construction): an optional
// FORM VERI; TYPE {u32 first TYPE number, u32 damage}; BASE (the appearance
// name, shown at scale 1.0); PHYS {float mass} (inertia 0.4 r^2 m); POWR
// (the power plant); FORM PSYS of FORM ENGN only; FORM ARMR (without it the
// missile has no armour); then the next FORM, whose first chunk holds
// {int32 first explosion, int32 final explosion}.
// Files are untrusted: another system than ENGN, explosion types outside
// 0..27, a missing required block and a mass that is negative or not finite
// are fatal reports naming the file; a name without its NUL is the IFF
// reader's fatal report. Nothing after a failed system list is read.
//
// Saved state: CHUNK CMSL with the space object's state, then each
// system's. The armour is not saved (a loaded missile has its file's).
// Main thread only.
#pragma once

#include <cstdint>

#include "game/flight/PoweredObject.h"

class Armor;

class CapshipMissile : public PoweredObject {
 public:
  static constexpr int32_t kExplosionTypes = 28;
  static constexpr float kInertiaFactor = 0.4f;

  // The missile of the file (FT_SHIPS); the control must be null (attach it
  // afterwards with Object::setControl).
  CapshipMissile(const char* fileName, Control* control = nullptr);
  ~CapshipMissile() override;
  CapshipMissile(const CapshipMissile&) = delete;
  CapshipMissile& operator=(const CapshipMissile&) = delete;

  // This object for code 32, else PoweredObject's answer.
  Object* asType(int32_t code) override;
  // FORM CMIS at the Iff's position.
  void load(Iff& iff);

  // The plant, then each system's update.
  void beginFrame(float dt) override;
  // Each system's control step, then SpaceObject's alter.
  bool alter(float dt) override;
  // Armour (when the record lets it), the control's onDamage (when there is
  // a control), then the hull with what is left.
  void takeDamage(const Vector& direction, const DamageRecord& record) override;
  // The ram: the missile's damage to the other object through its shields
  // and armour; its control hears onDamage first.
  void hit(Object* other, const Vector& direction) override;
  void save(Iff& iff, bool asChunk) override;
  bool load(Iff& iff, bool asChunk) override;

  Armor* getArmor() const { return armor; }
  int32_t getDamage() const { return damage; }
  const char* getFileName() const { return fileName; }

 private:
  void failAt(const Iff& iff, const char* what) const;
  bool require(Iff& iff, uint32_t tag, uint32_t flags);
  // False after a fatal report (the rest of the file is not read).
  bool readSystems(Iff& iff);
  void readExplosions(Iff& iff);

  Armor* armor = nullptr;
  int32_t damage = 0;
  char* fileName = nullptr;
};
