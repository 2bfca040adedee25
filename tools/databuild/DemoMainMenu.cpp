/*
 * Builds the main menu's data: letter meshes cut from a typeface, the layout of the lines, a
 * frame, sounds and a background scene, and the scripts that play it headless. LetterFace renders
 * a character to a grid of cells; letterMesh turns such a grid into boxes, and demoMainMenu takes
 * its line spacing from the same grids, so shapes and advances agree. addDemoMainMenu puts the
 * results in the archive, while writeMainMenuSeeds writes a smaller set as loose files through the
 * same builders. The scripts work in frame numbers that leave the menu time between a key and the
 * shot of its effect.
 */
#include "databuild/DemoMainMenu.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <numbers>
#include <utility>

#include "databuild/AppearanceWriter.h"
#include "databuild/BitmapWriter.h"
#include "databuild/CampaignWriter.h"
#include "databuild/DataBuildError.h"
#include "databuild/DemoScript.h"
#include "databuild/IffWriter.h"
#include "databuild/FileBytes.h"
#include "databuild/IndexedCanvas.h"
#include "databuild/LanguageText.h"
#include "databuild/LanguageWriter.h"
#include "databuild/MaterialWriter.h"
#include "databuild/PropertyWriter.h"
#include "databuild/SampleWriter.h"
#include "databuild/SectorWriter.h"
#include "databuild/ToneSweep.h"
#include "databuild/Typefaces.h"

#ifndef DATABUILD_TEXT_DIRECTORY
#error "the data builder needs DATABUILD_TEXT_DIRECTORY (tools/text)"
#endif

namespace databuild {

namespace {

// The letters: the glyphs rendered at this many pixels to the em, each
// pixel a cell of kCell world units, extruded kDepth deep.
constexpr int32_t kGlyphPixels = 24;
constexpr float kCell = 1.6f / float(kGlyphPixels);
constexpr float kDepth = 0.35f;
constexpr uint8_t kInk = 96;  // coverage from which a cell is solid

// Where the lines stand: z in front of the camera, each line in the middle
// of its seventh of the screen (the mouse picks a line by its seventh).
// The camera's 60-degree view spans 2 * z * tan(30) across 640 pixels.
constexpr float kLineZ = 20.0f;
// Left of the centre: at kLineZ the view reaches about 11.5 units to either side.
constexpr float kLeftX = -5.5f;

// The effects the menu plays (FT_SOUNDFX).
constexpr int32_t kActionSample = 14;
constexpr int32_t kSelectSample = 70;
constexpr int32_t kRestartSample = 103;

// Has to match the sector line inside kSceneMissionText, which spells the name out again.
constexpr const char* kSceneSector = "mmscene.sct";

// One rendered character, measured in pixels. left and top place the bitmap against the pen and
// the baseline; solid holds width * rows flags, top row first. The default value, without cells or
// advance, stands for a character that could not be loaded.
struct GlyphCells {
  int32_t width = 0;
  int32_t rows = 0;
  int32_t left = 0;
  int32_t top = 0;
  int32_t advance = 0;  // pixels
  std::vector<uint8_t> solid;
};

// Owns the FreeType library and its one face for as long as it lives. Each load overwrites the
// face's glyph slot, so cells copies out what it needs.
class LetterFace {
 public:
  LetterFace() {
    if (FT_Init_FreeType(&library_) != 0) throw DataBuildError("FreeType cannot start");
    if (FT_New_Face(library_, kDejaVuSansBold, 0, &face_) != 0) {
      // The destructor does not run for an object whose constructor throws, so the library is
      // released here.
      FT_Done_FreeType(library_);
      throw DataBuildError(std::string("cannot read the typeface '") + kDejaVuSansBold + "'");
    }
    // A width of 0 tells FreeType to use the height for both.
    FT_Set_Pixel_Sizes(face_, 0, FT_UInt(kGlyphPixels));
  }
  ~LetterFace() {
    // The face belongs to the library, so it goes first.
    FT_Done_Face(face_);
    FT_Done_FreeType(library_);
  }
  // A copy would release the same two handles a second time.
  LetterFace(const LetterFace&) = delete;
  LetterFace& operator=(const LetterFace&) = delete;

