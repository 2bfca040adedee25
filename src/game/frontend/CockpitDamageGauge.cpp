/*
 * Draws the player ship's damage as horizontal bars, one for the power plant and one for each
 * powered system found at construction. The constructor collects the systems in a linked list,
 * setRect makes the colours, update turns messages and the cockpit's display mode into the enabled
 * flag, and draw reads the current values from the ship's objects. setRect must run before the
 * first draw, since the colours are zero until then.
 */
#include "game/frontend/CockpitDamageGauge.h"

#include "engine/engine/ControlMessageQueue.h"
#include "engine/engine/MemoryManager.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/FloatToInt.h"
#include "engine/graphics/GL.h"
#include "game/flight/PowerPlant.h"
#include "game/flight/PoweredSystem.h"
#include "game/flight/Ship.h"
#include "game/frontend/Cockpit.h"
#include "game/frontend/PrimElemList.h"

CockpitDamageGauge::CockpitDamageGauge(Cockpit* owner) : Gauge(owner) {
  messageQueue = owner != nullptr ? owner->getMessageQueue() : nullptr;
  Ship* player = getShip();
  if (player == nullptr) return;
  powerPlant = player->getPowerPlant();
  // tail points at the link to fill next, so nodes keep type order and the first needs no special
  // case. Missing types leave no gap: with only types 0 and 2 present, type 2 has index 1.
  SystemNode** tail = &systems;
  for (int32_t type = 0; type < kSystemTypes; ++type) {
    PoweredSystem* system = player->getSystem(SystemType(type));
    if (system == nullptr) continue;
    *tail = new (MM_HERE) SystemNode{nullptr, system};
    tail = &(*tail)->next;
  }
}

CockpitDamageGauge::~CockpitDamageGauge() {
  while (systems != nullptr) {
    // The link is read before its node is deleted. Only the nodes are freed here, not the systems.
    SystemNode* following = systems->next;
    delete systems;
    systems = following;
  }
}

int32_t CockpitDamageGauge::getSystemCount() const {
  int32_t count = 0;
  for (const SystemNode* node = systems; node != nullptr; node = node->next) ++count;
  return count;
}

PoweredSystem* CockpitDamageGauge::getSystem(int32_t i) const {
  for (const SystemNode* node = systems; node != nullptr; node = node->next) {
    if (i-- == 0) return node->system;
  }
  return nullptr;
}

void CockpitDamageGauge::setRect(int32_t newX1, int32_t newY1, int32_t newX2, int32_t newY2) {
  Gauge::setRect(newX1, newY1, newX2, newY2);
  if (elements != nullptr) elements->setRect(newX1, newY1, newX2, newY2);
  colours[kGreen] = GL::packRGB(0, 192, 0);
  colours[kYellow] = GL::packRGB(192, 192, 0);
  colours[kRed] = GL::packRGB(192, 0, 0);
}

void CockpitDamageGauge::update(float) {
  if (getShip() != nullptr && messageQueue != nullptr && cockpit != nullptr) {
    messageQueue->rewind();
    for (; !messageQueue->atEnd(); messageQueue->next()) {
      int32_t id = 0;
      float value = 0.0f;
      intptr_t data = 0;
      messageQueue->get(&id, &value, &data);
      if (id == kDamageDisplayMessage) cockpit->setDisplayMode(kDamageDisplayMode);
    }
  }
  // Read after the queue walk, so a claim made above takes effect in the same update.
  if (cockpit != nullptr) enabled = (cockpit->getDisplayMode() & kDamageDisplayMode) != 0 ? 1 : 0;
}

CockpitDamageGauge::BarColour CockpitDamageGauge::barColour(float value, float maximum) {
  // Compared without dividing, so exactly two thirds is green.
  if (!(maximum > 0.0f)) return kRed;
  // For a maximum of 90, a value of 60 is green (180 >= 180), 30 is yellow (90 >= 90) and 29 is
  // red (87).
  if (3.0f * value >= 2.0f * maximum) return kGreen;
  if (3.0f * value >= maximum) return kYellow;
  return kRed;
}

int32_t CockpitDamageGauge::barLength(float full, float value, float maximum) {
  if (!(maximum > 0.0f)) return 0;
  return floatToInt(full * value / maximum);
}

void CockpitDamageGauge::drawBar(int32_t left, int32_t top, int32_t length, uint16_t colour) const {
  GL* gl = GL::current();
  for (int32_t row = 0; row < kBarThickness; ++row) gl->drawLine(left, top + row, left + length, top + row, colour);
}

void CockpitDamageGauge::draw() {
  // The ship test has to come first, because the power plant and the list nodes point at the
  // ship's own parts.
  if (enabled == 0 || getShip() == nullptr || GL::current() == nullptr) return;
  GL::ClipScope clip(0, 0, GL::getScreenWidth() - 1, GL::getScreenHeight() - 1);
  if (elements != nullptr) elements->drawAll();
  if (bitmap != nullptr) bitmap->draw(x1, y1, 0);
  const int32_t left = x1 + kBarIndent;
  // With x1 = 10 and x2 = 112, left is 12 and full is 80, so a system at half integrity gets a
  // length of 40.
  const float full = float(x2 - left) * kBarShare;
  if (powerPlant != nullptr) {
    drawBar(left, y1 + kPlantBarTop, barLength(full, powerPlant->output, powerPlant->maxOutput), colours[kGreen]);
  }
  int32_t top = y1 + kFirstSystemBarTop;
  for (const SystemNode* node = systems; node != nullptr; node = node->next) {
    const PoweredSystem& system = *node->system;
    drawBar(left, top, barLength(full, system.integrity, system.maxIntegrity),
            colours[barColour(system.integrity, system.maxIntegrity)]);
    top += kSystemBarSpacing;
  }
}
