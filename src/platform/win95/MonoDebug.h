// The mono screen: a second 80x25 text display on which every report is also
// printed. It is optional: without the device every call does nothing and
// reports go to the debugger output only. A request the device refuses
// closes it, so a broken device costs one failed call.
//
// Opened first and closed last of everything. Output happens under the
// reporters' lock; the popup menu's items call it from the main thread.
#pragma once

#include <cstdint>

namespace MonoDebug {

// Opens the device and checks its version; absence is silent.
void install();
// Closes the device when present.
void remove();
bool present();

// Clears the screen (the popup menu's "Clear &Mono").
void clearScreen();
// Clears the screen (a report asking for a clean screen).
void clear();
void setCursor(int32_t column, int32_t row);
// Prints at the cursor; at most 3999 characters of the text.
void print(const char* text);

}  // namespace MonoDebug
