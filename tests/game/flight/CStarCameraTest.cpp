// The star camera: the star field and its colours, the switch counters,
// sky elements (placement, the limit of ten, bad material numbers), the
// sky list with the background, the title, and what a render draws: the
// stars as 2 x 2 blocks (single pixels on a reduced camera) before the
// world, fixed to the camera's direction, inside the clip rectangle.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <sstream>

#include "CameraFixture.h"
#include "engine/graphics/GL.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/ObjectList.h"
#include "host/DebugOutput.h"
#include "support/Headless.h"

namespace {

// Works on the recorder's text log: a test renders, then reads the putPixel lines back as numbers
// or compares them as strings. The base fixture sets both switch counters to 0 and then installs
// the star camera, so a test starts with one install already counted.
class CStarCameraTest : public CameraFixture {
 protected:
  struct Pixel {
    int32_t x;
    int32_t y;
    int32_t value;
  };
  // Each logged line has the form "putPixel x y value". The prefix with its space is nine
  // characters, so substr(9) leaves just the three numbers for the stream.
  std::vector<Pixel> pixels() const {
    std::vector<Pixel> out;
    for (const std::string& line : gl.named("putPixel ")) {
      std::istringstream in(line.substr(9));
      Pixel p{};
      in >> p.x >> p.y >> p.value;
      out.push_back(p);
    }
    return out;
  }
  // The first index of a line with the prefix, or -1.
  int32_t firstCall(const std::string& prefix) const {
    // rfind with start 0 can match only at the beginning of the line, so a prefix found further
    // along in a call does not count.
    for (size_t i = 0; i < gl.calls.size(); ++i)
      if (gl.calls[i].rfind(prefix, 0) == 0) return int32_t(i);
    // -1 is smaller than any real index, so a caller comparing two positions must first make sure
    // that both calls were made.
    return -1;
  }
  std::set<int32_t> starColors() const {
    std::set<int32_t> colors;
    for (int32_t i = 0; i < CStarCamera::kStarColorCount; ++i) colors.insert(CStarCamera::getStarColor(i));
    return colors;
  }
};

TEST_F(CStarCameraTest, InstallMakesTheStarFieldAndCountsTheSwitches) {
  // Every star lies on a sphere of radius 1000 around the origin, so a star is in effect a
  // direction.
  for (int32_t i = 0; i < CStarCamera::kStarCount; ++i)
    EXPECT_NEAR(std::sqrt(CStarCamera::getStar(i).lengthSquared()), 1000.0f, 0.1f) << i;
  EXPECT_EQ(CStarCamera::getStarColor(0), GL::packRGB(185, 100, 100));
  EXPECT_EQ(CStarCamera::getStarColor(7), GL::packRGB(255, 255, 255));
  EXPECT_EQ(CStarCamera::getStarColor(9), GL::packRGB(170, 130, 130));
  // The fixture zeroed both counters before its install, so the 1 here is that single install.
  EXPECT_EQ(CStarCamera::getStarSwitch(), 1);
  EXPECT_EQ(CStarCamera::getCameraNameSwitch(), 1);

  // The sky list: the background at scale 10, turned by 45 degrees, and a
  // white light, drawn before the world lists.
  ObjectList* sky = CStarCamera::getSkyList();
  ASSERT_NE(sky, nullptr);
  EXPECT_EQ(sky->getCount(), 2);
  EXPECT_EQ(sky->getSortKey(), -10);
  Object* background = CStarCamera::getBackgroundObject();
  ASSERT_NE(background, nullptr);
  EXPECT_NEAR(forwardOf(background).heading(), 0.7853982f, 1e-5f);

  // The counters outlive remove; a hidden-names install takes one away.
  CStarCamera::remove();
  EXPECT_EQ(CStarCamera::getSkyList(), nullptr);
  EXPECT_EQ(CStarCamera::getStarSwitch(), 1);
  gameOptions.hideCameraNames = 1;
  CStarCamera::install();
  // The second install adds one to the surviving star counter, 1 + 1 = 2, while the hidden names
  // take the name counter from 1 down to 0.
  EXPECT_EQ(CStarCamera::getStarSwitch(), 2);
  EXPECT_EQ(CStarCamera::getCameraNameSwitch(), 0);
}

class CStarCameraNoTextTest : public CStarCameraTest {
 protected:
  // The flag has to be set in the constructor because SetUp runs after it. With false, SetUp
  // neither writes the language files nor installs, which leaves the first install to the test
  // body.
  CStarCameraNoTextTest() { writeData = false; }
};

TEST_F(CStarCameraNoTextTest, AMissingLanguageSectionIsFatal) {
  // The install runs in a child process, so its exit with code 1 does not end the test program.
  // The message is matched against what the child wrote to stderr.
  EXPECT_EXIT(CStarCamera::install(), testing::ExitedWithCode(1),
              "CStarCamera::install: cannot load language section <TargetIds>");
}

TEST_F(CStarCameraTest, SkyElementsFaceTheCameraAtTheirDirectionsLength) {
  const Vector directions[] = {{0, 0, 2000}, {3000, 0, 0}, {0, -1500, 0}, {-700, 400, -900}};
  for (const Vector& direction : directions) {
    // Must be an ASSERT: after a refused first element the index below would be -1. The elements
    // pile up over the loop, so the four directions fill indices 0 to 3.
    ASSERT_TRUE(CStarCamera::addSkyObject(kSkyMaterialNumber, 0, direction));
    const int32_t index = CStarCamera::getSkyElementCount() - 1;
    const Vector* corners = CStarCamera::getSkyCorners(index);
    Vector centre;
    for (int32_t c = 0; c < 4; ++c) centre += corners[c];
    centre *= 0.25f;
    EXPECT_VECTOR_NEAR(centre, direction, 0.05f);
    // A square of side 100 across the direction, corners in turn.
    const Vector side = corners[1] - corners[0];
    const Vector down = corners[2] - corners[1];
    EXPECT_NEAR(std::sqrt(side.lengthSquared()), 100.0f, 0.01f);
    EXPECT_NEAR(std::sqrt(down.lengthSquared()), 100.0f, 0.01f);
    // The dot product grows with both lengths. For a side of 100 and a direction of 3000 a limit
    // of 0.5 is 0.5 / 300000, so the square must be perpendicular almost exactly.
    EXPECT_NEAR(side.dot(direction), 0.0f, 0.5f);
    EXPECT_NEAR(down.dot(direction), 0.0f, 0.5f);
    EXPECT_NE(CStarCamera::getSkyMaterial(index), nullptr);
  }
  // Straight ahead: the first corner is top left.
  EXPECT_VECTOR_NEAR(CStarCamera::getSkyCorners(0)[0], Vector(-50, 50, 2000), 0.01f);
}

TEST_F(CStarCameraTest, AnEleventhSkyElementAndBadMaterialNumbersAreRefused) {
  host::startDebugCapture();
  EXPECT_FALSE(CStarCamera::addSkyObject(-5, 0, Vector(0, 0, 100)));
  // The fixture stores the picture under the number plus an offset, and adding a positive offset
  // to INT32_MAX does not fit in 32 bits. The call must refuse the number instead of wrapping.
  EXPECT_FALSE(CStarCamera::addSkyObject(INT32_MAX, 0, Vector(0, 0, 100)));
  EXPECT_FALSE(CStarCamera::addSkyObject(kSkyMaterialNumber, 0, Vector(NAN, 0, 100)));
  // A refused call must not use up a slot, or the ten additions below would not all fit.
  EXPECT_EQ(CStarCamera::getSkyElementCount(), 0);
  for (int32_t i = 0; i < CStarCamera::kMaxSkyElements; ++i)
    EXPECT_TRUE(CStarCamera::addSkyObject(kSkyMaterialNumber, 0, Vector(float(i), 0, 100)));
  // The arguments are valid here, so the full table is the one reason left for refusal.
  EXPECT_FALSE(CStarCamera::addSkyObject(kSkyMaterialNumber, 0, Vector(0, 0, 100)));
  EXPECT_EQ(CStarCamera::getSkyElementCount(), CStarCamera::kMaxSkyElements);
  EXPECT_NE(host::debugCapture().find("Warning: CStarCamera::addSkyObject - more than 10 sky elements"),
            std::string::npos);
  EXPECT_NE(host::debugCapture().find("Warning: CStarCamera::addSkyObject - bad sky material number -5"),
            std::string::npos);
}

TEST_F(CStarCameraTest, ARenderDrawsTheStarsAsBlocksBeforeTheWorld) {
  CStarCamera camera(CStarCamera::kViewListCapacity);
  target(Vector(0, 0, 60));
  camera.addObjectList(SpaceflightWorld::getList(SpaceflightWorld::kShips));
  EXPECT_TRUE(camera.render(true));

  const std::vector<Pixel> drawn = pixels();
  ASSERT_FALSE(drawn.empty());
  // The loop below reads up to index i + 3, so a count that is not a multiple of four has to stop
  // the test here.
  ASSERT_EQ(drawn.size() % 4, 0u);
  const std::set<int32_t> colors = starColors();
  for (size_t i = 0; i < drawn.size(); i += 4) {
    // x, y; x + 1, y; x, y + 1; x + 1, y + 1 in one colour.
    EXPECT_EQ(drawn[i + 1].x, drawn[i].x + 1);
    EXPECT_EQ(drawn[i + 2].y, drawn[i].y + 1);
    EXPECT_EQ(drawn[i + 3].x, drawn[i].x + 1);
    EXPECT_EQ(drawn[i + 3].y, drawn[i].y + 1);
    for (size_t k = i; k < i + 4; ++k) {
      EXPECT_EQ(drawn[k].value, drawn[i].value);
      EXPECT_GE(drawn[k].x, 0);
      EXPECT_LT(drawn[k].x, 640);
      EXPECT_GE(drawn[k].y, 0);
      EXPECT_LT(drawn[k].y, 480);
    }
    EXPECT_EQ(colors.count(drawn[i].value), 1u);
  }
  // A 60-degree view holds a few percent of 250 stars spread over the sphere.
  EXPECT_GT(drawn.size() / 4, 2u);
  // The two limits allow 3 to 59 stars, roughly 1 to 24 percent of 250, so the test does not
  // depend on the exact scatter.
  EXPECT_LT(drawn.size() / 4, 60u);
  // Stars first, then the world's pass with the target.
  ASSERT_GE(firstCall("begin3d"), 0);
  // The pixel list was asserted non-empty above, so firstCall cannot pass this check by returning
  // -1 for putPixel.
  EXPECT_LT(firstCall("putPixel"), firstCall("begin3d"));
  EXPECT_GE(gl.count("drawFaces"), 1);
}

TEST_F(CStarCameraTest, TheStarsStayAtInfinityAndTurnWithTheView) {
  CStarCamera camera(CStarCamera::kViewListCapacity);
  camera.render(true);
  const std::vector<std::string> atOrigin = gl.named("putPixel ");
  // The log keeps growing, so it is emptied before each render to be compared; otherwise the
  // earlier pixels would be counted again.
  gl.calls.clear();
  camera.move(50.0f, -30.0f, 20.0f);
  camera.render(true);
  // Whole lines are compared, so position, colour and drawing order must all be unchanged after
  // the move.
  EXPECT_EQ(gl.named("putPixel "), atOrigin);
  gl.calls.clear();
  camera.yaw(3.14159265f);
  camera.render(true);
  // Two empty logs would be equal and fail here, so this also shows that at least one of the two
  // views drew stars.
  EXPECT_NE(gl.named("putPixel "), atOrigin);
}

TEST_F(CStarCameraTest, StarsKeepToTheClipRectangleAndTheSwitch) {
  CStarCamera camera(CStarCamera::kViewListCapacity);
  camera.render(true);
  // Counts pixels, not stars: at full size each star gives four.
  const size_t full = gl.named("putPixel ").size();
  ASSERT_GT(full, 0u);

  struct Case {
    const char* name;
    bool reduced;
    int32_t starSwitch;
    bool clipLeftHalf;
  };
  const Case cases[] = {
      {"reduced: one pixel each, at most the first 125", true, 1, false},
      {"switch at 0: no stars", false, 0, false},
      {"clipped to the left half", false, 1, true},
  };
  for (const Case& c : cases) {
    gl.calls.clear();
    // Both settings are written in every case, so nothing carries over from the case before.
    camera.setReducedStars(c.reduced);
    CStarCamera::setStarSwitch(c.starSwitch);
    {
      // The pointer makes the clip optional, and the inner block ends it right after the render,
      // so the next case starts unclipped.
      std::unique_ptr<GL::ClipScope> clip;
      if (c.clipLeftHalf) clip = std::make_unique<GL::ClipScope>(0, 0, 319, 479);
      camera.render(true);
    }
    const std::vector<Pixel> drawn = pixels();
    if (c.starSwitch == 0) {
      EXPECT_TRUE(drawn.empty()) << c.name;
    } else if (c.reduced) {
      EXPECT_GT(drawn.size(), 0u) << c.name;
      // full / 4 is the number of stars in the full view. With 64 pixels that is 16, and the
      // reduced view may draw at most 16 single pixels.
      EXPECT_LT(drawn.size(), full / 4 + 1) << c.name;
    } else {
      EXPECT_GT(drawn.size(), 0u) << c.name;
      EXPECT_LT(drawn.size(), full) << c.name;
      for (const Pixel& p : drawn) EXPECT_LE(p.x, 319) << c.name;
    }
  }
}

TEST_F(CStarCameraTest, SkyElementsAreDrawnAroundTheCameraAndCarryTheirObjects) {
  ASSERT_TRUE(CStarCamera::addSkyObject(kSkyMaterialNumber, 0, Vector(0, 0, 800)));
  Object planet(OBJECT_PLAIN, nullptr, nullptr, 0);
  CStarCamera::setSkyObject(&planet);
  CStarCamera camera(CStarCamera::kViewListCapacity);
  camera.move(10.0f, 20.0f, 30.0f);
  camera.render(true);
  // The element's direction is added to the camera's position: 0 + 10, 0 + 20 and 800 + 30.
  EXPECT_VECTOR_NEAR(positionOf(&planet), Vector(10, 20, 830), 0.01f);
  bool skyFace = false;
  for (const RecordingGl::Face& face : gl.faces)
    if (face.face.material == static_cast<TextureOwner*>(CStarCamera::getSkyMaterial(0))) skyFace = true;
  EXPECT_TRUE(skyFace);
  // The background object went with the camera.
  EXPECT_VECTOR_NEAR(positionOf(CStarCamera::getBackgroundObject()), Vector(10, 20, 30), 0.001f);
}

TEST_F(CStarCameraTest, RemoveTakesTheSkyListOutOfLiveCameras) {
  CStarCamera camera(CStarCamera::kViewListCapacity);
  // No list was added by the test, so the one counted is the sky list that the constructor
  // attached.
  EXPECT_EQ(camera.getListCount(), 1);
  CStarCamera::remove();
  EXPECT_EQ(camera.getListCount(), 0);
  // A camera must still render while the sky is gone, between remove and the next install.
  camera.render(true);
  CStarCamera::install();
  EXPECT_EQ(camera.getListCount(), 1);
}

TEST_F(CStarCameraTest, TheTitleShowsForThreeSecondsUnlessNamesAreHidden) {
  for (const bool hide : {false, true}) {
    // The hide option takes effect at install, so each round needs a fresh one. The name counter
    // outlives remove and is therefore set back to 0 by hand.
    CStarCamera::remove();
    CStarCamera::setCameraNameSwitch(0);
    gameOptions.hideCameraNames = hide ? 1 : 0;
    CStarCamera::install();
    CStarCamera camera(CStarCamera::kViewListCapacity);
    camera.setTitle(kFirstTitle);
    camera.activate();
    // Holds in both rounds: hiding the names stops the drawing below, not the title's timer.
    EXPECT_TRUE(CStarCamera::isTitleShown());
    EXPECT_FLOAT_EQ(CStarCamera::getTitleTimer().period, 3.0f);
    gl.calls.clear();
    camera.drawMessage();
    EXPECT_EQ(gl.count("drawBitmap") > 0, !hide) << hide;
  }
}

TEST_F(CStarCameraTest, TheTitleGoesAfterThreeSecondsOfFrames) {
  startHeadlessClock();
  CStarCamera camera(CStarCamera::kViewListCapacity);
  camera.setTitle(kFirstTitle);
  camera.activate();
  // Frames of about 1/32 s on the virtual clock.
  const auto frames = [&](int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
      Clock::endFrame();
      Clock::update();
      camera.drawMessage();
    }
  };
  // 90 frames of 1/32 s are about 2.8 s, still inside the three seconds; the 12 that follow bring
  // it to about 3.2 s.
  frames(90);
  EXPECT_TRUE(CStarCamera::isTitleShown());
  gl.calls.clear();
  frames(12);
  EXPECT_FALSE(CStarCamera::isTitleShown());
  // The last 12 frames began while the title was still up and may have drawn it, so their calls
  // are dropped before counting.
  gl.calls.clear();
  frames(5);
  EXPECT_EQ(gl.count("drawBitmap"), 0);
  // Switched on again, it shows again.
  camera.activate();
  frames(1);
  // No clearing is needed before this count, since the check above found no drawBitmap in the log.
  EXPECT_GT(gl.count("drawBitmap"), 0);
}

}  // namespace
