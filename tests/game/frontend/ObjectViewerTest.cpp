// The viewer objects (VIEWOBJ read and checked, models with their parts on
// the hardpoints) and the object viewer over the demo's menu and lists:
// stepping through the entries both ways, the turn buttons with and
// without continuous turning, the zoom limits, the lights' sliders, the
// spotlight's corners and the empty and broken lists.
#include "game/frontend/ObjectViewer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "engine/engine/Iff.h"
#include "engine/graphics/GL.h"
#include "engine/graphics/Light.h"
#include "engine/graphics/Object.h"
#include "engine/ui/MenuResource.h"
#include "engine/ui/MenuSliderBar.h"
#include "game/frontend/ViewerFixture.h"

namespace {

using databuild::ViewerEntrySource;
using databuild::ViewerObjectSource;

// Menu clicks are stood in for by sendEvent with the id a button would send. Most tests build a
// viewer with new over the lists the fixture has written and read its getters afterwards. A test
// that needs another list writes the file first, since the lists are read by load() or by the
// viewer's constructor.
class ObjectViewerTest : public ViewerFixture {
 protected:
  // Fires the id, then runs frames updates.
  static void hold(ObjectViewer* viewer, int32_t id, int32_t frames) {
    // The id goes out once, not once a frame: it sets a speed that the following updates go on
    // applying until another id changes it.
    viewer->sendEvent(id, nullptr);
    for (int32_t i = 0; i < frames; ++i) viewer->update();
  }
};
using ObjectViewerDeathTest = ObjectViewerTest;

TEST_F(ObjectViewerTest, TheListHoldsEveryObjectWithItsParts) {
  ASSERT_EQ(CViewerObjectManager::getCount(), 14);
  // find answers null for a number that is not in the list, as for 5 below, while
  // createViewerObject ends the program for one.
  const CViewerObjectManager::Record* lancer = CViewerObjectManager::find(27);
  ASSERT_NE(lancer, nullptr);
  EXPECT_EQ(lancer->appearance, "lancer");
  ASSERT_EQ(lancer->children.size(), 6u);
  EXPECT_EQ(lancer->children[2].appearance, "lancerarm");
  EXPECT_EQ(lancer->children[2].hardpoint, "arm1");
  EXPECT_TRUE(CViewerObjectManager::find(6)->children.size() == 1);
  EXPECT_EQ(CViewerObjectManager::find(5), nullptr);
}

// Parts sit on the hardpoint of their name; a part whose hardpoint the hull
// lacks stays at the hull's origin.
TEST_F(ObjectViewerTest, AModelCarriesItsPartsOnTheHardpoints) {
  // This replaces the demo's list by a single object, and load() has to run again before
  // createViewerObject can find it. The third part names a hardpoint the hull does not have.
  writeObjects({{1, "fighter1", {{"enginepod", "pod_left"}, {"enginepod", "pod_right"}, {"radardish", "none"}}}});
  CViewerObjectManager::load();
  Object* model = CViewerObjectManager::createViewerObject(1);
  ASSERT_NE(model, nullptr);
  ASSERT_EQ(model->getChildCount(), 3);
  struct Case {
    int32_t child;  // children are listed newest first
    float x, y, z;
  };
  // Newest first means that the indices run against the order written above: child 2 is the pod on
  // pod_left at x = -5, child 1 the one on pod_right at x = 5, and child 0 the radar dish left at
  // the origin.
  const Case cases[] = {{2, -5.0f, 0.0f, -2.0f}, {1, 5.0f, 0.0f, -2.0f}, {0, 0.0f, 0.0f, 0.0f}};
  for (const Case& c : cases) {
    Vector at;
    model->getChild(c.child)->getLocal().getPosition(at);
    EXPECT_FLOAT_EQ(at.x, c.x) << c.child;
    EXPECT_FLOAT_EQ(at.y, c.y) << c.child;
    EXPECT_FLOAT_EQ(at.z, c.z) << c.child;
  }
  // The viewer measures its camera distance in radii, so a model with a radius of zero would leave
  // it no room to zoom.
  EXPECT_GT(model->getRadius(), 0.0f);
  delete model;
}

// EXPECT_EXIT runs its statement in a child process and matches the message as a regular
// expression against stderr, so a failing load never touches the list held by the test itself.
// googletest runs suites whose names end in DeathTest before the others.
TEST_F(ObjectViewerDeathTest, BrokenViewerObjectListsAreFatal) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* message;
  };
  databuild::IffForm shortData("LIST");
  // The object's number takes four bytes and the chunk holds two, which is what the expected
  // message counts.
  shortData.form("OBJ ").chunk("DATA").i16(3);
  databuild::IffForm noName("LIST");
  // The number is complete but the chunk ends right behind it, so not even an empty name is there.
  noName.form("OBJ ").chunk("DATA").i32(3);
  databuild::IffForm unterminated("LIST");
  // Three letters fill the chunk to its end without a terminator. The message expected for this
  // case is empty, which matches any output, so just the exit code is checked.
  unterminated.form("OBJ ").chunk("DATA").i32(3).raw("abc", 3);
  databuild::IffForm noData("LIST");
  noData.form("OBJ ").chunk("INFO").i32(3);
  databuild::IffForm childWithoutHardpoint("LIST");
  databuild::IffForm& object = childWithoutHardpoint.form("OBJ ");
  object.chunk("DATA").i32(3).str("raider");
  // The child's chunk ends after the appearance name. A child needs two strings, the appearance
  // and the hardpoint.
  object.form("CHLD").chunk("DATA").str("boosterpack");
  const Case cases[] = {
      {"no FORM LIST", databuild::IffForm("LSTX").bytes(), "no FORM LIST"},
      {"short DATA", shortData.bytes(), "CHUNK DATA of 2 bytes, at least 4 needed"},
      {"no appearance name", noName.bytes(), "appearance name missing"},
      {"a name without its NUL", unterminated.bytes(), ""},
      {"no DATA", noData.bytes(), "object without CHUNK DATA"},
      {"a child without its hardpoint", childWithoutHardpoint.bytes(), "child hardpoint name missing"},
      {"a number twice", databuild::viewObjectsFile({{3, "raider", {}}, {3, "lancer", {}}}), "object 3 given twice"},
  };
  for (const Case& c : cases) {
    write("game/viewobj.iff", c.bytes);
    EXPECT_EXIT(CViewerObjectManager::load(), testing::ExitedWithCode(1), c.message) << c.name;
  }
  // The list in memory is still the one from before the loop, because the loads above ran in child
  // processes. Object 99 is not in it.
  EXPECT_EXIT(CViewerObjectManager::createViewerObject(99), testing::ExitedWithCode(1),
              "CViewerObjectManager::createViewerObject object 99 not found");
}

