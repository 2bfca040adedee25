/*
 * Reads key, button, axis and hat bindings from an IFF file into a table of pages and turns window
 * events into messages on a queue. Loading rejects indices outside their tables, and the event
 * code relies on that when it indexes with loaded values. The page in force is a copy with the
 * modifier keys laid over it. A press captures its binding in a snapshot that the release and the
 * repeats use, so a page change in between does not alter them. Events post changes at once, while
 * postAxes posts held and continuous state from what the events stored.
 */
#include "platform/win95/InputMap.h"

#include <cstring>

#include "engine/engine/Iff.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/ui/IoWinEvent.h"
#include "engine/engine/FileName.h"

namespace {

constexpr const char* kFileName = "inputmap";
constexpr uint32_t kImap = iffTag("IMAP");
constexpr uint32_t kShft = iffTag("SHFT");
constexpr uint32_t kInfo = iffTag("INFO");
constexpr uint32_t kKbd = iffTag("KBD ");
constexpr uint32_t kJoyx = iffTag("JOYX");
constexpr uint32_t kJoyb = iffTag("JOYB");
constexpr uint32_t kJpov = iffTag("JPOV");
// Sizes in bytes of the packed file records: a binding is a 4-byte index and four 4-byte fields,
// so 20.
constexpr int32_t kModifierRecord = 8;
constexpr int32_t kBindingRecord = 20;
constexpr int32_t kAxisRecord = 12;
constexpr int32_t kHatRecord = 8;

// A plain message: one that is posted (not unbound, not a modifier change).
bool plain(int32_t message) {
  return message != 0 && message != InputMap::kAddModifier && message != InputMap::kRemoveModifier;
}

// Records in the entered chunk, whole ones only.
int32_t records(const Iff& iff, int32_t size) {
  // The division drops a partial record at the end: 50 bytes of 20-byte bindings count as 2.
  return iff.getChunkLength() / size;
}

bool inRange(int32_t value, int32_t count) {
  return value >= 0 && value < count;
}

InputBinding readBinding(Iff& iff) {
  // Each read moves on through the chunk, so the order of these four must stay that of the file.
  InputBinding binding;
  binding.downMessage = iff.readInt32();
  binding.downValue = iff.readFloat();
  binding.upMessage = iff.readInt32();
  binding.upValue = iff.readFloat();
  return binding;
}

}  // namespace

InputMap::InputMap() {
  // Made once and kept through reset(), so a pointer from getQueue() outlives a reload of the
  // bindings.
  queue = new (MM_HERE) ControlMessageQueue(ControlMessageQueue::kCapacity);
  reset();
}

InputMap::~InputMap() {
  MemoryManager::free(modifiers);
  delete queue;
}

void InputMap::reset() {
  // load() writes just the entries that the file names; zeroing first leaves the others at message
  // 0, unbound.
  std::memset(pages, 0, sizeof(pages));
  // The table of the previous file goes with it.
  MemoryManager::free(modifiers);
  // readModifiers allocates only for a non-empty table, so a stale pointer left here would be
  // freed a second time later.
  modifiers = nullptr;
  modifierCount = 0;
  std::memset(keyHeld, 0, sizeof(keyHeld));
  std::memset(buttonHeld, 0, sizeof(buttonHeld));
  std::memset(axisValue, 0, sizeof(axisValue));
  std::memset(axisInvert, 0, sizeof(axisInvert));
  // Centred is -1, which zeroed memory cannot express; 0 would be a hat position.
  for (float& hat : hatValue) hat = kHatCentred;
  std::memset(hatRepeated, 0, sizeof(hatRepeated));
  currentMask = 0;
  std::memset(&activePage, 0, sizeof(activePage));
  load();
  // Forced because the mask is already 0: unforced, the call would return early and leave the
  // active page empty.
  selectPage(0, true);
}

