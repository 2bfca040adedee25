/*
 * Loads credit lines from an IFF file and scrolls them up or along by each line's own step, for a
 * losing and a winning end screen. The derived constructors load the lines and take the fonts
 * before they push the window. From then on update calls advance and draw calls drawLines, which
 * both paints and moves the lines, so the pace follows the number of draws. When a draw finds
 * every line past the top it sets finished, and the next advance puts all lines back at their
 * start.
 */
#include "game/frontend/Credits.h"

#include "engine/engine/FileName.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/GL.h"
#include "engine/ui/Font.h"
#include "engine/ui/IoWinEvent.h"
#include "engine/ui/IoWinManager.h"
#include "engine/ui/LanguageManager.h"
#include "engine/ui/LanguageSection.h"
#include "engine/ui/MenuLoad.h"
#include "engine/ui/Rect.h"
#include "engine/ui/String.h"
#include "game/flight/CSpaceflight.h"
#include "game/mission/CMcp.h"

namespace {

constexpr int32_t kTitleRed = 190, kTitleGreen = 120, kTitleBlue = 150;
constexpr int32_t kNameRed = 190, kNameGreen = 190, kNameBlue = 120;
constexpr int32_t kMovementBytes = 16;
constexpr int32_t kTextBytes = 4;
constexpr uint16_t kBlack = 0;

using menuload::TagText;

}  // namespace

Credits::Credits() : IoWin(kWindowName) {
  // Starting as finished sends the first advance through restart, the same path a replay takes.
  finished = 1;
  timer = new (MM_HERE) Timer(kTimerPeriod, Timer::kPeriod);
  section = LanguageManager::loadSection(kLanguageFile, kLanguageSection, 0, false, false);
  if (section == nullptr) Fatal("Credits::Credits: cannot load language section for Credits.\n");
}

Credits::~Credits() {
  delete timer;
  timer = nullptr;
  freeLines();
  // The section and the fonts came from LanguageManager, so they are only let go here; the timer
  // and the lines are what this class deletes.
  section = nullptr;
  titleFont = nullptr;
  nameFont = nullptr;
}

// Moves the head on before each delete, so next is never read from a freed line. An empty list is
// fine.
void Credits::freeLines() {
  while (lines != nullptr) {
    Line* line = lines;
    lines = line->next;
    delete line;
  }
  lineCount = 0;
}

void Credits::takeFonts(const char* className) {
  titleFont = LanguageManager::getFont(kFontName, kTitleRed, kTitleGreen, kTitleBlue);
  if (titleFont == nullptr) Fatal("%s::%s: cannot get titleFont.\n", className, className);
  nameFont = LanguageManager::getFont(kFontName, kNameRed, kNameGreen, kNameBlue);
  if (nameFont == nullptr) Fatal("%s::%s: cannot get nameFont.\n", className, className);
}

void Credits::loadFile(const char* fileName) {
  // The reader lives only for this call; the lines keep copies of the numbers they need. If
  // reading stops early, the lines read so far stay in the list.
  Iff iff(FileName(FT_MENU, fileName, "iff").get(), 0);
  readLines(iff);
}

bool Credits::readLines(Iff& iff) {
  char location[128];
  if (!iff.enterForm() || iff.getFormType() != kCreditsForm) {
    Fatal("Credits::load - FORM CRED expected (at %s)", iff.describeLocation(location, sizeof location));
    return false;
  }
  while (!iff.atEndOfForm()) {
    // A failed enterForm means that the next item is not a form, and the other branch passes over
    // it as a chunk.
    if (iff.enterForm()) {
      const uint32_t kind = iff.getFormType();
      if (kind == kTitleForm || kind == kNameForm) {
        if (!readLine(iff, kind)) return false;
      } else {
        // The unknown form has been entered but not read; exitForm below steps over its contents.
        DebugMessage("Credits::load - FORM %s skipped (at %s)\n", TagText(kind).text,
                     iff.describeLocation(location, sizeof location));
      }
      iff.exitForm();
    } else {
      const uint32_t tag = iff.getCurrentTag();
      // A header that does not fit has been reported by now.
      if (!iff.skip(1)) return false;
      DebugMessage("Credits::load - CHUNK %s skipped (at %s)\n", TagText(tag).text,
                   iff.describeLocation(location, sizeof location));
    }
  }
  iff.exitForm();
  return true;
}

