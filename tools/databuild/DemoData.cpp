/*
 * Gathers what the demo modules build into two archives and writes them to a directory, together
 * with the loose text files and the disc marker. Each module's function adds its entries to the
 * archive it is handed, or returns a list of text files. A module therefore joins the set through
 * a call in demoArchives(), an entry in the list of writeDemoData(), or both.
 */
#include "databuild/DemoData.h"

#include <filesystem>
#include <system_error>

#include "databuild/DataBuildError.h"
#include "databuild/DemoAppearances.h"
#include "databuild/DemoBriefing.h"
#include "databuild/DemoBullets.h"
#include "databuild/DemoCampaign.h"
#include "databuild/DemoCampaignScript.h"
#include "databuild/CommWriter.h"
#include "databuild/CapsWriter.h"
#include "databuild/CmisWriter.h"
#include "databuild/DemoCarrierBattle.h"
#include "databuild/DemoCockpit.h"
#include "databuild/DemoCombat.h"
#include "databuild/DemoComms.h"
#include "databuild/DemoCredits.h"
#include "databuild/DemoDogfight.h"
#include "databuild/DemoEffects.h"
#include "databuild/DemoExplosions.h"
#include "databuild/DemoFlightData.h"
#include "databuild/DemoGraphics.h"
#include "databuild/DemoLaunch.h"
#include "databuild/DemoLogoMovie.h"
#include "databuild/DemoMainMenu.h"
#include "databuild/DemoLanding.h"
#include "databuild/DemoEndFlight.h"
#include "databuild/DemoMenus.h"
#include "databuild/DemoNavMap.h"
#include "databuild/DemoViewers.h"
#include "databuild/DemoOptionMenus.h"
#include "databuild/DemoSaveMenus.h"
#include "databuild/DemoRooms.h"
#include "databuild/DemoSector.h"
#include "databuild/DemoMissiles.h"
#include "databuild/DemoMaterials.h"
#include "databuild/DemoMedia.h"
#include "databuild/DemoScene.h"
#include "databuild/DemoShips.h"
#include "databuild/DemoSkerrits.h"
#include "databuild/DemoSky.h"
#include "databuild/DemoSounds.h"
#include "databuild/DemoText.h"
#include "databuild/DiscMarker.h"
#include "databuild/FieldWriter.h"
#include "databuild/FileBytes.h"
#include "databuild/FormationWriter.h"
#include "databuild/IffWriter.h"
#include "databuild/InputMapWriter.h"
#include "databuild/PilotWriter.h"

namespace databuild {

namespace {

// A small file of each archive, so that the game can be seen reading one
// entry through each path. The text's odd length gives the chunk a pad byte.
std::vector<uint8_t> testFile(const char* text, int32_t number) {
  // The text and the number differ between the two archives, so the content tells which archive an
  // entry was read from.
  IffForm root("TEST");
  root.chunk("INFO").str(text).i32(number);
  return root.bytes();
}

}  // namespace

// back() is the archive pushed last, so each call fills the one whose push_back stands above it; a
// call moved past the second push_back would land in speech.tre. back() is asked anew each time
// because push_back may move the elements and leave a kept reference dangling.
std::vector<DemoArchive> demoArchives() {
  std::vector<DemoArchive> set;
  set.push_back({"data.tre", TreWriter(true)});
  set.back().archive.add("game\\test.iff", testFile("data", 1));
  addDemoText(set.back().archive);
  addDemoGraphics(set.back().archive);
  addDemoInputMap(set.back().archive);
  addDemoCampaign(set.back().archive);
  addDemoRooms(set.back().archive);
  addDemoSector(set.back().archive);
  addDemoPilots(set.back().archive);
  addDemoComms(set.back().archive);
  addDemoFormations(set.back().archive);
  addDemoMaterials(set.back().archive);
  addDemoAppearances(set.back().archive);
  addDemoScene(set.back().archive);
  addDemoSky(set.back().archive);
  addDemoCockpit(set.back().archive);
  addDemoFlightData(set.back().archive);
  addDemoShips(set.back().archive);
  addDemoSkerritCarrier(set.back().archive);
  // Adds the dogfight's own files only. The text, materials, appearances, pilots and so on that
  // addDemoDogfightWorld() would bring along come from the separate calls around this one.
  addDemoDogfight(set.back().archive);
  addDemoBullets(set.back().archive);
  addDemoMissiles(set.back().archive);
  addDemoCapshipMissile(set.back().archive);
  addDemoCarrier(set.back().archive);
  addDemoLaunch(set.back().archive);
  addDemoEffects(set.back().archive);
  addDemoExplosions(set.back().archive);
  addDemoField(set.back().archive);
  addDemoCarrierBattle(set.back().archive);
  addDemoMenus(set.back().archive);
  addDemoCredits(set.back().archive);
  addDemoEndFlight(set.back().archive);
  addDemoViewers(set.back().archive);
  addDemoOptionMenus(set.back().archive);
  addDemoSaveMenus(set.back().archive);
  addDemoSounds(set.back().archive);
  addDemoLanding(set.back().archive);
  addDemoMusic(set.back().archive);
  addDemoMainMenu(set.back().archive);
  addDemoNavMap(set.back().archive);
  // From here on back() is the uncompressed archive.
  set.push_back({"speech.tre", TreWriter(false)});
  addDemoMovie(set.back().archive);
  addDemoLogoMovie(set.back().archive);
  addDemoBriefing(set.back().archive);
  set.back().archive.add("audio\\speech\\test.iff", testFile("speech", 2));
  return set;
}

// Just the two general response files; the modules' own come from the other functions in the list
// of writeDemoData(). demo.rsp names no backend and so leaves the choice to the game, while
// sdl.rsp sets no frame limit.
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
  // With an error code passed in, an existing directory is no error, and a real failure becomes an
  // exception that names the directory.
  std::error_code error;
  std::filesystem::create_directories(directory, error);
  if (error) throw DataBuildError("cannot create '" + directory + "': " + error.message());
  // The loop evaluates demoArchives() once, before its first pass, so an exception while the
  // entries are being built comes before either archive is written.
  for (const DemoArchive& entry : demoArchives()) entry.archive.write(directory + "/" + entry.fileName);
  // The list holds pointers to functions of one signature, called in turn. Their files all go into
  // the same directory, so file names must differ between modules.
  for (std::vector<DemoTextFile> (*files)() : {demoTextFiles, demoMenuTextFiles, demoTextureTextFiles,
                                                 demoSceneTextFiles, demoEffectsTextFiles, demoMediaTextFiles,
                                                 demoCombatTextFiles, demoDogfightTextFiles,
                                                 demoCarrierBattleTextFiles, demoFlightTextFiles,
                                                 demoCreditsTextFiles, demoCampaignTextFiles, demoCommsTextFiles,
                                                 demoNavMapTextFiles}) {
    for (const DemoTextFile& file : files())
      writeFileBytes(directory + "/" + file.fileName, std::vector<uint8_t>(file.text.begin(), file.text.end()));
  }
  // The marker comes last: a run that threw further up has not written it.
  writeDiscMarker(directory, kFirstDisc);
}

}  // namespace databuild
