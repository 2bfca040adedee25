// Debris: reading "debris" into its slots (the later set of a type and key
// wins), what install refuses, and the pieces a dying object scatters: timed
// field objects in list 3 with their shared appearance, mass, spin, kick and
// explosion, gone after their 5 to 24 seconds.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/graphics/Appearance.h"
#include "game/flight/Debris.h"
#include "game/flight/ExplosionFixture.h"
#include "game/flight/Ship.h"

namespace {

using databuild::DebrisPieceSource;
using databuild::DebrisSetSource;

// Each test starts with two appearances, "shard" and "plate", and one loaded explosion type, 7.
// The debris data is left to the test, which writes it and then installs it.
class DebrisTest : public ExplosionFixture {
 protected:
  // The order matters: Debris::install refuses a piece whose appearance does not exist or whose
  // explosion type is not loaded, so both must be in place before a test calls it.
  void SetUp() override {
    ExplosionFixture::SetUp();
    writeShard("shard");
    writeShard("plate");
    databuild::ExplosionFileSource file;
    file.types = {pixels(7, 3, 1.0f)};
    writeExplosions(file);
    ExplodingObject::install();
  }
  // Leaves the source's count at its default; the broken-data test sets it afterwards to disagree
  // with the pieces.
  static DebrisSetSource set(int32_t objectType, int32_t key, std::vector<DebrisPieceSource> pieces) {
    DebrisSetSource source;
    source.objectType = objectType;
    source.key = key;
    source.pieces = std::move(pieces);
    return source;
  }
  // The effect list holds explosions as well, so the object type is checked before the cast. The
  // result is a copy of the pointers, so a caller may remove objects from the list while walking
  // it, but the pointers go stale once a piece expires.
  static std::vector<FieldObject*> pieces() {
    std::vector<FieldObject*> found;
    ObjectList& effects = list(SpaceflightWorld::kEffects);
    for (int32_t i = 0; i < effects.getCount(); ++i)
      if (effects.get(i)->getObjectType() == OBJECT_FIELD) found.push_back(static_cast<FieldObject*>(effects.get(i)));
    return found;
  }
};

TEST_F(DebrisTest, ALaterSetOfTheSameTypeAndKeyWins) {
  // A piece is name, scale, mass, kick and explosion type, where type 0 means no explosion. The
  // first two sets share type 29 and key 1 but differ in length and in first piece.
  writeDebris({set(29, 1, {{"shard", 1.0f, 2.0f, 0.0f, 0}}),
               set(29, 1, {{"plate", 1.0f, 3.0f, 0.0f, 0}, {"shard", 0.5f, 1.0f, 0.0f, 0}}),
               set(29, 2, {{"shard", 1.0f, 4.0f, 0.0f, 0}})});
  Debris::install();
  ASSERT_TRUE(Debris::isInstalled());
  DebrisList* later = Debris::find(29, 1);
  ASSERT_NE(later, nullptr);
  // Two pieces, with the plate first, can only come from the second set: it replaces the first and
  // is not merged with it.
  ASSERT_EQ(later->count, 2);
  EXPECT_STREQ(later->pieces[0].name, "plate");
  EXPECT_FLOAT_EQ(later->pieces[0].mass, 3.0f);
  EXPECT_FLOAT_EQ(later->pieces[1].scale, 0.5f);
  EXPECT_EQ(Debris::find(29, 2)->count, 1);
  // The misses give null in three ways: a key without a set, a type without sets, and type 42,
  // which lies just past the 0..41 that install accepts.
  EXPECT_EQ(Debris::find(29, 3), nullptr);
  EXPECT_EQ(Debris::find(31, 1), nullptr);
  EXPECT_EQ(Debris::find(42, 1), nullptr);
  EXPECT_TRUE(FlightHooks::services().createDebris != nullptr);
  // Uninstall must also clear the createDebris service, or a later death would still call into
  // debris data that is gone.
  Debris::uninstall();
  EXPECT_FALSE(Debris::isInstalled());
  EXPECT_EQ(Debris::find(29, 1), nullptr);
  EXPECT_TRUE(FlightHooks::services().createDebris == nullptr);
}

TEST_F(DebrisTest, ObjectTypesTakeTheirSetsFromTheirOwnSlots) {
  // Equal keys, different types: different sets; other types are keyed by
  // their first TYPE number.
  writeDebris({set(31, 4, {{"plate", 1.0f, 1.0f, 0.0f, 0}}),
               set(7, 4, {{"shard", 1.0f, 1.0f, 0.0f, 0}, {"shard", 1.0f, 1.0f, 0.0f, 0}})});
  Debris::install();
  struct Case {
    int32_t kind;
    int32_t typeCode;
    size_t pieces;
  };
  // The capital ship finds the one piece filed under type 31, and the missile the two under type
  // 7. Missile key 5 and the buoy have no set, and spawn then makes nothing.
  const Case cases[] = {
      {OBJECT_CAPITAL_SHIP, 4, 1}, {OBJECT_MISSILE, 4, 2}, {OBJECT_MISSILE, 5, 0}, {OBJECT_BUOY, 4, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // Clears the previous case's pieces, so the count below belongs to this case alone.
    for (FieldObject* piece : pieces()) SpaceflightWorld::removeObject(piece, SpaceflightWorld::kEffects, true);
    SpaceObject* dying = makeObject("dying", c.kind);
    dying->typeCode = c.typeCode;
    EXPECT_EQ(Debris::modelKey(dying), c.typeCode);
    Debris::spawn(dying);
    EXPECT_EQ(pieces().size(), c.pieces);
    delete dying;
  }
}

TEST_F(DebrisTest, AShipIsKeyedByItsShipTypeOtherObjectsByTheirFirstTypeNumber) {
  // The two numbers differ on purpose: a key of 1 shows that typeIndex was read, where typeCode
  // would give 4.
  Ship ship;
  ship.typeCode = 4;
  ship.typeIndex = 1;
  EXPECT_EQ(Debris::modelKey(&ship), 1);
  SpaceObject* capital = makeObject("capital", OBJECT_CAPITAL_SHIP);
  capital->typeCode = 4;
  EXPECT_EQ(Debris::modelKey(capital), 4);
  delete capital;
}

TEST_F(DebrisTest, PiecesAreTimedFieldObjectsThatFlyOffAndVanish) {
  writeDebris({set(7, 0, {{"shard", 1.0f, 2.0f, 10.0f, 7}, {"plate", 2.0f, 3.0f, 0.0f, 0}})});
  Debris::install();
  SpaceObject* dying = makeObject("dying", OBJECT_MISSILE, 12, Vector(1.0f, 2.0f, 3.0f));
  dying->setVelocity(Vector(0.0f, 0.0f, 40.0f));
  // Turned, so that the matrix comparison below covers a real rotation and not just the identity.
  dying->yaw(0.5f);
  Debris::spawn(dying);

  std::vector<FieldObject*> made = pieces();
  ASSERT_EQ(made.size(), 2u);
  // Newest first in the list is not promised: tell them by mass.
  FieldObject* shard = made[0]->getMass() == 2.0f ? made[0] : made[1];
  FieldObject* plate = shard == made[0] ? made[1] : made[0];
  for (FieldObject* piece : {shard, plate}) {
    // Nothing has been stepped yet, so pose and velocity are still as spawn set them, and the kick
    // is still waiting in the force.
    EXPECT_TRUE(piece->isTimed());
    EXPECT_FALSE(piece->isManaged());
    EXPECT_GE(piece->getLifeTimer().period, 5.0f);
    EXPECT_LE(piece->getLifeTimer().period, 24.0f);
    for (int32_t i = 0; i < 12; ++i) EXPECT_FLOAT_EQ(piece->getWorld().m[i], dying->getWorld().m[i]) << i;
    EXPECT_FLOAT_EQ(piece->getVelocity().z, 40.0f);
    for (float spin : {piece->getSpinYaw(), piece->getSpinPitch(), piece->getSpinRoll()}) {
      EXPECT_GE(spin, 0.0f);
      EXPECT_LE(spin, 3.1415927f / 32.0f + 1e-6f);
    }
  }
  EXPECT_FLOAT_EQ(plate->getMass(), 3.0f);
  ASSERT_NE(shard->getAppearance(), nullptr);
  EXPECT_STREQ(shard->getAppearance()->getName(), "shard");
  EXPECT_FLOAT_EQ(plate->getAppearance()->getScale(), 2.0f);
  // The kick is an impulse of mass x kick: at most 10 units a second more.
  const Vector force = shard->getForce();
  EXPECT_LE(std::sqrt(force.lengthSquared()), 2.0f * 10.0f + 1e-3f);
  // The plate's kick is 0, so its force is exactly zero and needs no tolerance.
  EXPECT_EQ(plate->getForce().lengthSquared(), 0.0f);
  // Only the shard has an explosion, at the shard.
  std::vector<ExplodingObject*> blasts = explosions();
  ASSERT_EQ(blasts.size(), 1u);
  EXPECT_EQ(blasts[0]->getType()->id, 7);
  EXPECT_FLOAT_EQ(position(blasts[0]).x, 1.0f);
  EXPECT_FLOAT_EQ(blasts[0]->getVelocity().z, 40.0f);

  // A second spawn shares the loaded appearances.
  Debris::spawn(dying);
  Appearance* first = shard->getAppearance();
  int32_t sharing = 0;
  for (FieldObject* piece : pieces()) sharing += piece->getAppearance() == first ? 1 : 0;
  // Four pieces exist now, two from each spawn. The two shards hold the same Appearance pointer,
  // while the plates have their own.
  EXPECT_EQ(sharing, 2);
  // The pieces must outlive the object they came from, so it is deleted before the long run.
  delete dying;

  // 24 s at most: every piece is gone and its block back in the pool.
  steps(24 * 32 + 1);
  // The run was 769 steps, 24 s at 32 a second plus one, so even the longest life has ended. The
  // piece pointers taken above must not be used any more.
  EXPECT_TRUE(pieces().empty());
  EXPECT_EQ(FieldObject::poolUsedCount(), 0);
}

TEST_F(DebrisTest, ADyingObjectScattersItsDebrisThroughTheHook) {
  writeDebris({set(7, 0, {{"shard", 1.0f, 2.0f, 1.0f, 0}, {"plate", 1.0f, 2.0f, 1.0f, 0}})});
  Debris::install();
  SpaceObject* missile = makeObject("missile", OBJECT_MISSILE);
  ASSERT_TRUE(SpaceflightWorld::addObject(missile, SpaceflightWorld::kShips));
  DamageRecord kill;
  kill.amount = 1000.0f;
  missile->takeDamage(Vector::zero, kill);
  // The test never calls Debris::spawn itself: the pieces can only come from the death, through
  // the service that install set.
  steps(1);
  EXPECT_EQ(pieces().size(), 2u);
}

TEST_F(DebrisTest, SpawningStopsQuietlyWhenTheEffectListIsFull) {
  writeDebris({set(7, 0, {{"shard", 1.0f, 1.0f, 0.0f, 7}, {"shard", 1.0f, 1.0f, 0.0f, 7}})});
  Debris::install();
  const int32_t capacity = SpaceflightWorld::kCapacities[SpaceflightWorld::kEffects];
  // Room for one piece and nothing else.
  for (int32_t i = 0; i < capacity - 1; ++i)
    ASSERT_TRUE(SpaceflightWorld::addObject(new (MM_HERE) Object(OBJECT_PLAIN, nullptr, nullptr, 0),
                                            SpaceflightWorld::kEffects));
  SpaceObject* dying = makeObject("dying", OBJECT_MISSILE);
  Debris::spawn(dying);
  // The first shard takes the last free slot; its explosion and the second shard are refused. The
  // pool counts below show that the refused ones keep no blocks.
  EXPECT_EQ(pieces().size(), 1u);
  EXPECT_TRUE(explosions().empty());
  EXPECT_EQ(FieldObject::poolUsedCount(), 1);
  EXPECT_EQ(Particle::poolUsedCount(), 0);
  delete dying;
}

TEST_F(DebrisTest, BrokenDataIsFatalAtInstall) {
  DebrisSetSource overCount = set(29, 0, {{"shard", 1.0f, 1.0f, 1.0f, 0}});
  overCount.count = 2;
  DebrisSetSource hugeCount = set(29, 0, {});
  // Multiplying this count by a piece's size would overflow 32 bits, so a careless size check
  // could pass it.
  hugeCount.count = 0x7fffffff;
  DebrisSetSource negativeCount = set(29, 0, {});
  negativeCount.count = -1;
  // Every ordered comparison with NaN is false, so a plain "mass below 0" test would not catch it.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    DebrisSetSource source;
    const char* message;
  };
  const Case cases[] = {
      {"type 42", set(42, 0, {}), "object type <42> outside 0..41"},
      {"type -1", set(-1, 0, {}), "object type <-1> outside 0..41"},
      {"count past the chunk", overCount, "piece count <2> does not fit its chunk"},
      {"huge count", hugeCount, "piece count <2147483647> does not fit its chunk"},
      {"negative count", negativeCount, "piece count <-1> does not fit its chunk"},
      {"missing appearance", set(29, 0, {{"nothing", 1.0f, 1.0f, 1.0f, 0}}),
       "piece appearance 'nothing' does not exist"},
      {"explosion not loaded", set(29, 0, {{"shard", 1.0f, 1.0f, 1.0f, 8}}),
       "piece 'shard' explodes as type <8>, which is not loaded"},
      {"scale 0", set(29, 0, {{"shard", 0.0f, 1.0f, 1.0f, 0}}), "piece 'shard' has an invalid scale, mass or kick"},
      {"mass NaN", set(29, 0, {{"shard", 1.0f, nan, 1.0f, 0}}), "piece 'shard' has an invalid scale, mass or kick"},
      {"kick below 0", set(29, 0, {{"shard", 1.0f, 1.0f, -1.0f, 0}}),
       "piece 'shard' has an invalid scale, mass or kick"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeDebris({c.source});
    // The install runs in a child process, so its exit does not end the test and nothing stays
    // installed for the next case. The message is matched as a regular expression, which is why
    // the parentheses further down are escaped.
    EXPECT_EXIT(Debris::install(), testing::ExitedWithCode(1), c.message);
  }
  databuild::IffForm noVersion("LIST");
  writeFile(databuild::debrisPath(), noVersion.bytes());
  EXPECT_EXIT(Debris::install(), testing::ExitedWithCode(1), "Debris::install: \\(DB\\) no CHUNK VERI");
}

TEST_F(DebrisTest, UnknownChunksArePassedOver) {
  databuild::IffForm root("LIST");
  root.chunk("VERI").i32(1);
  root.chunk("JUNK").i32(5);
  // The set comes after the unknown chunk, so finding it proves that reading went on past JUNK.
  databuild::addDebrisSet(root, set(29, 3, {{"shard", 1.0f, 1.0f, 1.0f, 0}}));
  writeFile(databuild::debrisPath(), root.bytes());
  Debris::install();
  ASSERT_NE(Debris::find(29, 3), nullptr);
}

}  // namespace