void InputMap::load() {
  const FileName name(FT_PLATFORM, kFileName);
  Iff iff(name.get(), 0);
  if (!iff.seekForm(kImap, 0)) {
    Fatal("InputMap::load - (DB) %s: no FORM IMAP\n", name.get());
    return;
  }
  // The modifiers must come first: the pages' modifier bindings are checked
  // against them.
  if (iff.getCurrentTag() == kShft && iff.enterForm()) {
    readModifiers(iff);
    iff.exitForm();
  }
  while (!iff.atEndOfForm()) {
    if (iff.enterForm()) {
      readPage(iff);
      iff.exitForm();
    } else if (!iff.skip(1)) {
      // An item that is neither entered nor skipped ends the loop, which would otherwise try it
      // again.
      break;
    }
  }
  iff.exitForm();
}

void InputMap::readModifiers(Iff& iff) {
  if (!iff.seekChunk(kKbd, 0)) return;
  const int32_t count = records(iff, kModifierRecord);
  if (count > 0) {
    modifiers = static_cast<InputModifier*>(
        MemoryManager::alloc(sizeof(InputModifier) * static_cast<size_t>(count), MM_HERE));
  }
  for (int32_t i = 0; i < count; ++i) {
    const int32_t key = iff.readInt32();
    const uint32_t bit = iff.readUint32();
    if (!inRange(key, kKeys)) {
      Fatal("InputMap::load - (DB) modifier %d: key code %d out of range\n", i, key);
      return;
    }
    // Any mix of the low four bits passes, so 0x3 is accepted and 0x10 is fatal. Masks combined
    // from these bits therefore stay within 0 to 15.
    if ((bit & ~kMaskBits) != 0) {
      Fatal("InputMap::load - (DB) modifier %d: bit 0x%x out of range\n", i, bit);
      return;
    }
    modifiers[i] = {key, bit};
    // Counted as read so that a returning fatal leaves only checked records.
    modifierCount = i + 1;
  }
  iff.exitChunk();
}

// Messages from 0 up pass with any value. The index test is a negated "inside" so that NaN fails
// too. With 2 modifiers, 1.9 passes and means index 1, while 2.0 is fatal; with no modifiers every
// index is.
bool InputMap::checkMessage(int32_t message, float value, const char* what, int32_t index) const {
  if (message < kAddModifier) {
    Fatal("InputMap::load - (DB) %s %d: message %d out of range\n", what, index, message);
    return false;
  }
  // A modifier change names a modifier by its index (the value truncated).
  if ((message == kAddModifier || message == kRemoveModifier) &&
      !(value >= 0.0f && value < static_cast<float>(modifierCount))) {
    Fatal("InputMap::load - (DB) %s %d: modifier index %g out of range\n", what, index, static_cast<double>(value));
    return false;
  }
  return true;
}

bool InputMap::checkBinding(const InputBinding& binding, const char* what, int32_t index) const {
  return checkMessage(binding.downMessage, binding.downValue, what, index) &&
         checkMessage(binding.upMessage, binding.upValue, what, index);
}