  GlyphCells cells(uint8_t code) {
    GlyphCells glyph;
    // A failed load gives the empty glyph instead of an error: its advance is 0, and letterMesh
    // makes a speck of it.
    if (FT_Load_Char(face_, FT_ULong(code), FT_LOAD_RENDER) != 0) return glyph;
    const FT_GlyphSlot slot = face_->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    glyph.width = int32_t(bitmap.width);
    glyph.rows = int32_t(bitmap.rows);
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    // FreeType counts advances in 64ths of a pixel: 1152 >> 6 is 18.
    glyph.advance = int32_t(slot->advance.x >> 6);
    glyph.solid.assign(size_t(glyph.width) * size_t(glyph.rows), 0);
    // The bitmap's rows lie pitch bytes apart, which may be more than width, while solid is
    // packed. Coverage 95 leaves a cell empty and 96 fills it.
    for (int32_t y = 0; y < glyph.rows; ++y)
      for (int32_t x = 0; x < glyph.width; ++x)
        glyph.solid[size_t(y * glyph.width + x)] = bitmap.buffer[y * bitmap.pitch + x] >= kInk ? 1 : 0;
    return glyph;
  }

 private:
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
};

// Only ASCII letters change; other bytes, those from 0x80 up included, pass through. The texts'
// advances and the mesh names both go through here, so a lower-case letter takes the upper-case
// shape and width.
uint8_t upper(uint8_t c) { return c >= 'a' && c <= 'z' ? uint8_t(c - 'a' + 'A') : c; }

// A box of the mesh (x0 < x1, y0 < y1, z0 < z1), wound as boxMesh.
void addBox(MeshSource& mesh, float x0, float x1, float y0, float y1, float z0, float z1, uint32_t material) {
  // Taken before the corners are added, because face indices count from the first vertex of the
  // whole mesh and not of this box.
  const auto base = int32_t(mesh.vertices.size());
  // Bit 0 of the corner's number picks x, bit 1 y and bit 2 z, so corner 5 is (x1, y0, z1).
  for (int32_t i = 0; i < 8; ++i) mesh.vertices.push_back({(i & 1) ? x1 : x0, (i & 2) ? y1 : y0, (i & 4) ? z1 : z0});
  // The sides in the order +x, -x, +y, -y, +z, -z. In each, the cross product of the first two
  // edges points out of the box; swapping corners would turn that side inwards.
  const int32_t faces[6][4] = {{1, 3, 7, 5}, {0, 4, 6, 2}, {2, 6, 7, 3}, {0, 1, 5, 4}, {4, 5, 7, 6}, {0, 2, 3, 1}};
  for (const auto& corners : faces)
    mesh.faces.push_back({{base + corners[0], base + corners[1], base + corners[2], base + corners[3]}, material, 0, {}});
}

// The glyph's solid cells as boxes: runs of a row, grown down while the
// next row has the same run. The origin is the glyph's pen on the baseline.
MeshSource letterMesh(const std::string& name, const GlyphCells& glyph) {
  MeshSource mesh;
  mesh.name = name;
  const uint32_t material = colorMaterialId(200, 200, 200);
  struct Open {
    int32_t firstRow;
    bool seen;
  };
  // The runs still growing, keyed by their columns as [first, end). Say columns 2 to 4 are solid
  // in rows 0 and 1, and columns 2 to 5 in row 2: key {2, 5} opens at row 0 and closes at row 2 as
  // one box two cells high, while {2, 6} opens at row 2. A run continues the one above only when
  // both ends match.
  std::map<std::pair<int32_t, int32_t>, Open> open;
  // Rows count down from the bitmap's top, but y grows up from the baseline: with top 18, firstRow
  // 0 and endRow 2, the box spans 16 to 18 cells. It is centred on z = 0.
  const auto close = [&](std::pair<int32_t, int32_t> run, int32_t firstRow, int32_t endRow) {
    const float x0 = float(glyph.left + run.first) * kCell;
    const float x1 = float(glyph.left + run.second) * kCell;
    const float y1 = float(glyph.top - firstRow) * kCell;
    const float y0 = float(glyph.top - endRow) * kCell;
    addBox(mesh, x0, x1, y0, y1, -kDepth / 2, kDepth / 2, material);
  };
  // The pass beyond the last row finds no runs and so closes whatever is still open; without it, a
  // stem that reaches the glyph's bottom row would be lost.
  for (int32_t y = 0; y <= glyph.rows; ++y) {
    // Marks left from the row above would make an ended run look continued.
    for (auto& entry : open) entry.second.seen = false;
    if (y < glyph.rows) {
      for (int32_t x = 0; x < glyph.width;) {
        if (!glyph.solid[size_t(y * glyph.width + x)]) {
          ++x;
          continue;
        }
        int32_t end = x;
        while (end < glyph.width && glyph.solid[size_t(y * glyph.width + end)]) ++end;
        auto found = open.find({x, end});
        if (found != open.end()) found->second.seen = true;
        else open[{x, end}] = Open{y, true};
        x = end;
      }
    }
    for (auto it = open.begin(); it != open.end();) {
      if (!it->second.seen) {
        close(it->first, it->second.firstRow, y);
        // erase returns the next entry; the erased iterator itself must not be advanced.
        it = open.erase(it);
      } else {
        ++it;
      }
    }
  }
  // A glyph without ink (a blank) still needs a face: a speck inside.
  if (mesh.faces.empty()) addBox(mesh, 0.0f, kCell, 0.0f, kCell, -kCell / 2, kCell / 2, material);
  return mesh;
}

// Folds case, so 'a' and 'A' both give font3d\ovr1_41.
std::string letterName(uint8_t code) {
  char name[32];
  std::snprintf(name, sizeof name, "font3d\\ovr1_%02x", unsigned(upper(code)));
  return name;
}

// The lines' texts from the text sources.
std::vector<std::string> menuTexts() {
  // Entry i is string kMainMenuFirstText + i, which makes the range 200 to 206. The strings are
  // recognised by language file, language and section, so it does not matter which .txt file of
  // the directory holds them.
  std::vector<std::string> texts(kMainMenuLines);
  std::vector<bool> found(kMainMenuLines, false);
  for (const auto& entry : std::filesystem::directory_iterator(DATABUILD_TEXT_DIRECTORY)) {
    if (entry.path().extension() != ".txt") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const LanguageFileSource& file : parseLanguageText(text, entry.path().string())) {
      if (file.path.rfind("language\\menutext.", 0) != 0) continue;
      for (const LanguageSectionSource& section : file.sections) {
        if (section.language != "English" || section.section != "Menu") continue;
        for (int32_t i = 0; i < kMainMenuLines; ++i) {
          const size_t number = size_t(kMainMenuFirstText + i);
          // A section too short for the number, or an empty string in that place, counts as not
          // found and leads to the throw below unless another section supplies the text.
          if (number < section.strings.size() && !section.strings[number].text.empty()) {
            texts[size_t(i)] = section.strings[number].text;
            found[size_t(i)] = true;
          }
        }
      }
    }
  }
  for (int32_t i = 0; i < kMainMenuLines; ++i)
    if (!found[size_t(i)])
      throw DataBuildError("menutext/Menu has no string " + std::to_string(kMainMenuFirstText + i) +
                           " for the main menu");
  return texts;
}

BitmapSource frameBitmap() {
  BitmapSource bitmap;
  // Index 0 is the ground, 1 the border, 2 the thin outline and 3 the corner squares.
  bitmap.palette.colors = {{0, 0, 0}, {222, 200, 32}, {120, 90, 20}, {74, 35, 184}};
  IndexedCanvas canvas(640, 480, 0);
  canvas.fill(0, 0, 639, 3, 1);
  canvas.fill(0, 476, 639, 479, 1);
  canvas.fill(0, 0, 3, 479, 1);
  canvas.fill(636, 0, 639, 479, 1);
  // The corner squares begin at 8 and end at 600 + 31 = 631 and 440 + 31 = 471, so their outer
  // edges lie on this outline. They are drawn after it and cover its corners.
  canvas.outline(8, 8, 631, 471, 2);
  // Corner pieces.
  for (int32_t x : {8, 600})
    for (int32_t y : {8, 440}) canvas.fill(x, y, x + 31, y + 31, 3);
  bitmap.frames.push_back(canvas.toFrame(true));
  return bitmap;
}

SampleSpec notesSample(std::initializer_list<double> frequencies, double each, double level) {
  std::vector<int16_t> samples;
  for (double frequency : frequencies) {
    const auto count = size_t(std::lround(each * tone::kRate));
    for (size_t i = 0; i < count; ++i) {
      // i restarts with each note, so its sine begins at 0, and the factor 1.0 - t fades it in a
      // straight line towards silence before the next one.
      const double t = double(i) / double(count);
      const double value = level * tone::edges(t) * (1.0 - t) *
                           std::sin(2.0 * std::numbers::pi * frequency * double(i) / tone::kRate);
      samples.push_back(int16_t(std::lround(value * 32767.0)));
    }
  }
  return pcmSample(samples, 1, tone::kRate);
}

// sceneSector names these functions as its ships' main programs, and each also stands in the crcs
// list, so a renamed function changes in all three places. The ships' programs end in a loop that
// waits and jumps back, and so do not run out. SceneHostile sets s1 to 1 once for both of its
// calls, while SceneFriend needs 0 for the first and 1 for the second.
const char* const kSceneMissionText = R"(; The main menu's scene: two wings fighting past a neutral player who
; cannot be hurt. The scene runs no mission program; the objects' own do.
program SceneMain
sector mmscene.sct

crcs
  SceneMain
  SceneViewer
  SceneFriend
  SceneHostile
end

function SceneMain
  _Assign_Fi s0, 0
end

function SceneViewer
  _Assign_Fi s0, 3
  _Assign_Fi s1, 12
  SF_SetObjectFlag s0, s1
  _Assign_Fi s0, 0
  _Assign_Fi s1, 0
  SF_SetObjectFlag s0, s1
  _Assign_Fi s0, 1
sceneviewer:
  AI_WaitSeconds s0
  _Goto sceneviewer
end

function SceneFriend
  _Assign_Fi s0, 3
  _Assign_Fi s1, 0
  SF_SetObjectFlag s0, s1
  _Assign_Fi s1, 1
  SF_ActivateSelf s1
  _Assign_Fi s0, 1
scenefriend:
  AI_WaitSeconds s0
  _Goto scenefriend
end

function SceneHostile
  _Assign_Fi s0, 3
  _Assign_Fi s1, 1
  SF_SetObjectFlag s0, s1
  SF_ActivateSelf s1
  _Assign_Fi s0, 1
scenehostile:
  AI_WaitSeconds s0
  _Goto scenehostile
end
)";

