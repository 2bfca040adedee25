/*
 * Places and draws a gauge made of an element list and a bitmap, either of which may be null;
 * setRect passes each new rectangle on to the elements.
 */
#include "game/frontend/CockpitGenericGauge.h"

#include "engine/graphics/Bitmap.h"
#include "engine/graphics/GL.h"
#include "game/frontend/PrimElemList.h"

CockpitGenericGauge::CockpitGenericGauge(Cockpit* owner) : Gauge(owner) {}

void CockpitGenericGauge::setRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  Gauge::setRect(left, top, right, bottom);
  if (elements != nullptr) elements->setRect(left, top, right, bottom);
}

void CockpitGenericGauge::draw() {
  // The clip object lives until draw returns, so it covers both drawing steps.
  GL::ClipScope clip(0, 0, GL::getScreenWidth() - 1, GL::getScreenHeight() - 1);
  if (elements != nullptr) elements->drawAll();
  if (bitmap != nullptr) bitmap->draw(x1, y1, 0);
}
