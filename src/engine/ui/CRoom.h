// CRoom: one front-end room: a full-screen background with up to 16
// hotspots (CHotspot.h) and an optional looping sound. The gameflow screen
// shows it: every frame it feeds the room the pointer position and the
// click-pending flag, calls update and draw, and takes the cursor shape from
// isPointerOverHotspot; Tab and the right button call selectNextHotspot.
//
// Each update runs every hotspot's evaluate program (which may disable it),
// then for each enabled hotspot under the pointer: a clickable one runs its
// click program when a click is pending (after the click sample) or else
// becomes the hovered one and runs its hover program; one that is not
// clickable, and every hotspot elsewhere, runs its fidget program. The
// hovered hotspot's label (its string of the language section "Gameflow",
// which must be loaded) shows in "eurose20" centred at 7/8 of the height.
//
// The room owns its background, its hotspots and its sound. The pointer
// position and the click-pending flag belong to the module, so a new room
// starts with no click pending and the pointer (and the mouse) in the
// middle of the screen. Main thread only.
#pragma once

#include <cstdint>

class Bitmap;
class CHotspot;
class MenuLoop;

class CRoom {
 public:
  static constexpr int32_t kMaxHotspots = 16;
  static constexpr const char* kLabelFont = "eurose20";
  static constexpr int32_t kLabelGrey = 248;
  static constexpr const char* kLabelSection = "Gameflow";
  static constexpr int32_t kSoundFileType = 10;

  // An empty room; the pointer and the mouse go to the screen's centre and
  // no click is pending.
  CRoom();
  ~CRoom();
  CRoom(const CRoom&) = delete;
  CRoom& operator=(const CRoom&) = delete;

  // The room takes the hotspot (fatal beyond 16).
  void addHotspot(CHotspot* hotspot);
  // The room takes the bitmap (frame 0 is drawn at the origin).
  void setBackground(Bitmap* bitmap);
  // A looping sound of the sample, started at the first update.
  void setSound(int32_t sample);

  void update();
  void draw();
  // 1 the next hotspot, any other value the previous: the next enabled,
  // clickable one from the keyboard's choice; the pointer and the mouse go
  // to its centre.
  void selectNextHotspot(int32_t direction);

  int32_t getHotspotCount() const { return hotspotCount; }
  CHotspot* getHotspot(int32_t index) const;
  int32_t getHoveredIndex() const { return hoveredIndex; }
  int32_t getSelectedIndex() const { return selectedIndex; }
  Bitmap* getBackground() const { return background; }
  bool soundStarted() const { return soundStartedFlag != 0; }
  // The looping sound starts again at the next update (a screen that
  // stopped every sound, the movie screen, gives the room its loop back).
  void restartSound() { soundStartedFlag = 0; }

  // The pointer the gameflow screen feeds in (screen pixels).
  static void setPointer(int32_t x, int32_t y);
  static int32_t getPointerX();
  static int32_t getPointerY();
  // A left button went down and not yet up. Steps run at a fixed rate, so
  // a frame may run none: a release before any step has seen the click
  // takes effect after the next step, which still runs it (a fast click is
  // not lost, and one off the hotspots cannot fire later).
  static void setClickPending(bool pending);
  static bool isClickPending();
  // The last update found the pointer over a hotspot that counted as
  // hovered (the gameflow screen then shows its hover cursor).
  static bool isPointerOverHotspot();

 private:
  Bitmap* background = nullptr;
  MenuLoop* sound = nullptr;
  int32_t hotspotCount = 0;
  CHotspot* hotspots[kMaxHotspots] = {};
  int32_t hoveredIndex = -1;
  int32_t selectedIndex = 0;
  uint8_t soundStartedFlag = 0;
};
