// The mission's room loader: room files and the mission's own ROOM blocks
// built into the gameflow screen's room, on a 640 x 480 screen (a recording
// rasterizer as the plug-in), with the hotspots' programs run by the room.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "databuild/FontWriter.h"
#include "databuild/IffWriter.h"
#include "databuild/PropertyWriter.h"
#include "databuild/RoomWriter.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/GL.h"
#include "engine/ui/MenuSound.h"
#include "game/mission/CampaignFixture.h"
#include "support/RecordingGl.h"

namespace {

// This table hands the engine a heap-made RecordingGl as a plain GL pointer, so whoever holds it
// must give it back through destroyGl.
GL* createGl() { return new RecordingGl; }
// The cast back to RecordingGl is valid only because createGl is the one maker of objects in this
// table; change both together.
void destroyGl(GL* gl) { delete static_cast<RecordingGl*>(gl); }
void initGl(const GLServices*) {}
// SetUp passes the address of this table to GL::setTestPlugin, so it lives at namespace scope and
// outlasts every test.
const GL::PluginEntries kPlugin = {initGl, createGl, destroyGl};

// The rooms' loops as the sound layer would make them.
class RecordingSound : public MenuSound {
 public:
  class Loop : public MenuLoop {
   public:
    void start() override {}
  };
  void play(int32_t, int32_t, int32_t, float, float) override {}
  // Only the sample number is kept. Each call makes a new silent loop and this class holds no
  // pointer to it.
  MenuLoop* createLoop(int32_t sample, int32_t, int32_t) override {
    loops.push_back(sample);
    return new Loop;
  }
  // Kept in order of request, so {60, 59} means that the first room's loop was asked for before
  // the second's.
  std::vector<int32_t> loops;
};

// The mission name must match the file that start() writes, mission/m.mis.
constexpr const char* kSeries =
    "program SeriesMain\nmission m.mis\nfunction SeriesMain\n  _Assign_Fi s0, 0\n  MCP_RunMission s0\nend\n";

// Two rooms; the hotspots' programs count their runs in flags.
constexpr const char* kMission = R"(program Main
room r.rm
room b.rm
flags
  long Clicks 0
  long Evaluations 0
  long Hovers 0
  long Fidgets 0
end
function Main
  _Assign_Fi s0, 0
  MS_RunGameflow s0
  MS_Exit
end
function Click
  _Add_FFi Clicks, Clicks, 1
end
function Evaluate
  _Add_FFi Evaluations, Evaluations, 1
end
function Hover
  _Add_FFi Hovers, Hovers, 1
end
function Fidget
  _Add_FFi Fidgets, Fidgets, 1
end
function ToB
  _Assign_Fi s0, b.rm
  GF_LoadRoom s0
end
function ToSecond
  _Assign_Fi s0, 1
  GF_LoadRoom s0
end
function ToNowhere
  _Assign_Fi s0, nowhere.rm
  GF_LoadRoom s0
end
)";

// Corners are fractions of the screen, going round the square from (x0, y0) by way of (x1, y0).
// The id is derived from the name, so a test can compute the same id again with hotspotId.
databuild::HotspotSource square(const char* name, float x0, float y0, float x1, float y1) {
  databuild::HotspotSource hotspot;
  hotspot.id = databuild::hotspotId(name);
  hotspot.vertices = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  return hotspot;
}

