/*
 * Checks which side of the armour a hit lands on, what gets through to the ship's systems, how the
 * setters clamp, and how the values survive a save and a load. Each armour is read from a form
 * built in memory and belongs to a fixture ship whose one added powered system is its engines.
 * Played sounds are read back from the fixture's log, so a test that checks them several times
 * clears the log between hits.
 */
#include "game/flight/Armor.h"

#include <gtest/gtest.h>

#include "game/flight/ShipFixture.h"

namespace {

class ArmorTest : public ShipFixture {
 protected:
  void SetUp() override {
    ShipFixture::SetUp();
    owner = makePowered("owner");
    engines = new (MM_HERE) Engines;
    owner->addPoweredSystem(engines);
  }
  void TearDown() override {
    delete owner;
    ShipFixture::TearDown();
  }
  // The form lives only for this call, while the fixture keeps the armour. Growing the vector
  // moves the owning pointers and not the armours, so pointers returned earlier stay valid.
  Armor* make(const databuild::ArmorSource& source) {
    databuild::IffForm root("TEST");
    databuild::addArmor(root, source);
    armors.push_back(std::make_unique<Armor>(enterFirst(root), owner));
    return armors.back().get();
  }
  static databuild::ArmorSource even(float value) {
    databuild::ArmorSource source;
    source.values = {value, value, value, value};
    return source;
  }

