/*
 * Keeps the gun sight in the middle of the screen and picks its frame from the state of the
 * player's guns. Update chooses the frame and then the position, and draw uses both as they stand.
 */
#include "game/frontend/CockpitReticle.h"

#include "engine/graphics/Bitmap.h"
#include "engine/graphics/GL.h"
#include "game/flight/GunSystem.h"
#include "game/flight/Ship.h"
#include "game/frontend/PrimElemList.h"

CockpitReticle::CockpitReticle(Cockpit* owner) : Gauge(owner) {}

void CockpitReticle::setRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  Gauge::setRect(left, top, right, bottom);
  if (elements != nullptr) elements->setRect(left, top, right, bottom);
}

void CockpitReticle::centre() {
  int32_t width = 0;
  int32_t height = 0;
  // A missing frame counts as size 0, which puts x and y on the screen centre itself.
  if (bitmap != nullptr && frame >= 0 && frame < bitmap->getFrameCount()) {
    width = bitmap->getFrame(frame).width;
    height = bitmap->getFrame(frame).height;
  }
  x = GL::getScreenWidth() / 2 - width / 2;
  y = GL::getScreenHeight() / 2 - height / 2;
}

void CockpitReticle::update(float) {
  // Runs before the guns are looked up, so the sight is centred even on a ship without any.
  if (placed == 0) {
    frame = kPlainFrame;
    centre();
    placed = 1;
  }
  Ship* player = getShip();
  auto* guns = player != nullptr ? static_cast<GunSystem*>(player->getSystem(SYSTEM_GUNS)) : nullptr;
  if (guns == nullptr) return;
  frame = guns->getSelectedBulletType() != 0 ? kOtherGunFrame : kPlainFrame;
  // Fire mode overrides the bullet type.
  if (guns->getFireMode() != 0) frame = kFireModeFrame;
  centre();
}

void CockpitReticle::draw() {
  if (elements != nullptr) elements->drawAll();
  if (bitmap != nullptr) bitmap->draw(x, y, frame);
}
