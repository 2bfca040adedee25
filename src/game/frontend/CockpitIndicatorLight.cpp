/*
 * Sets an indicator light from the flight state and drives a warning tone shared by the lights
 * through file-level statics. update picks the condition by kind, stores the result in lit and
 * copies it to enabled, which draw tests, so draw shows what the last update found. Only the
 * missile kind switches the tone on or off in update, while pause and resume act on it whatever
 * the light's kind.
 */
#include "game/frontend/CockpitIndicatorLight.h"

#include "engine/engine/FileName.h"
#include "engine/engine/Iff.h"
#include "game/flight/AIPriorityList.h"
#include "game/flight/CSpaceflight.h"
#include "game/flight/FlightObjectType.h"
#include "game/flight/Missile.h"
#include "game/flight/Ship.h"
#include "game/flight/SpaceControl.h"
#include "game/frontend/GaugeForm.h"
#include "platform/win95/Sound.h"

namespace {

constexpr const char* kLoader = "CockpitIndicatorLight::CockpitIndicatorLight";

// The shared warning tone and the count of lights that hold it.
constinit Sound* warningTone = nullptr;
constinit int32_t toneHolders = 0;

}  // namespace

CockpitIndicatorLight::CockpitIndicatorLight(Cockpit* owner, int32_t lightKind, Iff& iff)
    : Gauge(owner), kind(lightKind) {
  if (toneHolders == 0 && warningTone == nullptr) warningTone = new Sound(kWarningSample, FT_SOUNDFX, false);
  // The hold is counted before the FORM is read, so a light whose FORM cannot be entered still has
  // a hold for its destructor to give back.
  toneHolders += 1;
  if (!GaugeForm::enter(iff, kLoader)) return;
  if (GaugeForm::readView(iff, kLoader, *this)) GaugeForm::readQuads(iff, kLoader, *this);
  iff.exitForm();
}

CockpitIndicatorLight::~CockpitIndicatorLight() {
  // Only the last holder frees the tone: the others may still play it.
  toneHolders -= 1;
  if (toneHolders <= 0) {
    toneHolders = 0;
    delete warningTone;
    warningTone = nullptr;
  }
}

Sound* CockpitIndicatorLight::getWarningTone() { return warningTone; }

int32_t CockpitIndicatorLight::getWarningToneHolders() { return toneHolders; }

bool CockpitIndicatorLight::missileHoming() {
  Ship* player = CSpaceflight::getPlayerShip();
  SpaceControl* control = player != nullptr ? player->getSpaceControl() : nullptr;
  AIPriorityList* threats = control != nullptr ? control->getThreatList() : nullptr;
  if (threats == nullptr) return false;
  // One warning missile is enough. Types 0 and 17 are passed over, so a list with only those gives
  // false.
  for (const PriorityElement* element = threats->getHead(); element != nullptr; element = element->next) {
    Object* object = AIPriorityList::objectOf(element);
    if (object == nullptr || object->getObjectType() != OBJECT_MISSILE) continue;
    const int32_t type = static_cast<Missile*>(object)->getTypeIndex();
    if (type != kSilentType && type != kSilentType2) return true;
  }
  return false;
}

void CockpitIndicatorLight::setTone(bool on) {
  if (warningTone == nullptr) return;
  if (on) {
    // update asks for the tone again in each step while a missile homes, so a tone already running
    // is left alone instead of being restarted.
    if (!warningTone->stillPlaying()) {
      warningTone->looping = 1;
      warningTone->start();
    }
  } else {
    warningTone->stop();
  }
}

void CockpitIndicatorLight::update(float) {
  switch (kind) {
    case kAutopilot:
      lit = CSpaceflight::autopilotAllowed() ? 1 : 0;
      break;
    case kMissileLock:
      // With no player ship, both lit and the tone stay as the previous update left them.
      if (CSpaceflight::getPlayerShip() != nullptr) {
        lit = missileHoming() ? 1 : 0;
        setTone(lit != 0);
      }
      break;
    case kEject: {
      Ship* player = getShip();
      if (player != nullptr) {
        // A hull of no maximum reads as empty.
        const float ratio = player->maxHitPoints != 0.0f ? player->hitPoints / player->maxHitPoints : 0.0f;
        // The test is strict: 34 of 100 hit points gives 0.34 and lights it, 35 of 100 does not.
        lit = ratio < kEjectRatio ? 1 : 0;
      }
      break;
    }
    default:
      break;
  }
  enabled = lit;
}

void CockpitIndicatorLight::draw() {
  if (enabled == 0) return;
  drawQuads();
}

void CockpitIndicatorLight::pause() {
  toneWasPlaying = warningTone != nullptr && warningTone->stillPlaying() ? 1 : 0;
  if (warningTone != nullptr) warningTone->stop();
}

void CockpitIndicatorLight::resume() {
  if (toneWasPlaying != 0 && warningTone != nullptr) warningTone->start();
}
