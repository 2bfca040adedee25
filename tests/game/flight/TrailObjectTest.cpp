// Trail objects and the effect factory in a running flight world: what each
// kind makes and where, the conditions that make nothing, fading and timed
// ends over world steps, the end of an untimed trail, and the pool's limit.
#include "game/flight/TrailObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "databuild/FileBytes.h"
#include "databuild/MaterialWriter.h"
#include "engine/engine/ExitChain.h"
#include "engine/engine/FileName.h"
#include "engine/engine/PerThreadData.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/QuadAppear.h"
#include "game/flight/FlightFixture.h"
#include "game/frontend/Options.h"
#include "platform/win95/FileStreamer.h"
#include "platform/win95/TreeFile.h"
#include "support/TempDir.h"
#include "support/VertexRecordingGl.h"

namespace {

// With this radius the expected numbers in the first test are easy to check: size 12 is three
// radii, 1.2 is 0.3 of one, and z 94 lies one and a half radii behind the source at 100.
constexpr float kRadius = 4.0f;

// The smallest usable picture: one pixel with palette index 1, the white entry. The tests look at
// ids and sizes, so the image itself does not matter.
databuild::BitmapMaterialSource dot() {
  databuild::BitmapMaterialSource source;
  source.width = source.height = 1;
  source.pixels = {1};
  source.palette.colors = {{0, 0, 0}, {255, 255, 255}};
  return source;
}

// Runs the factory on real materials: writes small material files to a temporary directory, makes
// that directory searchable, and sets up the pools that trails and quads come from. Its helpers
// place a source object and read back the position and material of what was made.
class TrailObjectTest : public FlightFixture {
 protected:
  void SetUp() override {
    FlightFixture::SetUp();
    PerThreadData::create();
    FileStreamer::install();
    TreeFile::install();
    FileName::registerTypes(fileTypeTable, kFileTypeCount);
    TreeFile::addSearchDirectory(temp.string().c_str(), 0);
    // Still pictures for the single ids; the four from 5001 on are also the frames of the
    // animation written as 5000.
    for (int32_t id : {4500, 4000, 7100, 4400, 500, 501, 502, 6000, 5001, 5002, 5003, 5004}) writeMaterial(id);
    databuild::AnimatedMaterialSource flash;
    flash.frames = {5001, 5002, 5003, 5004};
    writeFile(5000, databuild::animatedMaterialFile(flash));
    CQuadAppear::installPool();
    TrailObject::installPool();
    // Some tests set hooks of their own; they are cleared here so that none carries over into the
    // next test.
    TrailObject::setSourceHooks({});
    savedTrails = Options::applied.varMissileTrails;
    Options::applied.varMissileTrails = 1;
  }
  void TearDown() override {
    Options::applied.varMissileTrails = savedTrails;
    ExitChain::exit();
    // The world goes before the pools: trails still in its effect list give their places back when
    // they are deleted, and for that the pools must still exist.
    SpaceflightWorld::remove();
    TrailObject::removePool();
    CQuadAppear::removePool();
    FlightFixture::TearDown();
  }
  void writeFile(int32_t id, const std::vector<uint8_t>& bytes) {
    std::string path = databuild::materialPath(uint32_t(id));
    // Backslashes in the material path become forward slashes, so that its parts are directories
    // also on hosts where the backslash is no separator.
    std::replace(path.begin(), path.end(), '\\', '/');
    const std::filesystem::path full = temp / path;
    std::filesystem::create_directories(full.parent_path());
    databuild::writeFileBytes(full.string(), bytes);
  }
  void writeMaterial(int32_t id) { writeFile(id, databuild::bitmapMaterialFile(dot())); }