// A hotspot with every property: the door, over (80, 60) to (240, 180).
databuild::HotspotSource door() {
  // 0.125 of 640 x 480 gives (80, 60), and 0.375 gives (240, 180).
  databuild::HotspotSource hotspot = square("Door", 0.125f, 0.125f, 0.375f, 0.375f);
  hotspot.label = 2;
  // The four names must be functions of kMission. Tests swap one of them to run another function,
  // such as ToB, or to provoke the fatal report for a missing one.
  hotspot.click = "Click";
  hotspot.evaluate = "Evaluate";
  hotspot.hover = "Hover";
  hotspot.fidget = "Fidget";
  // Resolves to gameflow/spot.iff, which SetUp writes with 12 frames, enough for the highest frame
  // used below, 11.
  hotspot.bitmap = "spot";
  // Two triples of first frame, last frame and mode: idle runs 0 to 3 in mode 1, hover runs 4 to 7
  // in mode 0.
  hotspot.animation = std::array<int32_t, 6>{0, 3, 1, 4, 7, 0};
  // First frame, last frame, mode and delay: frames 8 to 11 in mode 2, with a delay of 5.
  hotspot.fidgetFrames = std::array<int32_t, 4>{8, 11, 2, 5};
  // Frame rate, clickable flag, then the bitmap's x and y. A rate of 8 becomes a frame period of 1
  // / 8 = 0.125.
  hotspot.display = databuild::HotspotDisplay{8, 1, 100, 120};
  return hotspot;
}

databuild::RoomSource roomWith(std::vector<databuild::HotspotSource> hotspots) {
  databuild::RoomSource room;
  // The loader swaps the extension: back.pcx is read from gameflow/back.iff, so no .pcx file has
  // to exist.
  room.background = "back.pcx";
  room.hotspots = std::move(hotspots);
  return room;
}

class CMissionRoomsTest : public CampaignFixture {
 protected:
  void SetUp() override {
    CampaignFixture::SetUp();
    platformOptions.rasterMajor = 2;
    // The plug-in is registered before GL::setup, so that setup works with the recording
    // rasterizer.
    GL::setTestPlugin(&kPlugin);
    GL::setup();
    // The installed sound is a member of the fixture, so TearDown must take it out again before
    // the fixture is destroyed.
    MenuSound::install(&sound);
    writeFont("eurose20");
    write("gameflow/back.iff", databuild::bitmapFile(plainPicture(4, 4, 1)));
    databuild::BitmapSource spot;
    // Twelve frames cover the door's three ranges, 0 to 3, 4 to 7 and 8 to 11.
    for (int i = 0; i < 12; ++i) spot.frames.push_back(plainPicture(2, 2, 2).frames[0]);
    write("gameflow/spot.iff", databuild::bitmapFile(spot));
    // The second room has a background and no hotspots, so a hotspot count of 0 tells a test that
    // the change of rooms took place.
    databuild::RoomSource second;
    second.background = "back.pcx";
    write("mission/b.rm", databuild::roomFile(second));
  }
  void TearDown() override {
    // The base fixture goes first, while the sound and the plug-in are still installed; only then
    // are they taken out.
    CampaignFixture::TearDown();
    MenuSound::install(nullptr);
    GL::setTestPlugin(nullptr);
  }

  void writeFont(const std::string& name) const {
    databuild::RasterFont raster;
    for (int32_t code = 0; code < databuild::kFontFrames; ++code) {
      databuild::GlyphFrame frame;
      frame.width = 6;
      frame.height = 10;
      // One byte per pixel, 6 * 10 = 60, so this number has to follow the width and height above.
      frame.pixels.assign(60, 0);
      raster.frames.push_back(frame);
    }
    write("font/" + name + ".iff", databuild::fontFile(raster));
  }
  // Call this before start(), which does not write r.rm itself. The tests of broken and missing
  // room files build on that.
  void writeRoom(const databuild::RoomSource& room) const { write("mission/r.rm", databuild::roomFile(room)); }
  // The mission, with the hotspots of its first ROOM block, run into its
  // rooms.
  void start(const std::vector<databuild::HotspotSource>& missionHotspots = {}) {
    writeSeries("one", kSeries);
    writeLayout("1 m.mis\n");
    databuild::MissionSource source = databuild::parseMissionText(kMission, "m.mis");
    // The list is indexed by ROOM block, so a single entry gives its hotspots to r.rm. With no
    // hotspots the mission adds nothing to the room.
    if (!missionHotspots.empty()) source.roomObjects = {databuild::hotspotObjects(missionHotspots)};
    write("mission/m.mis", databuild::missionFile(source, "m.mis"));
    // The files must all be written by now. The controller's pointer is not kept; tests reach its
    // work through mission() and room().
    new (MM_HERE) CMcp("one", true);
    // Three updates take the series program into the mission and its gameflow, so that room() can
    // be checked right after start().
    frames(3);
  }
  static CRoom* room() { return Gameflow::getCurrentRoom(); }
  static void post(int32_t type, int32_t code, int32_t x = 0, int32_t y = 0) {
    // The event is filled in after it has been posted, so all its fields must be set before the
    // next frames() call handles it.
    IoWinEvent* event = IoWinManager::postEvent(type);
    event->code = code;
    event->mouseX = x;
    event->mouseY = y;
  }

