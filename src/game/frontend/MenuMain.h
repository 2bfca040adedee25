// MenuMain: the game's main menu, a full-screen window over the main-menu
// scene (a MenuSceneMission flying "mainmenu.mis"). Its lines are built of
// 3D letter meshes ("font3d\ovr1_%02x", one per upper-case character) that
// fly in from scattered places, spin into their own and take a highlight
// colour when selected; a background picture is drawn over them and the
// menu sound starts with the first picture. Every 60 s (and on R or a style
// key) the letters scatter and fly in again with the restart sound.
//
// Input: the mouse's height, the arrows and the joystick's y axis move the
// selection (sound 70, wrapping at both ends); Enter or a button acts on
// it: 0 new game, 1 continue (tests and loads "autosave"), 4 options, 5
// credits, 6 quit; 2 and 3 set flags nothing serves. R scatters again, 0
// hides the letters behind the camera and the background, 1 to 7 choose a
// scatter style. Only the menu on top of the stack takes input: under the
// game or a screen it started it takes nothing, and on top it keeps its
// keys from the scene's flight. While the scene runs it stays above the
// scene's flight screen.
//
// The menu file "menumain" (FT_MENU), FORM MENU:
//     CHUNK INFO   int32, required first
//     FORM "3DT "  a line, up to 32 (more is fatal), numbered in file order:
//                    TEXT {int32 text number of "menutext"/"Menu", float
//                          reserved, float zoom time min, max (>= 0), float
//                          distance min, max, float spin min, max}
//                    SPAC {one float advance per character}, after TEXT
//                    XYZC {float x, y, z, scale}
//     FORM BITM    {NAME: the background picture (FT_MENU)}
//     CHUNK SAMP   int32 sample of the menu sound (FT_SOUNDFX), -1 none
// Broken files end in the fatal report.
//
// One menu at a time; it pushes itself and the window stack owns it. Main
// thread only.
#pragma once

#include <cstdint>

#include "engine/engine/Iff.h"
#include "engine/graphics/Vector.h"
#include "engine/ui/IoWin.h"

class AppearanceInstance;
class Bitmap;
class Camera;
class Light;
class Material;
class Object;
class ObjectList;
class Sound;

// One letter: its object with the mesh instance, where it rests and how it
// comes there.
struct MenuMain3DLetter {
  Object* object = nullptr;  // owned by the line's root
  AppearanceInstance* instance = nullptr;
  Vector home;
  float zoomTime = 0.0f;
  Vector direction;
  float distance = 0.0f;
  Vector spinAxis;
  float spinRate = 0.0f;
};

class MenuMain3DText {
 public:
  static constexpr uint32_t kTextChunk = iffTag("TEXT");
  static constexpr uint32_t kSpacingChunk = iffTag("SPAC");
  static constexpr uint32_t kPlaceChunk = iffTag("XYZC");
  static constexpr int32_t kTextChunkSize = 32;
  static constexpr int32_t kPlaceChunkSize = 16;
  static constexpr uint32_t kSelectedMaterial = 0x7fdec820u;
  static constexpr uint32_t kNormalMaterial = 0x7f4a23b8u;
  static constexpr float kInitialStartTime = 1.0f;
  static constexpr const char* kMeshFormat = "font3d\\ovr1_%02x";

  enum State : int32_t { kWaiting = 0, kFlyingIn = 1, kInPlace = 2 };

  MenuMain3DText() = default;
  ~MenuMain3DText();
  MenuMain3DText(const MenuMain3DText&) = delete;
  MenuMain3DText& operator=(const MenuMain3DText&) = delete;

  // Reads the line's FORM "3DT " (entered by the caller) and builds its
  // letters into `list`; false after a fatal report.
  bool load(Iff& iff, ObjectList* list);
  // The letter mesh's name of a character (upper case, two hex digits);
  // false for a code outside 0 to 255.
  static bool meshName(int32_t character, char* out, int32_t room);
  // Every letter scattered by the style; the line waits for its start.
  void scatter(int32_t style);
  void restart(int32_t style);
  // One frame of the line's state at the menu clock.
  void step(float clock);
  // The letters placed for the menu clock and coloured.
  void draw(bool selected, float clock, int32_t style);

  int32_t getState() const { return state; }
  int32_t getLetterCount() const { return letterCount; }
  const MenuMain3DLetter& letter(int32_t index) const { return letters[index]; }
  Object* getRoot() const { return root; }
  float getZoomTimeMinimum() const { return zoomTimeMinimum; }
  float getZoomTimeMaximum() const { return zoomTimeMaximum; }

