// Particle systems against the recording rasterizer: the fire ramp, types
// read from the data builder's forms and their checks, the lives of pixel,
// fountain and generator particles, the sprites' materials, sizes and turns,
// and the pool.
#include "engine/graphics/ParticleSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "databuild/MaterialWriter.h"
#include "databuild/ParticleWriter.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/Object.h"
#include "engine/graphics/Random.h"
#include "host/DebugOutput.h"
#include "support/GraphicsFixture.h"
#include "support/VertexRecordingGl.h"

namespace {

using databuild::ParticleControl;
using databuild::ParticleRange;
using databuild::ParticleTypeSource;
using databuild::SpriteParticles;

constexpr float kPi = 3.14159265f;

databuild::BitmapMaterialSource dot() {
  databuild::BitmapMaterialSource source;
  source.width = source.height = 1;
  // Index 1 picks the second colour, (255, 200, 80).
  source.pixels = {1};
  source.palette.colors = {{0, 0, 0}, {255, 200, 80}};
  return source;
}

ParticleTypeSource pixels(int32_t count, float minLife, float maxLife) {
  ParticleTypeSource source;
  source.pixels = ParticleRange{count, minLife, maxLife};
  // Method 1, a start radius from 1 to 2, a speed from 3 to 4 and no acceleration.
  source.control = ParticleControl{1, 1.0f, 2.0f, 3.0f, 4.0f, 0.0f, 0.0f};
  return source;
}

// Sprites of materials first..last at a constant rate, size 2, still.
ParticleTypeSource sprites(int32_t count, int32_t first, int32_t last, float rate, int32_t rotation, float spin) {
  ParticleTypeSource source;
  SpriteParticles s;
  // With least and greatest life equal, chance has no part: a sprite lives exactly 2 seconds, so
  // at age 1 it is halfway.
  s.range = ParticleRange{count, 2.0f, 2.0f};
  s.startSize = s.endSize = 2.0f;
  s.firstMaterial = first;
  s.lastMaterial = last;
  s.startFrameRate = s.endFrameRate = rate;
  s.rotationMode = rotation;
  s.minSpin = s.maxSpin = spin;
  source.sprites = s;
  // A start radius of 0 puts the sprites at the system's centre, which the checks of corner
  // positions count on.
  source.control = ParticleControl{3, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  return source;
}

// Gives each test a new particle pool, a camera at the origin looking along z, and a holder 50
// units in front of it where systems are drawn. The recording GL in vgl keeps what a draw sends,
// and the tests read their results from there.
class ParticleSystemTest : public GraphicsFixture {
 protected:
  void SetUp() override {
    GraphicsFixture::SetUp();
    // Starts catching debug output, which the test of unknown chunks searches.
    host::startDebugCapture();
    // Must come before a system is built, since systems take their particles from the pool. The
    // colour ramp depends on it as well: getPixelColour is fatal without it.
    Particle::installPool();
    camera.setViewport(0, 0, 639, 479);
    holder.move(0.0f, 0.0f, 50.0f);
  }
  void TearDown() override {
    // The pool goes before the base fixture is torn down, the reverse of the order in SetUp.
    Particle::removePool();
    GraphicsFixture::TearDown();
  }

  // Loads a type from an image in memory. Callers keep the result in a local declared before the
  // systems, so that it outlives the systems that were given its address.
  ParticleSystemType read(const ParticleTypeSource& source) {
    ParticleSystemType type;
    type.load(readImage(databuild::particleTypeFile(source)));
    return type;
  }
  void writeMaterial(int32_t id) {
    std::string path = databuild::materialPath(uint32_t(id));
    // The builder's path can have backslashes, while the fixture's files are written with forward
    // slashes.
    std::replace(path.begin(), path.end(), '\\', '/');
    write(path, databuild::bitmapMaterialFile(dot()));
  }
  void draw(ParticleSystem& system) {
    // Clears the earlier recording, so the points, faces and batches found afterwards are those of
    // this draw alone.
    vgl.forget();
    system.render(&camera, &holder.getWorld());
  }

  VertexRecordingGl vgl;
  Camera camera{1};
  Object holder{OBJECT_PLAIN, nullptr, nullptr, 0};
};

// ------------------------------------------------------------ the fire ramp

TEST_F(ParticleSystemTest, TheRampRunsFromBlueWhiteThroughYellowAndRedToBlack) {
  struct Case {
    int32_t index;
    int32_t r, g, b;
  };
  // The cases sit at the bends of the ramp. Red and green climb to 255 by entry 10, blue falls to
  // 0 by entry 32, green by 117 and red by 203. The two long slopes go down by 3 an entry: green
  // is 252 at entry 33 and, 84 entries later, 252 - 84 x 3 = 0 at 117.
  const Case cases[] = {
      {0, 200, 200, 255}, {1, 206, 206, 255}, {10, 255, 255, 255}, {11, 255, 255, 243}, {32, 255, 255, 0},
      {33, 255, 252, 0},  {117, 255, 0, 0},   {118, 255, 0, 0},    {119, 252, 0, 0},    {202, 3, 0, 0},
      {203, 0, 0, 0},     {255, 0, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Particle::getPixelColour(c.index), GL::packRGB(c.r, c.g, c.b)) << "entry " << c.index;
  // Outside the table: entry 0.
  EXPECT_EQ(Particle::getPixelColour(-1), GL::packRGB(200, 200, 255));
  // 256 is the first index past the end, since 255 is still an entry and is black.
  EXPECT_EQ(Particle::getPixelColour(256), GL::packRGB(200, 200, 255));
}

TEST_F(ParticleSystemTest, TheRampBeforeThePoolIsFatal) {
  // TearDown calls removePool again, so it has to bear a call with no pool there.
  Particle::removePool();
  // The fatal ends a child process with code 1; the test itself goes on with its own state
  // untouched.
  EXPECT_EXIT(Particle::getPixelColour(0), testing::ExitedWithCode(1),
              "Particle::getPixelColour\\(\\): pixelColourTable == NULL");
}

// ------------------------------------------------------------ reading types

TEST_F(ParticleSystemTest, ATypeReadsEveryChunkAndSkipsOthers) {
  ParticleTypeSource source = sprites(3, 300, 303, 4.0f, 5, 0.5f);
  source.pixels = ParticleRange{10, 1.0f, 2.0f};
  source.generators = ParticleRange{2, 3.0f, 4.0f};
  source.fountains = ParticleRange{1, 5.0f, 6.0f};
  // sprites() makes start and end alike. Setting them apart here lets a reader that swaps the two
  // be caught.
  source.sprites->startSize = 1.5f;
  source.sprites->endSize = 6.0f;
  source.sprites->startFrameRate = 8.0f;
  source.control = ParticleControl{2, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f};
  databuild::IffForm form(databuild::kParticleFormType);
  databuild::IffForm& type = databuild::addParticleType(form, source);
  // A chunk the type does not know. Loading must go past it and say so in the debug output, not
  // stop.
  type.chunk("XTRA").i32(7);
  // The type is the form inside; the reader enters the next FORM.
  ParticleSystemType read;
  Iff& iff = readImage(form.bytes());
  ASSERT_TRUE(iff.enterForm());
  read.load(iff);

  EXPECT_EQ(read.pixel.count, 10);
  EXPECT_FLOAT_EQ(read.pixel.maxLife, 2.0f);
  EXPECT_EQ(read.generator.count, 2);
  EXPECT_FLOAT_EQ(read.generator.minLife, 3.0f);
  EXPECT_EQ(read.fountain.count, 1);
  EXPECT_FLOAT_EQ(read.fountain.maxLife, 6.0f);
  EXPECT_EQ(read.sprite.count, 3);
  EXPECT_FLOAT_EQ(read.startSize, 1.5f);
  EXPECT_FLOAT_EQ(read.endSize, 6.0f);
  EXPECT_EQ(read.firstMaterial, 300);
  EXPECT_EQ(read.lastMaterial, 303);
  EXPECT_FLOAT_EQ(read.startFrameRate, 8.0f);
  EXPECT_FLOAT_EQ(read.endFrameRate, 4.0f);
  EXPECT_EQ(read.rotationMode, 5);
  EXPECT_FLOAT_EQ(read.maxSpin, 0.5f);
  EXPECT_EQ(read.controlMethod, 2);
  EXPECT_FLOAT_EQ(read.minStartRadius, 1.0f);
  EXPECT_FLOAT_EQ(read.maxAcceleration, 6.0f);
  EXPECT_NE(host::debugCapture().find("ParticleSystemType::load: ignoring unexpected"), std::string::npos);
}

TEST_F(ParticleSystemTest, AnAbsentChunkLeavesItsFieldsZero) {
  // pixels() gives neither sprites nor generators, so their fields get nothing from the file and
  // must already be zero.
  const ParticleSystemType type = read(pixels(4, 1.0f, 1.0f));
  EXPECT_EQ(type.sprite.count, 0);
  EXPECT_EQ(type.generator.count, 0);
  EXPECT_EQ(type.firstMaterial, 0);
  EXPECT_FLOAT_EQ(type.startSize, 0.0f);
}

TEST_F(ParticleSystemTest, BrokenTypesAreFatalAtLoad) {
  struct Case {
    const char* name;
    ParticleTypeSource source;
    const char* message;
  };
  // Each case breaks one thing in a type that is otherwise good, so that the message shows which
  // check caught it.
  std::vector<Case> cases;
  cases.push_back({"negative count", pixels(-1, 1.0f, 2.0f), "particle count out of range"});
  cases.push_back({"count beyond the pool", pixels(32769, 1.0f, 2.0f), "particle count out of range"});
  cases.push_back({"minimum above maximum", pixels(3, 2.0f, 1.0f), "Particle::init: DB. minlifetime > maxlifetime"});
  // A comparison with NaN is false, so a test for minimum above maximum alone would let this
  // through.
  cases.push_back({"life not a number", pixels(3, std::numeric_limits<float>::quiet_NaN(), 1.0f),
                   "particle life not a time"});
  cases.push_back({"negative life", pixels(3, -1.0f, 1.0f), "particle life not a time"});
  ParticleTypeSource method4 = pixels(3, 1.0f, 2.0f);
  // Methods 1, 2 and 3 load in the other tests; 4 is the first number after them.
  method4.control->method = 4;
  cases.push_back({"control method 4", method4, "Particle::init: unknown control method"});
  ParticleTypeSource noControl = pixels(3, 1.0f, 2.0f);
  // Without the chunk the method stays 0, which is refused with the same message as 4.
  noControl.control.reset();
  cases.push_back({"no CTRL", noControl, "Particle::init: unknown control method"});
  // Either count passes by itself, as AFullPoolIsFatal loads a type of 20000. Only their sum,
  // 40000, is too many, so the check has to add up the kinds.
  ParticleTypeSource together = pixels(20000, 1.0f, 2.0f);
  together.generators = ParticleRange{20000, 1.0f, 2.0f};
  cases.push_back({"more than the pool together", together, "more particles than the pool holds"});
  cases.push_back({"frames backwards", sprites(2, 303, 300, 4.0f, 0, 0.0f), "sprite material range out of order"});
  // A sprite's material is also looked for under its id plus 8000, and 2147483647 is the largest
  // int32_t, so that sum would overflow.
  cases.push_back({"ids that overflow with 8000", sprites(2, 0, 2147483647, 4.0f, 0, 0.0f),
                   "sprite material range out of order"});
  // Mode 5 is still good, as the tests of sprites use it.
  cases.push_back({"rotation mode 6", sprites(2, 300, 303, 4.0f, 6, 0.0f), "rotation mode out of range"});
  ParticleTypeSource infiniteRate = sprites(2, 300, 303, std::numeric_limits<float>::infinity(), 0, 0.0f);
  cases.push_back({"endless frame rate", infiniteRate, "TM3S value not finite"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The load runs in a child process for each case, so one fatal does not keep the later cases
    // from running.
    EXPECT_EXIT(read(c.source), testing::ExitedWithCode(1), c.message);
  }
}

TEST_F(ParticleSystemTest, AnEmptyTypeNeedsNoControl) {
  ParticleTypeSource empty;
  const ParticleSystemType type = read(empty);
  // Null means that nothing is wrong. With no particles of any kind, a control method of 0 is
  // accepted.
  EXPECT_EQ(type.check(), nullptr);
  ParticleSystem system(&type);
  EXPECT_EQ(system.getPixelCount(), 0);
}

// ------------------------------------------------------------ particle lives

TEST_F(ParticleSystemTest, PixelsAreDrawnUntilTheyDieAndStayDeadWithoutAFountain) {
  const ParticleSystemType type = read(pixels(10, 1.0f, 2.0f));
  ParticleSystem system(&type);
  // Particles are taken from the pool when the system is built, before the first update.
  EXPECT_EQ(Particle::poolUsedCount(), 10);
  system.update(0.5f);
  EXPECT_TRUE(system.isAlive());
  draw(system);
  EXPECT_EQ(vgl.points.size(), 10u);
  // The age is now 2.5 s, beyond the longest life of 2 s, so no pixel can be left whatever life it
  // drew.
  system.update(2.0f);
  // They died during that update; the next one finds nothing alive.
  system.update(0.1f);
  EXPECT_FALSE(system.isAlive());
  draw(system);
  EXPECT_TRUE(vgl.points.empty());
  // Dead pixels keep their places in the system, so they can still be asked for by index.
  for (int32_t i = 0; i < 10; ++i) EXPECT_FALSE(system.getPixel(i)->isAlive());
}

TEST_F(ParticleSystemTest, AFountainBringsDeadPixelsBackUntilItDies) {
  ParticleTypeSource source = pixels(10, 1.0f, 2.0f);
  // The fountain lives exactly 5 s, longer than a pixel, so pixels can die and come back while it
  // lasts.
  source.fountains = ParticleRange{1, 5.0f, 5.0f};
  const ParticleSystemType type = read(source);
  ParticleSystem system(&type);
  system.update(2.5f);  // every pixel dies
  system.update(0.01f);  // and is born again
  draw(system);
  EXPECT_EQ(vgl.points.size(), 10u);
  EXPECT_EQ(system.getFountainCount(), 1);

  // The clock stands at 2.51 + 3 = 5.51 s, past the fountain's 5 s, and the reborn pixels are 3 s
  // old, past their 2 s.
  system.update(3.0f);   // pixels and fountain die
  system.update(0.01f);  // pixels reborn once more, the fountain goes
  EXPECT_EQ(system.getFountainCount(), 0);
  // The pixels from the last rebirth outlive their 2 s too, and now no fountain is left to bring
  // them back.
  system.update(3.0f);
  system.update(0.01f);
  EXPECT_FALSE(system.isAlive());
  draw(system);
  EXPECT_TRUE(vgl.points.empty());
  // Of the 11 particles taken, the fountain's went back to the pool. The 10 dead pixels are still
  // held by the system.
  EXPECT_EQ(Particle::poolUsedCount(), 10);
}

TEST_F(ParticleSystemTest, APointRunsDownTheRampWithItsAge) {
  // A life of 20 s keeps the point alive and drawn long after its colour has run out.
  const ParticleSystemType type = read(pixels(1, 20.0f, 20.0f));
  ParticleSystem system(&type);
  // At the slowest, 24 x 9 = 216, which is past entry 203 where black begins. At the fastest, 31 x
  // 9 = 279, which is past the table, and the point must stay black there and not take entry 0 as
  // getPixelColour does for a bad index.
  system.update(9.0f);
  // 24 to 31 entries a second: at 9 s past the end of the table, black.
  draw(system);
  ASSERT_EQ(vgl.points.size(), 1u);
  EXPECT_EQ(vgl.points[0].pixel, GL::packRGB(0, 0, 0));
  // A new particle is at the start of the ramp.
  ParticleSystem young(&type);
  draw(young);
  ASSERT_EQ(vgl.points.size(), 1u);
  EXPECT_EQ(vgl.points[0].pixel, GL::packRGB(200, 200, 255));
}

TEST_F(ParticleSystemTest, ParticlesMoveOnlyWhenDrawnByAllTheTimeSince) {
  ParticleTypeSource source = pixels(1, 10.0f, 10.0f);
  // Equal bounds fix the start at exactly 2 units out and the speed at exactly 3; only the
  // direction is left to chance.
  source.control = ParticleControl{1, 2.0f, 2.0f, 3.0f, 3.0f, 0.0f, 0.0f};
  const ParticleSystemType type = read(source);
  ParticleSystem system(&type);
  Particle* particle = system.getPixel(0);
  const Vector start = *particle->getPosition();
  EXPECT_NEAR(std::sqrt(start.lengthSquared()), 2.0f, 1e-5f);
  system.update(0.5f);
  system.update(0.5f);
  // Two updates have passed and the position is still the same to the last bit. The time is saved
  // up and spent in the draw below.
  EXPECT_EQ(particle->getPosition()->x, start.x);
  draw(system);
  // 2 units out, then 3 units a second for 1 s, outwards.
  EXPECT_NEAR(std::sqrt(particle->getPosition()->lengthSquared()), 5.0f, 1e-4f);
  // The system's radius follows its particles as they move: 5 x 5 = 25.
  EXPECT_NEAR(system.getRadiusSquared(), 25.0f, 1e-3f);
  // The point is drawn in the system's frame.
  EXPECT_EQ(vgl.transforms.size(), 1u);
}

TEST_F(ParticleSystemTest, AGeneratorStartsStillAtTheCentre) {
  ParticleTypeSource source;
  source.generators = ParticleRange{3, 5.0f, 5.0f};
  // Radius and speed are well above 0, so a generator that took them up like a pixel would fail
  // the checks for zero.
  source.control = ParticleControl{1, 4.0f, 8.0f, 10.0f, 20.0f, 0.0f, 0.0f};
  const ParticleSystemType type = read(source);
  ParticleSystem system(&type);
  system.driftVelocity = Vector(1.0f, 0.0f, 0.0f);
  for (int32_t i = 0; i < 3; ++i) {
    Particle* generator = system.getGenerator(i);
    EXPECT_EQ(generator->getPosition()->lengthSquared(), 0.0f);
    EXPECT_EQ(generator->velocity.lengthSquared(), 0.0f);
  }
  system.update(2.0f);
  Particle* first = system.getGenerator(0);
  // Nothing is drawn here, so the move is asked for directly: a drift of 1 unit a second for 2 s
  // gives x = 2.
  first->updatePosition(&system);
  // Only the system's drift moved it.
  EXPECT_NEAR(first->getPosition()->x, 2.0f, 1e-5f);
  EXPECT_EQ(first->getPosition()->y, 0.0f);
}

TEST_F(ParticleSystemTest, RemovingAGeneratorKeepsTheOrder) {
  ParticleTypeSource source;
  source.generators = ParticleRange{4, 5.0f, 5.0f};
  source.control = ParticleControl{3, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  const ParticleSystemType type = read(source);
  ParticleSystem system(&type);
  // The particles expected to stay, held by address, so the check below sees their order as well
  // as their number.
  Particle* kept[] = {system.getGenerator(0), system.getGenerator(2), system.getGenerator(3)};
  system.removeParticle(1);
  // Indexes outside the list, above or below, must change nothing.
  system.removeParticle(7);
  system.removeParticle(-1);
  ASSERT_EQ(system.getGeneratorCount(), 3);
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(system.getGenerator(i), kept[i]);
  // The removed generator went back to the pool: 4 - 1 = 3.
  EXPECT_EQ(Particle::poolUsedCount(), 3);
}

TEST_F(ParticleSystemTest, TheCentreOfTheLatticeIsDrawnAgain) {
  // The lattice's centre (128, 128, 128) has no direction; the next three
  // bytes give one.
  static const int32_t kBytes[] = {128, 128, 128, 255, 128, 128};
  // A static needs no capture, which keeps the lambda convertible to a plain function pointer.
  static int32_t next = 0;
  // The initializer of a static runs just once, so a repeated run of the test in one process needs
  // this reset.
  next = 0;
  const Vector direction = Particle::randomDirection([] { return kBytes[next++]; });
  // Two rounds of three bytes: the first was thrown away, the second used. Returning the first
  // would mean scaling a vector of length 0 to unit length.
  EXPECT_EQ(next, 6);
  EXPECT_FLOAT_EQ(direction.x, 1.0f);
  EXPECT_FLOAT_EQ(direction.y, 0.0f);
  // A still particle with a fixed start radius is always that far out.
  ParticleTypeSource source = pixels(64, 1.0f, 1.0f);
  // Method 3 with both radii at 7, so the distance shows that the direction had unit length.
  source.control = ParticleControl{3, 7.0f, 7.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  const ParticleSystemType type = read(source);
  ParticleSystem system(&type);
  for (int32_t i = 0; i < 64; ++i)
    EXPECT_NEAR(std::sqrt(system.getPixel(i)->getPosition()->lengthSquared()), 7.0f, 1e-4f);
}

TEST_F(ParticleSystemTest, AParticleOfNoLifetimeHasNoFraction) {
  Particle particle;
  // Age over lifetime would divide by zero here, so the fraction has to be 0 instead.
  particle.lifetime = 0.0f;
  particle.age = 0.5f;
  EXPECT_EQ(particle.lifeFraction(), 0.0f);
  particle.lifetime = 2.0f;
  EXPECT_FLOAT_EQ(particle.lifeFraction(), 0.25f);
}

TEST_F(ParticleSystemTest, SpritesOfNoLifeAreNeverDrawn) {
  // The materials are loaded, so a missing one cannot be why nothing is drawn.
  for (int32_t id = 300; id <= 301; ++id) {
    writeMaterial(id);
    Particle::preloadMaterial(id);
  }
  ParticleTypeSource source = sprites(3, 300, 301, 4.0f, 0, 0.0f);
  source.sprites->range = ParticleRange{3, 0.0f, 0.0f};
  const ParticleSystemType type = read(source);
  ParticleSystem system(&type);
  // No time passes, so age and lifetime are both 0. Even in this tie the sprites must not be
  // drawn.
  system.update(0.0f);
  draw(system);
  EXPECT_TRUE(vgl.faces.empty());
}

// ------------------------------------------------------------ sprites

TEST_F(ParticleSystemTest, TheFrameShownDependsOnAgeAndIsFoundUnder8000AsWell) {
  // Only 8300 to 8303 are loaded: ids 300 to 303 find them.
  for (int32_t id = 8300; id <= 8303; ++id) {
    writeMaterial(id);
    ASSERT_NE(Particle::preloadMaterial(id), nullptr);
  }
  const ParticleSystemType type = read(sprites(1, 300, 303, 4.0f, 0, 0.0f));
  EXPECT_TRUE(type.checkMaterials("test"));
  struct Case {
    float age;
    int32_t id;
  };
  // 300 + (truncate(age x 4) mod 4): at 1.1 s, 300 + (4 mod 4) = 300.
  const Case cases[] = {{0.0f, 300}, {0.3f, 301}, {0.6f, 302}, {0.8f, 303}, {1.1f, 300}, {1.3f, 301}};
  for (const Case& c : cases) {
    // A new system for each case starts at age 0, so the single update gives the sprite exactly
    // the age in the table.
    ParticleSystem system(&type);
    system.update(c.age);
    draw(system);
    ASSERT_EQ(vgl.faces.size(), 1u) << c.age;
    // The lookup by the plain id must find the same material as the draw, while the material
    // itself bears the id plus 8000.
    EXPECT_EQ(vgl.faces[0].face.material, Particle::cachedMaterial(c.id)) << c.age;
    EXPECT_EQ(static_cast<Material*>(vgl.faces[0].face.material)->getId(), uint32_t(c.id + 8000)) << c.age;
    EXPECT_EQ(vgl.faces[0].face.flags, 0x0au);
    EXPECT_EQ(vgl.faces[0].face.normal, -1);
    ASSERT_EQ(vgl.faces[0].corners.size(), 4u);
    EXPECT_EQ(vgl.faces[0].corners[2].u, 1.0f);
    EXPECT_EQ(vgl.faces[0].corners[2].v, 1.0f);
  }
}

TEST_F(ParticleSystemTest, AMissingSpriteMaterialIsFoundAtInstall) {
  // Of 300 to 302 only the first is there, so 301 is the one named in the message.
  writeMaterial(300);
  Particle::preloadMaterial(300);
  const ParticleSystemType type = read(sprites(1, 300, 302, 4.0f, 0, 0.0f));
  EXPECT_EXIT(type.checkMaterials("explos 3"), testing::ExitedWithCode(1),
              "ParticleSystemType::checkMaterials: \\(DB\\) explos 3: material <0301> does not exist");
  // Drawing it anyway is the fatal of the renderer.
  ParticleSystem system(&type);
  // Age 0.3 at 4 frames a second is 1.2, cut to 1, so the missing 301 is the frame to show.
  system.update(0.3f);
  EXPECT_EXIT(draw(system), testing::ExitedWithCode(1),
              "Particle::render: \\(DB\\). material <0301> does not exist. Did you pre-load in data file \\?");
}

TEST_F(ParticleSystemTest, ASpriteFacesTheCameraAndTurnsWithItsSpin) {
  writeMaterial(300);
  Particle::preloadMaterial(300);
  // Rotation mode 0 with spin pi: half a turn a second.
  const ParticleSystemType type = read(sprites(1, 300, 300, 0.0f, 0, kPi));
  ParticleSystem system(&type);
  draw(system);
  ASSERT_EQ(vgl.batches.size(), 1u);
  // Corner 0 is the centre plus the half-diagonal (1, 1) in camera space;
  // the camera is at the origin looking along z.
  const std::vector<Vector> start = vgl.batches[0];
  EXPECT_NEAR(start[0].x, 1.0f, 1e-5f);
  EXPECT_NEAR(start[0].y, 1.0f, 1e-5f);
  EXPECT_NEAR(start[0].z, 50.0f, 1e-5f);
  EXPECT_NEAR(start[1].x, 1.0f, 1e-5f);
  EXPECT_NEAR(start[1].y, -1.0f, 1e-5f);
  // After 1 s the sprite has turned by pi, which flips both signs: corner 0 goes from (1, 1) to
  // (-1, -1).
  system.update(1.0f);
  draw(system);
  ASSERT_EQ(vgl.batches.size(), 1u);
  EXPECT_NEAR(vgl.batches[0][0].x, -1.0f, 1e-4f);
  EXPECT_NEAR(vgl.batches[0][0].y, -1.0f, 1e-4f);
  // Sprites are given in world space.
  ASSERT_EQ(vgl.transforms.size(), 2u);
  EXPECT_EQ(vgl.transforms[1].m[3], 0.0f);
}

TEST_F(ParticleSystemTest, RotationModeFiveKeepsOneQuarterTurnForLife) {
  writeMaterial(300);
  Particle::preloadMaterial(300);
  // A fixed seed gives the same modes in each run, so the check that all four turn up cannot fail
  // now and then by chance.
  seedRandom(12345);
  const ParticleSystemType type = read(sprites(40, 300, 300, 0.0f, 5, 0.0f));
  ParticleSystem system(&type);
  // Indexed by the mode itself, so slot 0 stays empty. The two range checks in the loop must come
  // before the count, or a bad mode would write outside the array.
  int32_t seen[5] = {};
  for (int32_t i = 0; i < 40; ++i) {
    const int32_t mode = system.getSprite(i)->rotationMode;
    ASSERT_GE(mode, 1);
    ASSERT_LE(mode, 4);
    seen[mode] += 1;
  }
  for (int32_t mode = 1; mode <= 4; ++mode) EXPECT_GT(seen[mode], 0) << mode;
  // The corners are the same at any age.
  draw(system);
  const std::vector<std::vector<Vector>> young = vgl.batches;
  // 1.5 s is within the life of 2 s, so the sprites are still drawn and the batches pair up one to
  // one. Their size is constant, so a corner could move only by turning.
  system.update(1.5f);
  draw(system);
  ASSERT_EQ(vgl.batches.size(), young.size());
  for (size_t i = 0; i < young.size(); ++i) EXPECT_NEAR(vgl.batches[i][0].x, young[i][0].x, 1e-4f);
}

TEST_F(ParticleSystemTest, ASpriteGrowsFromItsStartToItsEndSize) {
  writeMaterial(300);
  Particle::preloadMaterial(300);
  ParticleTypeSource source = sprites(1, 300, 300, 0.0f, 1, 0.0f);
  source.sprites->startSize = 2.0f;
  source.sprites->endSize = 6.0f;
  const ParticleSystemType type = read(source);
  ParticleSystem system(&type);
  // The size is 2 + (6 - 2) x 1/2 = 4, so corners lie 2 units from the centre on each axis.
  system.update(1.0f);  // half its life: size 4
  draw(system);
  ASSERT_EQ(vgl.batches.size(), 1u);
  EXPECT_NEAR(vgl.batches[0][0].x, 2.0f, 1e-5f);
  EXPECT_NEAR(vgl.batches[0][2].x, -2.0f, 1e-5f);
}

TEST_F(ParticleSystemTest, ASystemOutsideTheViewIsNotDrawn) {
  ParticleTypeSource source = pixels(3, 5.0f, 5.0f);
  const ParticleSystemType type = read(source);
  ParticleSystem system(&type);
  // A system in view returns itself, one out of view null. Where it stands comes from the object
  // passed in.
  EXPECT_EQ(system.getVisible(&camera, &holder), &system);
  Object behind(OBJECT_PLAIN, nullptr, nullptr, 0);
  behind.move(0.0f, 0.0f, -50.0f);
  EXPECT_EQ(system.getVisible(&camera, &behind), nullptr);
}

TEST_F(ParticleSystemTest, AFullPoolIsFatal) {
  // One such system fits. The first keeps its 20000 while the second is built, and together they
  // would need 40000.
  const ParticleSystemType type = read(pixels(20000, 1.0f, 1.0f));
  ParticleSystem first(&type);
  EXPECT_EQ(Particle::poolUsedCount(), 20000);
  EXPECT_EXIT(ParticleSystem second(&type), testing::ExitedWithCode(1), "MemoryBlockManager::alloc full");
}

}  // namespace
