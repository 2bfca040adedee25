/*
 * Generates the nav map's marker mesh, three short tones and a two-frame viewer bitmap, and writes
 * the headless runs that show them. The scripts use absolute frame numbers derived from the
 * constants at the top, so moving one of these, such as the frame the flight begins, shifts the
 * steps built on it. The shot list is shared: demoNavMapTextFiles takes its file names by index.
 * Each script quits a little before the frame number given to its response file.
 */
#include "databuild/DemoNavMap.h"

#include <cmath>
#include <cstdint>

#include "databuild/DemoScript.h"
#include "databuild/MaterialWriter.h"
#include "databuild/MeshGeometry.h"
#include "databuild/SampleWriter.h"

namespace databuild {

namespace {

// The jack's bars: this long from the centre, this thick.
constexpr float kArm = 24.0f;
constexpr float kBar = 3.0f;

// The demo flight as flight.rsp flies it: the splashes, the rooms left by
// the launch pad, the briefing by Escape; the launch is over by frame 480
// and the ship some way off the carrier by 720.
constexpr int32_t kLeaveRooms = 20;
constexpr int32_t kLeaveBriefing = 84;
constexpr int32_t kLaunched = 480;
constexpr int32_t kFlying = 720;
constexpr int32_t kKeyN = 49;
// The steps on the map are counted from here: N is pressed at 720, the first shot falls at 744,
// the button goes down at 754, the second shot falls at 784 and the quit at 800.
constexpr int32_t kMapOpen = kFlying + 24;
// A marker of the map as it opens (the demo flight's layout is the same
// every run): the close-up and the panel show once it is picked.
constexpr int32_t kMarkerX = 195;
constexpr int32_t kMarkerY = 268;
constexpr int32_t kPicked = kMapOpen + 40;
constexpr int32_t kViewerShot = 24;

// The map's sounds: it opens (115), a marker is picked (66), a right click
// acts on it (67).
constexpr int32_t kOpenSample = 115;
constexpr int32_t kPickSample = 66;
constexpr int32_t kActionSample = 67;
constexpr uint32_t kRate = 22050;

// A short fading tone gliding from one pitch to another.
SampleSpec glide(double seconds, double from, double to) {
  std::vector<int16_t> samples;
  const auto count = size_t(seconds * kRate);
  double phase = 0.0;
  for (size_t i = 0; i < count; ++i) {
    const double t = double(i) / double(count);
    // Adds the step for the current pitch to a running phase, so the wave stays unbroken while it
    // glides. With equal pitches, as for the pick sound, this is a plain tone.
    phase += 2.0 * 3.14159265358979 * (from + (to - from) * t) / kRate;
    // The factor 1 - t fades the tone to nearly nothing at its last sample, which avoids a click
    // at the end; 9000 is well within 16 bits.
    samples.push_back(int16_t(std::sin(phase) * (1.0 - t) * 9000.0));
  }
  return pcmSample(samples, 1, kRate);
}

void append(MeshSource& into, const MeshSource& part) {
  // Taken before the insert, as the part's corners count from 0 in its own vertex list. If the
  // target already holds 24 vertices, the part's corner 3 becomes 27. The two meshes must be
  // different objects, since the insert would otherwise read from the vector it is growing.
  const auto offset = int32_t(into.vertices.size());
  into.vertices.insert(into.vertices.end(), part.vertices.begin(), part.vertices.end());
  // Each face is a copy, so shifting its corners leaves the part unchanged.
  for (MeshFace face : part.faces) {
    for (int32_t& corner : face.corners) corner += offset;
    into.faces.push_back(face);
  }
}

}  // namespace

AppearanceSource navMarkerAppearance() {
  const uint32_t white = colorMaterialId(255, 255, 255);
  MeshSource jack = boxMesh(kNavMarkerMesh, {kArm, kBar, kBar}, white);
  // Only vertices and faces are taken over by append, so the names "y" and "z" do not reach the
  // finished mesh.
  append(jack, boxMesh("y", {kBar, kArm, kBar}, white));
  append(jack, boxMesh("z", {kBar, kBar, kArm}, white));
  jack.name = kNavMarkerMesh;
  return AppearanceSource::meshOf(jack);
}

BitmapSource viewerBitmap() {
  BitmapSource bitmap;
  // The pixels are indices into these colours: 1 is red, 2 blue and 3 white. Neither frame uses
  // the black at 0.
  bitmap.palette.colors = {{0, 0, 0}, {220, 40, 40}, {40, 80, 220}, {255, 255, 255}};
  for (uint16_t fill : {uint16_t(1), uint16_t(2)}) {
    BitmapFrameSource frame;
    frame.width = kViewerBitmapWidth;
    frame.height = kViewerBitmapHeight;
    for (int32_t y = 0; y < kViewerBitmapHeight; ++y) {
      for (int32_t x = 0; x < kViewerBitmapWidth; ++x) {
        // Eight rows in the middle: with a height of 64 these are rows 28 to 35.
        const bool band = y >= kViewerBitmapHeight / 2 - 4 && y < kViewerBitmapHeight / 2 + 4;
        frame.pixels.push_back(band ? 3 : fill);
      }
    }
    bitmap.frames.push_back(frame);
  }
  return bitmap;
}

void addDemoNavMap(TreWriter& archive) {
  archive.add(appearancePath(kNavMarkerMesh), appearanceFile(navMarkerAppearance()));
  archive.add(kViewerBitmapPath, bitmapFile(viewerBitmap()));
  archive.add(samplePath(kOpenSample), writeSample(glide(0.3, 300.0, 900.0)));
  archive.add(samplePath(kPickSample), writeSample(glide(0.06, 1500.0, 1500.0)));
  archive.add(samplePath(kActionSample), writeSample(glide(0.12, 1000.0, 1600.0)));
}

// The order matters to demoNavMapTextFiles, which picks names by position: 0 and 1 for the flight,
// 2 for the bitmap viewer, 3 for the mesh viewer. Add new entries at the end, or change those
// indices too.
std::vector<DemoNavMapShotFile> demoNavMapShots() {
  return {{"navmap-01-map.bmp", DemoNavMapShot::kMap},
          {"navmap-02-picked.bmp", DemoNavMapShot::kPicked},
          {"viewer-01-bitmap.bmp", DemoNavMapShot::kBitmap},
          {"viewer-02-mesh.bmp", DemoNavMapShot::kMesh}};
}

std::vector<DemoTextFile> demoNavMapTextFiles() {
  const std::vector<DemoNavMapShotFile> shots = demoNavMapShots();
  DemoScript script;
  script.comment("The nav map in the demo flight: N opens it (a shot), a click and a right click on a");
  script.comment("marker select it and make it the target (a shot); Escape closes it.");
  script.skipSplashes();
  script.key(kLeaveRooms, kKeyTab);
  script.line(kLeaveRooms + 1, "button 0 down");
  script.line(kLeaveRooms + 3, "button 0 up");
  script.key(kLeaveBriefing, kKeyEscape);
  script.key(kLaunched, kKeyBackslash);
  script.key(kFlying, kKeyN);
  script.line(kMapOpen, "shot " + shots[0].fileName);
  // The pointer is sent to the marker six frames before the button goes down, and the shot waits
  // 28 frames after the release so that the close-up and the panel are there.
  script.pointAt(kMapOpen + 4, kMarkerX, kMarkerY);
  script.line(kMapOpen + 10, "button 1 down");
  script.line(kMapOpen + 12, "button 1 up");
  script.line(kPicked, "shot " + shots[1].fileName);
  script.key(kPicked + 4, kKeyEscape);
  script.line(kPicked + 16, "quit 0");

  DemoScript bitmap;
  bitmap.comment("The bitmap viewer over the start: its first frame; Page Down shows the second.");
  bitmap.line(kViewerShot, "shot " + shots[2].fileName);
  bitmap.line(kViewerShot + 8, "quit 0");
  DemoScript mesh;
  mesh.comment("The mesh viewer over the start: the marker mesh under its lights.");
  mesh.line(kViewerShot, "shot " + shots[3].fileName);
  mesh.line(kViewerShot + 8, "quit 0");

  DemoTextFile bitmapStart = responseFile("viewbitmap.rsp", "The bitmap viewer headless, with a screen shot.",
                                          "viewbitmap.txt", kViewerShot + 16);
  // Adds a setting to the text responseFile made. That text has to end with a line break, or this
  // would run on from its last line.
  bitmapStart.text += std::string("viewBitmap=") + kViewerBitmapPath + "\n";
  DemoTextFile meshStart =
      responseFile("viewmesh.rsp", "The mesh viewer headless, with a screen shot.", "viewmesh.txt", kViewerShot + 16);
  meshStart.text += std::string("viewMesh=") + kNavMarkerMesh + "\n";
  return {
      responseFile("navmap.rsp", "The nav map in the demo flight headless, with screen shots (navmap-*.bmp).",
                   "navmap.txt", kPicked + 32),
      {"navmap.txt", script.text},
      bitmapStart,
      {"viewbitmap.txt", bitmap.text},
      meshStart,
      {"viewmesh.txt", mesh.text},
  };
}

}  // namespace databuild
