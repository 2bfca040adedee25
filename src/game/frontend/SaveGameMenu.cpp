/*
 * Runs the save screen: the player types a name or picks a listed game to replace, and the menu
 * saves, deletes or asks for confirmation. Widget events arrive in sendEvent, which keeps the
 * columns in step and moves a request from kSaveRequested to kConfirm or kSave. replacedName
 * carries the picked game from the selection to save, which removes it once the new game is
 * written. Closing is deferred: sendEvent sets a flag that processEvent answers at the next event.
 */
#include "game/frontend/SaveGameMenu.h"

#include <cstring>

#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/ui/IoWinEvent.h"
#include "engine/ui/IoWinManager.h"
#include "engine/ui/MenuListBox.h"
#include "engine/ui/MenuResource.h"
#include "engine/ui/MenuText.h"
#include "engine/ui/MenuTextEdit.h"
#include "game/mission/CMcp.h"
#include "game/mission/CampaignHooks.h"
#include "game/mission/SaveGameName.h"
#include "game/mission/WorkingFile.h"

namespace {

constexpr const char* kMethod = "SaveGameMenu::SaveGameMenu";

// Null stays null, which is how setReplacedName forgets a name.
char* copyText(const char* text) {
  if (text == nullptr) return nullptr;
  const size_t length = std::strlen(text);
  char* copy = static_cast<char*>(MemoryManager::alloc(length + 1, MM_HERE));
  std::memcpy(copy, text, length + 1);
  return copy;
}

// Folds only the letters A to Z, whatever the locale. Neither argument may be null.
bool equalNoCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    const char x = (*a >= 'A' && *a <= 'Z') ? char(*a - 'A' + 'a') : *a;
    const char y = (*b >= 'A' && *b <= 'Z') ? char(*b - 'A' + 'a') : *b;
    if (x != y) return false;
    if (x == '\0') return true;
  }
}

// The pointer is not kept; the menu ends through the delete results of processEvent.
void open(int32_t) { new (MM_HERE) SaveGameMenu; }

}  // namespace

SaveGameMenu::SaveGameMenu() : MenuFileElement(kMenuFile) {
  verifyMenu = requireInteger(this, "verifyMenu", kMethod, kMenuFile);
  deleteButtonDisabled = requireInteger(this, "deleteButtonDisabled", kMethod, kMenuFile);
  columns.find(this, kMethod, kMenuFile);
  MenuElement* labelWidget = requireWidget(this, "saveGameText", kMethod, kMenuFile);
  MenuElement* editWidget = requireWidget(this, "saveGameEditText", kMethod, kMenuFile);
  label = dynamic_cast<MenuText*>(labelWidget);
  editField = dynamic_cast<MenuTextEdit*>(editWidget);
  // A missing widget has been reported by requireWidget, so only one of the wrong kind is reported
  // here.
  if (labelWidget != nullptr && label == nullptr)
    Fatal("%s - the widget 'saveGameText' of the menu file '%s' is no text", kMethod, kMenuFile);
  if (editWidget != nullptr && editField == nullptr)
    Fatal("%s - the widget 'saveGameEditText' of the menu file '%s' is no text field", kMethod, kMenuFile);
  if (editField != nullptr) {
    if (label != nullptr) label->setText(editField->getText());
    // The field's initial text is what resetTexts restores after a save, a delete or a cancelled
    // name. It is kept as "" when there is none.
    defaultText = copyText(editField->getText() != nullptr ? editField->getText() : "");
    editField->setClearOnEdit(true);
  } else {
    defaultText = copyText("");
  }
  fillLists();
}

SaveGameMenu::~SaveGameMenu() {
  MemoryManager::free(defaultText);
  MemoryManager::free(replacedName);
  list.clear();
  columns.clear();
}

void SaveGameMenu::install() { CampaignHooks::setOpener(CampaignHooks::kSaveGame, open); }

IoWinResult SaveGameMenu::processEvent(IoWinEvent* event) {
  // The flag is set while widgets may still be handling an event, so deletion waits until the next
  // one arrives.
  if (closing) return IWR_DELETE_STOP;
  // Escape closes the menu only while nothing holds the capture; otherwise it goes to the widgets
  // like other keys.
  if (IoWinManager::capture() == nullptr && event->type == IWE_KEY_DOWN && event->code == kEscapeKey)
    return IWR_DELETE_STOP;
  if (event->type == IWE_SHUTDOWN) return IWR_DELETE_PASS;
  MenuElement::processEvent(event);
  // The widgets' own result is ignored: events count as handled even if no widget used them.
  return IWR_HANDLED;
}

