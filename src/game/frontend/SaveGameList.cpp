/*
 * Builds a sorted, doubly linked list of saved games from a directory scan and shows it as three
 * parallel list boxes with one scroll bar. SaveGameColumns::fill drives the path: search empties
 * the list and hands the matching files to add, which checks the name, formats the time and links
 * the entry in place; fill then walks first and next and adds one row per entry to each column.
 * Row n of the three columns thus belongs to one entry. Until find has bound the widgets, the
 * column methods leave the screen alone.
 */
#include "game/frontend/SaveGameList.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/ui/MenuElement.h"
#include "engine/ui/MenuListBox.h"
#include "engine/ui/MenuResource.h"
#include "engine/ui/MenuSliderBar.h"
#include "engine/ui/String.h"
#include "game/frontend/CPlaqueManager.h"
#include "game/mission/CMcp.h"
#include "game/mission/SaveGameName.h"
#include "host/Files.h"

namespace {

// What the MS-DOS date fields can hold: 1980-01-01 to 2107-12-31 23:59:58.
constexpr int64_t kFirstDosTime = 315532800;
// An even second, so the upper clamp survives the two-second rounding of formatTime: it reads
// 12/31/207 and 23:59:58.
constexpr int64_t kLastDosTime = 4354819198;
constexpr int64_t kSecondsPerDay = 86400;

struct CivilDate {
  int32_t year;
  int32_t month;
  int32_t day;
};

// The proleptic Gregorian date of a day count since 1970-01-01.
CivilDate civilFromDays(int64_t days) {
  // Counts from 0000-03-01 instead of 1970-01-01. With years that begin in March the leap day
  // comes last, so month lengths need no leap test. Day 10134 becomes 729602.
  days += 719468;
  // An era is 400 years, 146097 days. The correction makes the division round down for negative
  // counts too. 729602 gives era 4 and day 145214 of it.
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t dayOfEra = days - era * 146097;
  // Takes out the leap days before dividing by 365: one per 1460 days, less the century
  // exceptions. Day 145214 gives (145214 - 99 + 3 - 0) / 365 = 397.
  const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // Months from March repeat a pattern of 153 days per five months, which this integer formula
  // inverts. Day 213 of the year gives index 6 and day 213 - 184 + 1 = 30, so September 30.
  const int64_t monthIndex = (5 * dayOfYear + 2) / 153;
  const int32_t day = int32_t(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
  const int32_t month = int32_t(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
  // January and February belong to the March year that began before them, hence the added 1. Here
  // 397 + 4 * 400 = 1997.
  const int32_t year = int32_t(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
  return {year, month, day};
}

// The copy belongs to the caller and goes back through MemoryManager::free. length excludes the
// terminator, which is added here, so text need not end at length.
char* copyText(const char* text, size_t length) {
  char* copy = static_cast<char*>(MemoryManager::alloc(length + 1, MM_HERE));
  std::memcpy(copy, text, length);
  copy[length] = '\0';
  return copy;
}

}  // namespace

// --- SaveGameList ---

SaveGameList::~SaveGameList() { clear(); }

// Both buffers must hold kTextRoom bytes. A time outside the DOS range is clamped, not refused.
// 875624706 splits into day 10134 and second 47106, giving "9/30/97" and "13:05:06"; one second
// later gives the same time text.
void SaveGameList::formatTime(int64_t time, char* dateText, char* timeText) {
  if (time < kFirstDosTime) time = kFirstDosTime;
  if (time > kLastDosTime) time = kLastDosTime;
  const int64_t days = time / kSecondsPerDay;
  const int64_t second = time % kSecondsPerDay;
  const CivilDate date = civilFromDays(days);
  // Within the clamp: month 1-12, day 1-31, year 80-207.
  std::snprintf(dateText, kTextRoom, "%d/%d/%d", int(date.month % 100), int(date.day % 100),
                int((date.year - 1900) % 1000));
  // The DOS time keeps seconds in steps of two.
  std::snprintf(timeText, kTextRoom, "%d:%02d:%02d", int(second / 3600), int(second / 60 % 60),
                int(second % 60 / 2 * 2));
}

bool SaveGameList::add(const char* fileName, int64_t time) {
  if (fileName == nullptr) return false;
  // Cuts at the last dot, so "a.b.wsg" is listed as "a.b"; a name without a dot is kept whole.
  const char* dot = std::strrchr(fileName, '.');
  const size_t length = dot != nullptr ? size_t(dot - fileName) : std::strlen(fileName);
  const std::string name(fileName, length);
  // A name the game could not save under is no game of ours; it would not
  // stay in the working directory when loaded or deleted.
  if (SaveGameName::check(name.c_str(), SaveGameName::Source::kGame) != SaveGameName::Verdict::kOk) return false;

  Entry* entry = new (MM_HERE) Entry{};
  entry->name = copyText(name.c_str(), name.size());
  entry->time = time;
  formatTime(time, entry->dateText, entry->timeText);

  // Walks past the entries that are newer, or equally old with a name not after this one, and
  // links the new entry before the first that remains. With times 300, 200 and 100 in the list, a
  // 250 goes between the first two. An identical name and time lands after its twin; duplicates
  // are not filtered.
  Entry* before = head;
  Entry* last = nullptr;
  // Equal times go by name: the order a directory lists its files in is
  // no order on every file system.
  while (before != nullptr &&
         (before->time > time || (before->time == time && std::strcmp(before->name, entry->name) <= 0))) {
    last = before;
    before = before->next;
  }
  entry->previous = last;
  entry->next = before;
  if (last != nullptr) {
    last->next = entry;
  } else {
    head = entry;
  }
  if (before != nullptr) before->previous = entry;
  return true;
}

// Entry pointers taken before this call are dangling after it.
void SaveGameList::search(bool gameFiles) {
  clear();
  for (const host::ListedFile& file : host::listDataFiles(nullptr, kPattern)) {
    // Cuts the name as add does, so the test for the game's own files sees the name that would be
    // listed.
    const std::string name = file.name.substr(0, file.name.rfind('.'));
    if (!gameFiles && SaveGameName::isGameFile(name.c_str())) continue;
    add(file.name.c_str(), file.time);
  }
}

// Stricter than add: the name must be one the player may use, not merely one the game may. The
// call is static and touches no list, so a caller that shows one has to search again after
// success.
bool SaveGameList::deleteGame(const char* name) {
  const SaveGameName::Verdict verdict = SaveGameName::check(name, SaveGameName::Source::kPlayer);
  if (verdict != SaveGameName::Verdict::kOk) {
    char text[160];
    std::snprintf(text, sizeof text, "cannot delete '%s': %s", name != nullptr ? name : "",
                  SaveGameName::describe(verdict));
    Warning("SaveGameList::deleteGame - %s\n", text);
    // The warning is reported in either case; the plaque needs an installed manager.
    if (CPlaqueManager::installed())
      CPlaqueManager::addMessage(CMcp::kMessageSpeaker, String(text), CMcp::kMessageSeconds);
    return false;
  }
  char file[SaveGameName::kFileNameSize];
  if (!SaveGameName::fileName(name, file, sizeof file)) return false;
  return host::deleteDataFile(nullptr, file);
}

// first and next share the list's single cursor, so two walks cannot be nested. contains and count
// use their own pointer and may run during a walk.
SaveGameList::Entry* SaveGameList::first() {
  cursor = head;
  return cursor;
}

SaveGameList::Entry* SaveGameList::next() {
  if (cursor != nullptr) cursor = cursor->next;
  return cursor;
}

void SaveGameList::clear() {
  while (head != nullptr) {
    Entry* entry = head;
    head = entry->next;
    MemoryManager::free(entry->name);
    delete entry;
  }
  // The cursor could still point at a freed entry; null makes a following next answer null.
  cursor = nullptr;
}

bool SaveGameList::contains(const char* name) const {
  if (name == nullptr) return false;
  for (const Entry* entry = head; entry != nullptr; entry = entry->next)
    if (std::strcmp(entry->name, name) == 0) return true;
  return false;
}

int32_t SaveGameList::count() const {
  int32_t n = 0;
  for (const Entry* entry = head; entry != nullptr; entry = entry->next) ++n;
  return n;
}

// --- the widgets ---

MenuElement* requireWidget(MenuElement* root, const char* name, const char* method, const char* menuFile) {
  // A null root counts as a missing widget. Callers still test the result, since null is returned
  // if Fatal comes back.
  MenuElement* widget = root != nullptr ? root->findByName(name) : nullptr;
  if (widget == nullptr) Fatal("%s - the menu file '%s' has no widget '%s'", method, menuFile, name);
  return widget;
}

MenuResourceInteger* requireInteger(MenuElement* root, const char* name, const char* method, const char* menuFile) {
  MenuResourceInteger* integer = root != nullptr ? root->findSharedInt(name) : nullptr;
  if (integer == nullptr) Fatal("%s - the menu file '%s' has no shared integer '%s'", method, menuFile, name);
  return integer;
}

namespace {

template <typename Widget>
Widget* requireKind(MenuElement* root, const char* name, const char* kind, const char* method, const char* menuFile) {
  MenuElement* element = requireWidget(root, name, method, menuFile);
  // Already reported as missing; a second report about its kind would mislead.
  if (element == nullptr) return nullptr;
  auto* widget = dynamic_cast<Widget*>(element);
  if (widget == nullptr) Fatal("%s - the widget '%s' of the menu file '%s' is no %s", method, name, menuFile, kind);
  return widget;
}

}  // namespace

// All four widgets are looked up even after one fails.
bool SaveGameColumns::find(MenuElement* root, const char* method, const char* menuFile) {
  bar = requireKind<MenuVerticalSliderBar>(root, "gameListboxScrollBar", "vertical slider bar", method, menuFile);
  names = requireKind<MenuListBox>(root, "gameListbox", "list box", method, menuFile);
  dates = requireKind<MenuListBox>(root, "dateListbox", "list box", method, menuFile);
  times = requireKind<MenuListBox>(root, "timeListbox", "list box", method, menuFile);
  const bool found = bar != nullptr && names != nullptr && dates != nullptr && times != nullptr;
  // All or nothing: the other methods test names alone and then use bar, dates and times
  // unchecked, so a partly filled set must not remain.
  if (!found) *this = SaveGameColumns{};
  return found;
}

void SaveGameColumns::clear() {
  if (names == nullptr) return;
  names->clear();
  dates->clear();
  times->clear();
}

void SaveGameColumns::fill(SaveGameList& list, bool gameFiles) {
  // The list is refreshed even when there are no widgets to show it.
  list.search(gameFiles);
  if (names == nullptr) return;
  clear();
  for (SaveGameList::Entry* entry = list.first(); entry != nullptr; entry = list.next()) {
    names->addString(entry->name, nullptr);
    dates->addString(entry->dateText, nullptr);
    times->addString(entry->timeText, nullptr);
  }
}

void SaveGameColumns::scrollBarMoved(bool verifying) {
  if (names == nullptr) return;
  if (verifying) {
    // The columns have not moved, so the name column still holds the position the bar has to
    // return to.
    bar->setPosition(names->getScrollPosition());
    return;
  }
  const float position = bar->getPosition();
  names->setScrollPosition(position);
  dates->setScrollPosition(position);
  times->setScrollPosition(position);
}

void SaveGameColumns::scroll(bool down, bool verifying) {
  if (names == nullptr || verifying) return;
  for (MenuListBox* column : {names, dates, times}) down ? column->scrollDown() : column->scrollUp();
  // The bar takes the position the name column reports after the step, so it agrees with the
  // column at either end of the list.
  bar->setPosition(names->getScrollPosition());
}

void SaveGameColumns::keepInStep(MenuElement* source) {
  if (names == nullptr) return;
  MenuListBox* column = nullptr;
  MenuListBox* neighbour = nullptr;
  // The neighbours form a ring: names looks to dates, dates to times, times to names. If a click
  // on the selected row 3 clears names, dates still has row 3 and names takes it back. When the
  // neighbour has no row either, nothing is selected.
  if (source == names) {
    column = names;
    neighbour = dates;
  } else if (source == dates) {
    column = dates;
    neighbour = times;
  } else if (source == times) {
    column = times;
    neighbour = names;
  } else {
    return;
  }
  const int32_t row = column->getSelectedIndex();
  if (row >= 0) {
    selectRow(row);
    return;
  }
  // The click cleared the source column: it takes its neighbour's row.
  const int32_t kept = neighbour->getSelectedIndex();
  if (kept >= 0) column->select(kept);
}

// The text comes from the list box itself; copy it before refilling or clearing the columns.
const char* SaveGameColumns::selectedName() const { return names != nullptr ? names->getSelectedText() : nullptr; }

void SaveGameColumns::selectRow(int32_t row) {
  if (names == nullptr) return;
  for (MenuListBox* column : {names, dates, times}) column->select(row);
}

void SaveGameColumns::toTop() {
  if (names == nullptr) return;
  names->setScrollPosition(0.0f);
  bar->setPosition(names->getScrollPosition());
}
