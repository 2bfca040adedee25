// Credits: the scrolling credit screens. Both read a credits file of lines,
// each with a start position, a movement per drawn frame and a text number
// of the language section "Credits", draw the texts centred in a band and
// start again from the beginning once every line has scrolled off the top.
//
// - LosingEndgameCredits ("credit_l"): the whole screen, over the picture
//   "credbitm", with black bars at the top and the bottom (the main menu's
//   credits item opens it).
// - WinningEndgameCredits ("credit_w"): the left third of the screen, the
//   main-menu scene flying in the rest (the winning end opens it); it passes
//   updates on so that the scene keeps running, keeps the scene's views out
//   of its third, and Escape ends the scene along with the credits.
//
// Credits file (FT_MENU, extension "iff"):
//     FORM CRED {
//       FORM TITL | FORM NAME {      a title line or a name line, any number
//         CHUNK MVMT { int32 x, y, dx, dy }   start position, pixels a frame
//         CHUNK TEXT { int32 text number in "Credits" }
//       } ...
//     }
// The file is untrusted: a line without MVMT or TEXT, a chunk of another
// size, or a text number the section does not hold is a fatal report (the
// text number is checked here, not when it is drawn). Other blocks, inside
// a line or beside the lines, are skipped with a debug message.
//
// A screen pushes itself; from then on the window stack owns it. Main
// thread only.
#pragma once

#include <cstdint>

#include "engine/engine/Iff.h"
#include "engine/ui/IoWin.h"
#include "platform/win95/Clock.h"

class Bitmap;
class Font;
class LanguageSection;
struct IoWinEvent;

class Credits : public IoWin {
 public:
  static constexpr const char* kWindowName = "Credits";
  static constexpr const char* kLanguageFile = "Credits";
  static constexpr const char* kLanguageSection = "Credits";
  static constexpr const char* kFontName = "mikity12";
  static constexpr uint32_t kCreditsForm = iffTag("CRED");
  static constexpr uint32_t kTitleForm = iffTag("TITL");
  static constexpr uint32_t kNameForm = iffTag("NAME");
  static constexpr uint32_t kMovementChunk = iffTag("MVMT");
  static constexpr uint32_t kTextChunk = iffTag("TEXT");
  // The timer only counts; it wraps after this long.
  static constexpr float kTimerPeriod = 32000000.0f;
  // A line above this y has left the screen.
  static constexpr int32_t kGoneAboveY = -39;
  // A line's text stands in a band this far above and below its y.
  static constexpr int32_t kHalfBand = 20;
  // Key-up codes: R restarts the scroll, Escape closes.
  static constexpr int32_t kRestartKey = 0x13;
  static constexpr int32_t kEscapeKey = 0x01;

  struct Line {
    uint32_t kind = 0;  // kTitleForm or kNameForm
    int32_t text = 0;
    int32_t startX = 0;
    int32_t startY = 0;
    int32_t dx = 0;
    int32_t dy = 0;
    int32_t x = 0;
    int32_t y = 0;
    Line* next = nullptr;
  };

  // The window "Credits" with its timer and section (fatal when the
  // section is missing); no lines yet, finished set so that the first
  // update starts the scroll.
  Credits();
  ~Credits() override;

  // Reads the credits file of that name (FT_MENU; a missing file is fatal).
  void loadFile(const char* fileName);
  // Reads FORM CRED at the file's position; false after a fatal report
  // (the lines read until then stay).
  bool readLines(Iff& iff);

  // The timer back to 0 and every line back to its start.
  void restart();
  // What both screens' updates do: the timer counts; a finished scroll
  // starts again.
  void advance();
  // Draws the lines in the band from x = 0 to right, moves them and marks
  // the scroll finished when every line is gone; method names the screen
  // in the report of a line of an unknown kind.
  void drawLines(int32_t right, const char* method);

  const Line* getLines() const { return lines; }
  int32_t getLineCount() const { return lineCount; }
  bool isFinished() const { return finished != 0; }
  const Timer* getTimer() const { return timer; }

 protected:
  // The fonts in the colours of both screens; fatal (in the screen's
  // words) when either is missing.
  void takeFonts(const char* className);

  Timer* timer = nullptr;
  LanguageSection* section = nullptr;
  Font* titleFont = nullptr;
  Font* nameFont = nullptr;
  Line* lines = nullptr;
  int32_t lineCount = 0;
  uint8_t finished = 0;

 private:
  bool readLine(Iff& iff, uint32_t kind);
  void freeLines();
};

class LosingEndgameCredits : public Credits {
 public:
  static constexpr const char* kWindowName = "LosingEndgameCredits";
  static constexpr const char* kFileName = "credit_l";
  static constexpr const char* kBackgroundName = "credbitm";
  // The bars are placed for a 640 x 480 screen in every display mode.
  static constexpr int32_t kTopBarY1 = 63;
  static constexpr int32_t kBottomBarY0 = 417;
  static constexpr int32_t kBarsX1 = 639;
  static constexpr int32_t kBarsY1 = 479;

  LosingEndgameCredits();
  ~LosingEndgameCredits() override;
  // Makes the screen, which pushes itself (the test page "credits").
  static void open();

  IoWinResult processEvent(IoWinEvent* event) override;
  IoWinResult update() override;
  void draw() override;

 private:
  Bitmap* background = nullptr;
};

class WinningEndgameCredits : public Credits {
 public:
  static constexpr const char* kWindowName = "WinningEndgameCredits";
  static constexpr const char* kFileName = "credit_w";
  // The credits take the left third of the screen; the scene's views start
  // at (screen width / 12) x 4.
  static constexpr int32_t kWidthDivisor = 3;
  static constexpr int32_t kViewColumns = 12;
  static constexpr int32_t kCreditsColumns = 4;

  // The flight views of the scene into the right two thirds. The scene
  // makes its views at its first update, after the winning end has asked
  // for this, so the credits ask again at each of their updates.
  static void placeSceneViews();

  WinningEndgameCredits();
  ~WinningEndgameCredits() override;

  IoWinResult processEvent(IoWinEvent* event) override;
  IoWinResult update() override;
  void draw() override;
};
