/*
 * Paints the two rooms' backgrounds and the hotspots' beacons from simple shapes, and builds the
 * room files that make the painted things clickable. The pixel boxes near the top tie both halves
 * together: the painters draw from them and boxHotspot turns the same numbers into click areas.
 * Control starts in addDemoRooms, which asks demoRoomFiles for the finished bytes and moves them
 * into the archive. Nothing is kept between calls, so each call of demoRoomFiles paints the
 * pictures again.
 */
#include "databuild/DemoRooms.h"

#include <cmath>

#include "databuild/BitmapWriter.h"
#include "databuild/IndexedCanvas.h"

namespace databuild {

namespace {

// Both the canvas size and the divisor in fraction. The boxes below are absolute pixels, so they
// do not scale when this changes.
constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;
constexpr int32_t kSpotSize = 64;
constexpr int32_t kSpotRate = 8;
constexpr int32_t kFidgetDelaySeconds = 5;
constexpr double kPi = 3.14159265358979323846;

// Label numbers in the section "Gameflow" of the file "gameflow".
constexpr int32_t kHangarLabel = 0;
constexpr int32_t kBarLabel = 1;
constexpr int32_t kComputerLabel = 2;
// Label numbers are independent of the hotspots' order in a room: the pad is the hangar's second
// hotspot but has label 3.
constexpr int32_t kLaunchLabel = 3;
constexpr int32_t kStellarMapLabel = 4;
constexpr int32_t kKillBoardLabel = 5;
constexpr int32_t kSimulatorLabel = 6;
constexpr int32_t kObjectViewerLabel = 7;
constexpr int32_t kSaveLabel = 8;
constexpr int32_t kLoadLabel = 9;
constexpr int32_t kHistoryLabel = 10;

// Where things stand on the two backgrounds (pixels), shared by the
// pictures and the hotspots so that the areas lie on what they show.
struct Box {
  // Both corners are inside when a box is filled: x from 40 to 160 paints 121 columns.
  int32_t x0, y0, x1, y1;
};
constexpr Box kHangarBarDoor{40, 150, 160, 380};
constexpr Box kHangarComputer{260, 190, 380, 300};
// The bounds of an ellipse centred on (530, 400) with radii 80 and 40. The click points in
// DemoRooms.h are separate constants, so a box that moves must still contain its point.
constexpr Box kLaunchPad{450, 360, 610, 440};
constexpr Box kBarHangarDoor{480, 150, 600, 380};
// The front end's screens: a star chart, the squadron's board, the
// simulator pod and the ship viewer in the hangar; the bar's three
// terminals for the saved games and the service record.
constexpr Box kHangarStarChart{420, 50, 600, 150};
constexpr Box kHangarKillBoard{180, 40, 250, 150};
constexpr Box kHangarSimulator{470, 190, 610, 320};
constexpr Box kHangarViewer{400, 200, 455, 300};
constexpr Box kBarSave{60, 120, 150, 220};
constexpr Box kBarLoad{170, 120, 260, 220};
constexpr Box kBarHistory{280, 120, 370, 220};

// 0-31 the wall's gradient, then the named colours.
BitmapSource background(Rgb top, Rgb bottom, const std::vector<Rgb>& named) {
  // Fills in the palette alone; the caller paints the picture and adds the frame.
  BitmapSource bitmap;
  for (int i = 0; i < 32; ++i) {
    // The difference is taken as int so that a channel may also fall from top to bottom. Step 0
    // gives the first colour and step 31 exactly the second: 18 + (70 - 18) * 31 / 31 = 70.
    const auto mix = [i](uint8_t a, uint8_t b) { return uint8_t(a + (int(b) - int(a)) * i / 31); };
    bitmap.palette.colors.push_back({mix(top.r, bottom.r), mix(top.g, bottom.g), mix(top.b, bottom.b)});
  }
  for (const Rgb& colour : named) bitmap.palette.colors.push_back(colour);
  return bitmap;
}

// Spreads palette entries 0 to 31 over the rows above the floor. With floorTop 340 the last wall
// row, 339, gives 339 * 32 / 340 = 31, so the index never runs into the named colours. Row 340
// already belongs to the floor.
void wall(IndexedCanvas& picture, int32_t floorTop, uint16_t floor) {
  for (int32_t y = 0; y < floorTop; ++y) picture.fill(0, y, kWidth - 1, y, uint16_t(y * 32 / floorTop));
  picture.fill(0, floorTop, kWidth - 1, kHeight - 1, floor);
}

BitmapSource hangarBackground() {
  // Starts at 32 because the gradient takes 0 to 31. The names must stay in the order of the
  // colour list below, as each one is simply that colour's palette index.
  enum : uint16_t { kFloor = 32, kStripe, kDoor, kEdge, kConsole, kScreen, kPad, kLight, kChart, kStar, kBoard, kPod };
  BitmapSource bitmap = background({18, 24, 44}, {70, 84, 110},
                                   {{52, 56, 62}, {200, 170, 40}, {80, 90, 104}, {190, 200, 220}, {54, 70, 64},
                                    {40, 110, 170}, {96, 100, 110}, {250, 240, 150}, {14, 18, 40}, {230, 230, 160},
                                    {60, 44, 30}, {70, 100, 120}});
  IndexedCanvas picture(kWidth, kHeight, 0);
  wall(picture, 340, kFloor);
  // The star chart, the board with its rows, the simulator pod and the
  // viewer's stand.
  picture.fill(kHangarStarChart.x0, kHangarStarChart.y0, kHangarStarChart.x1, kHangarStarChart.y1, kChart);
  // The multipliers scatter the stars the same way on each build, and the remainders keep them
  // inside the frame. Star 5 gets 265 % 164 = 101 and 185 % 84 = 17, which puts it at (529, 75).
  for (int i = 0; i < 24; ++i)
    picture.disc(kHangarStarChart.x0 + 8 + (i * 53) % 164, kHangarStarChart.y0 + 8 + (i * 37) % 84, 1.5, kStar);
  picture.outline(kHangarStarChart.x0, kHangarStarChart.y0, kHangarStarChart.x1, kHangarStarChart.y1, kEdge);
  picture.fill(kHangarKillBoard.x0, kHangarKillBoard.y0, kHangarKillBoard.x1, kHangarKillBoard.y1, kBoard);
  // Eight rows, from y 50 to 134; the next would be 146, which the limit excludes.
  for (int32_t y = kHangarKillBoard.y0 + 10; y < kHangarKillBoard.y1 - 4; y += 12)
    picture.fill(kHangarKillBoard.x0 + 6, y, kHangarKillBoard.x1 - 6, y + 2, kStar);
  // The pod is an ellipse but its hotspot is the whole box, so the corners around it react too.
  picture.ellipse((kHangarSimulator.x0 + kHangarSimulator.x1) / 2.0, (kHangarSimulator.y0 + kHangarSimulator.y1) / 2.0,
                  (kHangarSimulator.x1 - kHangarSimulator.x0) / 2.0, (kHangarSimulator.y1 - kHangarSimulator.y0) / 2.0,
                  kPod);
  picture.fill(kHangarViewer.x0, kHangarViewer.y0, kHangarViewer.x1, kHangarViewer.y1, kConsole);
  picture.fill(kHangarViewer.x0 + 6, kHangarViewer.y0 + 6, kHangarViewer.x1 - 6, kHangarViewer.y0 + 40, kScreen);
  picture.outline(kHangarViewer.x0, kHangarViewer.y0, kHangarViewer.x1, kHangarViewer.y1, kEdge);
  // Hazard stripes along the deck's edge.
  for (int32_t x = 0; x < kWidth; x += 24) picture.fill(x, 340, x + 11, 347, kStripe);
  // Painted after the stripes, because the door reaches down to y 380 and has to cover those
  // between x 40 and 160.
  picture.fill(kHangarBarDoor.x0, kHangarBarDoor.y0, kHangarBarDoor.x1, kHangarBarDoor.y1, kDoor);
  picture.outline(kHangarBarDoor.x0, kHangarBarDoor.y0, kHangarBarDoor.x1, kHangarBarDoor.y1, kEdge);
  picture.fill((kHangarBarDoor.x0 + kHangarBarDoor.x1) / 2, kHangarBarDoor.y0, (kHangarBarDoor.x0 + kHangarBarDoor.x1) / 2,
               kHangarBarDoor.y1, kEdge);
  picture.fill(kHangarComputer.x0, kHangarComputer.y0, kHangarComputer.x1, kHangarComputer.y1, kConsole);
  picture.fill(kHangarComputer.x0 + 12, kHangarComputer.y0 + 12, kHangarComputer.x1 - 12, kHangarComputer.y0 + 70,
               kScreen);
  picture.outline(kHangarComputer.x0, kHangarComputer.y0, kHangarComputer.x1, kHangarComputer.y1, kEdge);
  const double padX = (kLaunchPad.x0 + kLaunchPad.x1) / 2.0;
  const double padY = (kLaunchPad.y0 + kLaunchPad.y1) / 2.0;
  picture.ellipse(padX, padY, (kLaunchPad.x1 - kLaunchPad.x0) / 2.0, (kLaunchPad.y1 - kLaunchPad.y0) / 2.0, kPad);
  // The lights lie on a smaller ellipse, 70 by 32 against the pad's 80 by 40, so that they stay on
  // the pad.
  for (int i = 0; i < 8; ++i) {
    const double angle = i * kPi / 4;
    picture.ellipse(padX + std::cos(angle) * 70, padY + std::sin(angle) * 32, 4, 3, kLight);
  }
  bitmap.frames.push_back(picture.toFrame(false));
  return bitmap;
}

BitmapSource barBackground() {
  // Indices into the list below, in the same order, again starting after the 32 gradient entries.
  enum : uint16_t { kFloor = 32, kCounter, kTop, kStool, kDoor, kEdge, kLamp, kTerminal, kGlow };
  BitmapSource bitmap = background({40, 16, 20}, {110, 60, 40},
                                   {{60, 40, 30}, {120, 70, 40}, {170, 120, 70}, {90, 90, 100}, {90, 70, 60},
                                    {200, 170, 120}, {255, 220, 140}, {40, 44, 50}, {90, 200, 140}});
  IndexedCanvas picture(kWidth, kHeight, 0);
  wall(picture, 360, kFloor);
  // The three terminals on the wall.
  for (const Box& box : {kBarSave, kBarLoad, kBarHistory}) {
    picture.fill(box.x0, box.y0, box.x1, box.y1, kTerminal);
    // The glow stops 30 pixels above the bottom, leaving a dark strip under the screen: for the
    // save terminal it covers y 128 to 190.
    picture.fill(box.x0 + 8, box.y0 + 8, box.x1 - 8, box.y1 - 30, kGlow);
    picture.outline(box.x0, box.y0, box.x1, box.y1, kEdge);
  }
  picture.fill(40, 280, 400, 380, kCounter);
  // Comes after the counter because the two overlap in rows 280 to 282, where the top must win.
  picture.fill(30, 270, 410, 282, kTop);
  for (int32_t x = 80; x <= 360; x += 70) {
    picture.ellipse(x, 392, 20, 6, kStool);
    picture.fill(x - 3, 392, x + 3, 440, kStool);
  }
  for (int32_t x = 90; x <= 350; x += 130) picture.ellipse(x, 60, 22, 12, kLamp);
  picture.fill(kBarHangarDoor.x0, kBarHangarDoor.y0, kBarHangarDoor.x1, kBarHangarDoor.y1, kDoor);
  picture.outline(kBarHangarDoor.x0, kBarHangarDoor.y0, kBarHangarDoor.x1, kBarHangarDoor.y1, kEdge);
  bitmap.frames.push_back(picture.toFrame(false));
  return bitmap;
}

// A beacon over a hotspot: idle frames 0-3 a dim pulsing ring, hover 4-7 a
// bright ring closing in on a dot, fidget 8-11 a quarter arc sweeping round.
BitmapSource spot(Rgb colour) {
  BitmapSource bitmap;
  bitmap.palette.colors.push_back({0, 0, 0});
  // Entries 1 to 8 are the colour in eighths, so a higher index is a brighter shade of the same
  // hue; entry 8 is the full colour.
  for (int i = 1; i <= 8; ++i)
    bitmap.palette.colors.push_back({uint8_t(colour.r * i / 8), uint8_t(colour.g * i / 8), uint8_t(colour.b * i / 8)});
  const double centre = kSpotSize / 2.0;
  for (int32_t frame = 0; frame < kDemoSpotFrames; ++frame) {
    IndexedCanvas picture(kSpotSize, kSpotSize, 0);
    // The position within the current group of four frames; frame 6 is hover step 2.
    const int32_t step = frame % 4;
    for (int32_t y = 0; y < kSpotSize; ++y)
      for (int32_t x = 0; x < kSpotSize; ++x) {
        // Measured from the pixel's middle. As the size is even, neither offset is ever zero, so
        // the rings come out symmetric and the angle below stays under 2 pi.
        const double dx = x + 0.5 - centre;
        const double dy = y + 0.5 - centre;
        const double r = std::hypot(dx, dy);
        if (frame < 4) {
          // The ring grows from 18 to 24 while its shade rises from entry 2 to 5.
          const double radius = 18.0 + step * 2.0;
          if (std::abs(r - radius) <= 1.5) picture.set(x, y, uint16_t(2 + step));
        } else if (frame < 8) {
          // Shrinks from 26 to 17, so the ring never touches the dot of radius 4.
          const double radius = 26.0 - step * 3.0;
          if (std::abs(r - radius) <= 2.0) picture.set(x, y, 8);
          if (r <= 4.0) picture.set(x, y, 7);
        } else {
          // Zero points left, and as y grows downwards the angle runs clockwise on the screen:
          // step 0 is the upper left quarter, step 1 the upper right.
          const double angle = std::atan2(dy, dx) + kPi;  // 0 to 2 pi
          const double from = step * kPi / 2;
          // The half-open range gives each angle to exactly one step. The remaining pixels fall to
          // the thinner, dimmer ring, which stays visible all the way round.
          if (std::abs(r - 22.0) <= 2.0 && angle >= from && angle < from + kPi / 2) picture.set(x, y, 8);
          else if (std::abs(r - 22.0) <= 1.0) picture.set(x, y, 3);
        }
      }
    bitmap.frames.push_back(picture.toFrame(true));
  }
  return bitmap;
}

// Pixels to parts of the screen: (160, 240) becomes (0.25, 0.5).
std::array<float, 2> fraction(int32_t x, int32_t y) { return {float(x) / kWidth, float(y) / kHeight}; }

// The corners go round from the top left to the bottom left as screen fractions, while the
// beacon's place stays in pixels. For the bar door it is (40 + 160 - 64) / 2 = 68 and 150 - 32 =
// 118, the top left of a 64-pixel square. A box starting above y 32 would push the beacon off the
// top.
HotspotSource boxHotspot(const char* name, const Box& box, int32_t label, const char* click, const char* bitmap) {
  HotspotSource hotspot;
  hotspot.id = hotspotId(name);
  hotspot.vertices = {fraction(box.x0, box.y0), fraction(box.x1, box.y0), fraction(box.x1, box.y1),
                      fraction(box.x0, box.y1)};
  hotspot.label = label;
  hotspot.click = click;
  hotspot.bitmap = bitmap;
  // Frames 0 to 3 for idle and 4 to 7 for hover, matching the groups that spot draws; the fidget
  // takes 8 to 11.
  hotspot.animation = std::array<int32_t, 6>{0, 3, 1, 4, 7, 0};
  hotspot.fidgetFrames = std::array<int32_t, 4>{8, 11, 0, kFidgetDelaySeconds};
  // The beacon sits on the area's top edge, centred.
  hotspot.display = HotspotDisplay{kSpotRate, 1, (box.x0 + box.x1 - kSpotSize) / 2, box.y0 - kSpotSize / 2};
  return hotspot;
}

}  // namespace

RoomSource demoHangarRoom() {
  RoomSource room;
  room.background = "hangar.pcx";
  // The pad comes second, so that Tab from the room's start selects it.
  room.hotspots.push_back(boxHotspot(kDemoBarDoorHotspot, kHangarBarDoor, kBarLabel, kDemoToBarFunction, "hdoor"));
  // The pad is an octagon round the painted ellipse.
  HotspotSource pad = boxHotspot(kDemoLaunchHotspot, kLaunchPad, kLaunchLabel, kDemoLaunchFunction, "hpad");
  // Drops the four box corners but keeps the beacon's place, which boxHotspot has already worked
  // out from the box.
  pad.vertices.clear();
  const double cx = (kLaunchPad.x0 + kLaunchPad.x1) / 2.0;
  const double cy = (kLaunchPad.y0 + kLaunchPad.y1) / 2.0;
  for (int i = 0; i < 8; ++i) {
    const double angle = i * kPi / 4;
    // Rounded, since a plain cast would pull points towards the top left: corner 1 is at (586.57,
    // 428.28) and becomes (587, 428). The corners lie on the ellipse, so thin slivers of the
    // painted pad outside the straight edges are not part of the area.
    pad.vertices.push_back(fraction(int32_t(std::lround(cx + std::cos(angle) * (kLaunchPad.x1 - kLaunchPad.x0) / 2)),
                                    int32_t(std::lround(cy + std::sin(angle) * (kLaunchPad.y1 - kLaunchPad.y0) / 2))));
  }
  // Stores a copy, so the corners must be complete by now.
  room.hotspots.push_back(pad);
  room.hotspots.push_back(
      boxHotspot(kDemoComputerHotspot, kHangarComputer, kComputerLabel, kDemoComputerFunction, "hcomp"));
  // The front end's screens come after the first three, which keep their
  // places in the Tab order.
  room.hotspots.push_back(
      boxHotspot(kDemoStellarMapHotspot, kHangarStarChart, kStellarMapLabel, kDemoStellarMapFunction, "hmap"));
  room.hotspots.push_back(
      boxHotspot(kDemoKillBoardHotspot, kHangarKillBoard, kKillBoardLabel, kDemoKillBoardFunction, "hkill"));
  room.hotspots.push_back(
      boxHotspot(kDemoSimulatorHotspot, kHangarSimulator, kSimulatorLabel, kDemoSimulatorFunction, "hsim"));
  room.hotspots.push_back(
      boxHotspot(kDemoObjectViewerHotspot, kHangarViewer, kObjectViewerLabel, kDemoObjectViewerFunction, "hview"));
  return room;
}

RoomSource demoBarRoom() {
  RoomSource room;
  room.background = "bar.pcx";
  room.hotspots.push_back(
      boxHotspot(kDemoHangarDoorHotspot, kBarHangarDoor, kHangarLabel, kDemoToHangarFunction, "bdoor"));
  room.hotspots.push_back(boxHotspot(kDemoSaveHotspot, kBarSave, kSaveLabel, kDemoSaveFunction, "bsave"));
  room.hotspots.push_back(boxHotspot(kDemoLoadHotspot, kBarLoad, kLoadLabel, kDemoLoadFunction, "bload"));
  room.hotspots.push_back(boxHotspot(kDemoHistoryHotspot, kBarHistory, kHistoryLabel, kDemoHistoryFunction, "bhist"));
  return room;
}

// Each bitmap name given to boxHotspot has its picture here under gameflow, "hdoor" as
// gameflow\hdoor.iff. A hotspot with a new bitmap name needs its own entry.
std::vector<DemoRoomFile> demoRoomFiles() {
  return {
      {std::string("mission\\") + kDemoHangarRoom, roomFile(demoHangarRoom())},
      {std::string("mission\\") + kDemoBarRoom, roomFile(demoBarRoom())},
      {"gameflow\\hangar.iff", bitmapFile(hangarBackground())},
      {"gameflow\\bar.iff", bitmapFile(barBackground())},
      {"gameflow\\hdoor.iff", bitmapFile(spot({120, 200, 255}))},
      {"gameflow\\hcomp.iff", bitmapFile(spot({120, 255, 160}))},
      {"gameflow\\hpad.iff", bitmapFile(spot({255, 200, 90}))},
      {"gameflow\\bdoor.iff", bitmapFile(spot({255, 170, 120}))},
      {"gameflow\\hmap.iff", bitmapFile(spot({200, 160, 255}))},
      {"gameflow\\hkill.iff", bitmapFile(spot({255, 120, 120}))},
      {"gameflow\\hsim.iff", bitmapFile(spot({120, 255, 255}))},
      {"gameflow\\hview.iff", bitmapFile(spot({255, 255, 140}))},
      {"gameflow\\bsave.iff", bitmapFile(spot({140, 255, 180}))},
      {"gameflow\\bload.iff", bitmapFile(spot({140, 200, 255}))},
      {"gameflow\\bhist.iff", bitmapFile(spot({255, 200, 220}))},
  };
}

void addDemoRooms(TreWriter& archive) {
  // The loop variable is a non-const reference so that the bytes can be moved out of the temporary
  // list, which lives until the loop ends.
  for (DemoRoomFile& file : demoRoomFiles()) archive.add(file.path, std::move(file.bytes));
}

}  // namespace databuild