bool Credits::readLine(Iff& iff, uint32_t kind) {
  char location[128];
  // Returns false after the report, so a check can report and leave readLine in one statement.
  const auto broken = [&iff, &location](const char* what) {
    Fatal("Credits::load - %s (at %s)", what, iff.describeLocation(location, sizeof location));
    return false;
  };
  // Filled on the stack and copied to the heap only once it is complete, so a broken line never
  // reaches the list and needs no clean-up.
  Line read;
  read.kind = kind;
  // The two chunks may come in either order, and a repeated one overwrites the earlier values. The
  // flags record that each was seen, which the values alone could not show.
  bool movement = false;
  bool text = false;
  while (!iff.atEndOfForm()) {
    if (!iff.enterChunk()) {
      const uint32_t tag = iff.getCurrentTag();
      if (!iff.skip(1)) return false;
      DebugMessage("Credits::load - FORM %s in a line skipped (at %s)\n", TagText(tag).text,
                   iff.describeLocation(location, sizeof location));
      continue;
    }
    const uint32_t tag = iff.getCurrentTag();
    if (tag == kMovementChunk) {
      // The exact size is checked first, so the four reads cannot run past the chunk. They must
      // keep the file's order: start x, start y, then the step in x and in y.
      if (iff.getChunkLength() != kMovementBytes) return broken("MVMT must hold four int32");
      read.startX = iff.readInt32();
      read.startY = iff.readInt32();
      read.dx = iff.readInt32();
      read.dy = iff.readInt32();
      movement = true;
    } else if (tag == kTextChunk) {
      if (iff.getChunkLength() != kTextBytes) return broken("TEXT must hold one int32");
      read.text = iff.readInt32();
      // Compared unsigned: a negative number is out of range too.
      const int32_t texts = section != nullptr ? section->getCount() : 0;
      // For example, -1 becomes 4294967295 and is refused. Without a section texts is 0, so every
      // number is refused and drawLines can rely on the stored ones.
      if (uint32_t(read.text) >= uint32_t(texts)) return broken("text number not in \"Credits\"");
      text = true;
    } else {
      DebugMessage("Credits::load - CHUNK %s in a line skipped (at %s)\n", TagText(tag).text,
                   iff.describeLocation(location, sizeof location));
    }
    iff.exitChunk();
  }
  if (!movement) return broken("a line without MVMT");
  if (!text) return broken("a line without TEXT");
  read.x = read.startX;
  read.y = read.startY;
  Line* line = new (MM_HERE) Line(read);
  // Adding at the head reverses the file's order. Each line carries its own place, so this matters
  // only where lines overlap.
  line->next = lines;
  lines = line;
  ++lineCount;
  return true;
}

// Rewinds the places but leaves finished alone; advance clears it itself, and the restart key can
// call this at any point of the scroll.
void Credits::restart() {
  timer->elapsed = 0.0f;
  for (Line* line = lines; line != nullptr; line = line->next) {
    line->x = line->startX;
    line->y = line->startY;
  }
}

void Credits::advance() {
  timer->elapsed += Clock::frameTime();
  // Starts again from exactly 0; what ran over the period is not carried on.
  if (timer->elapsed >= timer->period) timer->elapsed = 0.0f;
  // Set by the last draw and acted on here, so the lines are not put back in the middle of a
  // drawing pass.
  if (finished) {
    restart();
    finished = 0;
  }
}

// One call is one step of the scroll: each line is drawn if in view, then moved. On a screen 480
// high, a line starting at y 500 with a step of -1 is first drawn after 21 moves, at y 479. The
// text is centred between 0 and right; method only names the caller in the report.
void Credits::drawLines(int32_t right, const char* method) {
  // After a fatal report that returned there may be nothing to draw with.
  if (section == nullptr || titleFont == nullptr || nameFont == nullptr) return;
  const int32_t height = GL::getScreenHeight();
  int32_t gone = 0;
  for (Line* line = lines; line != nullptr; line = line->next) {
    // A line still below the bottom edge is neither drawn nor counted as gone, but it moves on
    // like the others.
    if (line->y < height) {
      if (line->y < kGoneAboveY) {
        ++gone;
      } else {
        Font* font = nullptr;
        if (line->kind == kTitleForm) font = titleFont;
        else if (line->kind == kNameForm) font = nameFont;
        else {
          Fatal("%s: illegal type.\n", method);
          return;
        }
        const Rect band{0, line->y - kHalfBand, right, line->y + kHalfBand};
        font->putStr(*section->getStr(line->text), band, Font::kJustifyCentre, nullptr);
      }
    }
    // Sums that would overflow stay where they are: such a line never
    // comes back into view anyway.
    int32_t moved = 0;
    // On overflow the builtin returns true and the wrapped sum in moved is thrown away.
    if (!__builtin_add_overflow(line->x, line->dx, &moved)) line->x = moved;
    if (!__builtin_add_overflow(line->y, line->dy, &moved)) line->y = moved;
  }
  // A single line still in view or waiting below keeps the scroll going. With no lines at all, 0
  // equals 0 and each advance merely restarts an empty list.
  finished = gone == lineCount ? 1 : 0;
}

