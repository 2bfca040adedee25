/*
 * Ranks pilots by kills and shows them in three list boxes that act as columns of one table. The
 * constructor binds the widgets and fills the first page; fill gets sorted rows from buildRows,
 * which reads the pilot table and the mission statistics. Menu events reach sendEvent, which
 * changes the page, scrolls or sets the closing flag, and processEvent has the board deleted on
 * the event after that. The columns hold together only because each row adds one entry to each box
 * and all boxes scroll by equal steps.
 */
#include "game/frontend/KillBoard.h"

#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/ui/IoWinEvent.h"
#include "engine/ui/LanguageManager.h"
#include "engine/ui/LanguageSection.h"
#include "engine/ui/MenuListBox.h"
#include "engine/ui/MenuResource.h"
#include "engine/ui/String.h"
#include "game/flight/PilotData.h"
#include "game/mission/PilotTable.h"
#include "game/mission/StatisticsTracker.h"
#include "platform/win95/Sound.h"
#include "game/mission/CampaignHooks.h"
#include "platform/win95/Wind.h"

namespace {

// The menus' cursor, while the screen is open.
constexpr int32_t kCursorMode = 3;
constexpr const char* kCallsignFile = "callsign";
constexpr const char* kCallsignSection = "Callsigns";
constexpr int32_t kEscapeCharacter = 27;
constexpr const char* kAlive = "Alive";
constexpr const char* kDead = "Dead";
// The squadron fonts by squadron number.
constexpr const char* kSquadronFonts[KillBoard::kSquadronCount] = {"fontIronhorns", "fontGreyLances",
                                                                    "fontNightjars"};
// Roster 1 holds the Grey Lances; the menu shows their page only when it
// has pilots.
constexpr int32_t kGreyLancesRoster = 1;

// Inserts before the first row with fewer kills, so that rows with equal
// kills keep the order they came in.
void insertByKills(std::vector<KillBoard::Row>& rows, const KillBoard::Row& row) {
  // With kills 5, 3, 3 in the list, a new 3 passes all of them and goes last, while a 4 stops
  // before the first 3. The rows must already be sorted this way.
  auto at = rows.begin();
  while (at != rows.end() && at->kills >= row.kills) ++at;
  rows.insert(at, row);
}

// The pilot's row when the page takes it; false for a pilot outside the
// table or of another squadron.
bool rowOf(int32_t pilot, int32_t page, KillBoard::Row* row) {
  // All rejections come before the first write, so a false return leaves row as it was.
  const PilotData* record = PilotTable::getPilot(pilot);
  const StatisticsTracker::PilotStatistics* statistics = PilotTable::getStatisticsRecord(pilot);
  if (record == nullptr || statistics == nullptr) return false;
  const int32_t squadron = record->ids[PilotTable::kSquadronId];
  const int32_t shown = KillBoard::pageSquadron(page);
  // A negative squadron means no filter, which is how the page of all squadrons takes everyone.
  if (shown >= 0 && shown != squadron) return false;
  row->pilot = pilot;
  row->player = false;
  row->callsign = record->ids[PilotData::kCallsignId];
  row->squadron = squadron;
  row->alive = record->ids[PilotTable::kDeadId] == 0;
  row->kills = int32_t(statistics->kills);
  return true;
}

}  // namespace

// The ids do not follow the squadron numbers: 1001 is squadron 2 and 1002 is squadron 1, so
// subtracting 1000 would swap those two pages.
int32_t KillBoard::pageSquadron(int32_t page) {
  switch (page) {
    case kPageSquadron0:
      return 0;
    case kPageSquadron2:
      return 2;
    case kPageSquadron1:
      return 1;
    default:
      return -1;
  }
}

// kPageAll needs its own test because pageSquadron gives -1 both for it and for ids that are no
// page.
bool KillBoard::isPage(int32_t id) { return id == kPageAll || pageSquadron(id) >= 0; }