void InputMap::readPage(Iff& iff) {
  if (!iff.seekChunk(kInfo, 0)) {
    Fatal("InputMap::load - (DB) page without INFO\n");
    return;
  }
  const int32_t number = iff.readInt32();
  iff.exitChunk();
  if (!inRange(number, kPages)) {
    Fatal("InputMap::load - (DB) page %d out of range\n", number);
    return;
  }
  // Forms that repeat a page number fill the same page: a later record replaces an earlier one for
  // the same key, axis, button or hat, and the rest stays.
  Page& page = pages[number];

  if (iff.seekChunk(kKbd, 0)) {
    for (int32_t i = records(iff, kBindingRecord); i > 0; --i) {
      const int32_t key = iff.readInt32();
      const InputBinding binding = readBinding(iff);
      if (!inRange(key, kKeys)) {
        Fatal("InputMap::load - (DB) page %d: key code %d out of range\n", number, key);
        return;
      }
      if (!checkBinding(binding, "key", key)) return;
      page.keys[key] = binding;
    }
    iff.exitChunk();
  }
  if (iff.seekChunk(kJoyx, 0)) {
    for (int32_t i = records(iff, kAxisRecord); i > 0; --i) {
      const int32_t axis = iff.readInt32();
      const int32_t continuous = iff.readInt32();
      const int32_t change = iff.readInt32();
      if (!inRange(axis, kAxes)) {
        Fatal("InputMap::load - (DB) page %d: axis %d out of range\n", number, axis);
        return;
      }
      // Axis messages are posted as they are: no modifier changes.
      if (continuous < 0 || change < 0) {
        Fatal("InputMap::load - (DB) page %d: axis %d message out of range\n", number, axis);
        return;
      }
      // Either message may be 0: postAxes then skips the axis, or handleEvent posts no change for
      // it.
      page.axisContinuous[axis] = continuous;
      page.axisChange[axis] = change;
    }
    iff.exitChunk();
  }
  if (iff.seekChunk(kJoyb, 0)) {
    for (int32_t i = records(iff, kBindingRecord); i > 0; --i) {
      const int32_t button = iff.readInt32();
      const InputBinding binding = readBinding(iff);
      if (!inRange(button, kButtons)) {
        Fatal("InputMap::load - (DB) page %d: button %d out of range\n", number, button);
        return;
      }
      if (!checkBinding(binding, "button", button)) return;
      page.buttons[button] = binding;
    }
    iff.exitChunk();
  }
  if (iff.seekChunk(kJpov, 0)) {
    for (int32_t i = records(iff, kHatRecord); i > 0; --i) {
      const int32_t hat = iff.readInt32();
      const int32_t message = iff.readInt32();
      if (!inRange(hat, kHats)) {
        Fatal("InputMap::load - (DB) page %d: hat %d out of range\n", number, hat);
        return;
      }
      if (message < 0) {
        Fatal("InputMap::load - (DB) page %d: hat %d message out of range\n", number, hat);
        return;
      }
      page.hats[hat] = message;
    }
    iff.exitChunk();
  }
}

void InputMap::selectPage(uint32_t mask, bool force) {
  if (!force && mask == currentMask) return;
  // Copied, not pointed to, because the overlay below must not alter the loaded page. Modifier
  // bits 1 and 2 held together give mask 3 and so page 3.
  activePage = pages[mask & kMaskBits];
  for (int32_t i = 0; i < modifierCount; ++i) {
    const float index = static_cast<float>(i);
    // Replaces whatever the page binds to this key, so modifiers work the same on every page. The
    // index travels as a float and modifierBit turns it back.
    activePage.keys[modifiers[i].key] = {kAddModifier, index, kRemoveModifier, index};
  }
  currentMask = mask;
}

uint32_t InputMap::modifierBit(float value) const {
  // No range check here: the value must come from a binding that checkMessage accepted or from the
  // overlay in selectPage.
  return modifiers[static_cast<int32_t>(value)].bit;
}

void InputMap::press(uint8_t* held, InputBinding* snapshot, const InputBinding& binding, int32_t* message,
                     float* value) {
  // A repeated down event leaves the message at 0 and keeps the first snapshot, so the release
  // still matches the original press.
  if (*held) return;
  *held = 1;
  *message = binding.downMessage;
  *value = binding.downValue;
  *snapshot = binding;
}

void InputMap::release(uint8_t* held, const InputBinding& snapshot, int32_t* message, float* value) {
  // A release without a recorded press yields nothing, for example after releaseKeys has cleared
  // the flag.
  if (!*held) return;
  *held = 0;
  *message = snapshot.upMessage;
  *value = snapshot.upValue;
}