  // A source of radius 4 at (0, 0, 100), in list 0.
  SpaceObject* source(int32_t kind = OBJECT_SHIP) {
    SpaceObject* made = makeObject("source", kind, 12, Vector(0.0f, 0.0f, 100.0f));
    giveSphere(made, kRadius);
    made->setVelocity(Vector(0.0f, 0.0f, 30.0f));
    EXPECT_TRUE(SpaceflightWorld::addObject(made, SpaceflightWorld::kShips));
    return made;
  }
  static Vector position(const Object* object) {
    Vector at;
    object->getWorld().getPosition(at);
    return at;
  }
  // A cast yields null for another kind of appearance, and for no appearance at all, so the first
  // that succeeds names the class; 0 means none did.
  static uint32_t materialOf(const Object* object) {
    Appearance* shown = object->getAppearance();
    if (auto* quad = dynamic_cast<CQuadAppear*>(shown)) return quad->getMaterial()->getId();
    if (auto* ribbon = dynamic_cast<TrailAppearance*>(shown)) return ribbon->getMaterial()->getId();
    if (auto* wave = dynamic_cast<ShockwaveAppearance*>(shown)) return wave->getMaterial()->getId();
    return 0;
  }

  testsupport::TempDir temp{"trails"};
  VertexRecordingGl vgl;
  uint8_t savedTrails = 0;
};

TEST_F(TrailObjectTest, EachKindMakesItsEffectInTheEffectList) {
  struct Case {
    int32_t kind;
    int32_t appearanceType;
    uint32_t material;
    float size;
    bool timed;
    float z;  // where it is made along the source's axis
  };
  const Case cases[] = {
      {0, APPEARANCE_QUAD, 5000, 12.0f, false, 100.0f}, {2, APPEARANCE_QUAD, 4000, 4.0f, false, 94.0f},
      {3, APPEARANCE_QUAD, 7100, 1.2f, false, 100.0f},  {4, APPEARANCE_QUAD, 4400, 4.0f, true, 94.0f},
      {5, APPEARANCE_SHOCKWAVE, 500, 4.0f, true, 100.0f}, {6, APPEARANCE_QUAD, 6000, 1.0f, false, 100.0f},
  };
  SpaceObject* from = source();
  // Kind 1 is left out because it needs a missile as its source; the six others make the six
  // effects counted at the end.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    TrailObject* trail = TrailObject::createEffect(c.kind, from);
    ASSERT_NE(trail, nullptr);
    EXPECT_TRUE(listed(SpaceflightWorld::kEffects, trail));
    EXPECT_EQ(trail->getObjectType(), OBJECT_PLAIN);
    ASSERT_NE(trail->getAppearance(), nullptr);
    EXPECT_EQ(trail->getAppearance()->getType(), c.appearanceType);
    // Kind 5 takes one of the materials 500 to 502, so a range is checked and the table's 500 is
    // not compared.
    if (c.kind == 5) {
      EXPECT_GE(materialOf(trail), 500u);
      EXPECT_LE(materialOf(trail), 502u);
      EXPECT_FLOAT_EQ(static_cast<ShockwaveAppearance*>(trail->getAppearance())->getSize(), c.size);
    } else {
      EXPECT_EQ(materialOf(trail), c.material);
      EXPECT_FLOAT_EQ(static_cast<CQuadAppear*>(trail->getAppearance())->size, c.size);
    }
    EXPECT_EQ(trail->timed != 0, c.timed);
    EXPECT_NEAR(position(trail).z, c.z, 1e-4f);
  }
  EXPECT_EQ(list(SpaceflightWorld::kEffects).getCount(), 6);
}

TEST_F(TrailObjectTest, ASparkIsThrownBackwardsAndAShockwaveKeepsTheSourcesVelocity) {
  SpaceObject* from = source();
  // The throw differs from spark to spark, so twenty are checked against bounds: z between 30 - 80
  // = -50 and 30, x within 4 either way.
  for (int32_t i = 0; i < 20; ++i) {
    TrailObject* spark = TrailObject::createEffect(3, from);
    ASSERT_NE(spark, nullptr);
    // At most 4 x 20 units a second backwards, over the source's 30.
    EXPECT_LE(spark->velocity.z, 30.0f);
    EXPECT_GE(spark->velocity.z, 30.0f - 80.0f);
    EXPECT_LE(std::fabs(spark->velocity.x), 4.0f);
  }
  TrailObject* wave = TrailObject::createEffect(5, from);
  ASSERT_NE(wave, nullptr);
  EXPECT_FLOAT_EQ(wave->velocity.z, 30.0f);
  // From 128 at 127 a second, the fade reaches 255 after one second.
  EXPECT_EQ(wave->fading, 1);
  EXPECT_FLOAT_EQ(wave->fade, 128.0f);
  EXPECT_FLOAT_EQ(wave->fadeRate, 127.0f);
}