// program has to be the name of a function in kSceneMissionText.
SectorObject sceneShip(const char* type, const char* name, float x, float y, float z, int32_t kind,
                       const char* program, int32_t pilot, int32_t yaw) {
  SectorObject object = sectorObject(type, name, x, y, z, kind);
  object.name(property::kMainProgram, program)
      .i32(property::kPilotName, {pilot})
      .i32(property::kOrientation, {yaw, 0, 0});
  return object;
}

SectorSource sceneSector() {
  constexpr int32_t kPlayer = 19;
  constexpr int32_t kFighter = 20;
  constexpr int32_t kLight = 3;
  constexpr int32_t kAmbientLight = 1;
  constexpr int32_t kDirectionalLight = 2;
  SectorSource sector;
  std::vector<SectorObject>& objects = sector.objects;
  // The viewer stands at the origin with both wings ahead of it along z: blue at 150 and 180, red
  // at 260 and 290.
  objects.push_back(sceneShip("escort", "viewer", 0, 0, 0, kPlayer, "SceneViewer", 7, 0));
  objects.push_back(sceneShip("escort", "blue1", -40, 20, 150, kFighter, "SceneFriend", 5, 180));
  objects.push_back(sceneShip("escort", "blue2", -70, -10, 180, kFighter, "SceneFriend", 3, 180));
  // The second ship of a pair carries the first one's name as its wing, so the text has to equal
  // the name given above. back() means the ship just added; nothing may be pushed in between.
  objects.back().text(property::kWing, "blue1");
  objects.push_back(sceneShip("bandit", "red1", 40, -20, 260, kFighter, "SceneHostile", 9, 180));
  objects.push_back(sceneShip("bandit", "red2", 70, -50, 290, kFighter, "SceneHostile", 2, 180));
  objects.back().text(property::kWing, "red1");
  // The lights have an empty type name; kTypeLight tells the ambient one from the directional one.
  objects.push_back(sectorObject("", "ambient", 0, 0, 0, kLight)
                        .i32(property::kTypeLight, {kAmbientLight})
                        .f32(property::kIntensity, {0.35f, 0.35f, 0.4f}));
  objects.push_back(sectorObject("", "sun", -1000, 600, 800, kLight)
                        .i32(property::kTypeLight, {kDirectionalLight})
                        .f32(property::kIntensity, {0.9f, 0.85f, 0.8f}));
  return sector;
}

}  // namespace

