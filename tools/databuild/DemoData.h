// The demo data set that every build writes to build/demo/: what the game
// reads so far. The game mounts "data.tre" and "speech.tre" from its working
// directory; "data.tre" is LZSS-compressed and "speech.tre" plain, so both
// reading paths are used. Disc 1's marker makes the directory count as the
// disc in the drive. The response files are the ones scripts/demo.sh
// ("demo.rsp": the default backend, ending after 320 frames when headless)
// and scripts/test.sh ("sdl.rsp": the real backend) start the game with.
// Later modules add their files to demoArchives().
#pragma once

#include <string>
#include <vector>

#include "databuild/TreWriter.h"

namespace databuild {

struct DemoArchive {
  std::string fileName;  // "data.tre"
  TreWriter archive;
};

struct DemoTextFile {
  std::string fileName;
  std::string text;
};

// The archives of the demo set, filled and ready to write.
std::vector<DemoArchive> demoArchives();
// The plain text files beside them.
std::vector<DemoTextFile> demoTextFiles();
// Creates the directory (and its parents) and writes the whole set into it.
void writeDemoData(const std::string& directory);

}  // namespace databuild
