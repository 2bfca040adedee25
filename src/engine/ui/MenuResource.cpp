/*
 * Builds the shared resources of a menu element from their forms and lets them react to event ids.
 * The factory picks the class by form type, and each constructor then reads its chunks in a fixed
 * order. An event id that matches one of an integer's change records leads to setValue, which
 * stores the new value and sends further ids through the owner; these can reach integers again, so
 * the calls nest. The chain shared by all integers of the program records that nesting and bounds
 * it. An animation is an integer whose value picks a frame list, which update steps by the frame
 * time.
 */
#include "engine/ui/MenuResource.h"

#include <cstring>

#include "engine/engine/Iff.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/Bitmap.h"
#include "engine/ui/LanguageManager.h"
#include "engine/ui/MenuElement.h"
#include "engine/ui/MenuLoad.h"
#include "engine/ui/MenuSound.h"
#include "platform/win95/Mouse.h"

namespace {

constexpr uint32_t kBitmapForm = iffTag("BITM");
constexpr uint32_t kFontForm = iffTag("FONT");
constexpr uint32_t kIntegerForm = iffTag("INT ");
constexpr uint32_t kAnimationForm = iffTag("IANS");
constexpr uint32_t kMouseForm = iffTag("SMOS");
constexpr uint32_t kSoundForm = iffTag("SOND");

constexpr uint32_t kNameChunk = iffTag("NAME");
constexpr uint32_t kFontChunk = iffTag("FONT");
constexpr uint32_t kChangeChunk = iffTag("CHNG");
constexpr uint32_t kNoLoopChunk = iffTag("NLOP");
constexpr uint32_t kMinChunk = iffTag("MINS");
constexpr uint32_t kMaxChunk = iffTag("MAXS");
constexpr uint32_t kCurrentChunk = iffTag("CURS");
constexpr uint32_t kChangesChunk = iffTag("CNGS");
constexpr uint32_t kValueEventChunk = iffTag("GEOV");
constexpr uint32_t kListChunk = iffTag("SIAE");
constexpr uint32_t kStartChunk = iffTag("STMS");
constexpr uint32_t kMoveChunk = iffTag("SOME");
constexpr uint32_t kSoundEventChunk = iffTag("SEVN");
constexpr uint32_t kSampleChunk = iffTag("SMPL");
constexpr uint32_t kPathChunk = iffTag("PATH");
constexpr uint32_t kPriorityChunk = iffTag("PRTY");
constexpr uint32_t kVolumeChunk = iffTag("VOLU");
constexpr uint32_t kPanChunk = iffTag("PAN ");

// The integers whose changes are being announced, outermost first: a change
// that sets off a change of an integer already in the chain, deeper than
// kMaxChangeDepth, is a loop in the menu file.
struct ChangeChain {
  // The integer's destructor clears its entries, so one below depth may be null and has to be
  // tested before use.
  const MenuResourceInteger* integers[MenuResourceInteger::kMaxChangeDepth];
  int32_t depth;
};
constinit ChangeChain changeChain{};

// Counts the chunks of the tag from the position on.
int32_t countAhead(const Iff& iff, uint32_t tag) {
  // The tables are allocated once to this size, and the loops that fill them stop at it as well as
  // at the first record that cannot be read.
  return iff.getCount(Iff::kChunkOnly | Iff::kMatchTag, tag);
}

}  // namespace

// --- MenuResource ---

MenuResource* MenuResource::create(MenuElement* owner, Iff& iff) {
  // Taken before the form is entered, because the tag chooses the class and later tells the
  // clean-up loop in which form to stop.
  const uint32_t type = iff.getCurrentTag();
  MenuResource* resource = nullptr;
  if (!iff.enterForm()) {
    // A chunk in FORM SHRD is no resource.
    iff.exitChunk();
    return nullptr;
  }
  switch (type) {
    case kBitmapForm:
      resource = new (MM_HERE) MenuResourceBitmap(owner, iff);
      break;
    case kFontForm:
      resource = new (MM_HERE) MenuResourceFont(owner, iff);
      break;
    case kIntegerForm:
      resource = new (MM_HERE) MenuResourceInteger(owner, iff);
      break;
    case kAnimationForm:
      resource = new (MM_HERE) MenuResourceIntegerAnimation(owner, iff);
      break;
    case kMouseForm:
      resource = new (MM_HERE) MenuResourceMouse(owner, iff);
      break;
    case kSoundForm:
      resource = new (MM_HERE) MenuResourceSound(owner, iff);
      break;
    // An unknown type leaves the result null, but its form is still left below, so the Iff does
    // not stay inside it.
    default:
      break;
  }
  // A resource's reader may stop anywhere inside after a report.
  while (iff.getFormType() != 0 && iff.getFormType() != type) iff.exitForm();
  iff.exitForm();
  return resource;
}