TEST_F(ObjectViewerTest, StepsWrapAndZoomStaysWithinItsRadii) {
  struct Wrap {
    int32_t index, count, result;
  };
  // With 4 entries, index 4 becomes 0 and -1 becomes 3. With a single entry both directions stay
  // at 0, and a count of 0 also gives 0, where a plain remainder would divide by zero.
  const Wrap wraps[] = {{0, 4, 0}, {2, 4, 2}, {4, 4, 0}, {-1, 4, 3}, {-1, 1, 0}, {1, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
  for (const Wrap& w : wraps) EXPECT_EQ(ObjectViewer::wrapIndex(w.index, w.count), w.result) << w.index << "/" << w.count;
  struct Zoom {
    float distance, speed, radius, result;
  };
  // The result is distance plus speed, held between one and five radii. With radius 2 that is 2 to
  // 10: 2.5 - 1 = 1.5 is raised to 2, and 9.5 + 1 = 10.5 is lowered to 10.
  const Zoom zooms[] = {{6.0f, -1.0f, 2.0f, 5.0f}, {2.5f, -1.0f, 2.0f, 2.0f}, {2.0f, -1.0f, 2.0f, 2.0f},
                        {9.5f, 1.0f, 2.0f, 10.0f}, {10.0f, 1.0f, 2.0f, 10.0f}, {6.0f, 0.0f, 2.0f, 6.0f}};
  for (const Zoom& z : zooms)
    EXPECT_FLOAT_EQ(ObjectViewer::zoomedDistance(z.distance, z.speed, z.radius), z.result) << z.distance << " " << z.speed;
  // A quarter of pi, 45 degrees in radians.
  constexpr float q = 0.7853982f;
  struct Spot {
    int32_t quadrant, position;
    float yaw, pitch;
  };
  // Position 0 keeps yaw and pitch at plus or minus q. Position 1 turns the yaw to pi minus its
  // value and leaves the pitch alone: q becomes 3q, and -q becomes 5q.
  const Spot spots[] = {{0, 0, q, q},       {1, 0, -q, q},       {2, 0, -q, -q},      {3, 0, q, -q},
                        {0, 1, 3 * q, q},   {1, 1, 5 * q, q},    {2, 1, 5 * q, -q},   {3, 1, 3 * q, -q}};
  for (const Spot& s : spots) {
    float yaw = 0.0f;
    float pitch = 0.0f;
    ObjectViewer::spotlightAngles(s.quadrant, s.position, &yaw, &pitch);
    EXPECT_FLOAT_EQ(yaw, s.yaw) << s.quadrant << "/" << s.position;
    EXPECT_FLOAT_EQ(pitch, s.pitch) << s.quadrant << "/" << s.position;
  }
}

TEST_F(ObjectViewerTest, TheViewerStepsThroughItsEntries) {
  // Kept to compare at the end, since the viewer changes the cursor mode while it is open and its
  // destructor has to put the old one back.
  const int32_t cursor = Wind::cursorMode();
  // The constructor puts the viewer on the window stack itself, as the next check shows, and
  // builds the first entry's model at once.
  auto* viewer = new (MM_HERE) ObjectViewer;
  EXPECT_EQ(IoWinManager::stackTop(), viewer);
  EXPECT_EQ(Wind::cursorMode(), 3);
  ASSERT_EQ(viewer->getEntryCount(), 4);
  EXPECT_EQ(viewer->getCurrentEntry(), 0);
  ASSERT_NE(viewer->getShownObject(), nullptr);
  const float radius = viewer->getShownObject()->getRadius();
  // Three radii lies midway between the zoom limits of one and five.
  EXPECT_FLOAT_EQ(viewer->getCameraDistance(), 3.0f * radius);
  const std::vector<int32_t> weapons = {1, 1};
  EXPECT_EQ(viewer->getEntry(0)->weapons, weapons);
  EXPECT_EQ(viewer->getEntry(3)->statTexts, (std::vector<int32_t>{13, 14, 15}));

  viewer->sendEvent(2, nullptr);  // previous on entry 0: the last
  EXPECT_EQ(viewer->getCurrentEntry(), 3);
  ASSERT_NE(viewer->getShownObject(), nullptr);
  viewer->sendEvent(1, nullptr);  // next past the last: the first
  EXPECT_EQ(viewer->getCurrentEntry(), 0);
  viewer->sendEvent(1, nullptr);
  EXPECT_EQ(viewer->getCurrentEntry(), 1);

  // Id 3 shows the statistics and id 4 hides them. An update and a draw run in between so that a
  // frame with the text visible is covered too.
  viewer->sendEvent(3, nullptr);
  EXPECT_TRUE(viewer->statisticsShown());
  viewer->update();
  viewer->draw();
  viewer->sendEvent(4, nullptr);
  EXPECT_FALSE(viewer->statisticsShown());
  delete viewer;
  EXPECT_EQ(Wind::cursorMode(), cursor);
}

// The entry's statistics texts, one a line, from one character inside the
// model's window (20, 50): the glyphs the viewer adds when they are shown.
TEST_F(ObjectViewerTest, StatisticsAreWrittenInsideTheModelsWindow) {
  auto* viewer = new (MM_HERE) ObjectViewer;
  viewer->update();
  // The recorded calls are cleared before drawing, so the answer holds one frame. Points are kept
  // in a vector with their repeats, because two glyphs may share a position. The scan skips the
  // call's first argument and reads the two numbers after it.
  const auto glyphs = [this, viewer]() {
    gl.calls.clear();
    viewer->draw();
    std::vector<std::pair<int, int>> at;
    for (const std::string& call : gl.calls) {
      int x = 0, y = 0;
      if (call.rfind("drawBitmap", 0) == 0 && std::sscanf(call.c_str(), "drawBitmap %*s %d %d", &x, &y) == 2)
        at.emplace_back(x, y);
    }
    return at;
  };
  const std::vector<std::pair<int, int>> hidden = glyphs();
  viewer->sendEvent(3, nullptr);
  std::vector<std::pair<int, int>> shown = glyphs();
  // Takes one matching point out of the second frame for each glyph of the first. What is left are
  // the glyphs the statistics added; dropping every equal point instead could lose a new glyph
  // drawn over an old one.
  for (const auto& point : hidden) {
    auto found = std::find(shown.begin(), shown.end(), point);
    if (found != shown.end()) shown.erase(found);
  }
  // "ViewerStats 1" to "ViewerStats 3": 12 glyphs on each of 3 lines (the
  // space only moves the pen).
  ASSERT_EQ(shown.size(), 36u);
  // A set reduces the 12 equal heights of a line to one value, so three values mean three lines.
  std::set<int> lines;
  int left = 640;
  for (const auto& [x, y] : shown) {
    lines.insert(y);
    left = std::min(left, x);
  }
  EXPECT_EQ(lines, (std::set<int>{50 + kGlyphHeight, 50 + 2 * kGlyphHeight, 50 + 3 * kGlyphHeight}));
  EXPECT_EQ(left, 20 + kGlyphWidth);
}

TEST_F(ObjectViewerTest, ZoomStopsAtOneAndFiveRadii) {
  auto* viewer = new (MM_HERE) ObjectViewer;
  const float radius = viewer->getShownObject()->getRadius();
  // The camera starts at 3 radii and moves half a radius per update, so it reaches 1 radius after
  // 4 of the 10 updates. The other 6 must not carry it further, although the speed itself stays at
  // -0.5 radii.
  hold(viewer, 630, 10);
  EXPECT_FLOAT_EQ(viewer->getZoomSpeed(), -0.5f * radius);
  EXPECT_FLOAT_EQ(viewer->getCameraDistance(), radius);
  // Turning round at the stop works at once: 1 + 3 * 0.5 = 2.5 radii.
  hold(viewer, 631, 3);
  EXPECT_FLOAT_EQ(viewer->getCameraDistance(), 2.5f * radius);
  // The far stop is 2.5 radii away, which 5 of the 20 updates cover.
  hold(viewer, 631, 20);
  EXPECT_FLOAT_EQ(viewer->getCameraDistance(), 5.0f * radius);
  hold(viewer, 632, 5);
  EXPECT_FLOAT_EQ(viewer->getCameraDistance(), 5.0f * radius);
}

// A release stops the turn of its own direction unless the turn is
// continuous (id 640 flips the three continuous integers of the demo menu).
TEST_F(ObjectViewerTest, TurnsStopOnReleaseUnlessContinuous) {
  auto* viewer = new (MM_HERE) ObjectViewer;
  struct Case {
    const char* name;
    bool continuous;
    int32_t press, release;
    // A pointer to the getter lets each row name the axis it checks.
    float (ObjectViewer::*speed)() const;
    float after;
  };
  // The third row pairs a right turn with the left button's release: 602 sets -0.05, and 220
  // belongs to the other direction, so the speed must survive. The continuous rows send the
  // matching release and still expect the full speed.
  const Case cases[] = {
      {"yaw left released", false, 601, 220, &ObjectViewer::getYawSpeed, 0.0f},
      {"yaw right released", false, 602, 230, &ObjectViewer::getYawSpeed, 0.0f},
      {"yaw right, the left release", false, 602, 220, &ObjectViewer::getYawSpeed, -0.05f},
      {"pitch up released", false, 611, 250, &ObjectViewer::getPitchSpeed, 0.0f},
      {"pitch down released", false, 612, 260, &ObjectViewer::getPitchSpeed, 0.0f},
      {"roll left released", false, 621, 280, &ObjectViewer::getRollSpeed, 0.0f},
      {"roll right released", false, 622, 290, &ObjectViewer::getRollSpeed, 0.0f},
      {"continuous yaw", true, 601, 220, &ObjectViewer::getYawSpeed, 0.05f},
      {"continuous pitch", true, 612, 260, &ObjectViewer::getPitchSpeed, -0.05f},
      {"continuous roll", true, 623, 280, &ObjectViewer::getRollSpeed, 0.05f},
  };
  // Reading one of the three integers is enough, because id 640 flips them together.
  MenuResourceInteger* continuous = viewer->findSharedInt("continuousYaw");
  for (const Case& c : cases) {
    // One viewer serves all the cases, so the setting carries over from the row before and is
    // flipped just when it differs from what the row needs.
    if ((continuous->getValue() != 0) != c.continuous) viewer->sendEvent(640, nullptr);
    viewer->sendEvent(c.press, nullptr);
    viewer->sendEvent(c.release, nullptr);
    EXPECT_FLOAT_EQ((viewer->*c.speed)(), c.after) << c.name;
    // Stops yaw, pitch and roll. Rows that leave an axis turning would otherwise pass their speed
    // on to the next row.
    viewer->sendEvent(600, nullptr);
    viewer->sendEvent(610, nullptr);
    viewer->sendEvent(620, nullptr);
    EXPECT_EQ(viewer->getYawSpeed() + viewer->getPitchSpeed() + viewer->getRollSpeed(), 0.0f) << c.name;
  }
}

TEST_F(ObjectViewerTest, SlidersSetTheLightsAndMoveAsOneWhenLinked) {
  auto* viewer = new (MM_HERE) ObjectViewer;
  // The start value of the link depends on the pixel format: the colours move together when
  // capabilities[1] is 0.
  EXPECT_EQ(viewer->coloursLinked(), GL::getPixelFormat().capabilities[1] == 0);
  // Sliders 0 to 2 belong to the ambient light and start at 0.2, sliders 3 to 5 belong to the
  // spotlight and start at 0.75.
  for (int32_t i = 0; i < ObjectViewer::kSliderCount; ++i)
    EXPECT_FLOAT_EQ(viewer->getSlider(i)->getPosition(), i < 3 ? 0.2f : 0.75f) << i;

  // Set explicitly, so that the following numbers do not depend on the pixel format.
  viewer->setColoursLinked(false);
  viewer->getSlider(0)->setPosition(0.5f);
  viewer->sendEvent(700, nullptr);
  viewer->getSlider(5)->setPosition(0.25f);
  viewer->sendEvent(725, nullptr);
  viewer->update();
  const float* ambient = viewer->getAmbientColor();
  EXPECT_FLOAT_EQ(ambient[0], 0.5f);
  EXPECT_FLOAT_EQ(ambient[1], 0.2f);
  // The fourth value is the mean of the three colours: (0.5 + 0.2 + 0.2) / 3 = 0.3.
  EXPECT_FLOAT_EQ(ambient[3], 0.3f);
  EXPECT_FLOAT_EQ(viewer->getSpotColor()[2], 0.25f);

  viewer->setColoursLinked(true);
  viewer->getSlider(4)->setPosition(0.4f);
  viewer->sendEvent(720, nullptr);
  viewer->update();
  // Moving slider 4 takes 3 and 5 along, and slider 5 loses the 0.25 it was given above. The link
  // stays within one light: ambient slider 1 keeps its 0.2.
  for (int32_t i = 3; i < 6; ++i) EXPECT_FLOAT_EQ(viewer->getSlider(i)->getPosition(), 0.4f) << i;
  EXPECT_FLOAT_EQ(viewer->getSlider(1)->getPosition(), 0.2f);
  EXPECT_FLOAT_EQ(viewer->getSpotColor()[3], 0.4f);
}

TEST_F(ObjectViewerTest, AnEmptyListShowsNothingAndStepsNowhere) {
  // Written before the viewer is built, since the constructor reads the file.
  write("gameflow/viewer.iff", databuild::viewerFile({}));
  auto* viewer = new (MM_HERE) ObjectViewer;
  EXPECT_EQ(viewer->getEntryCount(), 0);
  EXPECT_EQ(viewer->getShownObject(), nullptr);
  // Next, previous twice and both zoom directions. Without a model there is no radius to measure
  // by, so the distance is checked for staying a finite number.
  for (int32_t id : {1, 2, 2, 631, 630}) {
    viewer->sendEvent(id, nullptr);
    viewer->update();
    EXPECT_EQ(viewer->getCurrentEntry(), 0) << id;
    EXPECT_TRUE(std::isfinite(viewer->getCameraDistance())) << id;
  }
  // Asks for the statistics while there is no entry to take texts from; the draw has to get
  // through that.
  viewer->sendEvent(3, nullptr);
  viewer->draw();
}

TEST_F(ObjectViewerTest, EscapeCloseAndShutdown) {
  struct Case {
    const char* name;
    int32_t type, code;
    IoWinResult result;
  };
  const Case cases[] = {{"Escape", IWE_KEY_DOWN, ObjectViewer::kKeyEscape, IWR_DELETE_STOP},
                        {"shutdown", IWE_SHUTDOWN, 0, IWR_DELETE_PASS},
                        {"another key", IWE_KEY_DOWN, 30, IWR_HANDLED}};
  // A deleting answer is a request to the caller. send does not carry it out, so each viewer is
  // deleted here whatever it answered.
  for (const Case& c : cases) {
    auto* viewer = new (MM_HERE) ObjectViewer;
    EXPECT_EQ(send(viewer, c.type, c.code), c.result) << c.name;
    delete viewer;
  }
  auto* viewer = new (MM_HERE) ObjectViewer;
  // 9999 does not close the viewer on the spot: the next event, here a mere mouse move, is
  // answered with the request to delete.
  viewer->sendEvent(9999, nullptr);
  EXPECT_EQ(send(viewer, IWE_MOUSE_MOVED), IWR_DELETE_PASS);
}

TEST_F(ObjectViewerDeathTest, BrokenViewerListsAreFatal) {
  databuild::IffForm shortData("LIST");
  // Holds the first of the two four-byte numbers an entry needs.
  shortData.form("OBJ ").chunk("DATA").i32(16);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* message;
  };
  // In the first row entry 0 names object 16 and the second entry names 99. Building the viewer
  // already fails, so objects are created for later entries too and not just for the one shown
  // first.
  const Case cases[] = {
      {"an object VIEWOBJ lacks", databuild::viewerFile({{16, 0, {}, {}}, {99, 1, {}, {}}}),
       "CViewerObjectManager::createViewerObject object 99 not found"},
      {"short DATA", shortData.bytes(), "VIEWER CHUNK DATA of 4 bytes, 8 needed"},
      {"no FORM LIST", databuild::IffForm("OBJ ").bytes(), "VIEWER has no FORM LIST"},
  };
  for (const Case& c : cases) {
    write("gameflow/viewer.iff", c.bytes);
    EXPECT_EXIT(new (MM_HERE) ObjectViewer, testing::ExitedWithCode(1), c.message) << c.name;
  }
}

}  // namespace
