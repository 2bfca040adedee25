/*
 * Opens a full-screen window that loads its menu, text sections and four coloured copies of one
 * font, then pushes itself on the window stack. Each frame update recomputes the objectives in
 * StatisticsTracker and draw prints them: mission name, result, then the groups one below the
 * other, with the pen's y handed from drawGroup to drawGroup. putListText decides whether another
 * line still fits in the list's rectangle. Closing goes through the closing flag or the Escape
 * key, and in either case processEvent's return value asks for the deletion; the destructor then
 * undoes the cursor mode and the sound.
 */
#include "game/frontend/ObjectivesViewer.h"

#include <cstdio>

#include "engine/engine/FileName.h"
#include "engine/engine/Iff.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/GL.h"
#include "engine/ui/Font.h"
#include "engine/ui/IoWinEvent.h"
#include "engine/ui/IoWinManager.h"
#include "engine/ui/LanguageManager.h"
#include "engine/ui/LanguageSection.h"
#include "engine/ui/Rect.h"
#include "engine/ui/String.h"
#include "game/flight/CSpaceflight.h"
#include "game/frontend/Gameflow.h"
#include "game/mission/CampaignHooks.h"
#include "game/mission/StatisticsTracker.h"
#include "platform/win95/InputMap.h"
#include "platform/win95/Sound.h"
#include "platform/win95/SoundManager.h"
#include "platform/win95/Wind.h"

namespace {

constexpr uint32_t kElementForm = iffTag("ELEM");

}  // namespace

void ObjectivesViewer::install() {
  // The pointer can be dropped because the constructor pushes the window itself. The opener's
  // argument is not used.
  CampaignHooks::setOpener(CampaignHooks::kObjectivesViewer, [](int32_t) { new (MM_HERE) ObjectivesViewer(); });
}

ObjectivesViewer::ObjectivesViewer()
    : SpaceflightMenu(nullptr, GL::getScreenWidth(), GL::getScreenHeight(), nullptr) {
  setName(kWindowName);
  Iff iff(FileName(FT_MENU, kMenuName).get(), 0);
  if (iff.seekForm(kElementForm, 0)) {
    load(&iff);
  } else {
    char location[128];
    Fatal("ObjectivesViewer::ObjectivesViewer - no FORM ELEM in %s (at %s)", kMenuName,
          iff.describeLocation(location, sizeof location));
  }
  names = LanguageManager::loadSection(kNamesFile, kNamesSection, 0, false, false);
  objectives = LanguageManager::loadSection(kObjectivesFile, kObjectivesSection, 0, false, false);
  yellow = LanguageManager::getFont(kFontName, 255, 255, 0);
  red = LanguageManager::getFont(kFontName, 255, 0, 0);
  white = LanguageManager::getFont(kFontName, 255, 255, 255);
  green = LanguageManager::getFont(kFontName, 0, 255, 0);
  if (InputMap* map = CSpaceflight::getInputMap()) map->releaseKeys();
  Wind::pushCursorMode(kCursorMode);
  // Remembered so that the destructor pops exactly the one cursor mode pushed here.
  cursorPushed = 1;
  // Without a current room or an installed sound manager loop stays null, and the destructor tests
  // for that.
  if (Gameflow::getCurrentRoom() != nullptr && SoundManager::installed()) {
    loop = new Sound(kLoopSample, FT_SOUNDFX, false);
    loop->looping = 1;
    loop->priority = kLoopPriority;
    loop->start();
  }
  IoWinManager::push(this);
}

ObjectivesViewer::~ObjectivesViewer() {
  if (cursorPushed) Wind::popCursorMode();
  if (loop != nullptr) {
    loop->stop();
    delete loop;
  }
}

// The order matters: a shutdown deletes the window before its widgets see the event. The widgets
// come next, and closing is tested right after them, so a close event sent while they handle this
// event takes effect at once. Only then are Escape and the base menu considered.
IoWinResult ObjectivesViewer::processEvent(IoWinEvent* event) {
  if (event->type == IWE_SHUTDOWN) return IWR_DELETE_PASS;
  MenuElement::processEvent(event);
  if (closing) return IWR_DELETE_PASS;
  if (event->type == IWE_KEY_DOWN && event->code == kEscapeKey) return IWR_DELETE_STOP;
  SpaceflightMenu::processEvent(event);
  return IWR_HANDLED;
}

// Only raises the flag, since the window must not vanish while one of its widgets is still
// sending. processEvent reads the flag, so a close sent at another time waits for the next event.
void ObjectivesViewer::sendEvent(int32_t eventId, MenuElement* source) {
  MenuElement::sendEvent(eventId, source);
  if (eventId == kCloseEvent) closing = 1;
}

IoWinResult ObjectivesViewer::update() {
  MenuElement::update();
  SpaceflightMenu::update();
  StatisticsTracker::updateObjectives();
  return IWR_HANDLED;
}

