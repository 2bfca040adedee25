/*
 * Gives event types readable names for the test log by using the type as an index into a fixed
 * table.
 */
#include "support/TestWindow.h"

std::string eventName(int32_t type) {
  static const char* const kNames[] = {
      "mouseMoved",  "buttonDown",   "buttonUp",           "endOfFrame",       "keyDown",
      "keyUp",       "inputRestarted", "character",        "joystickAxis",     "joystickHat",
      "joystickButtonDown", "joystickButtonUp", "shutdown",
  };
  // Ties the table's length to the last event type; the bounds check below relies on it.
  static_assert(sizeof(kNames) / sizeof(kNames[0]) == IWE_SHUTDOWN + 1);
  if (type >= 0 && type <= IWE_SHUTDOWN) return kNames[type];
  return "type " + std::to_string(type);
}