std::vector<uint8_t> menuMainFile(const MenuMainSource& source) {
  IffForm root("MENU");
  root.chunk("INFO").i32(source.info);
  for (const MenuMainLine& line : source.lines) {
    IffForm& form = root.form("3DT ");
    // The values carry no tags, so their order is the format: one integer, then seven floats, 32
    // bytes in all.
    form.chunk("TEXT")
        .i32(line.textNumber)
        .f32(line.reserved)
        .f32(line.zoomMin)
        .f32(line.zoomMax)
        .f32(line.distanceMin)
        .f32(line.distanceMax)
        .f32(line.spinMin)
        .f32(line.spinMax);
    // Holds one advance for each character of the line's text. A line without advances still gets
    // the chunk, empty.
    IffChunk& spacing = form.chunk("SPAC");
    for (float advance : line.spacing) spacing.f32(advance);
    form.chunk("XYZC").f32(line.x).f32(line.y).f32(line.z).f32(line.scale);
  }
  if (!source.background.empty()) root.form("BITM").chunk("NAME").str(source.background);
  // 0 counts as a sample number, so only negative values leave the chunk out.
  if (source.sample >= 0) root.chunk("SAMP").i32(source.sample);
  return root.bytes();
}

MenuMainSource demoMainMenu() {
  LetterFace face;
  const std::vector<std::string> texts = menuTexts();
  MenuMainSource menu;
  menu.background = kMainMenuBackground;
  menu.sample = kMainMenuSound;
  // The screen's half height at the lines' depth, in world units, for a
  // 640 x 480 screen whose 60-degree view spans its width.
  const float halfWidth = kLineZ * float(std::tan(std::numbers::pi / 6.0));
  // With halfWidth about 11.55 this is about 8.66, so the screen is 17.32 units high at that
  // depth.
  const float halfHeight = halfWidth * 480.0f / 640.0f;
  for (int32_t i = 0; i < kMainMenuLines; ++i) {
    MenuMainLine line;
    line.textNumber = kMainMenuFirstText + i;
    // Each line's zoom range lies 0.1 above the one before: 0.6 to 1.6 for the first line, 1.2 to
    // 2.2 for the last.
    line.zoomMin = 0.6f + 0.1f * float(i);
    line.zoomMax = 1.6f + 0.1f * float(i);
    line.distanceMin = 25.0f;
    line.distanceMax = 60.0f;
    line.spinMin = 2.0f;
    line.spinMax = 6.0f;
    // One advance for each byte of the text, blanks included, measured on the same upper-case
    // glyph that addDemoMainMenu makes into a mesh.
    for (char c : texts[size_t(i)]) line.spacing.push_back(float(face.cells(upper(uint8_t(c))).advance) * kCell);
    // The middle of the line's seventh of the screen, the capitals' middle
    // on it.
    const float middle = halfHeight - (float(i) + 0.5f) * 2.0f * halfHeight / float(kMainMenuLines);
    line.x = kLeftX;
    line.y = middle - 0.55f;
    line.z = kLineZ;
    menu.lines.push_back(line);
  }
  return menu;
}