  // Each test has a fixture of its own, so the list of loops starts empty.
  RecordingSound sound;
};
using CMissionRoomsDeathTest = CMissionRoomsTest;

TEST_F(CMissionRoomsTest, TheRoomFileAndTheMissionsRoomBlockMakeTheRoom) {
  databuild::HotspotSource plain = square("Plain", 0.5f, 0.5f, 0.75f, 0.75f);
  plain.click = "Click";
  writeRoom(roomWith({door(), plain}));
  start({square("Extra", 0.0f, 0.875f, 1.0f, 1.0f)});
  ASSERT_NE(room(), nullptr);
  ASSERT_NE(room()->getBackground(), nullptr);
  EXPECT_EQ(room()->getBackground()->getFrameCount(), 1);
  // One loop only: adding the mission's hotspots to the room does not ask for its sound again.
  EXPECT_EQ(sound.loops, (std::vector<int32_t>{60}));
  // Two hotspots from the room file and one from the mission's block.
  ASSERT_EQ(room()->getHotspotCount(), 3);

  // The room file's hotspots first, in order, then the mission's.
  const int32_t ids[] = {databuild::hotspotId("Door"), databuild::hotspotId("Plain"), databuild::hotspotId("Extra")};
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(room()->getHotspot(i)->getId(), ids[i]) << i;

  // Vertices are fractions of the screen.
  const CHotspot* first = room()->getHotspot(0);
  ASSERT_EQ(first->getVertexCount(), 4);
  EXPECT_EQ((std::vector<int32_t>{first->getMinX(), first->getMinY(), first->getMaxX(), first->getMaxY()}),
            (std::vector<int32_t>{80, 60, 240, 180}));
  // The mission's hotspots are scaled like the file's: 0.875 * 480 = 420 for the top edge, and 1.0
  // reaches the full 640 and 480.
  const CHotspot* extra = room()->getHotspot(2);
  EXPECT_EQ((std::vector<int32_t>{extra->getMinX(), extra->getMinY(), extra->getMaxX(), extra->getMaxY()}),
            (std::vector<int32_t>{0, 420, 640, 480}));

  // Every property of the door.
  EXPECT_EQ(first->getTextId(), 2);
  EXPECT_EQ(first->getFrameRate(), 8);
  EXPECT_FLOAT_EQ(first->getFramePeriod(), 0.125f);
  EXPECT_TRUE(first->isClickable());
  EXPECT_EQ(first->getBitmapX(), 100);
  EXPECT_EQ(first->getBitmapY(), 120);
  ASSERT_NE(first->getBitmap(), nullptr);
  EXPECT_EQ(first->getBitmap()->getFrameCount(), 12);
  EXPECT_EQ((std::vector<int32_t>{first->getIdleAnimation().first, first->getIdleAnimation().last,
                                  first->getIdleAnimation().mode, first->getHoverAnimation().first,
                                  first->getHoverAnimation().last, first->getHoverAnimation().mode}),
            (std::vector<int32_t>{0, 3, 1, 4, 7, 0}));
  EXPECT_EQ(first->getFidget().first, 8);
  EXPECT_EQ(first->getFidget().last, 11);
  EXPECT_EQ(first->getFidget().mode, 2);
  EXPECT_FLOAT_EQ(first->getFidget().delay, 5.0f);
  // Each program must point back at its own hotspot and at the mission, besides having code to
  // run.
  for (CHotspot::Program which : {CHotspot::kEvaluate, CHotspot::kClick, CHotspot::kFidget, CHotspot::kHover}) {
    const CGFProgram* program = CGFProgram::of(first->getProgram(which));
    ASSERT_NE(program, nullptr);
    EXPECT_TRUE(program->hasCode()) << which;
    EXPECT_EQ(program->getHotspot(), first);
    EXPECT_EQ(program->getMission(), mission());
  }

  // Without the display property a hotspot cannot be clicked and does not
  // animate, though it has its programs.
  const CHotspot* second = room()->getHotspot(1);
  EXPECT_FALSE(second->isClickable());
  EXPECT_EQ(second->getFrameRate(), 0);
  EXPECT_EQ(second->getFramePeriod(), 0.0f);
  EXPECT_EQ(second->getBitmap(), nullptr);
  EXPECT_TRUE(CGFProgram::of(second->getProgram(CHotspot::kClick))->hasCode());
  // A program that was not named still has its object, so of() gives a pointer here and only
  // hasCode() tells the two apart.
  EXPECT_FALSE(CGFProgram::of(second->getProgram(CHotspot::kHover))->hasCode());
}