bool InputMap::handleEvent(const IoWinEvent* event) {
  const int32_t code = event->code;
  int32_t message = 0;
  float value = 0.0f;
  switch (event->type) {
    case IWE_KEY_DOWN:
      if (inRange(code, kKeys)) press(&keyHeld[code], &keySnapshot[code], activePage.keys[code], &message, &value);
      break;
    case IWE_KEY_UP:
      if (inRange(code, kKeys)) release(&keyHeld[code], keySnapshot[code], &message, &value);
      break;
    case IWE_INPUT_RESTARTED:
      // The message stays 0, so the event is answered as not taken even though the mask may have
      // changed.
      releaseKeys();
      break;
    case IWE_JOYSTICK_AXIS:
      if (inRange(code, kAxes)) {
        // Inversion is applied before storing, so the comparison, the difference and postAxes all
        // work on the inverted value.
        const float v = axisInvert[code] ? -event->value : event->value;
        if (v != axisValue[code]) {
          message = activePage.axisChange[code];
          // The change message carries the difference: moving from 0.25 to 0.75 posts 0.5. The new
          // value is stored even when no change message is bound.
          value = v - axisValue[code];
          axisValue[code] = v;
        }
      }
      break;
    case IWE_JOYSTICK_HAT:
      if (inRange(code, kHats) && event->value != hatValue[code]) {
        hatValue[code] = event->value;
        // Nothing is posted here; clearing the flag makes the next postAxes send the new position
        // as a first post.
        hatRepeated[code] = 0;
      }
      break;
    case IWE_JOYSTICK_BUTTON_DOWN:
      if (inRange(code, kButtons)) {
        press(&buttonHeld[code], &buttonSnapshot[code], activePage.buttons[code], &message, &value);
      }
      break;
    case IWE_JOYSTICK_BUTTON_UP:
      if (inRange(code, kButtons)) release(&buttonHeld[code], buttonSnapshot[code], &message, &value);
      break;
    default:
      break;
  }

  // Modifier changes are consumed here and never queued. With mask 1, adding bit 2 selects page 3,
  // and removing it returns to page 1.
  switch (message) {
    case kAddModifier:
      selectPage(currentMask | modifierBit(value), false);
      return true;
    case kRemoveModifier:
      selectPage(currentMask & ~modifierBit(value), false);
      return true;
    case 0:
      return false;
    default:
      queue->event(message, value, intptr_t{0});
      return true;
  }
}

void InputMap::postAxes() {
  for (int32_t axis = 0; axis < kAxes; ++axis) {
    if (activePage.axisContinuous[axis] != 0) queue->event(activePage.axisContinuous[axis], axisValue[axis], intptr_t{0});
  }
  for (int32_t hat = 0; hat < kHats; ++hat) {
    if (activePage.hats[hat] != 0) {
      // The last argument is 0 for the first post of a position and 1 for its repeats. A centred
      // hat is posted too, as -1.
      queue->event(activePage.hats[hat], hatValue[hat], intptr_t{hatRepeated[hat]});
      hatRepeated[hat] = 1;
    }
  }
  const auto repeat = [this](uint8_t* held, const InputBinding* snapshot, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
      if (!held[i] || !plain(snapshot[i].downMessage)) continue;
      if (held[i] == 1) {
        // The press itself has already posted the message, so the first step only moves the flag
        // from 1 to 2; repeats start with the second step, marked by 1.
        held[i] = 2;
      } else {
        queue->event(snapshot[i].downMessage, snapshot[i].downValue, intptr_t{1});
      }
    }
  };
  repeat(keyHeld, keySnapshot, kKeys);
  repeat(buttonHeld, buttonSnapshot, kButtons);
}

void InputMap::releaseModifier(const InputBinding& snapshot) {
  if (snapshot.upMessage == kAddModifier) selectPage(currentMask | modifierBit(snapshot.upValue), false);
  if (snapshot.upMessage == kRemoveModifier) selectPage(currentMask & ~modifierBit(snapshot.upValue), false);
}

void InputMap::releaseKeys() {
  for (int32_t key = 0; key < kKeys; ++key) {
    // Uses the snapshot, as a normal release would, but ordinary up messages are dropped. The real
    // key-up that may follow finds the flag cleared and does nothing.
    if (keyHeld[key]) releaseModifier(keySnapshot[key]);
    keyHeld[key] = 0;
  }
}

void InputMap::releaseAll() {
  releaseKeys();
  for (int32_t button = 0; button < kButtons; ++button) {
    if (buttonHeld[button]) releaseModifier(buttonSnapshot[button]);
    buttonHeld[button] = 0;
  }
  // No change message is posted for this jump; the next axis event measures its difference from 0.
  // Inversion settings are kept.
  for (float& axis : axisValue) axis = 0.0f;
  for (float& hat : hatValue) hat = kHatCentred;
  std::memset(hatRepeated, 0, sizeof(hatRepeated));
}

void InputMap::setAxisInvert(int32_t axis, bool invert) {
  // Takes effect with the next event of the axis; the value already stored keeps its sign.
  if (inRange(axis, kAxes)) axisInvert[axis] = invert ? 1 : 0;
}