// Without mission statistics the player's row is the only one that can appear. A pilot listed
// twice gets two rows.
std::vector<KillBoard::Row> KillBoard::buildRows(int32_t page) {
  std::vector<Row> rows;
  const StatisticsTracker::MissionStatistics* mission = StatisticsTracker::getMissionStatistics();
  if (mission != nullptr) {
    for (int32_t i = 0; i < mission->killBoardCount; ++i) {
      Row row{};
      if (rowOf(mission->killBoard[i], page, &row)) insertByKills(rows, row);
    }
  }
  // Inserted last, so the player stands below pilots with equal kills. The flag is set after
  // rowOf, which clears it.
  Row player{};
  if (rowOf(kPlayerPilot, page, &player)) {
    player.player = true;
    insertByKills(rows, player);
  }
  return rows;
}

void KillBoard::install() { CampaignHooks::setOpener(CampaignHooks::kKillBoard, open); }

void KillBoard::open(int32_t) { new (MM_HERE) KillBoard; }

// bind must run before fill, which uses the boxes and fonts it finds.
KillBoard::KillBoard() : MenuFileElement(kMenuName) {
  Wind::pushCursorMode(kCursorMode);
  bind();
  // Unlike the widgets in bind, this integer is optional: a menu without it opens normally.
  if (MenuResourceInteger* lances = findSharedInt("greyLancesAvailable"))
    lances->setValue(StatisticsTracker::getRosterCount(kGreyLancesRoster) > 0 ? 1 : 0);
  // Comes before the first fill, which asks for the same section to look up callsigns.
  LanguageManager::loadSection(kCallsignFile, kCallsignSection, 0, false, true);
  fill(kPageAll);
  loop = new Sound(kLoopSample, FT_SOUNDFX, false);
  if (loop != nullptr) {
    loop->looping = 1;
    loop->priority = kLoopPriority;
    loop->start();
  }
}

// Pops the cursor mode the constructor pushed, so the two calls must stay paired. The loop is
// stopped before its object goes.
KillBoard::~KillBoard() {
  Wind::popCursorMode();
  if (loop != nullptr) {
    loop->stop();
    delete loop;
  }
}

void KillBoard::bind() {
  // The cast gives null for a missing widget and for one of another type, so both end in the same
  // report.
  const auto listBox = [this](const char* name) -> MenuListBox* {
    auto* box = dynamic_cast<MenuListBox*>(findByName(name));
    if (box == nullptr) Fatal("KillBoard::KillBoard - (DB) menu \"%s\" has no list box \"%s\"", kMenuName, name);
    return box;
  };
  const auto font = [this](const char* name) -> Font* {
    Font* found = findSharedFont(name);
    if (found == nullptr) Fatal("KillBoard::KillBoard - (DB) menu \"%s\" has no font \"%s\"", kMenuName, name);
    return found;
  };
  names = listBox("listboxNames");
  status = listBox("listboxStatus");
  kills = listBox("listboxKills");
  pageInteger = findSharedInt("currentPage");
  if (pageInteger == nullptr)
    Fatal("KillBoard::KillBoard - (DB) menu \"%s\" has no integer \"currentPage\"", kMenuName);
  fontAll = font("fontAllSquadrons");
  for (int32_t squadron = 0; squadron < kSquadronCount; ++squadron)
    fontSquadrons[squadron] = font(kSquadronFonts[squadron]);
}

Font* KillBoard::squadronFont(int32_t squadron) const {
  // A squadron number the table should not hold takes the board's own font.
  return squadron >= 0 && squadron < kSquadronCount ? fontSquadrons[squadron] : fontAll;
}

