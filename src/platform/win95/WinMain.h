// Program entry: one instance only, every platform and engine module
// installed in one fixed order, the game run under the exception guard, and
// everything removed again through the exit chain, newest first.
#pragma once

#include <cstdint>
#include <cstdio>

// The command line is the text after the program name; "@file" names the
// response file. Returns the exit code of the message pump.
int32_t WinMain(void* instance, void* previousInstance, const char* commandLine, int32_t showCommand);

// The steps of WinMain, apart so that tests can look between them.
// startUp answers false when another copy runs (nothing is installed then).
bool startUp(void* instance, const char* commandLine);
void runGame();
int32_t shutDown();

// Reads length bytes of the open response file into the option store; fewer
// bytes is the fatal "Main read %d of %d".
void loadResponseData(std::FILE* file, int32_t length);
