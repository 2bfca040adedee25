/*
 * Tests the identity, parent links, rotations and stored form of scene objects, and the lights
 * built on them. For the loading tests a databuild form becomes bytes in memory, and loadScene
 * enters the outer form, picks a loader by its type and returns a new object that the test must
 * delete. The save test writes and reads through the same Iff instead. The memory manager is
 * installed before a test starts, because the objects are allocated through it. Transforms are
 * compared with a small tolerance, as rotations leave rounding errors.
 */
#include "engine/graphics/Object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "databuild/IffWriter.h"
#include "databuild/ObjectWriter.h"
#include "engine/engine/Iff.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/WatchPointer.h"
#include "engine/graphics/Light.h"
#include "game/flight/Control.h"

namespace {

class CountingControl : public Control {
 public:
  explicit CountingControl(int* destroyed) : destroyed(destroyed) {}
  ~CountingControl() override { ++*destroyed; }
  int* destroyed;
};

class ObjectTest : public testing::Test {
 protected:
  void SetUp() override { MemoryManager::install(); }

  Object* plain(uint32_t id = 0) { return new (MM_HERE) Object(OBJECT_PLAIN, nullptr, nullptr, id); }

  // Runs the loader of the outer form's type on the image.
  Object* loadScene(const std::vector<uint8_t>& bytes) {
    image = bytes;
    iff.setBuffer(false, image.data(), int32_t(image.size()));
    iff.enterForm();
    SceneObjectLoader loader = createSceneObject(iff.getFormType());
    return loader != nullptr ? loader(iff) : nullptr;
  }

  // The reader is given a pointer into these bytes. Callers pass temporaries, so a copy is kept
  // here; declared before iff, it is also destroyed after it.
  std::vector<uint8_t> image;
  Iff iff;
};

void expectNear(const Xform& a, const Xform& b) {
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(a.m[i], b.m[i], 1e-5f) << i;
}

TEST_F(ObjectTest, IdsComeFromTheCounterWhenNotGiven) {
  Object* a = plain();
  Object* b = plain();
  Object* c = plain(77);
  EXPECT_EQ(b->getId(), a->getId() + 1);
  EXPECT_EQ(c->getId(), 77u);
  EXPECT_EQ(c->asType(OBJECT_PLAIN), c);
  EXPECT_EQ(c->asType(OBJECT_LIGHT), nullptr);
  delete a;
  delete b;
  delete c;
}

TEST_F(ObjectTest, ChildrenFollowTheirParent) {
  Object* parent = plain();
  Object* child = plain();
  parent->move(10.0f, 0.0f, 0.0f);
  parent->yaw(0.5f);
  child->move(0.0f, 5.0f, 1.0f);
  const Xform before = child->getWorld();

  parent->addChild(child, true);
  EXPECT_EQ(child->getParent(), parent);
  // The former world placement becomes the placement relative to the parent.
  expectNear(child->getLocal(), before);

  parent->move(1.0f, 2.0f, 3.0f);
  Xform expected;
  expected.multiply(parent->getWorld(), child->getLocal());
  expectNear(child->getWorld(), expected);

  const Xform placed = child->getWorld();
  parent->removeChild(child);
  EXPECT_EQ(child->getParent(), nullptr);
  // Without a parent, local and world placement are the same, so removal has to write the last
  // world placement into the local one. Otherwise the child would jump.
  expectNear(child->getWorld(), placed);
  expectNear(child->getLocal(), placed);
  EXPECT_EQ(parent->getChildCount(), 0);
  delete child;
  delete parent;
}

TEST_F(ObjectTest, DestroyingAParentDestroysItsChildren) {
  int controls = 0;
  Object* parent = plain();
  Object* child = plain();
  Object* grandchild = plain();
  child->setControl(new (MM_HERE) CountingControl(&controls));
  EXPECT_EQ(child->getControl()->getOwner(), child);
  parent->addChild(child, false);
  child->addChild(grandchild, false);
  // Watches the grandchild from outside, since its pointer dangles after the delete. A null watch
  // shows that destruction went down two levels; the control's counter shows it for the child.
  WatchPointer watch(grandchild);
  delete parent;
  EXPECT_EQ(controls, 1);
  EXPECT_EQ(watch.get(), nullptr);
}

TEST_F(ObjectTest, ReorthonormalisesOnThe255thRotation) {
  Object* object = plain();
  for (int i = 0; i < 254; ++i) object->yaw(0.01f);
  EXPECT_EQ(object->getRotationCount(), 254);
  object->pitch(0.01f);
  EXPECT_EQ(object->getRotationCount(), 0);
  // Two is expected for three angles: the zero in the middle is not counted as a rotation. The
  // pitch above was the 255th rotation and had set the counter back to 0.
  object->rotate(0.1f, 0.0f, 0.2f);
  EXPECT_EQ(object->getRotationCount(), 2);
  object->setOrientation(0.0f, 0.0f, 0.0f);
  EXPECT_EQ(object->getRotationCount(), 0);
  expectNear(object->getLocal(), Xform());
  delete object;
}

TEST_F(ObjectTest, SaveAndLoadRoundTripTheLocalTransform) {
  Object* object = plain();
  object->move(1.0f, -2.0f, 3.5f);
  object->rotate(0.3f, 0.2f, 0.1f);
  Iff writer(64, true);
  writer.insertForm(iffTag("TEST"));
  object->save(writer, true);
  writer.exitForm();

  Object* copy = plain();
  writer.goToTop();
  writer.enterForm();
  EXPECT_TRUE(copy->load(writer, true));
  expectNear(copy->getLocal(), object->getLocal());
  expectNear(copy->getWorld(), object->getWorld());
  writer.goToTop();
  writer.enterForm();
  // Steps over the chunk that save wrote, so load finds nothing to read and has to answer false.
  writer.skip(1);
  EXPECT_FALSE(copy->load(writer, true)) << "no OBJ chunk left";
  delete object;
  delete copy;
}

TEST_F(ObjectTest, LoadsThePlainObjectForm) {
  databuild::IffForm root("TEMP");
  databuild::ObjectSource source;
  source.id = 4242;
  source.position = std::vector<float>{1.0f, 2.0f, 3.0f};
  source.list = 3;
  source.orientation = std::vector<float>{0.5f, 0.0f, 0.0f};
  source.name = "Beacon";
  databuild::addSceneObject(root, source);
  Object* object = loadScene(root.child(0).bytes());
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->getId(), 4242u);
  EXPECT_EQ(object->getListIndex(), 3);
  EXPECT_STREQ(object->getName(), "Beacon");
  Vector position;
  object->getWorld().getPosition(position);
  EXPECT_FLOAT_EQ(position.x, 1.0f);
  EXPECT_FLOAT_EQ(position.z, 3.0f);
  EXPECT_NEAR(object->getLocal().m[0], std::cos(0.5f), 1e-6f);
  delete object;
}