TEST_F(CMissionRoomsTest, TheRoomRunsTheFourPrograms) {
  writeRoom(roomWith({door()}));
  start();
  ASSERT_NE(room(), nullptr);
  // The pointer starts in the middle, away from the door: evaluate and
  // fidget run every step.
  frames(2);
  // Only the sign is tested, because these programs run once per step and their exact number
  // depends on the steps taken.
  EXPECT_GT(flag("Evaluations"), 0);
  EXPECT_GT(flag("Fidgets"), 0);
  EXPECT_EQ(flag("Hovers"), 0);
  // Over the door: hover; a click there: click.
  post(IWE_MOUSE_MOVED, 0, 160, 120);
  frames(2);
  EXPECT_GT(flag("Hovers"), 0);
  EXPECT_EQ(flag("Clicks"), 0);
  // (160, 120) is the centre of the door, between 80 and 240 across and 60 and 180 down.
  post(IWE_BUTTON_DOWN, 0, 160, 120);
  frames(2);
  // Exact, unlike the other counters: one button press must run the click program once, even over
  // two frames.
  EXPECT_EQ(flag("Clicks"), 1);
}

// GF_LoadRoom names the room by its file name's CRC (ToB); a value that
// names no room is an index (ToSecond).
class LoadRoomTest : public CMissionRoomsTest, public testing::WithParamInterface<const char*> {};

TEST_P(LoadRoomTest, FindsTheRoomByItsNamesCrcOrIndex) {
  databuild::HotspotSource hotspot = door();
  // The door's click program is the only thing that differs between the two values.
  hotspot.click = GetParam();
  writeRoom(roomWith({hotspot}));
  start();
  ASSERT_NE(room(), nullptr);
  clickHotspot("Door");
  // The mission and the gameflow each keep a room index, and both have to move to 1.
  EXPECT_EQ(mission()->getCurrentRoom(), 1);
  EXPECT_EQ(Gameflow::getRoomIndex(), 1);
  EXPECT_STREQ(Gameflow::getRoomName(), "b.rm");
  ASSERT_NE(room(), nullptr);
  EXPECT_EQ(room()->getHotspotCount(), 0);
  // Room 0 looped sample 60, room 1 loops 59.
  EXPECT_EQ(sound.loops, (std::vector<int32_t>{60, 59}));
}

// The parameter becomes the end of the test's name, so it must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Values, LoadRoomTest, testing::Values("ToB", "ToSecond"),
                         [](const auto& info) { return std::string(info.param); });

TEST_F(CMissionRoomsDeathTest, GfLoadRoomOfAnUnknownNameIsTheChangeOfRoomsFatal) {
  databuild::HotspotSource hotspot = door();
  hotspot.click = "ToNowhere";
  writeRoom(roomWith({hotspot}));
  start();
  // The statement runs in a child process. If no fatal report comes, exit code 0 ends the child
  // and the expected code 1 fails the test. The pattern allows a minus sign because the name's CRC
  // is printed as a signed number.
  EXPECT_EXIT(
      {
        clickHotspot("Door");
        std::exit(0);
      },
      testing::ExitedWithCode(1), "CMission::changeRoom - Tried to change to room -?[0-9]+ that does not exist!");
}