MenuResource::MenuResource(int32_t kind, MenuElement* owner) : kind(kind), owner(owner) {}

MenuResource::~MenuResource() {
  MemoryManager::free(name);
  name = nullptr;
}

void MenuResource::onEvent(int32_t, MenuElement*) {}

void MenuResource::update() {}

void MenuResource::loadName(Iff& iff) {
  // The tag at the position is compared before entering, so only a NAME that comes next counts.
  // Without one the name stays null.
  if (iff.getCurrentTag() != kNameChunk || !menuload::enter(iff, kNameChunk)) return;
  // The string belongs to this resource, and the destructor frees it.
  name = menuload::wholeString(iff, "MenuResource::load", name);
}

const char* MenuResource::reportName() const {
  return menuload::nameOf(name);
}

// --- MenuResourceBitmap ---

MenuResourceBitmap::MenuResourceBitmap(MenuElement* owner, Iff& iff) : MenuResource(kBitmap, owner) {
  loadName(iff);
  // Owned here and deleted with the resource. Widgets that find the bitmap by name only borrow it.
  bitmap = new (MM_HERE) Bitmap;
  bitmap->loadBlocks(iff, nullptr);
}

MenuResourceBitmap::~MenuResourceBitmap() {
  delete bitmap;
}

// --- MenuResourceFont ---

MenuResourceFont::MenuResourceFont(MenuElement* owner, Iff& iff) : MenuResource(kFont, owner) {
  static constexpr const char* kMethod = "MenuResourceFont::load";
  loadName(iff);
  if (!menuload::require(iff, kFontChunk, kMethod, reportName())) return;
  const int32_t r = iff.readInt32();
  const int32_t g = iff.readInt32();
  const int32_t b = iff.readInt32();
  char fontName[kFontNameRoom];
  const bool read = menuload::readText(iff, fontName, kFontNameRoom, kMethod, reportName());
  // The chunk is left whether or not the name could be read. After a failed read the font stays
  // null.
  iff.exitChunk();
  if (read) font = LanguageManager::getFont(fontName, r, g, b);
}

// --- MenuResourceInteger ---

MenuResourceInteger::MenuResourceInteger(MenuElement* owner, Iff& iff) : MenuResource(kInteger, owner) {
  loadName(iff);
  loadInteger(iff);
}

// Does not read a name. A derived class whose form has one passes a null iff, reads the name and
// then calls loadInteger itself, because NAME comes before the integer's chunks. Until something
// is loaded the integer has the value 0, the range 0 to 1, and wraps.
MenuResourceInteger::MenuResourceInteger(int32_t kind, MenuElement* owner, Iff* iff) : MenuResource(kind, owner) {
  if (iff != nullptr) loadInteger(*iff);
}

MenuResourceInteger::~MenuResourceInteger() {
  // A change in progress must not name a dead integer.
  for (int32_t i = 0; i < changeChain.depth; ++i)
    if (changeChain.integers[i] == this) changeChain.integers[i] = nullptr;
  MemoryManager::free(changeEvents);
  MemoryManager::free(changes);
  MemoryManager::free(valueEvents);
}