// --- the losing screen --------------------------------------------------------

LosingEndgameCredits::LosingEndgameCredits() {
  loadFile(kFileName);
  takeFonts("LosingEndgameCredits");
  background = new (MM_HERE) Bitmap(FileName(FT_MENU, kBackgroundName, "iff").get(), nullptr);
  if (background == nullptr) Fatal("LosingEndgameCredits::LosingEndgameCredits: cannot NEW bitmap.\n");
  IoWinManager::push(this);
  setName(kWindowName);
}

LosingEndgameCredits::~LosingEndgameCredits() { delete background; }

void LosingEndgameCredits::open() { new (MM_HERE) LosingEndgameCredits(); }

IoWinResult LosingEndgameCredits::processEvent(IoWinEvent* event) {
  // Shutdown closes this window and travels on to the others, while Escape below is used up here.
  if (event->type == IWE_SHUTDOWN) return IWR_DELETE_PASS;
  if (event->type == IWE_KEY_UP && event->code == kRestartKey) restart();
  if (event->type == IWE_KEY_UP && event->code == kEscapeKey) return IWR_DELETE_STOP;
  return IWR_HANDLED;
}

IoWinResult LosingEndgameCredits::update() {
  advance();
  return IWR_HANDLED;
}

void LosingEndgameCredits::draw() {
  // A bitmap without frames has no frame 0 to ask for its size, so the backdrop is then left out.
  if (background->getFrameCount() > 0) {
    const Bitmap::Frame& frame = background->getFrame(0);
    // Centres the picture: a frame 320 wide on a screen 640 wide starts at x 160. A frame larger
    // than the screen gets a negative start and is cut evenly on both sides.
    background->draw((GL::getScreenWidth() - frame.width) / 2, (GL::getScreenHeight() - frame.height) / 2, 0);
  }
  drawLines(GL::getScreenWidth(), "LosingEndgameCredits::draw");
  if (GL* gl = GL::current()) {
    // Drawn after the lines, so the text slides out from under the lower bar and away beneath the
    // upper one. The bars use fixed coordinates, not the screen's size.
    gl->drawRect(0, 0, kBarsX1, kTopBarY1, kBlack, true);
    gl->drawRect(0, kBottomBarY0, kBarsX1, kBarsY1, kBlack, true);
  }
}

// --- the winning screen -------------------------------------------------------

WinningEndgameCredits::WinningEndgameCredits() {
  loadFile(kFileName);
  takeFonts("WinningEndgameCredits");
  IoWinManager::push(this);
  setName(kWindowName);
}

WinningEndgameCredits::~WinningEndgameCredits() = default;

IoWinResult WinningEndgameCredits::processEvent(IoWinEvent* event) {
  if (event->type == IWE_SHUTDOWN) return IWR_DELETE_PASS;
  if (event->type == IWE_KEY_UP && event->code == kRestartKey) restart();
  if (event->type == IWE_KEY_UP && event->code == kEscapeKey) {
    // The main-menu scene ends with the credits, and so does the controller
    // the winning end made for it: it has no series to go on with.
    CSpaceflight::stopFlight();
    CMcp::endSeries();
    return IWR_DELETE_STOP;
  }
  return IWR_HANDLED;
}

void WinningEndgameCredits::placeSceneViews() {
  // Dividing before multiplying puts the left edge on a whole number of columns. The right and
  // bottom edges are the last pixels, 639 for a width of 640.
  const int32_t width = GL::getScreenWidth();
  CSpaceflight::setViewports(width / kViewColumns * kCreditsColumns, 0, width - 1, GL::getScreenHeight() - 1);
}

IoWinResult WinningEndgameCredits::update() {
  advance();
  // Repeated on each update, so a changed screen size reaches the scene's views as well.
  placeSceneViews();
  // The main-menu scene below keeps flying.
  return IWR_PASS;
}

void WinningEndgameCredits::draw() {
  IoWin::draw();
  // The panel's edge comes from kWidthDivisor, the scene's left edge from kCreditsColumns and
  // kViewColumns; change them together, or the two will overlap or leave a gap.
  const int32_t right = GL::getScreenWidth() / kWidthDivisor;
  // The panel has to be painted before the lines, which it would otherwise cover.
  if (GL* gl = GL::current()) gl->drawRect(0, 0, right, GL::getScreenHeight(), kBlack, true);
  drawLines(right, "WinningEndgameCredits::draw");
}
