// InputMap: turns the window stack's input events into ControlMessages for
// the player's ship. It holds the key, joystick-button, joystick-axis and
// hat bindings of the data file "inputmap" in 16 pages; the modifier keys
// that the file names (Shift-like keys) select the page in force, so one key
// can mean different things under different modifiers. Keys and buttons
// repeat their message every world step while held; axes and hats post
// their values every world step (postAxes).
//
// A binding's message 0 is unbound; kAddModifier and kRemoveModifier add or
// remove the modifier whose index the binding's value gives. A key's release
// uses the binding in force when it went down.
//
// The file is untrusted: key codes, buttons, axes, hats, page numbers,
// modifier bits, modifier indices and message numbers outside their tables
// are fatal "InputMap::load - (DB) ...". Main thread only.
//
// File layout (chunk values little-endian; blocks in this order):
//   FORM IMAP
//     FORM SHFT (optional, first)   CHUNK "KBD " {int32 key, int32 bit}...
//     FORM ____ (one per page)      CHUNK INFO {int32 page}
//                                   CHUNK "KBD " {int32 key, int32 down, float, int32 up, float}...
//                                   CHUNK JOYX {int32 axis, int32 continuous, int32 change}...
//                                   CHUNK JOYB {int32 button, int32 down, float, int32 up, float}...
//                                   CHUNK JPOV {int32 hat, int32 message}...
#pragma once

#include <cstdint>

#include "engine/engine/ControlMessageQueue.h"

struct IoWinEvent;

struct InputBinding {
  int32_t downMessage;
  float downValue;
  int32_t upMessage;
  float upValue;
};

struct InputModifier {
  int32_t key;
  uint32_t bit;
};

class InputMap {
 public:
  static constexpr int32_t kPages = 16;
  static constexpr int32_t kKeys = 256;
  static constexpr int32_t kButtons = 16;
  static constexpr int32_t kAxes = 6;
  static constexpr int32_t kHats = 4;
  static constexpr uint32_t kMaskBits = 0xf;  // every mask is a page number
  static constexpr int32_t kAddModifier = -2;
  static constexpr int32_t kRemoveModifier = -1;
  static constexpr float kHatCentred = -1.0f;

  struct Page {
    InputBinding keys[kKeys];
    InputBinding buttons[kButtons];
    int32_t axisChange[kAxes];
    int32_t axisContinuous[kAxes];
    int32_t hats[kHats];
  };
  static_assert(sizeof(Page) == 1104 * 4);

  // Makes the queue and reads the file (reset).
  InputMap();
  ~InputMap();
  InputMap(const InputMap&) = delete;
  InputMap& operator=(const InputMap&) = delete;

  // Forgets every binding, modifier and held state, reads the file again
  // and selects page 0.
  void reset();
  void load();
  // Makes page [mask] the page in force (nothing when it already is, unless
  // forced), with the modifier keys overlaid.
  void selectPage(uint32_t mask, bool force);
  // True when a binding took the event.
  bool handleEvent(const IoWinEvent* event);
  // Once per world step: continuous axis messages, hats, held keys and
  // buttons.
  void postAxes();
  // Held keys are let go: only the modifier changes of their releases apply.
  void releaseKeys();
  // The same for keys and buttons; axes back to 0, hats to centred.
  void releaseAll();
  // Negates that axis's event values.
  void setAxisInvert(int32_t axis, bool invert);

  ControlMessageQueue* getQueue() { return queue; }
  uint32_t getCurrentMask() const { return currentMask; }
  int32_t getModifierCount() const { return modifierCount; }
  const Page& getActivePage() const { return activePage; }
  float getAxisValue(int32_t axis) const { return axisValue[axis]; }
  float getHatValue(int32_t hat) const { return hatValue[hat]; }

 private:
  // The message of a key or button event, or 0.
  void press(uint8_t* held, InputBinding* snapshot, const InputBinding& binding, int32_t* message, float* value);
  void release(uint8_t* held, const InputBinding& snapshot, int32_t* message, float* value);
  // Applies a modifier change of a captured up message.
  void releaseModifier(const InputBinding& snapshot);
  uint32_t modifierBit(float value) const;
  void readModifiers(class Iff& iff);
  void readPage(class Iff& iff);
  // False (after the fatal report) when the binding must not be kept.
  bool checkMessage(int32_t message, float value, const char* what, int32_t index) const;
  bool checkBinding(const InputBinding& binding, const char* what, int32_t index) const;

  uint32_t currentMask = 0;
  InputModifier* modifiers = nullptr;
  int32_t modifierCount = 0;
  uint8_t keyHeld[kKeys] = {};
  float axisValue[kAxes] = {};
  uint8_t axisInvert[kAxes] = {};
  uint8_t buttonHeld[kButtons] = {};
  float hatValue[kHats] = {};
  uint8_t hatRepeated[kHats] = {};
  ControlMessageQueue* queue = nullptr;
  Page activePage = {};
  InputBinding keySnapshot[kKeys] = {};
  InputBinding buttonSnapshot[kButtons] = {};
  Page pages[kPages] = {};
};
