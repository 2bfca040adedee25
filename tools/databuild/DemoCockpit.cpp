#include "databuild/DemoCockpit.h"

#include "databuild/CockpitWriter.h"
#include "databuild/MaterialWriter.h"
#include "databuild/MeshGeometry.h"
#include "databuild/SampleWriter.h"

namespace databuild {

namespace {

const uint32_t kStrutDark = colorMaterialId(60, 64, 72);
const uint32_t kStrutLight = colorMaterialId(110, 116, 128);

// A box between two corners, appended to the mesh (faces wound outwards).
void addBox(MeshSource& mesh, Vec3 low, Vec3 high, uint32_t material) {
  const int32_t base = int32_t(mesh.vertices.size());
  for (int32_t i = 0; i < 8; ++i) {
    mesh.vertices.push_back({(i & 1) != 0 ? high.x : low.x, (i & 2) != 0 ? high.y : low.y,
                             (i & 4) != 0 ? high.z : low.z});
  }
  const int32_t faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (const auto& face : faces) {
    MeshFace made;
    for (int32_t corner : face) made.corners.push_back(base + corner);
    made.material = material;
    mesh.faces.push_back(made);
  }
}

// The weapon, system and light gauges: plain-colour quads (no texture
// files), the reticle bitmap and the lights' warning tone.
constexpr const char* kReticleBitmap = "ckreticl";
constexpr const char* kDamageListBitmap = "damglist";
constexpr int32_t kWarningToneSample = 77;
const uint32_t kPanelDark = colorMaterialId(24, 28, 36);
const uint32_t kPanelRim = colorMaterialId(70, 78, 92);

QuadEntry panelQuad(float x, float y, float w, float h, uint32_t material) {
  QuadEntry quad;
  quad.texture = material;
  quad.x = x;
  quad.y = y;
  quad.w = w;
  quad.h = h;
  return quad;
}

std::string ownGauge(const std::string& tag, std::array<int32_t, 4> view, const std::vector<QuadEntry>& quads,
                     const std::string& rest = "") {
  return gaugeForm(tag, viewChunk(view[0], view[1], view[2], view[3]) + sharedQuadForm(quads) + rest) + "\n";
}

// A vertical bar gauge (GUNP, AFBN): rim, well, and the bar as quad 2.
std::string barGauge(const std::string& tag, int32_t x, int32_t y, uint32_t bar) {
  return ownGauge(tag, {x, y, x + 19, y + 79},
                  {panelQuad(0, 0, 20, 80, kPanelRim), panelQuad(2, 2, 16, 76, kPanelDark), panelQuad(4, 4, 12, 72, bar)});
}

// A selection gauge (GNSI, MSSI): its icon quad, two icons (the second for
// linked fire), every kind mapped so that no selection lacks an icon.
std::string selectionGauge(const std::string& tag, const std::string& mapForm, int32_t y, int32_t kinds,
                           uint32_t icon) {
  std::string map = "FORM " + mapForm + " { CHUNK NUMR { i32 " + std::to_string(kinds + 1) + " }";
  for (int32_t kind = 0; kind < kinds; ++kind) map += " CHUNK DATA { i32 " + std::to_string(kind) + " 0 }";
  if (tag == "GNSI") map += " CHUNK DATA { i32 -1 1 }";
  map += " }";
  return ownGauge(tag, {50, y, 169, y + 39}, {panelQuad(0, 0, 24, 24, icon)},
                  "FORM ICON { CHUNK NUMR { i32 2 } CHUNK DATA { f32 0 0 1 1 } CHUNK DATA { f32 0 0 1 1 } } " + map +
                      " CHUNK TEXT { i32 30 2 30 16 }");
}

// The damage view's FORM SBAR: four armour-bar materials.
std::string damageBars(uint32_t material) {
  std::string bars = "FORM SBAR {";
  for (int32_t i = 0; i < 4; ++i)
    bars += " FORM ANIM { CHUNK RECT { u32 " + std::to_string(material) + " f32 0 0 0 0 } }";
  return bars + " }";
}

std::string light(const std::string& tag, int32_t x, uint32_t colour) {
  return ownGauge(tag, {x, 400, x + 19, 419}, {panelQuad(0, 0, 20, 20, kPanelRim), panelQuad(3, 3, 14, 14, colour)});
}

// A warning beep that loops: half a second of 882 Hz (whole cycles), then
// half a second of silence.
SampleSpec warningTone() {
  constexpr int32_t kRate = 22050;
  std::vector<int16_t> samples(size_t(kRate), 0);
  for (int32_t i = 0; i < kRate / 2; ++i) samples[size_t(i)] = int16_t((i % 25) < 12 ? 6000 : -6000);
  return pcmSample(samples, 1, kRate);
}

// The targeting gauges: the bracket pieces of the missile lock, the target
// markers and the two lock tones.
constexpr const char* kBracketBitmap = "trgBrckt";
constexpr const char* kMarkerBitmaps[2] = {"targ_mar", "targ_mid"};
constexpr int32_t kLockToneSample = 71;
constexpr int32_t kLockedToneSample = 72;
// The comm menu's click (CockpitOutgoingComm).
constexpr int32_t kCommClickSample = 116;

// Four frames: the left, right, top and bottom piece around the target.
BitmapSource bracketPieces() {
  BitmapSource upright = gaugeBitmap(5, 24, 1, {255, 220, 40}, {255, 255, 160});
  BitmapSource flat = gaugeBitmap(24, 5, 1, {255, 220, 40}, {255, 255, 160});
  BitmapSource pieces = upright;
  pieces.frames.push_back(upright.frames[0]);
  pieces.frames.push_back(flat.frames[0]);
  pieces.frames.push_back(flat.frames[0]);
  return pieces;
}

// A beep of the pitch: a square wave for the seconds (whole cycles).
SampleSpec toneOf(int32_t period, float seconds) {
  constexpr int32_t kRate = 22050;
  const int32_t count = int32_t(float(kRate) * seconds) / period * period;
  std::vector<int16_t> samples(size_t(count), 0);
  for (int32_t i = 0; i < count; ++i) samples[size_t(i)] = int16_t((i % period) < period / 2 ? 5000 : -5000);
  return pcmSample(samples, 1, kRate);
}

// TARO: the target's picture (quad 0), the front, rear, left and right
// armour bars (quads 1 to 4, 40 pixels long), the front and rear shield
// pairs (5 to 8) and the capital ship's picture (the last).
std::string targetingGauge() {
  const uint32_t bar = colorMaterialId(90, 200, 255);
  const uint32_t shield = colorMaterialId(80, 160, 255);
  return ownGauge("TARO", {8, 28, 127, 107},
                  {panelQuad(40, 20, 40, 40, kPanelRim), panelQuad(40, 14, 40, 4, bar), panelQuad(40, 62, 40, 4, bar),
                   panelQuad(34, 20, 4, 40, bar), panelQuad(82, 20, 4, 40, bar), panelQuad(92, 20, 10, 10, shield),
                   panelQuad(106, 20, 10, 10, shield), panelQuad(92, 50, 10, 10, shield),
                   panelQuad(106, 50, 10, 10, shield), panelQuad(40, 20, 40, 40, kPanelRim)},
                  "CHUNK SBAR { f32 0 0 0.33 1  0.33 0 0.66 1  0.66 0 1 1 } "
                  "CHUNK ICON { f32 1 1 1 0 0 0 0 1  1 1 1 0 0 0 0 1  1 1 1 0 0 0 0 1 }");
}

}  // namespace

AppearanceSource demoStrutsAppearance() {
  // The pilot looks along +z with y up (60 degrees across, so the screen's
  // edges are at x = 0.577 z and y = 0.433 z): two pillars along the sides,
  // a bow across the top and the dashboard's rim at the bottom edge, 3
  // units out.
  MeshSource mesh;
  mesh.name = kDemoStrutsName;
  addBox(mesh, {-1.75f, -1.3f, 3.0f}, {-1.45f, 1.3f, 3.2f}, kStrutDark);
  addBox(mesh, {1.45f, -1.3f, 3.0f}, {1.75f, 1.3f, 3.2f}, kStrutDark);
  addBox(mesh, {-1.75f, 1.08f, 3.0f}, {1.75f, 1.3f, 3.2f}, kStrutLight);
  addBox(mesh, {-1.75f, -1.3f, 3.0f}, {1.75f, -1.12f, 3.2f}, kStrutLight);
  return AppearanceSource::meshOf(mesh);
}

std::string demoCockpitGauges() {
  std::string gauges;
  // One place per group of gauges; the file order is the draw order.
  // -- background and frame (BACK)
  // A status bar along the top (behind the clock), clear of the struts.
  gauges += ownGauge("BACK", {0, 0, 639, 35}, {panelQuad(0, 0, 640, 36, kPanelDark)});
  // -- targeting (TARO, TARG, RADA, NAVP)
  gauges += targetingGauge();
  gauges += ownGauge("TARG", {500, 32, 631, 131}, {panelQuad(0, 0, 132, 100, kPanelRim)}, "CHUNK VCAM { i32 4 4 127 95 }");
  gauges += ownGauge("RADA", {280, 8, 359, 87}, {panelQuad(0, 0, 80, 80, kPanelDark)}, "CHUNK CIRC { i32 0 0 79 79 }");
  gauges += commonGauge("NAVP", {0, 0, 639, 479}, "CHUNK SCAL { i32 1 100 1 100 1 100 }") + "\n";
  // -- weapons (GUNP, GNSI, MSSI)
  // Above the kill count's line (y 430).
  gauges += barGauge("GUNP", 20, 300, colorMaterialId(255, 150, 40));
  gauges += selectionGauge("GNSI", "GUNS", 300, 23, colorMaterialId(255, 200, 60));
  gauges += selectionGauge("MSSI", "MISL", 342, 28, colorMaterialId(200, 80, 60));
  // -- power, shields, speed, afterburner (PWRD, SCFG, CURS, SETS, AFBN)
  gauges += ownGauge("PWRD", {470, 384, 569, 479},
                     {panelQuad(0, 0, 90, 70, kPanelRim), panelQuad(0, 82, 60, 6, colorMaterialId(220, 60, 50)),
                      panelQuad(70, 4, 6, 60, colorMaterialId(60, 110, 255)),
                      panelQuad(82, 4, 6, 60, colorMaterialId(60, 220, 90))},
                     "CHUNK DATA { i32 60 15 5 }");
  gauges += commonGauge("SCFG", {575, 384, 634, 423},
                        "CHUNK SCAL { i32 1 100 1 100 1 100 } CHUNK COLR { i32 50 200 100 } "
                        "CHUNK LINE { i32 0 0 99 0 99 0 99 99 99 99 0 99 0 99 0 0 } "
                        "CHUNK BFID { i32 6 4 0 } CHUNK BFID { i32 6 20 0 }") +
            "\n";
  gauges += ownGauge("CURS", {200, 440, 279, 459}, {panelQuad(0, 0, 80, 20, kPanelRim)}, "CHUNK TEXT { i32 4 4 }");
  gauges += ownGauge("SETS", {200, 460, 279, 479}, {panelQuad(0, 0, 80, 20, kPanelRim)}, "CHUNK TEXT { i32 4 4 }");
  gauges += barGauge("AFBN", 290, 390, colorMaterialId(80, 220, 255));
  // -- damage (DAMG, DAMV): the damage list shares the power gauge's place
  // (the display mode shows one of them); the damage view beside it.
  gauges += commonGauge("DAMG", {470, 380, 569, 479},
                        "CHUNK SCAL { i32 1 100 1 100 1 100 } CHUNK COLR { i32 60 200 90 } "
                        "CHUNK LINE { i32 0 0 99 0 99 0 99 99 99 99 0 99 0 99 0 0 } "
                        "CHUNK BFIL { str \"" + std::string(kDamageListBitmap) + "\" hex 00000000000000 }") +
            "\n";
  gauges += ownGauge("DAMV", {400, 384, 465, 449},
                     {panelQuad(17, 17, 32, 32, kPanelRim), panelQuad(27, 2, 12, 14, colorMaterialId(90, 200, 255)),
                      panelQuad(27, 50, 12, 14, colorMaterialId(90, 200, 255)),
                      panelQuad(2, 27, 14, 12, colorMaterialId(90, 200, 255)),
                      panelQuad(50, 27, 14, 12, colorMaterialId(90, 200, 255))},
                     damageBars(colorMaterialId(90, 200, 255)) +
                         " CHUNK ICON { f32 1 0 1 1 0 1 0 0  1 0 1 1 0 1 0 0  1 0 1 1 0 1 0 0 }");
  // -- lights and simple gauges (AUTO, LOCK, EJCT, GENG, RTCL, MTMR)
  gauges += light("AUTO", 330, colorMaterialId(60, 230, 80));
  gauges += light("LOCK", 355, colorMaterialId(255, 50, 40));
  gauges += light("EJCT", 380, colorMaterialId(255, 220, 40));
  gauges += commonGauge("GENG", {190, 436, 285, 479},
                        "CHUNK SCAL { i32 1 100 1 100 1 100 } CHUNK COLR { i32 120 130 150 } "
                        "CHUNK LINE { i32 0 0 99 0 0 0 0 99 99 0 99 99 }") +
            "\n";
  gauges += commonGauge("RTCL", {0, 0, 639, 479},
                        "CHUNK BFIL { str \"" + std::string(kReticleBitmap) + "\" hex 00000000000000 }") +
            "\n";
  gauges += ownGauge("MTMR", {560, 8, 631, 27}, {panelQuad(0, 0, 72, 20, kPanelRim)}, "CHUNK TEXT { i32 8 4 }");
  // -- comms (ICOM, OCOM): the comm menu's text below the target display,
  // the comm video's frame below it (the video 4 pixels inside).
  gauges += commonGauge("OCOM", {8, 112, 207, 191}, "CHUNK SCAL { i32 1 100 1 100 1 100 }") + "\n";
  gauges += ownGauge("ICOM", {8, 196, 135, 295}, {panelQuad(0, 0, 128, 100, kPanelRim)}, "CHUNK VCAM { i32 4 4 123 95 }");
  return gauges;
}

void addDemoCockpit(TreWriter& archive) {
  archive.add(appearancePath(kDemoStrutsName), appearanceFile(demoStrutsAppearance()));
  CockpitSource source;
  source.structure = kDemoStrutsName;
  source.gauges = demoCockpitGauges();
  archive.add(cockpitPath(kDemoCockpitName), cockpitFile(source));
  // The gauges' bitmaps (gaugeBitmapPath) and quad textures (materialPath),
  // one place per group as above.
  // -- damage: the damage list's title strip
  archive.add(gaugeBitmapPath(kDamageListBitmap), bitmapFile(gaugeBitmap(100, 12, 1, {30, 90, 40}, {60, 200, 90})));
  // -- targeting: the lock brackets, the target markers, the lock tones
  archive.add(gaugeBitmapPath(kBracketBitmap), bitmapFile(bracketPieces()));
  for (const char* marker : kMarkerBitmaps)
    archive.add(gaugeBitmapPath(marker), bitmapFile(gaugeBitmap(16, 16, 1, {255, 80, 60}, {255, 200, 180})));
  archive.add(samplePath(kLockToneSample), writeSample(toneOf(20, 0.25f)));
  archive.add(samplePath(kLockedToneSample), writeSample(toneOf(12, 0.4f)));
  // -- lights and simple gauges: the reticle's three frames, the warning tone
  archive.add(gaugeBitmapPath(kReticleBitmap),
              bitmapFile(gaugeBitmap(21, 21, 3, {80, 255, 120}, {200, 255, 210})));
  archive.add(samplePath(kWarningToneSample), writeSample(warningTone()));
  // -- comms: the comm menu's click
  archive.add(samplePath(kCommClickSample), writeSample(toneOf(6, 0.04f)));
}

}  // namespace databuild
