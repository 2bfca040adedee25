/*
 * Shows the icon, name and ammunition of the gun selected on the player ship. The constructor has
 * the base class load the icons and the table from gun kind to icon. update asks the gun system
 * for the selection, sets the icon and then runs the pop-up, while draw writes the texts and the
 * icon.
 */
#include "game/frontend/CockpitGunSelect.h"

#include "engine/engine/Iff.h"
#include "engine/engine/Reporters.h"
#include "engine/ui/Font.h"
#include "engine/ui/LanguageManager.h"
#include "engine/ui/LanguageSection.h"
#include "game/flight/Bullet.h"
#include "game/flight/GunSystem.h"
#include "game/flight/Ship.h"

namespace {

constexpr const char* kLoader = "CockpitGunSelect::CockpitGunSelect";
constexpr uint32_t kGuns = iffTag("GUNS");
constexpr int32_t kBase = 10;

// A negative kind in the file names linked fire.
int32_t gunSlot(int32_t kind) { return kind < 0 ? CockpitGunSelect::kLinkedKind : kind; }

}  // namespace

// The base class's limits must cover the 24 kinds and 25 entries handed to it below.
static_assert(CockpitGunSelect::kKinds <= CockpitSelectGauge::kMaxKinds);
static_assert(CockpitGunSelect::kKinds + 1 <= CockpitSelectGauge::kMaxEntries);

CockpitGunSelect::CockpitGunSelect(Cockpit* owner, Iff& iff) : CockpitSelectGauge(owner, kKinds) {
  Ship* player = getShip();
  if (player != nullptr) guns = static_cast<GunSystem*>(player->getSystem(SYSTEM_GUNS));
  // Only a warning: the form is still read, and update and draw return early while guns is null.
  if (guns == nullptr) {
    Warning("CockpitGunSelect::CockpitGunSelect (%s) does not have a gun system\n",
            player != nullptr && player->getName() != nullptr ? player->getName() : "");
  }
  load(iff, kLoader, kGuns, kKinds + 1, gunSlot, "gun kind");
}

void CockpitGunSelect::update(float dt) {
  if (guns == nullptr || getShip() == nullptr || ready == 0) return;
  // Linked fire takes the place of the bullet type, so both share one range of kinds.
  selectedKind = guns->isLinked() ? kLinkedKind : guns->getSelectedBulletType();
  if (!showIcon(selectedKind)) {
    Fatal("CockpitGunSelect::update icon for gun type %i not loaded", int(selectedKind));
    return;
  }
  popUp(dt, kMessageSelect);
}

void CockpitGunSelect::draw() {
  if (guns == nullptr || enabled == 0 || getShip() == nullptr || ready == 0) return;
  if (hasText()) {
    penAtA();
    if (guns->isLinked()) {
      cockpitSection->putStr(kLinkedString, font);
    } else {
      spaceflightSection->putStr(Bullet::getTypeNameId(guns->getSelectedBulletType()), font);
    }
    const int32_t count = guns->getSelectedGunAmmo();
    // The count follows its label at the pen.
    penAtB();
    // A count of -2 prints the unlimited text, -1 and 0 print nothing, and 150 prints the label
    // and then 150.
    if (count == kUnlimitedCount) {
      cockpitSection->putStr(kUnlimitedString, font);
    } else if (count != -1 && count != 0) {
      cockpitSection->putStr(kCountString, font);
      LanguageManager::putNumber(count, font, kBase);
    }
  }
  drawIcon();
}
