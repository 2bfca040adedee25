#include "game/frontend/CockpitMissileSelect.h"

#include "engine/engine/Iff.h"
#include "engine/engine/Reporters.h"
#include "engine/ui/Font.h"
#include "engine/ui/LanguageManager.h"
#include "engine/ui/LanguageSection.h"
#include "game/flight/Missile.h"
#include "game/flight/MissileSystem.h"
#include "game/flight/Ship.h"

namespace {

constexpr const char* kLoader = "CockpitMissileSelect::CockpitMissileSelect";
constexpr uint32_t kMissiles = iffTag("MISL");
constexpr int32_t kBase = 10;

// Types outside the table are refused by the loader.
int32_t missileSlot(int32_t type) { return type; }

}  // namespace

static_assert(CockpitMissileSelect::kTypes <= CockpitSelectGauge::kMaxKinds);

CockpitMissileSelect::CockpitMissileSelect(Cockpit* owner, Iff& iff) : CockpitSelectGauge(owner, kTypes) {
  Ship* player = getShip();
  if (player != nullptr) missiles = static_cast<MissileSystem*>(player->getSystem(SYSTEM_MISSILES));
  if (missiles == nullptr) {
    Warning("CockpitMissileSelect::CockpitMissileSelect (%s) does not have a missile system\n",
            player != nullptr && player->getName() != nullptr ? player->getName() : "");
  }
  // Room for every type once and a little repetition; more is a broken file.
  load(iff, kLoader, kMissiles, kMaxEntries, missileSlot, "missile type");
}

void CockpitMissileSelect::update(float dt) {
  // Without a missile system the gauge stays blank.
  if (getShip() == nullptr || missiles == nullptr || ready == 0) return;
  currentType = missiles->getCurrentType();
  missileCount = missiles->getLeft(currentType) + missiles->getRight(currentType);
  // A system with no type selected yet (no missiles at all) has nothing to show.
  if (currentType == kNoType) {
    enabled = 0;
    return;
  }
  if (!showIcon(currentType)) {
    Fatal("CockpitMissileSelect::update icon for missile type %i not loaded", int(currentType));
    return;
  }
  popUp(dt, kMessageSelect);
}

void CockpitMissileSelect::draw() {
  if (currentType == kNoType) return;
  if (missiles == nullptr || enabled == 0 || getShip() == nullptr || ready == 0) return;
  if (hasText()) {
    penAtA();
    spaceflightSection->putStr(Missile::getTypeNameId(currentType), font);
    // The count follows its label at the pen.
    penAtB();
    cockpitSection->putStr(kCountString, font);
    LanguageManager::putNumber(missileCount, font, kBase);
  }
  drawIcon();
}
