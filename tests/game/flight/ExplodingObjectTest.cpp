// Explosions: reading "explos" (types, material ranges with their 8000
// variants, samples), what install refuses, starting explosions in list 3
// with their particle systems and the shockwave of ships, generator
// explosions where the generator particles die, and the explosions that do
// not fit.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

#include "engine/graphics/Material.h"
#include "game/flight/ExplodingObject.h"
#include "game/flight/ExplosionFixture.h"

namespace {

using databuild::ExplosionFileSource;
using databuild::ExplosionTypeSource;

// Each test writes its explosion file first and then calls install itself, because install reads
// the file and refuses bad data at that moment. Changing the file afterwards has no effect on the
// types already loaded.
class ExplodingObjectTest : public ExplosionFixture {};

// ------------------------------------------------------------ reading

TEST_F(ExplodingObjectTest, InstallReadsEveryFieldOfATypeAndKeepsTheDefaults) {
  // The arguments of pixels are the type id, the number of pixel particles and their life in
  // seconds. Left out, the count is 4, as checked below.
  ExplosionTypeSource full = pixels(3);
  full.generator = 4;
  full.mass = 2.5f;
  full.sample = -1;
  // The fourth number is not a scale: it becomes the velocity factor, which decides how strongly
  // the particles drift against the explosion's own motion.
  full.scale = std::array<float, 4>{1.0f, 2.0f, 3.0f, 0.5f};
  ExplosionFileSource file;
  file.types = {full, pixels(4)};
  writeExplosions(file);
  ExplodingObject::install();
  ASSERT_TRUE(ExplodingObject::isInstalled());

  const ExplosionType* type = ExplosionType::find(3);
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(type->generator, 4);
  EXPECT_FLOAT_EQ(type->mass, 2.5f);
  EXPECT_EQ(type->sample, -1);
  EXPECT_FLOAT_EQ(type->scale[1], 2.0f);
  EXPECT_FLOAT_EQ(type->velocityFactor, 0.5f);
  EXPECT_EQ(type->particleSystem.pixel.count, 4);
  const ExplosionType* plain = ExplosionType::find(4);
  ASSERT_NE(plain, nullptr);
  // A type that leaves these fields out starts no generator explosion, has mass 1, plays no sample
  // (-1) and has no drift.
  EXPECT_EQ(plain->generator, 0);
  EXPECT_FLOAT_EQ(plain->mass, 1.0f);
  EXPECT_EQ(plain->sample, -1);
  EXPECT_FLOAT_EQ(plain->velocityFactor, 0.0f);
  EXPECT_EQ(ExplosionType::find(5), nullptr);
  // Newest first: the type read last heads the list.
  EXPECT_EQ(ExplosionType::first(), plain);
  // Install also sets the hook through which other flight code starts explosions, and uninstall
  // clears it along with the type list, so the hook never outlives the types it needs.
  EXPECT_TRUE(FlightHooks::services().createExplosion != nullptr);

  ExplodingObject::uninstall();
  EXPECT_EQ(ExplosionType::first(), nullptr);
  EXPECT_TRUE(FlightHooks::services().createExplosion == nullptr);
}

TEST_F(ExplodingObjectTest, ALaterTypeOfTheSameIdWins) {
  ExplosionTypeSource early = pixels(6);
  early.mass = 1.0f;
  ExplosionTypeSource late = pixels(6);
  late.mass = 9.0f;
  ExplosionFileSource file;
  file.types = {early, late};
  writeExplosions(file);
  ExplodingObject::install();
  // Types are put at the head of the list and the search takes the first match, so the later entry
  // with mass 9 hides the earlier one with mass 1.
  EXPECT_FLOAT_EQ(ExplosionType::find(6)->mass, 9.0f);
}

TEST_F(ExplodingObjectTest, MaterialRangesPreloadEachMaterialOrItsVariant) {
  // 300 exists only 8000 above, 301 only as itself, 302 both ways.
  for (int32_t id : {8300, 301, 302, 8302, 500}) writeMaterial(id);
  struct Case {
    bool probe;
    int32_t first, last;
    // Entry i belongs to id first + i. In the first case id 300 finds 8300, 301 has no variant and
    // finds itself, and 302 has both, so the variant wins.
    std::vector<uint32_t> loaded;  // the cached material of each id, in order
  };
  const Case cases[] = {
      {false, 300, 302, {8300, 301, 8302}},
      {false, 500, 500, {500}},
      // A rasterizer that answers the probe needs no variants.
      {true, 301, 302, {301, 302}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    // Has to be set before install, which chooses between a material and its variant while it
    // preloads.
    gl.probe = c.probe;
    ExplosionFileSource file;
    file.materialForms = {{{c.first, c.last}}};
    writeExplosions(file);
    ExplodingObject::install();
    for (int32_t id = c.first; id <= c.last; ++id) {
      Material* material = Particle::cachedMaterial(id);
      ASSERT_NE(material, nullptr) << id;
      EXPECT_EQ(material->getId(), c.loaded[size_t(id - c.first)]);
    }
    ExplodingObject::uninstall();
    // The materials are cached under the plain id. Without a new pool, 302 would still lead to
    // 8302 from the first case when the last case expects 302 itself.
    Particle::removePool();
    Particle::installPool();
  }
}

TEST_F(ExplodingObjectTest, SpriteTypesFindThePreloadedMaterials) {
  for (int32_t id : {8300, 8301}) writeMaterial(id);
  ExplosionTypeSource fire = pixels(2);
  databuild::SpriteParticles sprites;
  sprites.range = databuild::ParticleRange{3, 1.0f, 1.0f};
  // The type names the plain ids although only 8300 and 8301 were written. Install still accepts
  // it, because the range below has cached the variants under 300 and 301.
  sprites.firstMaterial = 300;
  sprites.lastMaterial = 301;
  fire.particles.sprites = sprites;
  ExplosionFileSource file;
  file.materialForms = {{{300, 301}}};
  file.types = {fire};
  writeExplosions(file);
  ExplodingObject::install();
  EXPECT_TRUE(ExplodingObject::isInstalled());
}

// Whatever could fail in flight is refused when the file is read.
TEST_F(ExplodingObjectTest, BrokenDataIsFatalAtInstall) {
  // Only 400 exists, so the range 400 to 401 gets past its first material and fails on the second.
  writeMaterial(400);
  struct Case {
    const char* name;
    ExplosionFileSource file;
    const char* message;
  };
  const auto withType = [](ExplosionTypeSource type) {
    ExplosionFileSource file;
    file.types = {type};
    return file;
  };
  const auto ranges = [](int32_t first, int32_t last) {
    ExplosionFileSource file;
    file.materialForms = {{{first, last}}};
    return file;
  };
  const auto samples = [](int32_t number) {
    ExplosionFileSource file;
    file.sampleForms = {{number}};
    return file;
  };
  ExplosionTypeSource outside = pixels(5);
  // Ids run from 0 to 26, so 27 is the first one outside.
  outside.generator = 27;
  ExplosionTypeSource self = pixels(5);
  // A type that names itself is refused even without generator particles. The ring of two types
  // further down is refused only because both have them.
  self.generator = 5;
  ExplosionTypeSource massless = pixels(5);
  massless.mass = 0.0f;
  ExplosionTypeSource notANumber = pixels(5);
  // A test for mass <= 0 is false for not a number, so this case needs a check of its own.
  notANumber.mass = std::numeric_limits<float>::quiet_NaN();
  ExplosionTypeSource loud = pixels(5);
  // 128 is the first sample id past the end. A type may use -1 for no sample, but the list of
  // samples to load refuses -1.
  loud.sample = 128;
  ExplosionTypeSource orphan = pixels(5);
  orphan.generator = 9;
  ExplosionTypeSource unscaled = pixels(5);
  unscaled.scale = std::array<float, 4>{1.0f, std::numeric_limits<float>::infinity(), 1.0f, 0.0f};
  ExplosionTypeSource fire = pixels(5);
  databuild::SpriteParticles sprites;
  sprites.range = databuild::ParticleRange{1, 1.0f, 1.0f};
  // Material 300 is in no preload range of this file, and a sprite may only use what was
  // preloaded.
  sprites.firstMaterial = sprites.lastMaterial = 300;
  fire.particles.sprites = sprites;
  // Two types whose generator particles start each other.
  ExplosionTypeSource ringA = pixels(1);
  ringA.generator = 2;
  ringA.particles.generators = databuild::ParticleRange{1, 0.1f, 0.1f};
  ExplosionTypeSource ringB = ringA;
  ringB.id = 2;
  ringB.generator = 1;
  ExplosionFileSource ring;
  ring.types = {ringA, ringB};

  // The overflow case guards the step of 8000 to the variant: 2147483647 - 8000 = 2147475647 is
  // the highest id that still has room for it, and 2147483640 lies above. The range from 0 to
  // 20000 has 20001 ids, over the limit of 10000.
  const Case cases[] = {
      {"negative first", ranges(-1, 4), "illegal start material"},
      {"negative last", ranges(4, -1), "illegal start material"},
      {"first after last", ranges(401, 400), "illegal start & stop materials"},
      {"variant overflow", ranges(2147483000, 2147483640), "runs past <2147475647>"},
      {"too many", ranges(0, 20000), "more than 10000 materials to preload"},
      {"missing material", ranges(400, 401), "material <401> does not exist"},
      {"sample over", samples(128), "sample id out of range"},
      {"sample under", samples(-1), "sample id out of range"},
      {"generator outside", withType(outside), "explosion<5>. ! 0 <= generatorId<27> < MAX<27>"},
      {"generator itself", withType(self), "recursive explosion definition <5>"},
      {"mass 0", withType(massless), "explosion type <5> has invalid mass"},
      {"mass NaN", withType(notANumber), "explosion type <5> has invalid mass"},
      {"type sample", withType(loud), "Is 'soundfx.def' out-of-sync with latest executable"},
      {"scale", withType(unscaled), "explosion type <5> has invalid scale"},
      {"generator not loaded", withType(orphan), "starts explosion type <9>, which is not loaded"},
      {"sprite not preloaded", withType(fire), "material <0300> does not exist. Did you pre-load in data file"},
      {"generator ring", ring, "starts a ring of generator explosions"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeExplosions(c.file);
    // Install runs in a child process, so nothing it loaded before the exit is left over for the
    // next case. The message is matched as a regular expression anywhere in the error output.
    EXPECT_EXIT(ExplodingObject::install(), testing::ExitedWithCode(1), c.message);
  }
}

TEST_F(ExplodingObjectTest, AGeneratorChainThatEndsIsAccepted) {
  // 1 starts 2; 2 names 1 back but has no generator particles, so it
  // starts nothing.
  ExplosionTypeSource first = pixels(1);
  // With generator particles in this type alone, the walk goes from 1 to 2 and ends there. Giving
  // the second type such particles too would make it the refused ring.
  first.generator = 2;
  first.particles.generators = databuild::ParticleRange{2, 0.1f, 0.1f};
  ExplosionTypeSource second = pixels(2);
  second.generator = 1;
  ExplosionFileSource file;
  file.types = {first, second};
  writeExplosions(file);
  ExplodingObject::install();
  EXPECT_TRUE(ExplodingObject::isInstalled());
}

TEST_F(ExplodingObjectTest, UnknownBlocksArePassedOver) {
  databuild::IffForm root("EXPL");
  ExplosionFileSource file;
  file.types = {pixels(3)};
  // The unknown blocks stand before the real ones, one at the top level and one inside a known
  // form. A reader that stopped at either would never reach type 3.
  root.chunk("JUNK").i32(1);
  root.form("MAT ").chunk("ODD ").i32(1);
  databuild::fillExplosionForm(root, file);
  writeFile(databuild::explosionPath(), root.bytes());
  ExplodingObject::install();
  EXPECT_NE(ExplosionType::find(3), nullptr);
}

// ------------------------------------------------------------ starting explosions

TEST_F(ExplodingObjectTest, AnExplosionAtAnObjectIsInListThreeWithItsParticles) {
  ExplosionTypeSource type = pixels(3, 6);
  type.mass = 4.0f;
  type.scale = std::array<float, 4>{1.0f, 1.0f, 1.0f, 0.5f};
  ExplosionFileSource file;
  file.types = {type};
  writeExplosions(file);
  ExplodingObject::install();
  // From here on the requested effects are recorded, so the test can show that a missile asks for
  // none.
  recordEffects();

  SpaceObject* missile = makeObject("missile", OBJECT_MISSILE, 12, Vector(10.0f, 0.0f, 50.0f));
  missile->setVelocity(Vector(0.0f, 0.0f, 20.0f));
  ExplodingObject* explosion = ExplodingObject::createExplosion(3, missile);
  ASSERT_NE(explosion, nullptr);
  EXPECT_TRUE(listed(SpaceflightWorld::kEffects, explosion));
  EXPECT_EQ(explosion->getObjectType(), OBJECT_EXPLOSION);
  EXPECT_EQ(explosion->asType(OBJECT_EXPLOSION), explosion);
  EXPECT_EQ(explosion->getListIndex(), SpaceflightWorld::kEffects);
  EXPECT_EQ(explosion->getType(), ExplosionType::find(3));
  EXPECT_FLOAT_EQ(explosion->getMass(), 4.0f);
  ASSERT_NE(explosion->getAppearance(), nullptr);
  EXPECT_EQ(explosion->getAppearance()->getType(), APPEARANCE_PARTICLES);
  ParticleSystem* system = explosion->getParticleSystem();
  EXPECT_EQ(system->getParticleType(), &ExplosionType::find(3)->particleSystem);
  EXPECT_EQ(system->getPixelCount(), 6);
  EXPECT_FLOAT_EQ(position(explosion).x, 10.0f);
  EXPECT_FLOAT_EQ(position(explosion).z, 50.0f);
  EXPECT_FLOAT_EQ(explosion->getVelocity().z, 20.0f);
  // The explosion keeps the missile's velocity of 20, while its particles drift against it by the
  // type's factor: -20 x 0.5 = -10.
  EXPECT_FLOAT_EQ(system->driftVelocity.z, -10.0f);
  // Only ships and capital ships get the shockwave.
  EXPECT_TRUE(effects.kinds.empty());
  // The missile was never added to a world list, so the test still owns it and deletes it.
  delete missile;
}

TEST_F(ExplodingObjectTest, ShipsAndCapitalShipsGetTheShockwave) {
  ExplosionFileSource file;
  file.types = {pixels(3)};
  writeExplosions(file);
  ExplodingObject::install();
  recordEffects();
  struct Case {
    int32_t kind;
    bool shockwave;
  };
  const Case cases[] = {{OBJECT_SHIP, true},
                        {OBJECT_CAPITAL_SHIP, true},
                        {OBJECT_MISSILE, false},
                        {OBJECT_FIELD, false},
                        {OBJECT_TURRET, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // The recorder keeps adding up, so it is emptied for each case; otherwise the shockwave of a
    // ship would be counted again for the missile after it.
    effects.kinds.clear();
    effects.sources.clear();
    SpaceObject* object = makeObject("target", c.kind);
    ASSERT_NE(ExplodingObject::createExplosion(3, object), nullptr);
    if (c.shockwave) {
      ASSERT_EQ(effects.kinds.size(), 1u);
      EXPECT_EQ(effects.kinds[0], ExplodingObject::kShockwaveEffect);
      EXPECT_EQ(effects.sources[0], object);
    } else {
      EXPECT_TRUE(effects.kinds.empty());
    }
    delete object;
  }
}

TEST_F(ExplodingObjectTest, TypeZeroOrNoObjectStartsNothing) {
  ExplosionFileSource file;
  file.types = {pixels(3)};
  writeExplosions(file);
  ExplodingObject::install();
  SpaceObject* object = makeObject("target");
  // Type 0 means no explosion and a missing object is no error: both give null and leave the
  // effect list empty, unlike an unknown type, which is fatal.
  EXPECT_EQ(ExplodingObject::createExplosion(0, object), nullptr);
  EXPECT_EQ(ExplodingObject::createExplosion(3, nullptr), nullptr);
  EXPECT_EQ(ExplodingObject::createExplosion(0, Vector::zero, Vector::zero), nullptr);
  EXPECT_EQ(list(SpaceflightWorld::kEffects).getCount(), 0);
  delete object;
}

TEST_F(ExplodingObjectTest, TheFatalTextsOfStartingOne) {
  SpaceObject* object = makeObject("target");
  // No file has been installed yet, so a valid looking id fails for lack of a type list. Once one
  // is installed further down, the same call fails only for an id that is not in it.
  EXPECT_EXIT(ExplodingObject::createExplosion(3, object), testing::ExitedWithCode(1),
              "ExplodingObject::createExplosion: no explosionTypeList !!!");
  EXPECT_EXIT(ExplodingObject::createExplosion(3, Vector::zero, Vector::zero), testing::ExitedWithCode(1),
              "no explosionTypeList");
  ExplosionFileSource file;
  file.types = {pixels(3)};
  writeExplosions(file);
  ExplodingObject::install();
  // The brackets of "(DB)" are escaped because the expected text is a regular expression, where
  // plain ones would form a group and match no bracket.
  EXPECT_EXIT(ExplodingObject::createExplosion(9, object), testing::ExitedWithCode(1),
              "ExplodingObject::ExplodingObject: \\(DB\\) cannot find explosion type <9>");
  delete object;
}

TEST_F(ExplodingObjectTest, TheDyingCodeOfSpaceObjectsStartsExplosionsThroughTheHook) {
  ExplosionFileSource file;
  file.types = {pixels(3), pixels(4)};
  writeExplosions(file);
  ExplodingObject::install();
  SpaceObject* object = makeObject("target", OBJECT_MISSILE);
  // The object only knows type numbers. When it dies, its own code starts both through the hook
  // that install has set, so without install this test would see no explosion.
  object->deathExplosion = 3;
  object->finalExplosion = 4;
  ASSERT_TRUE(SpaceflightWorld::addObject(object, SpaceflightWorld::kShips));
  DamageRecord kill;
  kill.amount = 1000.0f;
  object->takeDamage(Vector::zero, kill);
  steps(1);
  std::vector<int32_t> ids;
  for (ExplodingObject* explosion : explosions()) ids.push_back(explosion->getType()->id);
  // Sorted because the test asks which explosions started, not in which order they stand in the
  // list.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<int32_t>{3, 4}));
  EXPECT_FALSE(listed(SpaceflightWorld::kShips, object));
}

TEST_F(ExplodingObjectTest, AnExplosionEndsOnceNoParticleIsAlive) {
  ExplosionFileSource file;
  file.types = {pixels(3, 5, 0.2f)};
  writeExplosions(file);
  ExplodingObject::install();
  ExplodingObject* explosion = ExplodingObject::createExplosion(3, Vector(0.0f, 0.0f, 0.0f), Vector::zero);
  ASSERT_NE(explosion, nullptr);
  const int32_t used = Particle::poolUsedCount();
  EXPECT_EQ(used, 5);
  // Life 0.2 s: dead after the seventh update, gone in the eighth step.
  steps(7);
  EXPECT_EQ(explosions().size(), 1u);
  steps(1);
  EXPECT_TRUE(explosions().empty());
  // The particles went back to the pool with the explosion; any left in use would be lost to later
  // ones.
  EXPECT_EQ(Particle::poolUsedCount(), 0);
}

TEST_F(ExplodingObjectTest, GeneratorExplosionsStartWhereTheirParticlesDie) {
  // Two generators of life 0.1 s flying out at 10 units a second; the
  // parent has nothing else, so it ends in the step that starts them.
  ExplosionTypeSource parent;
  parent.id = 1;
  parent.generator = 2;
  parent.particles.generators = databuild::ParticleRange{2, 0.1f, 0.1f};
  // The two tens are the lowest and highest speed, so each generator flies at exactly 10 in a
  // random direction.
  parent.particles.control = databuild::ParticleControl{1, 0.0f, 0.0f, 10.0f, 10.0f, 0.0f, 0.0f};
  ExplosionTypeSource child = pixels(2, 3, 1.0f);
  child.scale = std::array<float, 4>{1.0f, 1.0f, 1.0f, 1.0f};
  ExplosionFileSource file;
  file.types = {parent, child};
  writeExplosions(file);
  ExplodingObject::install();

  const Vector origin(5.0f, 6.0f, 7.0f);
  const Vector velocity(0.0f, 0.0f, 0.0f);
  ExplodingObject* explosion = ExplodingObject::createExplosion(1, origin, velocity);
  ASSERT_NE(explosion, nullptr);
  ParticleSystem* system = explosion->getParticleSystem();
  ASSERT_EQ(system->getGeneratorCount(), 2);
  // Copied now, because the generators are gone by the time the children are checked. The children
  // are expected in the order of the generators that started them.
  const Vector flights[2] = {system->getGenerator(0)->velocity, system->getGenerator(1)->velocity};
  EXPECT_NEAR(std::sqrt(flights[0].lengthSquared()), 10.0f, 1e-4f);

  // Four updates of 1/32 s kill them (0.125 s flown); the fifth step starts
  // the children and ends the parent.
  steps(4);
  EXPECT_EQ(explosions().size(), 1u);
  steps(1);
  std::vector<ExplodingObject*> children = explosions();
  ASSERT_EQ(children.size(), 2u);
  for (int32_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(children[size_t(i)]->getType()->id, 2);
    // The life is 0.1 s, but particles move in whole steps: three make 0.09375 s, so a fourth is
    // flown, to 0.125 s or 1.25 units from the origin. The children have no velocity and are still
    // there when checked.
    const Vector expected = origin + flights[i] * 0.125f;
    const Vector at = position(children[size_t(i)]);
    EXPECT_NEAR(at.x, expected.x, 1e-3f);
    EXPECT_NEAR(at.y, expected.y, 1e-3f);
    EXPECT_NEAR(at.z, expected.z, 1e-3f);
  }
}

TEST_F(ExplodingObjectTest, GeneratorExplosionsTakeTheParentsVelocityAndTheirOwnFactor) {
  ExplosionTypeSource parent;
  parent.id = 1;
  parent.generator = 2;
  parent.scale = std::array<float, 4>{1.0f, 1.0f, 1.0f, 0.25f};
  // A life of 0.01 s is shorter than one step, so the generator dies in the first step and the
  // child starts in the second, as the parent leaves.
  parent.particles.generators = databuild::ParticleRange{1, 0.01f, 0.01f};
  parent.particles.control = databuild::ParticleControl{3, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  ExplosionTypeSource child = pixels(2, 3, 1.0f);
  child.scale = std::array<float, 4>{1.0f, 1.0f, 1.0f, 2.0f};
  ExplosionFileSource file;
  file.types = {parent, child};
  writeExplosions(file);
  ExplodingObject::install();
  ASSERT_NE(ExplodingObject::createExplosion(1, Vector::zero, Vector(4.0f, 0.0f, 0.0f)), nullptr);
  steps(2);
  std::vector<ExplodingObject*> children = explosions();
  ASSERT_EQ(children.size(), 1u);
  EXPECT_FLOAT_EQ(children[0]->getVelocity().x, 4.0f);
  // The child takes the parent's velocity of 4 but its own factor: -4 x 2 = -8. The parent's
  // factor of 0.25 would give -1.
  EXPECT_FLOAT_EQ(children[0]->getParticleSystem()->driftVelocity.x, -8.0f);
}

// ------------------------------------------------------------ what does not fit

TEST_F(ExplodingObjectTest, AFullEffectListRefusesTheExplosionCleanly) {
  ExplosionFileSource file;
  file.types = {pixels(3, 10)};
  writeExplosions(file);
  ExplodingObject::install();
  const int32_t capacity = SpaceflightWorld::kCapacities[SpaceflightWorld::kEffects];
  // Fills every place in the effect list with plain objects, so the next explosion finds none.
  for (int32_t i = 0; i < capacity; ++i) {
    ASSERT_TRUE(SpaceflightWorld::addObject(new (MM_HERE) Object(OBJECT_PLAIN, nullptr, nullptr, 0),
                                            SpaceflightWorld::kEffects));
  }
  // A ship, because its explosion would normally bring a shockwave. None may be requested when the
  // explosion itself is refused.
  SpaceObject* ship = makeObject("ship", OBJECT_SHIP);
  recordEffects();
  EXPECT_EQ(ExplodingObject::createExplosion(3, ship), nullptr);
  EXPECT_EQ(ExplodingObject::createExplosion(3, Vector::zero, Vector::zero), nullptr);
  // The refused explosions must hand back any particles they took, or each failed start would
  // shrink the pool.
  EXPECT_EQ(Particle::poolUsedCount(), 0);
  EXPECT_TRUE(effects.kinds.empty());
  delete ship;
}

TEST_F(ExplodingObjectTest, AnExplosionThatTheParticlePoolCannotHoldIsLeftOut) {
  ExplosionFileSource file;
  // The pool has room for one explosion of this size but not for two.
  file.types = {pixels(3, 20000)};
  writeExplosions(file);
  ExplodingObject::install();
  ASSERT_NE(ExplodingObject::createExplosion(3, Vector::zero, Vector::zero), nullptr);
  EXPECT_EQ(ExplodingObject::createExplosion(3, Vector::zero, Vector::zero), nullptr);
  // The second explosion is refused as a whole: it neither takes the places still free nor enters
  // the list half filled.
  EXPECT_EQ(Particle::poolUsedCount(), 20000);
  EXPECT_EQ(explosions().size(), 1u);
}

TEST_F(ExplodingObjectTest, AnUnloadedSampleAnswersNull) {
  // Nothing is installed here, so an id without a loaded sample, whether negative or in range,
  // gives null and no fatal exit. Callers have to expect null.
  EXPECT_EQ(ExplodingObject::getSample(-1), nullptr);
  EXPECT_EQ(ExplodingObject::getSample(7), nullptr);
}

}  // namespace
