// OptionsScreen: what the three option screens share (the audio and video
// screen OptionsAudioScreen, the graphics screen OptionsGraphicsScreen and
// the gameplay screen OptionsGameScreen). Each is a full-screen root menu
// read from the menu file of its name that edits the working copy of the
// settings (Options.h) and behaves as one tab of a dialog:
//
//   1001, 1003, 1004  go to the audio, graphics or gameplay screen (a screen
//                     ignores the number of its own tab)
//   7000              the defaults into the working copy and the widgets
//   9999              Cancel: the applied copy back into the working copy
//   10000             OK: the working copy applied and written
//
// An ending event (a tab, Cancel, OK) marks the screen closing; the next
// event delivered to it commits or reverts as asked, opens the next tab if
// asked, and deletes the screen. Switching tabs keeps the edits in the
// working copy for the next screen. While it is open the working copy
// mirrors the widgets: every update stores them.
//
// The settings are tied to shared integers of the menu by name (SettingLink):
// a number is copied unchanged, a switch is 1 when its integer is above 0.
// A menu file without a widget or an integer the screen names is a fatal
// report naming both (MenuScreenLookup.h).
//
// A screen pushes itself when it is made; the window stack owns it from then
// on. Only one of the three exists at a time. Main thread only.
#pragma once

#include <cstdint>

#include "engine/ui/MenuElement.h"
#include "game/frontend/Options.h"

class MenuResourceInteger;

class OptionsScreen : public MenuElement {
 public:
  static constexpr int32_t kAudioTab = 1001;
  static constexpr int32_t kGraphicsTab = 1003;
  static constexpr int32_t kGameTab = 1004;
  static constexpr int32_t kDefaultsEvent = 7000;
  static constexpr int32_t kCancelEvent = 9999;
  static constexpr int32_t kOkEvent = 10000;
  static constexpr int32_t kNoAction = -1;
  // The most settings a screen ties to integers.
  static constexpr int32_t kMaxLinks = 16;

  // A setting and the shared integer that shows it: number is copied
  // unchanged, flag is a switch (exactly one of the two is set).
  struct SettingLink {
    const char* name;
    int32_t OptionSettings::*number;
    uint8_t OptionSettings::*flag;
  };

  ~OptionsScreen() override;

  IoWinResult processEvent(IoWinEvent* event) override;
  // The widgets' update, then the working copy from the widgets; answers 1.
  IoWinResult update() override;
  // The menu tree only: the screen covers everything below.
  void draw() override;
  void sendEvent(int32_t eventId, MenuElement* source) override;

  // Makes the screen of a tab event (1001, 1003, 1004); nothing for others.
  static void openTab(int32_t tabEvent);

  bool isClosing() const { return closing != 0; }
  int32_t getNextAction() const { return nextAction; }
  bool willCommit() const { return commitFlag != 0; }
  // The screen's menu file, which is also its window name.
  const char* getMenuName() const { return menuName; }

 protected:
  // Reads the menu file (a missing file is fatal) and names the window;
  // screenName is the constructor that fatal reports name, links are the
  // screen's settings. The derived constructor finds its own widgets, then
  // calls open.
  OptionsScreen(const char* menu, const char* screenName, int32_t ownTab, const SettingLink* links, int32_t linkCount);

  // Finds the linked integers, refreshes the widgets, pushes the screen.
  void open();
  // The widgets from the working copy; the linked integers by default.
  virtual void refresh();
  // The working copy from the widgets; the linked integers by default.
  virtual void store();
  // A screen's own events (the audio screen's sliders); true when handled.
  virtual bool ownEvent(int32_t eventId);

 private:
  bool endsScreen(int32_t eventId) const;

  const char* screenName;
  const char* menuName;
  int32_t ownTab;
  const SettingLink* links;
  int32_t linkCount;
  MenuResourceInteger* linked[kMaxLinks] = {};
  uint8_t closing = 0;
  int32_t nextAction = kNoAction;
  uint8_t commitFlag = 0;
};