TEST_F(TrailObjectTest, RibbonsAndPuffsNeedTheTrailSwitchAndRibbonsAMissile) {
  SpaceObject* ship = source();
  // The switch is on here, so the source's type alone is the cause of the refusal.
  EXPECT_EQ(TrailObject::createEffect(1, ship), nullptr);
  SpaceObject* missile = source(OBJECT_MISSILE);
  Options::applied.varMissileTrails = 0;
  EXPECT_EQ(TrailObject::createEffect(1, missile), nullptr);
  EXPECT_EQ(TrailObject::createEffect(2, missile), nullptr);
  EXPECT_EQ(list(SpaceflightWorld::kEffects).getCount(), 0);
  EXPECT_EQ(TrailObject::poolUsedCount(), 0);

  Options::applied.varMissileTrails = 1;
  TrailObject::SourceHooks hooks;
  hooks.stepDistance = [](SpaceObject*) { return 12.5f; };
  TrailObject::setSourceHooks(hooks);
  TrailObject* ribbon = TrailObject::createEffect(1, missile);
  ASSERT_NE(ribbon, nullptr);
  EXPECT_EQ(materialOf(ribbon), 4500u);
  EXPECT_NEAR(position(ribbon).z, 94.0f, 1e-4f);
  EXPECT_EQ(ribbon->timed, 1);
  EXPECT_FLOAT_EQ(ribbon->lifetime.period, 1.0f);
  // Width r, length the distance the missile moved in its last step.
  vgl.forget();
  Camera camera(1);
  ribbon->getAppearance()->render(&camera, &ribbon->getWorld());
  ASSERT_EQ(vgl.batches.size(), 1u);
  EXPECT_FLOAT_EQ(vgl.batches[0][1].y, kRadius);
  EXPECT_FLOAT_EQ(vgl.batches[0][1].z, 12.5f);
}

TEST_F(TrailObjectTest, AnyOtherKindMakesNothing) {
  SpaceObject* from = source();
  for (int32_t kind : {-1, 7, 99}) EXPECT_EQ(TrailObject::createEffect(kind, from), nullptr) << kind;
  EXPECT_EQ(TrailObject::createEffect(0, nullptr), nullptr);
  EXPECT_EQ(list(SpaceflightWorld::kEffects).getCount(), 0);
}

TEST_F(TrailObjectTest, ASmokePuffFadesStandingUprightAndIsGoneAfterASecond) {
  TrailObject::SourceHooks hooks;
  hooks.missileSpin = [](SpaceObject*) { return 0.25f; };
  TrailObject::setSourceHooks(hooks);
  SpaceObject* missile = source(OBJECT_MISSILE);
  // Rolled first, so that a puff that simply took over the missile's orientation would fail the
  // upright check below.
  missile->roll(1.0f);
  TrailObject* puff = TrailObject::createEffect(4, missile);
  ASSERT_NE(puff, nullptr);
  auto* quad = static_cast<CQuadAppear*>(puff->getAppearance());
  EXPECT_EQ(quad->translucent, 1);
  EXPECT_EQ(quad->translucency, 210);
  EXPECT_FLOAT_EQ(puff->spin, 0.25f);
  // Upright: its y axis is the world's.
  EXPECT_NEAR(puff->getLocal().m[5], 1.0f, 1e-5f);
  steps(16);
  EXPECT_EQ(quad->translucency, 232);  // 210 + 45 x 0.5
  // That makes 31 steps; the 32nd completes the one-second life, takes the puff out of the list
  // and frees its place in the pool, so puff and quad may not be used after it.
  steps(15);
  EXPECT_TRUE(listed(SpaceflightWorld::kEffects, puff));
  steps(1);
  EXPECT_EQ(list(SpaceflightWorld::kEffects).getCount(), 0);
  EXPECT_EQ(TrailObject::poolUsedCount(), 0);
}

