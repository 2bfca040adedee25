// The process entry: the arguments become the command-line text that the
// program entry expects ("@file" names the response file).
#include <string>

#include "platform/win95/WinMain.h"

int main(int argc, char** argv) {
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  // A Linux exit status keeps 8 bits; the codes the game uses fit.
  return static_cast<int>(WinMain(nullptr, nullptr, commandLine.c_str(), 1));
}