  PoweredObject* owner = nullptr;
  Engines* engines = nullptr;
  std::vector<std::unique_ptr<Armor>> armors;
};
using ArmorDeathTest = ArmorTest;

TEST_F(ArmorTest, TheSideOfAHit) {
  struct Case {
    Vector direction;
    Armor::Side side;
  };
  // An exact tie between x and z counts as front, and a hit from straight above falls through to
  // the rear.
  const Case cases[] = {{{0, 0, 1}, Armor::kFront},   {{0.7f, 0, 0.7f}, Armor::kFront},
                        {{0.8f, 0, 0.6f}, Armor::kRight}, {{-0.8f, 0, 0.6f}, Armor::kLeft},
                        {{0, 0, -1}, Armor::kRear},   {{0, 1, 0}, Armor::kRear},
                        {{-0.6f, 0, -0.8f}, Armor::kRear}};
  for (const Case& c : cases) {
    EXPECT_EQ(Armor::sideOf(c.direction), c.side) << c.direction.x << " " << c.direction.y << " " << c.direction.z;
  }
}

TEST_F(ArmorTest, AHitTakesTheSideAndItsFirstSystem) {
  databuild::ArmorSource source = even(50.0f);
  source.systems = {{"FRON", SYSTEM_ENGINES}, {"FRON", SYSTEM_SHIELDS}, {"REAR", SYSTEM_GUNS}};
  Armor* armor = make(source);
  EXPECT_EQ(armor->getSystemCount(Armor::kFront), 1);  // the ship has no shields
  EXPECT_EQ(armor->getSystemCount(Armor::kRear), 0);
  engines->integrity = 100.0f;
  // The front absorbs 50 of the 80 and 30 passes on, yet the engines drop from 100 to 20: they
  // lose the whole hit, not the remainder.
  EXPECT_FLOAT_EQ(armor->absorb(80.0f, Vector(0, 0, 1)), 30.0f);
  EXPECT_EQ(armor->getFront(), 0.0f);
  EXPECT_FLOAT_EQ(engines->integrity, 20.0f);
  EXPECT_EQ(armor->getRear(), 50.0f);
  EXPECT_EQ(log.sounds, std::vector<int32_t>{17});
}

TEST_F(ArmorTest, TheSoundFollowsWhatIsLeft) {
  struct Case {
    float amount;
    int32_t sample;
  };
  // Out of 100, what is left picks the sample: 90 gives 19, 50 gives 18 and 20 gives 17.
  const Case cases[] = {{10.0f, 19}, {50.0f, 18}, {80.0f, 17}, {-5.0f, 19}};
  for (const Case& c : cases) {
    log.sounds.clear();
    Armor* armor = make(even(100.0f));
    armor->absorb(c.amount, Vector(1, 0, 0));
    EXPECT_EQ(log.sounds, std::vector<int32_t>{c.sample}) << c.amount;
  }
  // No armour on the side: everything passes, with the low sample.
  log.sounds.clear();
  Armor none;
  EXPECT_EQ(none.absorb(25.0f, Vector(0, 0, 1)), 25.0f);
  EXPECT_EQ(log.sounds, std::vector<int32_t>{17});
}

TEST_F(ArmorTest, SettersClampAndTheFractionSums) {
  Armor* armor = make(even(100.0f));
  // Lowering a maximum pulls the current value down with it, here from 100 to 40.
  armor->setFrontMax(40.0f);
  EXPECT_EQ(armor->getFront(), 40.0f);
  armor->setRearMax(-3.0f);
  EXPECT_EQ(armor->getRearMax(), 0.0f);
  armor->setLeft(500.0f);
  EXPECT_EQ(armor->getLeft(), 100.0f);
  armor->setRight(-1.0f);
  EXPECT_EQ(armor->getRight(), 0.0f);
  // Front 40 and left 100 remain, over maxima of 40, 0, 100 and 100.
  EXPECT_FLOAT_EQ(armor->getFraction(), 140.0f / 240.0f);
  EXPECT_EQ(Armor().getFraction(), 0.0f);
}

TEST_F(ArmorTest, SaveScalesToAByteAndLoadScalesBack) {
  Armor* armor = make(even(100.0f));
  armor->setFront(25.0f);
  armor->setRear(100.0f);
  armor->setLeft(0.0f);
  armor->setRightMax(0.0f);
  Iff writer(64, true);
  writer.insertForm(iffTag("TEST"));
  writer.insertChunk(iffTag("DATA"), nullptr, 0);
  armor->save(writer);
  writer.exitForm();
  writer.goToTop();
  ASSERT_TRUE(writer.seek(iffTag("TEST"), Iff::kFormOnly | Iff::kEnter));
  ASSERT_TRUE(writer.seek(iffTag("DATA"), Iff::kChunkOnly | Iff::kEnter));
  ASSERT_EQ(writer.getChunkLength(), Armor::kSaveBytes);
  uint8_t bytes[4];
  writer.readBytes(4, bytes);
  // 25 of 100 scales to 63.75 and is cut to 63, which loads back as 63 / 255 * 100 = 24.706.
  EXPECT_EQ(bytes[0], 63);
  EXPECT_EQ(bytes[1], 255);
  EXPECT_EQ(bytes[2], 0);
  EXPECT_EQ(bytes[3], 0);
  writer.exitChunk();
  // The chunk has already been entered and left, so the search has to rewind to find it again.
  ASSERT_TRUE(writer.seek(iffTag("DATA"), Iff::kChunkOnly | Iff::kEnter | Iff::kRewind));
  Armor* loaded = make(even(100.0f));
  loaded->load(writer);
  EXPECT_NEAR(loaded->getFront(), 24.706f, 1e-3f);
  EXPECT_FLOAT_EQ(loaded->getRear(), 100.0f);
  EXPECT_EQ(loaded->getLeft(), 0.0f);
}

TEST_F(ArmorDeathTest, AFourthSystemOnOneSideIsFatal) {
  owner->addPoweredSystem(new (MM_HERE) Engines);
  databuild::ArmorSource source = even(10.0f);
  source.systems = {{"LEFT", SYSTEM_ENGINES}, {"LEFT", SYSTEM_ENGINES}, {"LEFT", SYSTEM_ENGINES},
                    {"LEFT", SYSTEM_ENGINES}};
  // The exit happens in a child process, so the test carries on with the same owner.
  EXPECT_EXIT(make(source), testing::ExitedWithCode(1), "Armor::Armor too many left systems");
  source.systems = {{"TOPS", SYSTEM_ENGINES}};
  EXPECT_EXIT(make(source), testing::ExitedWithCode(1), "Armor::Armor - \\(DB\\)");
}

}  // namespace
