/*
 * Checks how shields keep energy in a front and a rear pool: how they are built from data,
 * charged, drained by hits, rebalanced, saved and loaded. The fixture owns one powered object, and
 * its helper writes shield data to a form, builds the shields from it and adds them to that
 * object. Most tests then set the pool levels directly, call one operation and compare both pools,
 * since energy leaving one may have to turn up in the other.
 */
#include "game/flight/ShieldSystem.h"

#include <gtest/gtest.h>

#include "game/flight/ShieldEffect.h"
#include "game/flight/ShipFixture.h"

namespace {

class ShieldSystemTest : public ShipFixture {
 protected:
  void SetUp() override {
    ShipFixture::SetUp();
    owner = makePowered("owner");
    giveSphere(owner, 4.0f);
  }
  void TearDown() override {
    delete owner;
    ShipFixture::TearDown();
  }
  // The front and rear values serve as both starting levels and pool capacities, and the effect
  // name "NULL" means no flash. Shields made earlier in a test stay on the owner, so the number of
  // calls in one test is bounded by the owner's limit on systems.
  ShieldSystem* make(float front, float rear, const std::string& effect = "NULL", float size = 1.0f) {
    databuild::IffForm root("TEST");
    databuild::ShieldSource source;
    source.system.values = {100.0f, 0.0f, 50.0f, 40.0f, 20.0f, 0.0f};
    source.front = front;
    source.rear = rear;
    source.effect = effect;
    source.size = size;
    databuild::addShields(root, source);
    auto* shields = new (MM_HERE) ShieldSystem(owner, enterFirst(root));
    owner->addPoweredSystem(shields);
    return shields;
  }

