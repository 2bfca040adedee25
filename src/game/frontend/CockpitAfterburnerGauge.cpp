/*
 * Draws a fuel bar from the engines looked up once at construction, handing FillBar the current
 * fuel and capacity before each draw.
 */
#include "game/frontend/CockpitAfterburnerGauge.h"

#include "engine/engine/Iff.h"
#include "engine/graphics/GL.h"
#include "game/flight/Engines.h"
#include "game/flight/Ship.h"

namespace {

constexpr const char* kLoader = "CockpitAfterburnerGauge::CockpitAfterburnerGauge";

}  // namespace

CockpitAfterburnerGauge::CockpitAfterburnerGauge(Cockpit* owner, Iff& iff) : Gauge(owner) {
  if (Ship* player = getShip()) engines = static_cast<Engines*>(player->getSystem(SYSTEM_ENGINES));
  bar.read(iff, kLoader, *this, kBarQuad);
}

void CockpitAfterburnerGauge::draw() {
  if (enabled == 0 || getShip() == nullptr || engines == nullptr || quadCount <= kBarQuad) return;
  // Each quad has four vertices, so the bar starts at vertex 8; the check above ensures that quad
  // exists.
  bar.show(vertices + 4 * kBarQuad, engines->fuel, engines->fuelCapacity);
  drawQuads();
}