TEST_F(ObjectTest, OrientationBeforePositionIsNotRead) {
  databuild::IffForm root("OBJE");
  databuild::IffForm& form = root.form("OBJE");
  // The yaw of 1 comes before the position and is expected to be passed over: m[0] stays 1, where
  // a yaw that was read would give cos(1), about 0.54. The position after it is still read.
  form.chunk("YPR ").f32(1.0f).f32(0.0f).f32(0.0f);
  form.chunk("POS ").f32(7.0f).f32(0.0f).f32(0.0f);
  Object* object = loadScene(root.bytes());
  EXPECT_FLOAT_EQ(object->getWorld().m[3], 7.0f);
  EXPECT_FLOAT_EQ(object->getLocal().m[0], 1.0f);
  delete object;
}

TEST_F(ObjectTest, UnknownTagsHaveNoLoader) { EXPECT_EQ(createSceneObject(iffTag("SHIP")), nullptr); }

// The number of stored values decides the colour. One value fills the four components, four are
// taken as they are, and three get a fourth equal to their mean, (0.3 + 0.6 + 0.9) / 3 = 0.6. Two
// values leave the colour at zero.
TEST_F(ObjectTest, LightsReadKindAndColour) {
  struct Case {
    std::vector<float> color;
    float expected[4];
  } cases[] = {
      {{0.3f, 0.6f, 0.9f}, {0.3f, 0.6f, 0.9f, 0.6f}},
      {{0.25f}, {0.25f, 0.25f, 0.25f, 0.25f}},
      {{0.1f, 0.2f, 0.3f, 0.4f}, {0.1f, 0.2f, 0.3f, 0.4f}},
      {{0.1f, 0.2f}, {0.0f, 0.0f, 0.0f, 0.0f}},
  };
  for (const Case& c : cases) {
    databuild::IffForm root("TEMP");
    databuild::LightSource source;
    source.object.id = 9;
    source.kind = 2;
    source.color = c.color;
    databuild::addLight(root, source);
    Object* object = loadScene(root.child(0).bytes());
    auto* light = static_cast<Light*>(object->asType(OBJECT_LIGHT));
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->getId(), 9u);
    EXPECT_EQ(light->getKind(), 2);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(light->getColor()[i], c.expected[i], 1e-6f) << c.color.size();
    delete object;
  }
}

TEST_F(ObjectTest, LightRangesAreNeverNegative) {
  const float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  // The range is held at 0 when it is stored, not just when it is read. From -5 it becomes 0, and
  // adding 3 gives 3, squared 9; a stored -5 would have given -2, squared 4.
  Light light(2, color, -5.0f);
  EXPECT_EQ(light.getRange(), 0.0f);
  light.addRange(3.0f);
  EXPECT_EQ(light.getRangeSquared(), 9.0f);
  light.addRange(-10.0f);
  EXPECT_EQ(light.getRange(), 0.0f);
}

}  // namespace