TEST_F(TrailObjectTest, AShockwaveGrowsByTheRadiusEachStepWhileItFades) {
  SpaceObject* from = source();
  giveSphere(from, 40.0f);
  TrailObject* wave = TrailObject::createEffect(5, from);
  ASSERT_NE(wave, nullptr);
  auto* shape = static_cast<ShockwaveAppearance*>(wave->getAppearance());
  EXPECT_FLOAT_EQ(shape->getSize(), 40.0f);
  steps(1);
  EXPECT_FLOAT_EQ(shape->getSize(), 80.0f);
  steps(1);
  EXPECT_FLOAT_EQ(shape->getSize(), 120.0f);
  EXPECT_EQ(shape->translucent, 1);
  // Two steps into the fade, 128 + 127 x 2 / 32 = 135.9375, which the conversion cuts to 135.
  EXPECT_EQ(shape->translucency, int32_t(128.0f + 127.0f * 2.0f / 32.0f));
  steps(30);
  EXPECT_FALSE(listed(SpaceflightWorld::kEffects, wave));
}

TEST_F(TrailObjectTest, AnUntimedTrailEndsOnTheLastFrameOfItsAnimation) {
  // Four frames at 16 a second: the last shows from 3/16 s, the sixth step.
  SpaceObject* from = source();
  TrailObject* flash = TrailObject::createEffect(0, from);
  ASSERT_NE(flash, nullptr);
  steps(5);
  EXPECT_TRUE(listed(SpaceflightWorld::kEffects, flash));
  steps(1);
  EXPECT_EQ(list(SpaceflightWorld::kEffects).getCount(), 0);
}

TEST_F(TrailObjectTest, AnUntimedTrailOfAStillMaterialLivesItsOwnLifetime) {
  // Material 6000 is a picture: it has no frames to count.
  SpaceObject* from = source();
  TrailObject* marker = TrailObject::createEffect(6, from);
  ASSERT_NE(marker, nullptr);
  // The trail becomes a timed one in its first step, when there turn out to be no frames. That
  // step counts towards its life: 1 + 30 = 31 steps leave it alive and the next one ends it.
  steps(1);
  EXPECT_EQ(marker->timed, 1);
  EXPECT_FLOAT_EQ(marker->lifetime.period, TrailObject::kStillLifetime);
  steps(30);
  EXPECT_TRUE(listed(SpaceflightWorld::kEffects, marker));
  steps(1);
  EXPECT_FALSE(listed(SpaceflightWorld::kEffects, marker));
}

TEST_F(TrailObjectTest, WithFourHundredTrailsAliveEveryKindMakesNothing) {
  SpaceObject* from = source(OBJECT_MISSILE);
  // No step runs in this test, so none of the 400 can expire and free a place.
  for (int32_t i = 0; i < 400; ++i) ASSERT_NE(TrailObject::createEffect(6, from), nullptr) << i;
  EXPECT_EQ(TrailObject::poolUsedCount(), 400);
  // The source is a missile and the trail switch is on, so no kind is refused for another reason
  // than the full pool.
  for (int32_t kind = 0; kind < TrailObject::kKindCount; ++kind)
    EXPECT_EQ(TrailObject::createEffect(kind, from), nullptr) << kind;
  EXPECT_EQ(list(SpaceflightWorld::kEffects).getCount(), 400);
  // Still 400: the refused attempts left no quad behind.
  EXPECT_EQ(CQuadAppear::poolUsedCount(), 400);
}

TEST_F(TrailObjectTest, TheFlightCoreReachesTheFactoryThroughItsHook) {
  SpaceObject* from = source();
  // Before the hooks are installed this call gets null, so the same call afterwards shows that
  // installHooks makes the connection.
  EXPECT_EQ(FlightHooks::createEffect(6, from), nullptr);
  TrailObject::installHooks();
  Object* made = FlightHooks::createEffect(6, from);
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(listed(SpaceflightWorld::kEffects, made));
  ASSERT_NE(FlightHooks::services().debugPrimInstall, nullptr);
}

}  // namespace