void addDemoMainMenu(TreWriter& archive) {
  LetterFace face;
  for (int32_t code = 0x21; code < 0x7f; ++code) {
    // letterName folds case, so a lower-case code would add the upper-case path a second time. The
    // blank, 0x20, lies before the loop's start: it has an advance in the menu file but no mesh
    // here.
    if (code >= 'a' && code <= 'z') continue;
    const std::string name = letterName(uint8_t(code));
    archive.add(appearancePath(name), appearanceFile(AppearanceSource::meshOf(letterMesh(name, face.cells(uint8_t(code))))));
  }
  archive.add("menu\\menumain.iff", menuMainFile(demoMainMenu()));
  archive.add(std::string("menu\\") + kMainMenuBackground + ".iff", bitmapFile(frameBitmap()));
  archive.add(samplePath(kActionSample), writeSample(notesSample({880.0}, 0.08, 0.5)));
  archive.add(samplePath(kSelectSample), writeSample(notesSample({1320.0}, 0.04, 0.35)));
  // This envelope loses half its level by t = 1, while the notes of notesSample fade out
  // altogether.
  archive.add(samplePath(kRestartSample), writeSample(tone::sweep(1.2, 200.0, 900.0, 0.4, 103u, [](double t) {
                return tone::edges(t) * (1.0 - 0.5 * t);
              })));
  archive.add(samplePath(kMainMenuSound), writeSample(notesSample({392.0, 523.25, 659.25, 783.99}, 0.25, 0.4)));

  MissionSource scene = parseMissionText(kSceneMissionText, "mainmenu.mis");
  archive.add("mission\\mainmenu.mis", missionFile(scene, "mainmenu.mis"));
  archive.add(std::string("mission\\") + kSceneSector, sectorFile(sceneSector()));
}