// Rebuilds the page from nothing, so entry n is the same pilot in all three boxes. It also records
// the page, which sendEvent compares to avoid a needless refill.
void KillBoard::fill(int32_t page) {
  currentPage = page;
  for (MenuListBox* box : {names, status, kills})
    if (box != nullptr) box->clear();
  LanguageSection* callsigns = LanguageManager::loadSection(kCallsignFile, kCallsignSection, 0, false, false);
  for (const Row& row : buildRows(page)) {
    Font* font = squadronFont(row.squadron);
    if (names != nullptr) {
      // Record 0 is never read from the file and has no callsign.
      const bool named = !row.player && callsigns != nullptr && row.callsign >= 0 &&
                         row.callsign < callsigns->getCount();
      const String* callsign = named ? callsigns->getStr(row.callsign) : nullptr;
      if (callsign != nullptr) {
        // The box is handed a new copy, not the String that the language section holds.
        names->addItem(new (MM_HERE) String(*callsign), font);
      } else {
        // A row without a callsign still adds an entry; otherwise the names below it would slip
        // against status and kills.
        names->addString(row.player ? kPlayerCallsign : "", font);
      }
    }
    if (status != nullptr) status->addString(row.alive ? kAlive : kDead, font);
    if (kills != nullptr) kills->addInt(row.kills, font);
  }
  // Despite its name the integer receives no page number: it is 1 when the list is longer than the
  // box and 0 when it fits. With 10 visible rows, 11 entries give 1 and 10 give 0.
  if (pageInteger != nullptr)
    pageInteger->setValue(names != nullptr && names->getCount() > names->getVisibleRows() ? 1 : 0);
  for (MenuListBox* box : {names, status, kills})
    if (box != nullptr) box->setScrollPosition(0.0f);
}

// The step count comes from the names box and is used for all three, which keeps the columns
// level. With 10 visible rows each box gets 11 scrollDown calls.
void KillBoard::pageDown() {
  if (names == nullptr) return;
  const int32_t steps = names->getVisibleRows() + 1;
  for (int32_t i = 0; i < steps; ++i)
    for (MenuListBox* box : {names, status, kills})
      if (box != nullptr) box->scrollDown();
}

// Uses the same step count as pageDown, in the other direction.
void KillBoard::pageUp() {
  if (names == nullptr) return;
  const int32_t steps = names->getVisibleRows() + 1;
  for (int32_t i = 0; i < steps; ++i)
    for (MenuListBox* box : {names, status, kills})
      if (box != nullptr) box->scrollUp();
}

// Only forgets the pointers and deletes none of the widgets. The loop sound and currentPage stay.
// With the boxes null, fill and the paging methods skip them.
void KillBoard::reset() {
  names = nullptr;
  status = nullptr;
  kills = nullptr;
  pageInteger = nullptr;
  fontAll = nullptr;
  for (Font*& font : fontSquadrons) font = nullptr;
  closing = 0;
  LanguageManager::loadSection(kCallsignFile, kCallsignSection, 0, true, true);
}

IoWinResult KillBoard::processEvent(IoWinEvent* event) {
  // Tested first, so once closing is set the next event of any type removes the board and goes no
  // further.
  if (closing != 0) return IWR_DELETE_STOP;
  if (event->type == IWE_SHUTDOWN) return IWR_DELETE_PASS;
  // The typed Esc comes before its key's down event: the board closes on the
  // next event, so the rest of the keystroke ends with it and the room below
  // never sees an Esc (which would open the game menu).
  if (event->type == IWE_CHARACTER && event->code == kEscapeCharacter) {
    closing = 1;
    return IWR_HANDLED;
  }
  // The menu's own result is dropped and the event reported as handled, so input the menu ignores
  // does not reach the windows below.
  MenuElement::processEvent(event);
  return IWR_HANDLED;
}

void KillBoard::sendEvent(int32_t eventId, MenuElement* source) {
  MenuElement::sendEvent(eventId, source);
  if (isPage(eventId)) {
    // A click on the page already shown does nothing, which keeps its scroll position.
    if (eventId != currentPage) fill(eventId);
  } else if (eventId == kEventPageDown) {
    pageDown();
  } else if (eventId == kEventPageUp) {
    pageUp();
  } else if (eventId == kEventClose) {
    // Only marks the board; the deletion waits for processEvent's next call.
    closing = 1;
  }
}