// Reads optional chunks in this order: CHNG, NLOP, MINS, MAXS, CURS, CNGS, GEOV. The values go
// straight into the fields and not through setValue, so loading announces nothing.
void MenuResourceInteger::loadInteger(Iff& iff) {
  static constexpr const char* kMethod = "MenuResourceInteger::load";
  const int32_t changeEventsAhead = countAhead(iff, kChangeChunk);
  if (changeEventsAhead > 0) {
    changeEvents = static_cast<int32_t*>(MemoryManager::alloc(size_t(changeEventsAhead) * sizeof(int32_t), MM_HERE));
    // The count grows only once a record has been entered, so when reading stops early it still
    // covers just the filled part of the table.
    while (changeEventCount < changeEventsAhead && menuload::record(iff, kChangeChunk, 4, kMethod, reportName())) {
      changeEvents[changeEventCount++] = iff.readInt32();
      iff.exitChunk();
    }
  }
  if (menuload::enter(iff, kNoLoopChunk)) {
    wrap = 0;
    iff.exitChunk();
  }
  if (menuload::record(iff, kMinChunk, 4, kMethod, reportName())) {
    min = iff.readInt32();
    // A minimum also moves the starting value, which a later CURS may replace. With MINS 3 and no
    // CURS the integer starts at 3; with CURS 5 it starts at 5.
    current = min;
    iff.exitChunk();
  }
  if (menuload::record(iff, kMaxChunk, 4, kMethod, reportName())) {
    max = iff.readInt32();
    iff.exitChunk();
  }
  if (menuload::record(iff, kCurrentChunk, 4, kMethod, reportName())) {
    current = iff.readInt32();
    iff.exitChunk();
  }
  const int32_t changesAhead = countAhead(iff, kChangesChunk);
  if (changesAhead > 0) {
    changes = static_cast<ChangeRecord*>(MemoryManager::alloc(size_t(changesAhead) * sizeof(ChangeRecord), MM_HERE));
    while (changeCount < changesAhead && menuload::record(iff, kChangesChunk, 12, kMethod, reportName())) {
      ChangeRecord& change = changes[changeCount++];
      change.eventId = iff.readInt32();
      change.value = iff.readInt32();
      // Zero makes the change relative; any other number makes it set the value.
      change.absolute = iff.readInt32() != 0 ? 1 : 0;
      iff.exitChunk();
    }
  }
  const int32_t valueEventsAhead = countAhead(iff, kValueEventChunk);
  if (valueEventsAhead > 0) {
    valueEvents = static_cast<ValueEvent*>(MemoryManager::alloc(size_t(valueEventsAhead) * sizeof(ValueEvent), MM_HERE));
    while (valueEventCount < valueEventsAhead && menuload::record(iff, kValueEventChunk, 8, kMethod, reportName())) {
      ValueEvent& event = valueEvents[valueEventCount++];
      event.value = iff.readInt32();
      event.eventId = iff.readInt32();
      iff.exitChunk();
    }
  }
}

int32_t MenuResourceInteger::getValue() {
  return current;
}

// A value past one end is brought into range before anything else. For the range 0 to 3 with
// wrapping, 4 becomes 0 and -1 becomes 3; without wrapping they become 3 and 0. The distance past
// the end is not kept, so 9 wraps to 0 just as 4 does.
void MenuResourceInteger::setValue(int32_t value) {
  if (value < min) {
    value = wrap ? max : min;
  } else if (value > max) {
    value = wrap ? min : max;
  }
  // An unchanged value is not announced. An integer clamped at its end therefore sends nothing
  // when pushed further, and integers that set each other to values they already have come to rest
  // here.
  if (value == current) return;

  // With 16 changes in progress the array is full, its last index being 15, so this test must come
  // before the entry is added below.
  if (changeChain.depth >= kMaxChangeDepth) {
    // Name the integer changed last before this one: in a loop of two it is
    // the other, in a loop of one this one again.
    const MenuResourceInteger* previous = changeChain.integers[changeChain.depth - 1];
    Fatal("MenuResourceInteger::setValue - (DB) the change events of '%s' feed back into '%s' (%d changes deep)",
          previous != nullptr ? previous->reportName() : "(deleted)", reportName(),
          static_cast<int>(changeChain.depth));
    // If Fatal returns, the change is dropped: nothing has been stored or announced yet.
    return;
  }
  // Stored before any event is sent, so whoever reads the integer during the announcement sees the
  // new value, and a nested call with the same value ends at the equality test.
  current = value;

  changeChain.integers[changeChain.depth++] = this;
  // The events start at the owner, which is also given as their source. Without an owner the value
  // changes silently.
  MenuElement* const announcer = getOwner();
  // The announcements may delete nothing of the tree, but they may reach
  // this integer again: read the tables afresh each time.
  for (int32_t i = 0; i < changeEventCount && announcer != nullptr; ++i) announcer->sendEvent(changeEvents[i], announcer);
  // Compared with current and not with the argument: if a CHNG event has meanwhile moved the
  // integer from 2 to 3, the ids for 3 are sent here.
  for (int32_t i = 0; i < valueEventCount && announcer != nullptr; ++i)
    if (valueEvents[i].value == current) announcer->sendEvent(valueEvents[i].eventId, announcer);
  // Nested changes have removed their own entries by now, so this takes away the one added above.
  // A return put between the two would leave the chain too deep for later changes.
  --changeChain.depth;
}