namespace {

// The main menu's script frames (32 a second).
constexpr int32_t kFlyingShot = kDemoMainMenuFlyingFrame;
constexpr int32_t kInPlaceShot = kDemoMainMenuInPlaceFrame;
// Down at 156 and 159 and Up at 162 leave eight frames before the shot at 170. Up at 172 then
// returns to New game before Enter at 180.
constexpr int32_t kArrowsAt = 156;
constexpr int32_t kArrowsShot = 170;
constexpr int32_t kNewGameAt = 180;
constexpr int32_t kRoomShot = kNewGameAt + kDemoMainMenuStartFrames;
constexpr int32_t kQuitAt = 160;
constexpr int32_t kQuitShot = 200;
// By the header's timing the menu starts at frame 13, its letters one second later at 45, and they
// are in place 2.2 seconds, about 70 frames, after that: near 115. The Down four frames before
// this one falls at 116, just behind it, so a smaller value would press keys while letters may
// still be moving.
constexpr int32_t kContinueAt = 120;
constexpr int32_t kContinuedShot = kContinueAt + kDemoMainMenuStartFrames;

}  // namespace

// demoMainMenuTextFiles picks the file names by position, so a new shot goes at the end, or the
// indices there change with it.
std::vector<MainMenuShotEntry> demoMainMenuShots() {
  return {
      {"mainmenu-01-flying.bmp", MainMenuShot::kFlyingIn},
      {"mainmenu-02-in-place.bmp", MainMenuShot::kInPlace},
      {"mainmenu-03-arrows.bmp", MainMenuShot::kArrows},
      {"mainmenu-04-first-room.bmp", MainMenuShot::kFirstRoom},
      {"mainmenu-05-quit.bmp", MainMenuShot::kQuitted},
      {"mainmenu-06-continued.bmp", MainMenuShot::kContinued},
  };
}