 private:
  bool createObject(const char* text, int32_t length, ObjectList* list);
  void scatterLetter(MenuMain3DLetter& letter, int32_t style) const;

  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float scale = 1.0f;
  int32_t textNumber = -1;
  int32_t state = kWaiting;
  Object* root = nullptr;
  ObjectList* list = nullptr;
  float startTime = kInitialStartTime;
  float reserved = 0.0f;
  float zoomTimeMinimum = 0.0f;
  float zoomTimeMaximum = 0.0f;
  float distanceMinimum = 0.0f;
  float distanceMaximum = 0.0f;
  float spinMinimum = 0.0f;
  float spinMaximum = 0.0f;
  Material* selectedMaterial = nullptr;
  Material* normalMaterial = nullptr;
  int32_t letterCount = 0;
  MenuMain3DLetter* letters = nullptr;
  float* spacing = nullptr;
  int32_t spacingCount = 0;
};

class MenuMain : public IoWin {
 public:
  static constexpr const char* kWindowName = "menumain";
  static constexpr const char* kFileName = "menumain";
  static constexpr const char* kTextFile = "menutext";
  static constexpr const char* kTextSection = "Menu";
  static constexpr uint32_t kMenuForm = iffTag("MENU");
  static constexpr uint32_t kInfoChunk = iffTag("INFO");
  static constexpr uint32_t kLineForm = iffTag("3DT ");
  static constexpr uint32_t kBitmapForm = iffTag("BITM");
  static constexpr uint32_t kNameChunk = iffTag("NAME");
  static constexpr uint32_t kSampleChunk = iffTag("SAMP");
  static constexpr int32_t kMaxItems = 32;
  static constexpr int32_t kMaxSample = 127;
  static constexpr float kRestartSeconds = 60.0f;
  static constexpr float kClockWrap = 32000000.0f;
  static constexpr const char* kContinueSpeaker = "tessiv";
  static constexpr float kContinueMessageSeconds = 3.0f;
  static constexpr const char* kNewGameSeries = "demo";

  // Sound effects (FT_SOUNDFX).
  static constexpr int32_t kSelectSound = 70;
  static constexpr int32_t kActionSound = 14;
  static constexpr int32_t kRestartSound = 103;

  // Scan codes and event codes of the input.
  static constexpr int32_t kKeyEnter = 28;
  static constexpr int32_t kKeyDown = 208;
  static constexpr int32_t kKeyUp = 200;
  static constexpr int32_t kKeyR = 19;
  static constexpr int32_t kKeyZero = 11;
  static constexpr int32_t kKeyOne = 2;
  static constexpr int32_t kKeySeven = 8;
  static constexpr int32_t kJoystickY = 1;
  static constexpr float kJoystickThreshold = 0.2f;

  enum Item : int32_t {
    kNewGame = 0,
    kContinue = 1,
    kItem2 = 2,
    kItem3 = 3,
    kOptions = 4,
    kCredits = 5,
    kQuit = 6,
  };

  // Fatal when a main menu exists. Reads "menumain" and pushes itself.
  MenuMain();
  // The same on a file image (tests, the fuzz target); not pushed.
  explicit MenuMain(Iff& iff);
  ~MenuMain() override;

  IoWinResult preUpdate() override;
  IoWinResult processEvent(IoWinEvent* event) override;
  IoWinResult update() override;
  void draw() override;

  // Acts on the selected item; answers as processEvent does.
  IoWinResult eventHack();
  // Every line flies in again.
  void restartText();

  static MenuMain* instance() { return onlyMenuMainAllowed; }
  static int32_t getScatterStyle() { return scatterStyle; }
  static void setScatterStyle(int32_t style) { scatterStyle = style; }

  // Where the sound effects go (tests record them).
  using SoundPlayer = void (*)(int32_t sample);
  static SoundPlayer playSound;
  // Opens a screen the menu starts (options, credits); null: none yet.
  using ScreenOpener = void (*)();
  static ScreenOpener openOptions;
  static ScreenOpener openCredits;
  // Answers whether the saved game that continue loads is there.
  using SavedGameTest = bool (*)(const char* fileName);
  static SavedGameTest savedGameExists;

  int32_t getSelected() const { return selected; }
  void setSelected(int32_t index) { selected = index; }
  int32_t getItemCount() const { return itemCount; }
  const MenuMain3DText& item(int32_t index) const { return *items[index]; }
  float getMenuClock() const;
  bool hasBackground() const { return background != nullptr; }
  int32_t getSampleNumber() const { return sampleNumber; }
  bool isContinueTested() const;

  // Module state back to its start (tests).
  static void resetModule();

 private:
  void build();
  void load(Iff& iff);
  void stepSelection(int32_t delta);
  IoWinResult actOnSelection();
  IoWinResult serveActions();
  void bringAboveScene();

  static MenuMain* onlyMenuMainAllowed;
  static int32_t scatterStyle;

  Sound* menuSound = nullptr;
  int32_t sampleNumber = -1;
  uint8_t soundStarted = 0;
  uint8_t enabled = 1;
  MenuMain3DText* items[kMaxItems] = {};
  int32_t selected = 0;
  int32_t itemCount = 0;
  ObjectList* lightList = nullptr;
  ObjectList* textList = nullptr;
  Light* ambient = nullptr;
  Light* directional = nullptr;
  Camera* camera = nullptr;
  uint8_t restartFlag = 1;
  Bitmap* background = nullptr;
};