IoWinResult SaveGameMenu::update() {
  MenuElement::update();
  // A name cannot start with a blank.
  if (editField != nullptr && editField->getText() != nullptr && editField->getText()[0] == ' ') setTexts("");
  // Recomputed at each update, so code that changes the selection need not touch the button.
  if (deleteButtonDisabled != nullptr) deleteButtonDisabled->setValue(columns.selectedName() == nullptr ? 1 : 0);
  return IWR_HANDLED;
}

void SaveGameMenu::sendEvent(int32_t eventId, MenuElement* source) {
  MenuElement::sendEvent(eventId, source);
  switch (eventId) {
    case SaveGameColumns::kScrollBarMoved:
      columns.scrollBarMoved(verifying());
      break;
    case SaveGameColumns::kScrollUp:
    case SaveGameColumns::kScrollDown:
      columns.scroll(eventId == SaveGameColumns::kScrollDown, verifying());
      break;
    case SaveGameColumns::kSelectionChanged:
      // Must come before selectedName: after a click on a date or time, the name column gets its
      // row only here.
      columns.keepInStep(source);
      if (const char* picked = columns.selectedName()) {
        setReplacedName(picked);
        // Editing starts before the name is written, so the picked name is set on a field already
        // being edited.
        if (editField != nullptr) editField->beginEdit();
        setTexts(replacedName);
      }
      break;
    case kSaveRequested: {
      if (label == nullptr || editField == nullptr) break;
      label->setText(editField->getText());
      const char* name = label->getText();
      if (name == nullptr || name[0] == '\0') break;
      // A name the player may not use is told at once, before any question.
      if (SaveGameName::check(name, SaveGameName::Source::kPlayer) != SaveGameName::Verdict::kOk) {
        CMcp::savePlayerGame(name);
        break;
      }
      char file[SaveGameName::kFileNameSize];
      const bool exists = SaveGameName::fileName(name, file, sizeof file) && WorkingFile::exists(file);
      // Replacing a picked game needs the question even if the typed name is new: with "alpha"
      // picked and "beta" typed, saving also deletes "alpha". kConfirm has no case below; the base
      // class call above is what passes it on.
      sendEvent(exists || replacedName != nullptr ? kConfirm : kSave, this);
      break;
    }
    case kSave:
      save();
      break;
    case kDelete:
      deleteSelected();
      break;
    case kCancelName:
      resetTexts();
      break;
    case kClose:
      closing = 1;
      break;
    default:
      break;
  }
}

void SaveGameMenu::fillLists() { columns.fill(list, false); }

// The old game is deleted only after the new one is saved, so a failed save loses nothing and
// keeps the typed name and replacedName for another try.
void SaveGameMenu::save() {
  if (label == nullptr || label->getText() == nullptr || label->getText()[0] == '\0') return;
  // The label's text may change under the calls below.
  char* name = copyText(label->getText());
  if (CMcp::savePlayerGame(name)) {
    // Names that differ only in case, such as "Alpha" and "ALPHA", can be one file on some file
    // systems; deleting the old name would then remove the game just saved.
    if (replacedName != nullptr && !equalNoCase(replacedName, name)) SaveGameList::deleteGame(replacedName);
    setReplacedName(nullptr);
    fillLists();
    resetTexts();
  }
  MemoryManager::free(name);
}

void SaveGameMenu::deleteSelected() {
  if (const char* selected = columns.selectedName()) {
    // Refilling the lists clears the column that owns the selected text, so the name is copied
    // first.
    char* name = copyText(selected);
    // Forgotten even if the deletion fails, so a later save does not delete this game as a
    // replaced one.
    setReplacedName(nullptr);
    if (SaveGameList::deleteGame(name)) {
      fillLists();
      columns.toTop();
      if (columns.names != nullptr) columns.names->clearSelection();
    }
    MemoryManager::free(name);
  } else {
    setReplacedName(nullptr);
  }
  resetTexts();
}

void SaveGameMenu::setReplacedName(const char* name) {
  // Copied before the old text is freed, so name may be replacedName itself.
  char* copy = copyText(name);
  MemoryManager::free(replacedName);
  replacedName = copy;
}

void SaveGameMenu::resetTexts() { setTexts(defaultText); }

void SaveGameMenu::setTexts(const char* text) {
  // The label first: the edit field's buffer may be the text itself.
  char* copy = copyText(text != nullptr ? text : "");
  if (label != nullptr) label->setText(copy);
  if (editField != nullptr) editField->setText(copy);
  MemoryManager::free(copy);
}

// Only the value 1 counts. This class reads the shared integer but does not set it; while it is 1
// the columns refuse to scroll.
bool SaveGameMenu::verifying() const { return verifyMenu != nullptr && verifyMenu->getValue() == 1; }
