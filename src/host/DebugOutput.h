// The debugger output: text goes to standard error, and to a capture that
// tests can switch on and read.
#pragma once

#include <string>

namespace host {

void debugOutput(const char* text);

// Tests: keep a copy of everything written from now on.
void startDebugCapture();
std::string debugCapture();

}  // namespace host
