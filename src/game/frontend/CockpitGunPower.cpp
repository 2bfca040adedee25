/*
 * Turns the level and capacity of the player ship's guns into the size of one bar quad. The
 * constructor looks up the guns and reads the form even without them; update reshapes the quad and
 * draw submits all quads.
 */
#include "game/frontend/CockpitGunPower.h"

#include "engine/engine/Iff.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/GL.h"
#include "game/flight/GunSystem.h"
#include "game/flight/Ship.h"

namespace {

constexpr const char* kLoader = "CockpitGunPower::CockpitGunPower";

}  // namespace

CockpitGunPower::CockpitGunPower(Cockpit* owner, Iff& iff) : Gauge(owner) {
  Ship* player = getShip();
  if (player != nullptr) guns = static_cast<GunSystem*>(player->getSystem(SYSTEM_GUNS));
  if (guns == nullptr) {
    Warning("CockpitGunPower::CockpitGunPower (%s) does not have a gun system\n",
            player != nullptr && player->getName() != nullptr ? player->getName() : "");
  }
  bar.read(iff, kLoader, *this, kBarQuad);
}

void CockpitGunPower::update(float) {
  if (guns == nullptr || getShip() == nullptr || quadCount <= kBarQuad) return;
  // A quad has four vertices, so quad 2 starts at vertex 8.
  bar.show(vertices + 4 * kBarQuad, guns->level, guns->capacity);
}

void CockpitGunPower::draw() {
  if (guns == nullptr || getShip() == nullptr || enabled == 0) return;
  drawQuads();
}