// The first record with the id decides, and later ones with the same id are not looked at. With
// the range 0 to 2 and the value at 2, a relative record of 1 asks for 3, which wraps to 0. The
// call to setValue is virtual, so an animation also goes back to the start of its list.
void MenuResourceInteger::onEvent(int32_t eventId, MenuElement*) {
  for (int32_t i = 0; i < changeCount; ++i) {
    if (changes[i].eventId != eventId) continue;
    // Relative changes wrap like the game's 32-bit arithmetic.
    setValue(changes[i].absolute ? changes[i].value
                                 : int32_t(uint32_t(getValue()) + uint32_t(changes[i].value)));
    return;
  }
}

// --- MenuResourceIntegerAnimation ---

MenuResourceIntegerAnimation::MenuResourceIntegerAnimation(MenuElement* owner, Iff& iff)
    : MenuResourceInteger(kIntegerAnimation, owner, nullptr) {
  static constexpr const char* kMethod = "MenuResourceIntegerAnimation::load";
  loadName(iff);
  loadInteger(iff);
  // Without a period no list is read. The list count stays 0, so update does nothing and getFrame
  // gives 0.
  if (!menuload::readPeriod(iff, &timer.period, kMethod, reportName())) return;
  const int32_t listsAhead = countAhead(iff, kListChunk);
  if (listsAhead < 1) {
    Fatal("MenuResourceIntegerAnimation::load must contain at least 1 entry.");
    return;
  }
  lists = static_cast<int32_t**>(MemoryManager::alloc(size_t(listsAhead) * sizeof(int32_t*), MM_HERE));
  listLengths = static_cast<int32_t*>(MemoryManager::alloc(size_t(listsAhead) * sizeof(int32_t), MM_HERE));
  while (listCount < listsAhead && menuload::enter(iff, kListChunk)) {
    int32_t length = 0;
    // The bitmap that shows the frames is known only to the widget.
    int32_t* list = menuload::frameList(iff, -1, &length, kMethod, reportName());
    // Lists read before the failed one are kept and played. Only they are counted, so the
    // destructor frees exactly what was stored.
    if (list == nullptr) break;
    lists[listCount] = list;
    listLengths[listCount] = length;
    ++listCount;
  }
  // A starting value without a list falls back to list 0: with three lists, 2 starts on list 2,
  // but 5 and -1 start on list 0.
  listInUse = (current >= 0 && current < listCount) ? current : 0;
  position = 0;
}

MenuResourceIntegerAnimation::~MenuResourceIntegerAnimation() {
  for (int32_t i = 0; i < listCount; ++i) MemoryManager::free(lists[i]);
  MemoryManager::free(lists);
  MemoryManager::free(listLengths);
}

void MenuResourceIntegerAnimation::setValue(int32_t value) {
  MenuResourceInteger::setValue(value);
  // Only the position is reset here. The list of a new value is taken up by the next update, which
  // also copes with values that have no list.
  position = 0;
}

void MenuResourceIntegerAnimation::update() {
  if (listCount == 0) return;
  // A value without a list of its own keeps the list in use.
  const int32_t value = getValue();
  if (value != listInUse && value >= 0 && value < listCount) {
    listInUse = value;
    position = 0;
  }
  // Time that does not fill a period is carried over. With a period of 0.1 and 0.25 elapsed, two
  // steps are made and 0.05 stays for the next frame.
  timer.elapsed += Clock::frameTime();
  const int32_t* list = lists[listInUse];
  const int32_t length = listLengths[listInUse];
  int32_t steps = 0;
  while (timer.elapsed >= timer.period) {
    timer.elapsed -= timer.period;
    // Bounds the catching up after a long frame. The time still left is dropped, so it does not
    // burden the following updates.
    if (++steps > menuload::kMaxStepsPerUpdate) {
      timer.elapsed = 0.0f;
      break;
    }
    ++position;
    if (position >= length) position = length - 1;
    // The end mark is an entry of the list but not a frame. In the list 4, 5, restart the position
    // goes 0, 1, then meets the mark at 2 and returns to 0. With hold instead it steps back to 1,
    // so 5 stays, and the next period does the same again.
    if (list[position] == menuload::kListRestart) {
      position = 0;
    } else if (list[position] == menuload::kListHold) {
      --position;
    }
  }
}