// Broken room files: each ends in its fatal report.
struct BrokenRoomCase {
  const char* name;
  // A function rather than the bytes, so that a file is built only when its case runs.
  std::vector<uint8_t> (*file)();
  const char* message;
};

// BACK sits directly in FORM ROOM, with no FORM MED_ around it.
std::vector<uint8_t> noMedia() {
  databuild::IffForm form("ROOM");
  form.chunk("BACK").str("back.pcx");
  return form.bytes();
}
// The hotspot keeps the media form filled, so that the background is all that is lacking.
std::vector<uint8_t> noBackground() {
  databuild::RoomSource room;
  room.hotspots.push_back(door());
  return databuild::roomFile(room);
}
// The loader needs an extension to replace, so a bare name is refused before any bitmap is looked
// for.
std::vector<uint8_t> backgroundWithoutDot() {
  databuild::RoomSource room;
  room.background = "back";
  return databuild::roomFile(room);
}
std::vector<uint8_t> unterminatedBackground() {
  databuild::IffForm form("MED_");
  // Exactly the 8 characters of the name; str() would have added the NUL that the reader looks
  // for.
  form.chunk("BACK").raw("back.pcx", 8);
  return form.bytes();
}
std::vector<uint8_t> missingBitmap() {
  databuild::RoomSource room;
  room.background = "absent.pcx";
  return databuild::roomFile(room);
}
std::vector<uint8_t> tooManyVertices() {
  databuild::HotspotSource hotspot = door();
  // Overrides the count that is written, while the chunk still holds four corners: five pairs of
  // floats need 40 bytes, and there are 32.
  hotspot.vertexCount = 5;
  return databuild::roomFile(roomWith({hotspot}));
}
std::vector<uint8_t> negativeVertexCount() {
  databuild::HotspotSource hotspot = door();
  // A count below zero would pass a test that looks only for too many, so it has a case of its
  // own.
  hotspot.vertexCount = -1;
  return databuild::roomFile(roomWith({hotspot}));
}
// A hotspot form with only the blocks given.
std::vector<uint8_t> hotspotOf(bool common, bool list) {
  databuild::IffForm media("MED_");
  media.chunk("BACK").str("back.pcx");
  databuild::IffForm& spot = media.form("OBJS").form("SPOT");
  // A sound chunk in itself: id 1, then three corners (0, 0), (1, 0) and (0, 1). The missing
  // property list is then the only cause of the report.
  if (common) spot.chunk("COMN").i32(1).i32(3).f32(0).f32(0).f32(1).f32(0).f32(0).f32(1);
  if (list) databuild::propertyList(spot, 0);
  return media.bytes();
}
std::vector<uint8_t> noCommon() { return hotspotOf(false, true); }
std::vector<uint8_t> noPropertyList() { return hotspotOf(true, false); }
std::vector<uint8_t> seventeenHotspots() {
  // Seventeen copies of the door show that 17 is too many; the case does not pin down the exact
  // limit.
  return databuild::roomFile(roomWith(std::vector<databuild::HotspotSource>(17, door())));
}
std::vector<uint8_t> missingHotspotBitmap() {
  databuild::HotspotSource hotspot = door();
  // Hotspot bitmaps are named without an extension, unlike backgrounds, but are looked for in the
  // same gameflow folder.
  hotspot.bitmap = "absent";
  return databuild::roomFile(roomWith({hotspot}));
}
std::vector<uint8_t> missingFunction() {
  databuild::HotspotSource hotspot = door();
  hotspot.hover = "NoSuchFunction";
  return databuild::roomFile(roomWith({hotspot}));
}

class BrokenRoomTest : public CMissionRoomsTest, public testing::WithParamInterface<BrokenRoomCase> {};