int32_t ObjectivesViewer::stateString(int32_t state) {
  switch (state) {
    case StatisticsTracker::kObjectiveInProgress: return kInProgress;
    case StatisticsTracker::kObjectiveComplete: return kComplete;
    default: return kFailed;
  }
}

const String* ObjectivesViewer::text(const LanguageSection* section, int32_t number) {
  // Compared unsigned: a negative number is out of range too.
  if (section == nullptr || uint32_t(number) >= uint32_t(section->getCount())) return nullptr;
  return section->getStr(number);
}

bool ObjectivesViewer::putListText(Font* font, const String* line, int32_t x, int32_t y, int32_t* bottom) {
  *bottom = y;
  // Below the rectangle, or too little of it left for a line: nothing fits.
  if (y + font->getLineHeight() - 1 > kListY1) return false;
  // A missing text still takes up one line, so an objective with an unknown text number keeps its
  // row for the percentage and the state.
  if (line == nullptr) {
    *bottom = y + font->getLineHeight();
    return true;
  }
  Rect drawn;
  font->putStr(*line, Rect{x, y, kListX1, kListY1}, kJustifyTopLeft, &drawn);
  // The drawn area ends where the next line would start.
  *bottom = drawn.y1;
  return true;
}

// Prints the heading (category 1 uses string 2), then the matching objectives. Once something does
// not fit, the unchanged y is returned; y never moves up, so the groups after it find no room
// either.
int32_t ObjectivesViewer::drawGroup(int32_t category, int32_t y) {
  int32_t below = y;
  if (!putListText(white, text(objectives, kFirstHeading + category - 1), kListX0, y, &below)) return below;
  y = below;
  int32_t lines = 0;
  const StatisticsTracker::MissionStatistics* record = StatisticsTracker::getMissionStatistics();
  const int32_t count = record != nullptr && record->objectives != nullptr ? record->objectiveCount : 0;
  for (int32_t i = 0; i < count; ++i) {
    const StatisticsTracker::MissionObjective& objective = record->objectives[i];
    // Disabled objectives are not counted in lines, so a group holding nothing else shows the
    // kNoLines text, as does a mission without a record.
    if (objective.category != category || objective.disabled) continue;
    ++lines;
    if (!putListText(white, text(objectives, objective.textId), kListX0 + kIndent, y, &below)) return below;
    char percent[24];
    // 45 becomes "  45%  ". Even the longest int needs 16 bytes with its terminator, so the buffer
    // of 24 holds any value.
    if (objective.tracked) std::snprintf(percent, sizeof percent, " %3i%%  ", int(objective.percent));
    else std::snprintf(percent, sizeof percent, "       ");
    white->putStrAt(percent, kColumnX, y);
    const int32_t state = stateString(objective.state);
    Font* font = state == kInProgress ? yellow : state == kComplete ? green : red;
    if (const String* word = text(objectives, state)) {
      Rect drawn;
      // The box runs from x = 451 (396 + 166 / 3) to 562 and is one line high, which keeps the
      // word in its own row.
      font->putStr(*word, Rect{kStateX0, y, kStateX1, y + font->getLineHeight() - 1}, kJustifyTopLeft, &drawn);
    }
    // y moves on only now, because the percentage and the state belong beside the first line of
    // the objective's text.
    y = below;
  }
  if (lines == 0 && putListText(white, text(objectives, kNoLines), kListX0 + kIndent, y, &below)) y = below;
  return y;
}

void ObjectivesViewer::draw() {
  MenuElement::draw();
  if (yellow == nullptr || red == nullptr || white == nullptr || green == nullptr) return;
  const StatisticsTracker::MissionStatistics* record = StatisticsTracker::getMissionStatistics();
  if (record != nullptr) {
    if (const String* name = text(names, record->nameId)) yellow->putStrAt(*name, kNameX, kNameY);
  }
  if (const String* caption = text(objectives, kResultCaption)) white->putStrAt(*caption, kResultCaptionX, kResultY);
  const int32_t result = StatisticsTracker::getMissionResult();
  // A result that is neither undecided nor a success counts as failed, just as stateString treats
  // unknown states.
  const int32_t resultString =
      result == StatisticsTracker::kResultUndecided ? kInProgress
      : result == StatisticsTracker::kResultSuccess ? kComplete
                                                    : kFailed;
  Font* resultFont = resultString == kInProgress ? yellow : resultString == kComplete ? green : red;
  if (const String* word = text(objectives, resultString)) resultFont->putStrAt(*word, kColumnX, kResultY);
  int32_t y = kListY0;
  for (int32_t category = 1; category <= kGroups; ++category) {
    y = drawGroup(category, y);
    // One character height between the groups.
    y += white->getLineHeight();
  }
}