int32_t MenuResourceIntegerAnimation::getFrame() const {
  if (listInUse < 0 || listInUse >= listCount) return 0;
  return lists[listInUse][position];
}

int32_t MenuResourceIntegerAnimation::getListLength(int32_t list) const {
  return list >= 0 && list < listCount ? listLengths[list] : 0;
}

const int32_t* MenuResourceIntegerAnimation::getList(int32_t list) const {
  return list >= 0 && list < listCount ? lists[list] : nullptr;
}

// --- MenuResourceMouse ---

MenuResourceMouse::MenuResourceMouse(MenuElement* owner, Iff& iff) : MenuResource(kMouse, owner) {
  static constexpr const char* kMethod = "MenuResourceMouse::load";
  loadName(iff);
  if (menuload::record(iff, kStartChunk, 8, kMethod, reportName())) {
    const int32_t x = iff.readInt32();
    const int32_t y = iff.readInt32();
    iff.exitChunk();
    // The starting position is posted once, while the menu is being read, and is not kept for
    // later events.
    Mouse::postMove(x, y);
  }
  const int32_t movesAhead = countAhead(iff, kMoveChunk);
  if (movesAhead > 0) {
    moves = static_cast<Move*>(MemoryManager::alloc(size_t(movesAhead) * sizeof(Move), MM_HERE));
    while (moveCount < movesAhead && menuload::record(iff, kMoveChunk, 12, kMethod, reportName())) {
      Move& move = moves[moveCount++];
      move.eventId = iff.readInt32();
      move.x = iff.readInt32();
      move.y = iff.readInt32();
      iff.exitChunk();
    }
  }
}

MenuResourceMouse::~MenuResourceMouse() {
  MemoryManager::free(moves);
}

// Unlike an integer, which takes its first match, this goes through the whole table, so several
// records with one id post their moves in file order.
void MenuResourceMouse::onEvent(int32_t eventId, MenuElement*) {
  for (int32_t i = 0; i < moveCount; ++i)
    if (moves[i].eventId == eventId) Mouse::postMove(moves[i].x, moves[i].y);
}

// --- MenuResourceSound ---

MenuResourceSound::MenuResourceSound(MenuElement* owner, Iff& iff) : MenuResource(kSound, owner) {
  static constexpr const char* kMethod = "MenuResourceSound::load";
  loadName(iff);
  // SEVN and SMPL are required. If either is missing the constructor returns with the sample still
  // -1, which keeps onEvent silent. The chunks after them are optional and replace defaults: file
  // type 10, priority 0, volume 100 and pan 0.
  if (!menuload::requireRecord(iff, kSoundEventChunk, 4, kMethod, reportName())) return;
  eventId = iff.readInt32();
  iff.exitChunk();
  if (!menuload::requireRecord(iff, kSampleChunk, 4, kMethod, reportName())) return;
  sample = iff.readInt32();
  iff.exitChunk();
  // In spite of its tag the chunk holds a number and no text: it is passed to playSample as the
  // file type.
  if (menuload::record(iff, kPathChunk, 4, kMethod, reportName())) {
    fileType = iff.readInt32();
    iff.exitChunk();
  }
  if (menuload::record(iff, kPriorityChunk, 4, kMethod, reportName())) {
    priority = iff.readInt32();
    iff.exitChunk();
  }
  if (menuload::record(iff, kVolumeChunk, 4, kMethod, reportName())) {
    volume = iff.readFloat();
    iff.exitChunk();
  }
  if (menuload::record(iff, kPanChunk, 4, kMethod, reportName())) {
    pan = iff.readFloat();
    iff.exitChunk();
  }
}

void MenuResourceSound::onEvent(int32_t id, MenuElement*) {
  // A sound that could not be read (no SEVN) never plays.
  if (id == eventId && sample >= 0) MenuSound::playSample(sample, fileType, priority, volume, pan);
}