TEST_P(BrokenRoomTest, IsFatal) {
  // Written in the parent process. start() leaves r.rm alone, so the child loads the broken file.
  write("mission/r.rm", GetParam().file());
  EXPECT_EXIT(
      {
        start();
        std::exit(0);
      },
      testing::ExitedWithCode(1), GetParam().message);
}

// The messages are regular expressions, hence the escaped brackets. The bare dot in
// gameflow.absent.iff matches whichever path separator is printed.
INSTANTIATE_TEST_SUITE_P(
    Table, BrokenRoomTest,
    testing::Values(
        BrokenRoomCase{"noMedia", noMedia, "CMission::load_room \\(r.rm\\) - no FORM MED_ \\(at .*r.rm"},
        BrokenRoomCase{"noBackground", noBackground, "CMission::load_room \\(r.rm\\) - no BACK chunk \\(at .*MED_"},
        BrokenRoomCase{"backgroundWithoutDot", backgroundWithoutDot,
                       "CMission::load_room \\(r.rm\\) - the background name has no extension \\(at .*MED_/BACK"},
        BrokenRoomCase{"unterminatedBackground", unterminatedBackground, "Iff::readString.*MED_/BACK"},
        BrokenRoomCase{"missingBitmap", missingBitmap, "gameflow.absent.iff' not found"},
        BrokenRoomCase{"tooManyVertices", tooManyVertices,
                       "CMission::loadHotspots \\(r.rm\\) - the hotspot's vertex count does not fit its COMN chunk "
                       "\\(at .*OBJS/SPOT/COMN"},
        BrokenRoomCase{"negativeVertexCount", negativeVertexCount,
                       "CMission::loadHotspots \\(r.rm\\) - the hotspot's vertex count does not fit"},
        BrokenRoomCase{"noCommon", noCommon, "CMission::loadHotspots \\(r.rm\\) - a hotspot has no COMN chunk"},
        BrokenRoomCase{"noPropertyList", noPropertyList,
                       "CMission::loadHotspots \\(r.rm\\) - a hotspot has no FORM PLST after its COMN chunk"},
        BrokenRoomCase{"seventeenHotspots", seventeenHotspots, "CRoom::addHotspot - too many hotspots!"},
        BrokenRoomCase{"missingHotspotBitmap", missingHotspotBitmap, "gameflow.absent.iff' not found"},
        BrokenRoomCase{"missingFunction", missingFunction, "Function [0-9a-f]+ \\(NoSuchFunction\\) not found"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CMissionRoomsDeathTest, ARoomNameThatDoesNotEndInItsChunkIsFatal) {
  writeSeries("one", kSeries);
  writeLayout("1 m.mis\n");
  std::vector<uint8_t> bytes =
      databuild::missionFile(databuild::parseMissionText(kMission, "m.mis"), "m.mis");
  const std::string tag = "ID__";
  // The search finds the first ID__ in the file, which the expected path places in the mission's
  // first ROOM block.
  const auto at = std::search(bytes.begin(), bytes.end(), tag.begin(), tag.end());
  ASSERT_NE(at, bytes.end());
  // The four bytes after the tag are the chunk's length, highest byte first.
  const size_t length = size_t(at[4]) << 24 | size_t(at[5]) << 16 | size_t(at[6]) << 8 | size_t(at[7]);
  // The data begins 8 bytes after the tag's start. For "r.rm" with its NUL the length is 5, so the
  // byte changed is at[12].
  at[8 + length - 1] = 'x';  // the NUL
  // The test does the work of start() by hand, because start() would write an intact mission over
  // these bytes.
  write("mission/m.mis", bytes);
  EXPECT_EXIT(
      {
        new (MM_HERE) CMcp("one", true);
        frames(3);
        std::exit(0);
      },
      testing::ExitedWithCode(1), "Iff::readString.*MISN/ROOM/ID__");
}

// No writeRoom() call comes before start(), so the mission names a file that does not exist.
TEST_F(CMissionRoomsDeathTest, AMissingRoomFileIsFatal) {
  EXPECT_EXIT(
      {
        start();
        std::exit(0);
      },
      testing::ExitedWithCode(1), "mission.r.rm' not found");
}

}  // namespace
