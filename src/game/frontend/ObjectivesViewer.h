// ObjectivesViewer: the debriefing screen that the mission opens over the
// flight (MS_RunDebriefing): the mission's name, its result and its
// objectives in three groups (primary, secondary, bonus: categories 1 to 3),
// each line with the percent done of a tracked objective and its state. It
// reads the current mission statistics afresh each frame, after recomputing
// the tracked objectives, so a script's change shows in the same frame.
//
// The screen is the menu "debrief" (its widget sending 9999 closes it, as
// does Escape); the texts are strings of the sections "Objectives" (file
// "objectiv": 1 the result's caption, 2 to 4 the group headings, 5 a group
// without lines, 6 in progress, 7 complete, 8 failed; the objectives' own
// texts by their numbers) and "Mission Names" (file "msnames").
//
// The statistics are untrusted data: a name or text number the section
// does not hold draws nothing, and the lines that do not fit in the list's
// rectangle are left out.
//
// The window pushes itself; from then on the window stack owns it. Main
// thread only.
#pragma once

#include <cstdint>

#include "engine/ui/SpaceflightMenu.h"

class Font;
class LanguageSection;
class Sound;
class String;

class ObjectivesViewer : public SpaceflightMenu {
 public:
  static constexpr const char* kWindowName = "objectives viewer";
  static constexpr const char* kMenuName = "debrief";
  static constexpr const char* kObjectivesFile = "objectiv";
  static constexpr const char* kObjectivesSection = "Objectives";
  static constexpr const char* kNamesFile = "msnames";
  static constexpr const char* kNamesSection = "Mission Names";
  static constexpr const char* kFontName = "ansi08";
  static constexpr int32_t kCloseEvent = 9999;
  static constexpr int32_t kEscapeKey = 0x01;
  static constexpr int32_t kCursorMode = 3;
  static constexpr int32_t kLoopSample = 60;
  static constexpr int32_t kLoopPriority = 10;

  // Strings of "Objectives".
  static constexpr int32_t kResultCaption = 1;
  static constexpr int32_t kFirstHeading = 2;  // categories 1 to 3: 2 to 4
  static constexpr int32_t kNoLines = 5;
  static constexpr int32_t kInProgress = 6;
  static constexpr int32_t kComplete = 7;
  static constexpr int32_t kFailed = 8;
  static constexpr int32_t kGroups = 3;

  // Layout (screen pixels).
  static constexpr int32_t kNameX = 76, kNameY = 75;
  static constexpr int32_t kResultCaptionX = 76, kResultY = 400;
  static constexpr int32_t kColumnX = 396;
  static constexpr int32_t kListX0 = 76, kListY0 = 108, kListX1 = 360, kListY1 = 366;
  static constexpr int32_t kIndent = 20;
  static constexpr int32_t kStateX0 = kColumnX + (562 - kColumnX) / 3;
  static constexpr int32_t kStateX1 = 562;
  // putStr's justification: left, top.
  static constexpr int32_t kJustifyTopLeft = 5;

  // Installs the opener of CampaignHooks::kObjectivesViewer.
  static void install();

  ObjectivesViewer();
  ~ObjectivesViewer() override;

  IoWinResult processEvent(IoWinEvent* event) override;
  IoWinResult update() override;
  void draw() override;
  void sendEvent(int32_t eventId, MenuElement* source) override;

  // The state's string: 6 in progress, 7 complete, 8 anything else.
  static int32_t stateString(int32_t state);
  bool isClosing() const { return closing != 0; }

 private:
  // The string's text when the section holds it, else null.
  static const String* text(const LanguageSection* section, int32_t number);
  // One group's lines from the pen's y; answers the y below them.
  int32_t drawGroup(int32_t category, int32_t y);
  // A text in the list's rectangle from (x, y); false when no line fits
  // there any more. bottom receives the y below what was drawn.
  bool putListText(Font* font, const String* line, int32_t x, int32_t y, int32_t* bottom);

  Sound* loop = nullptr;
  uint8_t closing = 0;
  uint8_t cursorPushed = 0;
  Font* yellow = nullptr;
  Font* red = nullptr;
  Font* white = nullptr;
  Font* green = nullptr;
  LanguageSection* objectives = nullptr;
  LanguageSection* names = nullptr;
};