std::vector<DemoTextFile> demoMainMenuTextFiles() {
  const std::vector<MainMenuShotEntry> shots = demoMainMenuShots();
  // The steps fall at frames 60, 150, 156, 159, 162, 170, 172, 180, 300 and 304; a new one has to
  // fit between them.
  DemoScript play;
  play.comment("The main menu: the start names no series. The splashes, the letters flying in and in");
  play.comment("place, the arrows (two down, one up: Continue), and back up to New game, which runs");
  play.comment("into the demo series' first room.");
  play.skipSplashes();
  play.shot(kFlyingShot, shots[0].fileName);
  play.shot(kInPlaceShot, shots[1].fileName);
  play.key(kArrowsAt, kKeyDownArrow);
  play.key(kArrowsAt + 3, kKeyDownArrow);
  play.key(kArrowsAt + 6, kKeyUpArrow);
  play.shot(kArrowsShot, shots[2].fileName);
  play.key(kArrowsShot + 2, kKeyUpArrow);
  play.key(kNewGameAt, kKeyEnter);
  play.shot(kRoomShot, shots[3].fileName);
  play.line(kRoomShot + 4, "quit 0");

  DemoScript quit;
  quit.comment("Quit from the main menu: up from New game wraps to Quit; the end pictures follow, and");
  quit.comment("keys close them, which ends the game before its guard.");
  quit.skipSplashes();
  quit.key(kQuitAt - 4, kKeyUpArrow);
  quit.key(kQuitAt, kKeyEnter);
  quit.shot(kQuitShot, shots[4].fileName);
  for (int32_t frame : {kQuitShot + 100, kQuitShot + 104}) quit.key(frame, kKeySpace);
  // The guard, at frame 400: it is reached only if the keys at 300 and 304 did not end the game,
  // and its 9 differs from the 0 of the other scripts.
  quit.line(kQuitShot + 200, "quit 9");

  DemoScript resume;
  resume.comment("Continue from the main menu: one down to Continue, Enter; the automatic save loads,");
  resume.comment("or, without one, the plaque says so and the menu stays.");
  resume.skipSplashes();
  resume.key(kContinueAt - 4, kKeyDownArrow);
  resume.key(kContinueAt, kKeyEnter);
  resume.shot(kContinuedShot, shots[5].fileName);
  resume.line(kContinuedShot + 4, "quit 0");

  // script has to be the name of the entry that follows in the list. The frame limits lie past
  // each script's last line: 308 after 304, 410 after 400 and 248 after 244.
  const auto start = [](const std::string& name, const std::string& what, const std::string& script, int32_t frames) {
    return DemoTextFile{name, "# " + what + "\nhostBackend=headless\nheadlessScript=" + script +
                                  "\nheadlessFrames=" + std::to_string(frames) + "\n"};
  };
  return {
      start("mainmenu.rsp", "The main menu headless, with screen shots (mainmenu-*.bmp).", "mainmenu.txt",
            kRoomShot + 8),
      {"mainmenu.txt", play.text},
      start("mainmenu-quit.rsp", "Quit from the main menu headless.", "mainmenu-quit.txt", kQuitShot + 210),
      {"mainmenu-quit.txt", quit.text},
      start("mainmenu-continue.rsp", "Continue from the main menu headless.", "mainmenu-continue.txt",
            kContinuedShot + 8),
      {"mainmenu-continue.txt", resume.text},
  };
}

void writeMainMenuSeeds(const std::filesystem::path& corpus) {
  const std::filesystem::path seeds = corpus / "menumain";
  const std::filesystem::path files = corpus / "menumain-files";
  std::filesystem::create_directories(seeds);
  // create_directories makes missing parents and accepts existing directories, so the seeds can be
  // written again over an earlier corpus.
  std::filesystem::create_directories(files / "language");
  std::filesystem::create_directories(files / "mesh" / "font3d");
  std::filesystem::create_directories(files / "menu");
  writeFileBytes((seeds / "demo.iff").string(), menuMainFile(demoMainMenu()));
  MenuMainSource small;
  // Line i shows string i of the four put into the language file below, so the two counts go
  // together. Four advances are enough for the longest text, BBBB.
  for (int32_t i = 0; i < 4; ++i) {
    MenuMainLine line;
    line.textNumber = i;
    line.zoomMin = 0.1f * float(i);
    line.zoomMax = 1.0f + float(i);
    line.distanceMin = 5.0f;
    line.distanceMax = 10.0f;
    line.spinMax = 2.0f;
    line.spacing = {0.5f, 0.5f, 0.5f, 0.5f};
    line.y = float(i);
    line.z = 10.0f;
    small.lines.push_back(line);
  }
  small.background = kMainMenuBackground;
  // Below 0, so this seed has no SAMP chunk, whereas the demo menu has one.
  small.sample = -1;
  writeFileBytes((seeds / "small.iff").string(), menuMainFile(small));

  LanguageSectionSource menu;
  menu.language = "English";
  menu.section = "Menu";
  for (const char* text : {"AB", "A B", "BBBB", "B"}) menu.strings.push_back({text, 0, 0});
  writeFileBytes((files / "language" / ("menutext." + languageCode("English"))).string(), languageFile({menu}));
  LetterFace face;
  for (uint8_t code : {uint8_t('A'), uint8_t('B')}) {
    const std::string name = letterName(code);
    char file[32];
    // The code is used here without upper, which agrees with letterName only because both codes
    // are capitals: 'A' gives ovr1_41.iff.
    std::snprintf(file, sizeof file, "ovr1_%02x.iff", unsigned(code));
    writeFileBytes((files / "mesh" / "font3d" / file).string(),
                   appearanceFile(AppearanceSource::meshOf(letterMesh(name, face.cells(code)))));
  }
  writeFileBytes((files / "menu" / (std::string(kMainMenuBackground) + ".iff")).string(), bitmapFile(frameBitmap()));
}

}  // namespace databuild
