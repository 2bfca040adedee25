// Cargo: its own check period of 1.0 to 2.0 s, and the pick-up only when the
// player's ship targets it from within twice the two radii, with the
// plaque's message.
#include <gtest/gtest.h>

#include <set>

#include "FieldFixture.h"
#include "databuild/LanguageWriter.h"
#include "engine/ui/LanguageManager.h"
#include "game/flight/Cargo.h"
#include "game/frontend/CPlaqueManager.h"

namespace {

// Checks cargo pick-up by running the world rather than calling the container directly. The
// fixture writes a small language file, puts a ship of radius 5 at the origin and has the
// playerShip hook return it. Each pick-up case then places a container of radius 1 along x, steps
// the world and reads the collected flag and the plaque count. The pointer sits at namespace scope
// so that the hook's captureless lambda can read its current value.
inline SpaceObject* player = nullptr;

class CargoTest : public FieldFixture {
 protected:
  void SetUp() override {
    FieldFixture::SetUp();
    LanguageManager::install();
    databuild::LanguageSectionSource section;
    section.language = LanguageManager::getLanguage() != nullptr ? LanguageManager::getLanguage() : "English";
    section.section = Cargo::kLanguageSection;
    // Fills every index up to kSpeakerString, so the pick-up and default message indices set below
    // must not exceed it.
    for (int32_t i = 0; i <= Cargo::kSpeakerString; ++i) section.strings.push_back({"s" + std::to_string(i), 0, 0});
    section.strings[Cargo::kSpeakerString].text = "Cargo";
    section.strings[Cargo::kPickupString].text = "Picked up ";
    section.strings[Cargo::kDefaultMessageId].text = "medical supplies";
    writeFile("language/spacefli." + databuild::languageCode(LanguageManager::getLanguage()),
              databuild::languageFile({section}));
    player = addShip(Vector::zero, 5.0f);
    FlightHooks::services().playerShip = []() -> Object* { return player; };
  }
  void TearDown() override {
    // Cleared before the base teardown, so the hook returns null from here on.
    player = nullptr;
    FieldFixture::TearDown();
    LanguageManager::remove();
  }
  Cargo* addCargo(Vector position) {
    auto* cargo = new (MM_HERE) Cargo(9000 + int32_t(list(SpaceflightWorld::kShips).getCount()));
    giveSphere(cargo, 1.0f);
    FlightFixture::place(cargo, "cargo", 12, position);
    EXPECT_TRUE(SpaceflightWorld::addObject(cargo, SpaceflightWorld::kShips));
    return cargo;
  }
};

TEST_F(CargoTest, EachContainerDrawsItsOwnCheckPeriod) {
  std::set<float> periods;
  for (int32_t i = 0; i < 50; ++i) {
    Cargo cargo(1);
    EXPECT_GE(cargo.getCheckTimer().period, 1.0f);
    EXPECT_LE(cargo.getCheckTimer().period, 2.0f);
    periods.insert(cargo.getCheckTimer().period);
    EXPECT_EQ(cargo.getMessageId(), Cargo::kDefaultMessageId);
    EXPECT_TRUE(cargo.isDamped());
  }
  // A fixed or shared period would leave a single value in the set.
  EXPECT_GT(periods.size(), 10u);
}

TEST_F(CargoTest, OnlyATargetedContainerCloseByIsCollected) {
  struct Case {
    const char* name;
    float distance;  // reach is 2 x (5 + 1) = 12
    bool targeted;
    bool collected;
  };
  const Case cases[] = {
      {"close, untargeted", 5.0f, false, false},
      {"targeted, too far", 12.5f, true, false},
      {"targeted, at the reach", 11.9f, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Cargo* cargo = addCargo(Vector(c.distance, 0.0f, 0.0f));
    if (c.targeted) player->getTarget().setTarget(cargo, false);
    // Plaques may remain from an earlier case, so only the difference counts.
    const int32_t before = CPlaqueManager::getCount();
    // At 32 steps a second this is about 2.19 s, longer than the longest check period of 2.0 s.
    steps(70);
    EXPECT_EQ(cargo->isCollected(), c.collected);
    EXPECT_EQ(CPlaqueManager::getCount(), before + (c.collected ? 1 : 0));
    // The target is dropped before its container leaves the world, and the next case starts
    // untargeted.
    player->getTarget().setTarget(nullptr, false);
    SpaceflightWorld::removeObject(cargo, SpaceflightWorld::kShips, true);
  }
}

}  // namespace