  PoweredObject* owner = nullptr;
};
using ShieldSystemDeathTest = ShieldSystemTest;

TEST_F(ShieldSystemTest, SixtyAndFortyKeepTheirPoolsWithTheBalanceTheyGive) {
  // As the format was first read, the capacities were half the total each
  // (50 and 50) while the front level was 60, and the first update moved 10
  // into the rear pool. The capacities now follow the balance: the file's
  // levels fit their pools and stay.
  ShieldSystem* shields = make(60.0f, 40.0f);
  EXPECT_EQ(shields->type, SYSTEM_SHIELDS);
  EXPECT_FLOAT_EQ(shields->totalCapacity, 100.0f);
  // The balance is the front's part of the total: 60 / (60 + 40) = 0.6. Multiplied by the total it
  // gives back the front capacity of 60.
  EXPECT_FLOAT_EQ(shields->balance, 0.6f);
  EXPECT_FLOAT_EQ(shields->frontCapacity, 60.0f);
  EXPECT_FLOAT_EQ(shields->rearCapacity, 40.0f);
  EXPECT_FLOAT_EQ(shields->frontLevel, 60.0f);
  EXPECT_FLOAT_EQ(shields->rearLevel, 40.0f);
  // With no stored charge to spread, the update could only shift energy between the pools, and it
  // must not.
  shields->level = 0.0f;
  shields->update(kStep);
  EXPECT_FLOAT_EQ(shields->frontLevel, 60.0f);
  EXPECT_FLOAT_EQ(shields->rearLevel, 40.0f);
}

TEST_F(ShieldSystemTest, UpdateSpreadsTheChargeOverBothPools) {
  struct Case {
    float front, rear, energy;
    float frontAfter, rearAfter;
  };
  // Both capacities are 50. In the second row each pool is offered 10: the front takes 5 to reach
  // 50 and the other 5 go rear, giving 10 + 10 + 5 = 25. In the last row there is room for only 3
  // of the 20, yet the stored charge still drops to 0.
  const Case cases[] = {
      {10.0f, 10.0f, 20.0f, 20.0f, 20.0f},  // half each
      {45.0f, 10.0f, 20.0f, 50.0f, 25.0f},  // front overflow goes rear
      {10.0f, 45.0f, 20.0f, 25.0f, 50.0f},  // rear overflow goes front
      {48.0f, 49.0f, 20.0f, 50.0f, 50.0f},  // the rest is lost
  };
  for (const Case& c : cases) {
    ShieldSystem* shields = make(50.0f, 50.0f);
    shields->frontLevel = c.front;
    shields->rearLevel = c.rear;
    shields->level = c.energy;
    shields->update(kStep);
    EXPECT_FLOAT_EQ(shields->frontLevel, c.frontAfter) << c.front << " " << c.rear;
    EXPECT_FLOAT_EQ(shields->rearLevel, c.rearAfter) << c.front << " " << c.rear;
    EXPECT_EQ(shields->level, 0.0f);
  }
  // Destroyed shields do not recharge.
  ShieldSystem* broken = make(50.0f, 50.0f);
  // At integrity 0 the update leaves the stored charge alone too, so it stays at 20 instead of
  // being used up.
  broken->frontLevel = 0.0f;
  broken->level = 20.0f;
  broken->integrity = 0.0f;
  broken->update(kStep);
  EXPECT_EQ(broken->frontLevel, 0.0f);
  EXPECT_EQ(broken->level, 20.0f);
}

// The return value is the part of the hit that the shields did not stop. Only the pool facing the
// hit pays: 30 against a front of 20 empties it and passes 10, although the rear still holds 50.
TEST_F(ShieldSystemTest, AbsorbTakesTheFacingPoolAndPassesTheRest) {
  struct Case {
    const char* name;
    Vector direction;
    float frontLevel;
    float amount;
    float passed;
    float frontAfter;
    float rearAfter;
    std::vector<int32_t> sounds;
  };
  // A direction with no forward part counts as the rear. A negative amount adds energy: 45 + 10
  // would be 55, so the pool stops at 50 and the surplus comes back as -5. Only hits that are
  // stopped completely make a sound, and its number rises with the strength of the pool.
  const Case cases[] = {
      {"more than the pool holds", {0, 0, 1}, 20.0f, 30.0f, 10.0f, 0.0f, 50.0f, {}},
      {"a small hit on a low pool", {0, 0, 1}, 20.0f, 10.0f, 0.0f, 10.0f, 50.0f, {49}},
      {"a small hit on a half pool", {0, 0, 1}, 30.0f, 10.0f, 0.0f, 20.0f, 50.0f, {50}},
      {"a small hit on a full pool", {0, 0, 1}, 50.0f, 10.0f, 0.0f, 40.0f, 50.0f, {51}},
      {"from the side: the rear", {1, 0, 0}, 50.0f, 10.0f, 0.0f, 50.0f, 40.0f, {51}},
      {"a negative amount overfills", {0, 0, 1}, 45.0f, -10.0f, -5.0f, 50.0f, 50.0f, {}},
  };
  for (const Case& c : cases) {
    // The log collects sounds across cases, so it is emptied before each one.
    log.sounds.clear();
    ShieldSystem* shields = make(50.0f, 50.0f);
    shields->frontLevel = c.frontLevel;
    EXPECT_FLOAT_EQ(shields->absorb(c.amount, c.direction), c.passed) << c.name;
    EXPECT_FLOAT_EQ(shields->frontLevel, c.frontAfter) << c.name;
    EXPECT_FLOAT_EQ(shields->rearLevel, c.rearAfter) << c.name;
    EXPECT_EQ(log.sounds, c.sounds) << c.name;
  }
}

// The total of 100 stays the same throughout. The balance is held between 0 and 1, so -3 acts as 0
// and sends everything to the rear. At 0.25 the rear can hold only 75, and the 25 above that moves
// to the front.
TEST_F(ShieldSystemTest, SetBalanceMovesEnergyWithoutLosingAny) {
  ShieldSystem* shields = make(50.0f, 50.0f);
  shields->setBalance(1.0f);
  EXPECT_FLOAT_EQ(shields->frontCapacity, 100.0f);
  EXPECT_FLOAT_EQ(shields->rearCapacity, 0.0f);
  EXPECT_FLOAT_EQ(shields->frontLevel, 100.0f);
  EXPECT_FLOAT_EQ(shields->rearLevel, 0.0f);
  shields->setBalance(-3.0f);
  EXPECT_FLOAT_EQ(shields->balance, 0.0f);
  EXPECT_FLOAT_EQ(shields->frontLevel, 0.0f);
  EXPECT_FLOAT_EQ(shields->rearLevel, 100.0f);
  shields->setBalance(0.25f);
  EXPECT_FLOAT_EQ(shields->frontCapacity, 25.0f);
  EXPECT_FLOAT_EQ(shields->frontLevel, 25.0f);
  EXPECT_FLOAT_EQ(shields->rearLevel, 75.0f);
}

TEST_F(ShieldSystemTest, SaveAndLoadTheSixValues) {
  ShieldSystem* shields = make(60.0f, 40.0f);
  shields->frontLevel = 12.5f;
  // A balance of 0.3 turns the capacities into 30 and 70. The shields that load these values start
  // with 10 and 10, so a capacity that load skipped would show.
  shields->setBalance(0.3f);
  Iff writer(128, true);
  writer.insertForm(iffTag("TEST"));
  // The chunk is created empty and save fills it; the length check further down proves that it
  // wrote the full size.
  writer.insertChunk(iffTag("DATA"), nullptr, 0);
  shields->save(writer);
  writer.exitForm();
  writer.goToTop();
  ASSERT_TRUE(writer.seek(iffTag("TEST"), Iff::kFormOnly | Iff::kEnter));
  ASSERT_TRUE(writer.seek(iffTag("DATA"), Iff::kChunkOnly | Iff::kEnter));
  EXPECT_EQ(writer.getChunkLength(), ShieldSystem::kSaveBytes);
  ShieldSystem* loaded = make(10.0f, 10.0f);
  loaded->load(writer);
  EXPECT_EQ(loaded->frontCapacity, shields->frontCapacity);
  EXPECT_EQ(loaded->rearCapacity, shields->rearCapacity);
  EXPECT_EQ(loaded->totalCapacity, shields->totalCapacity);
  EXPECT_EQ(loaded->frontLevel, shields->frontLevel);
  EXPECT_EQ(loaded->rearLevel, shields->rearLevel);
  EXPECT_EQ(loaded->balance, shields->balance);
}

TEST_F(ShieldSystemTest, TheFlashShowsAtStoppedHitsOnly) {
  // The appearance is written first, so the name already stands for something when the shields are
  // built.
  writeAppearance("flash", databuild::AppearanceSource::meshOf(databuild::boxMesh("flash", {1, 1, 1}, kGrey)));
  ShieldSystem* shields = make(50.0f, 50.0f, "flash", 1.0f);
  ShieldEffect* effect = shields->getEffect();
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->getObjectType(), OBJECT_SHIELD_EFFECT);
  EXPECT_FALSE(effect->isAttached());
  // A hit of 100 breaks through the front pool of 50, so no flash appears. The next one comes from
  // behind, where the pool is still full and can stop it.
  shields->absorb(100.0f, Vector(0, 0, 1));
  EXPECT_FALSE(effect->isAttached());
  shields->absorb(10.0f, Vector(0, 0, -1));
  EXPECT_TRUE(effect->isAttached());
  EXPECT_EQ(effect->getParent(), owner);
  EXPECT_EQ(make(50.0f, 50.0f, "NULL")->getEffect(), nullptr);
}

TEST_F(ShieldSystemDeathTest, BrokenShieldDataIsFatal) {
  EXPECT_EXIT(make(-5.0f, 10.0f), testing::ExitedWithCode(1), "ShieldSystem::ShieldSystem - \\(DB\\) shield levels");
  ShieldSystem* shields = make(60.0f, 40.0f);
  // Saved capacities that do not add up to the total.
  Iff writer(128, true);
  writer.insertForm(iffTag("TEST"));
  // The first three values are the two capacities and the total: 70 + 40 is 110, not 100, so load
  // must exit instead of accepting them.
  const float values[6] = {70.0f, 40.0f, 100.0f, 10.0f, 10.0f, 0.6f};
  writer.insertChunk(iffTag("DATA"), values, sizeof values);
  writer.exitForm();
  writer.goToTop();
  writer.seek(iffTag("TEST"), Iff::kFormOnly | Iff::kEnter);
  writer.seek(iffTag("DATA"), Iff::kChunkOnly | Iff::kEnter);
  EXPECT_EXIT(shields->load(writer), testing::ExitedWithCode(1), "ShieldSystem::load - \\(DB\\)");
}

}  // namespace
