#include "databuild/DemoData.h"

#include <filesystem>
#include <system_error>

#include "databuild/DataBuildError.h"
#include "databuild/DemoAppearances.h"
#include "databuild/DemoCampaign.h"
#include "databuild/DemoEffects.h"
#include "databuild/DemoGraphics.h"
#include "databuild/DemoMenus.h"
#include "databuild/DemoMaterials.h"
#include "databuild/DemoMedia.h"
#include "databuild/DemoScene.h"
#include "databuild/DemoShips.h"
#include "databuild/DemoSounds.h"
#include "databuild/DemoText.h"
#include "databuild/DiscMarker.h"
#include "databuild/FileBytes.h"
#include "databuild/IffWriter.h"
#include "databuild/InputMapWriter.h"

namespace databuild {

namespace {

// A small file of each archive, so that the game can be seen reading one
// entry through each path. The text's odd length gives the chunk a pad byte.
std::vector<uint8_t> testFile(const char* text, int32_t number) {
  IffForm root("TEST");
  root.chunk("INFO").str(text).i32(number);
  return root.bytes();
}

}  // namespace

std::vector<DemoArchive> demoArchives() {
  std::vector<DemoArchive> set;
  set.push_back({"data.tre", TreWriter(true)});
  set.back().archive.add("game\\test.iff", testFile("data", 1));
  addDemoText(set.back().archive);
  addDemoGraphics(set.back().archive);
  addDemoInputMap(set.back().archive);
  addDemoCampaign(set.back().archive);
  addDemoMaterials(set.back().archive);
  addDemoAppearances(set.back().archive);
  addDemoScene(set.back().archive);
  addDemoShips(set.back().archive);
  addDemoEffects(set.back().archive);
  addDemoMenus(set.back().archive);
  addDemoSounds(set.back().archive);
  addDemoMusic(set.back().archive);
  set.push_back({"speech.tre", TreWriter(false)});
  addDemoMovie(set.back().archive);
  set.back().archive.add("audio\\speech\\test.iff", testFile("speech", 2));
  return set;
}

std::vector<DemoTextFile> demoTextFiles() {
  return {
      {"demo.rsp",
       "# The demo run: in a window when a display is there, else headless\n"
       "# until frame 320.\n"
       "headlessFrames=320\n"},
      {"sdl.rsp",
       "# The real backend, also without a display of its own (under xvfb).\n"
       "hostBackend=sdl\n"},
  };
}

void writeDemoData(const std::string& directory) {
  std::error_code error;
  std::filesystem::create_directories(directory, error);
  if (error) throw DataBuildError("cannot create '" + directory + "': " + error.message());
  for (const DemoArchive& entry : demoArchives()) entry.archive.write(directory + "/" + entry.fileName);
  for (const DemoTextFile& file : demoTextFiles())
    writeFileBytes(directory + "/" + file.fileName, std::vector<uint8_t>(file.text.begin(), file.text.end()));
  for (const DemoTextFile& file : demoMenuTextFiles())
    writeFileBytes(directory + "/" + file.fileName, std::vector<uint8_t>(file.text.begin(), file.text.end()));
  for (const DemoTextFile& file : demoTextureTextFiles())
    writeFileBytes(directory + "/" + file.fileName, std::vector<uint8_t>(file.text.begin(), file.text.end()));
  for (const DemoTextFile& file : demoSceneTextFiles())
    writeFileBytes(directory + "/" + file.fileName, std::vector<uint8_t>(file.text.begin(), file.text.end()));
  for (const DemoTextFile& file : demoEffectsTextFiles())
    writeFileBytes(directory + "/" + file.fileName, std::vector<uint8_t>(file.text.begin(), file.text.end()));
  for (const DemoTextFile& file : demoMediaTextFiles())
    writeFileBytes(directory + "/" + file.fileName, std::vector<uint8_t>(file.text.begin(), file.text.end()));
  writeDiscMarker(directory, kFirstDisc);
}

}  // namespace databuild
