// A campaign test: the data-file layer, the window stack on the headless
// backend with its virtual clock, the language manager and the plaque. The
// fixture directory is both the search directory of the data files (series,
// mission and disc-layout files written with the data builder) and the
// working directory (saved games, "options.ops"). Frames run as the game's
// frame loop runs them, without drawing.
//
// The rooms a mission lists are room files: writeMission writes a plain
// room (its launch pad leaves the rooms) for each that has none yet, and
// writeDemoCampaign the demo's (writeDemoRooms). Hotspots are clicked with
// clickHotspot, and leaveRooms clicks the launch pad.
//
// A mission that flies needs writeFlightData (writeDemoCampaign calls it):
// the demo's flight data in the archive "flight.tre" below the directory's
// own files, and the flight modules the game installs at its start. The
// flight then ends as a player's would end it (endFlight, requestEnd).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "databuild/BrefWriter.h"
#include "databuild/BitmapWriter.h"
#include "databuild/CampaignWriter.h"
#include "databuild/CapsWriter.h"
#include "databuild/CmisWriter.h"
#include "databuild/CommWriter.h"
#include "databuild/DebrisWriter.h"
#include "databuild/DemoAppearances.h"
#include "databuild/DemoBullets.h"
#include "databuild/DemoDogfight.h"
#include "databuild/DemoEffects.h"
#include "databuild/DemoExplosions.h"
#include "databuild/DemoFlightData.h"
#include "databuild/DemoGraphics.h"
#include "databuild/DemoLanding.h"
#include "databuild/DemoLaunch.h"
#include "databuild/DemoMaterials.h"
#include "databuild/DemoMissiles.h"
#include "databuild/DemoShips.h"
#include "databuild/DemoSky.h"
#include "databuild/DemoText.h"
#include "databuild/FieldWriter.h"
#include "databuild/DemoCampaign.h"
#include "databuild/DemoCockpit.h"
#include "databuild/DemoRooms.h"
#include "databuild/DemoSector.h"
#include "databuild/RoomWriter.h"
#include "databuild/FileBytes.h"
#include "databuild/FormationWriter.h"
#include "databuild/InputMapWriter.h"
#include "databuild/LanguageWriter.h"
#include "databuild/MenuDescription.h"
#include "databuild/PilotWriter.h"
#include "databuild/TreWriter.h"
#include "engine/engine/Crc.h"
#include "engine/engine/ExitChain.h"
#include "engine/engine/FileName.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Options.h"
#include "engine/engine/PerThreadData.h"
#include "engine/graphics/Appearance.h"
#include "engine/graphics/ParticleSystem.h"
#include "engine/graphics/QuadAppear.h"
#include "engine/ui/CHotspot.h"
#include "engine/ui/CRoom.h"
#include "engine/ui/IoWinEvent.h"
#include "engine/ui/IoWinManager.h"
#include "engine/ui/LanguageManager.h"
#include "game/frontend/BriefingSystem.h"
#include "game/frontend/CPlaqueManager.h"
#include "game/Game.h"
#include "game/flight/AIPriorityList.h"
#include "game/flight/Bullet.h"
#include "game/flight/CCollisionManager.h"
#include "game/flight/CSpaceflight.h"
#include "game/flight/CapitalShip.h"
#include "game/flight/ExplodingObject.h"
#include "game/flight/FighterControl.h"
#include "game/flight/FormationManager.h"
#include "game/flight/HardpointList.h"
#include "game/flight/Maneuver.h"
#include "game/flight/Missile.h"
#include "game/flight/Ship.h"
#include "game/flight/ShipHooks.h"
#include "game/flight/TrailObject.h"
#include "game/frontend/Gameflow.h"
#include "game/mission/CMcp.h"
#include "game/mission/CGFProgram.h"
#include "game/mission/CMission.h"
#include "game/mission/CampaignHooks.h"
#include "game/mission/MissionClock.h"
#include "game/mission/PilotTable.h"
#include "host/DebugOutput.h"
#include "host/Platform.h"
#include "host/Time.h"
#include "platform/win95/Clock.h"
#include "platform/win95/FileStreamer.h"
#include "platform/win95/Sound.h"
#include "platform/win95/TreeFile.h"
#include "platform/win95/Wind.h"
#include "support/TempDir.h"

class CampaignFixture : public testing::Test {
 protected:
  static constexpr int32_t kEnterKey = 28;
  static constexpr int32_t kEscapeKey = 1;
  static constexpr int32_t kSaveKey = 60;
  static constexpr int32_t kLoadKey = 61;

  void SetUp() override {
    host::selectPlatform({"headless", 0, ""});
    MemoryManager::install();
    PerThreadData::create();
    FileStreamer::install();
    TreeFile::install();
    FileName::registerTypes(fileTypeTable, kFileTypeCount);
    TreeFile::addSearchDirectory(directory.string().c_str(), 0);
    TreeFile::setMountedDisc(1);
    LanguageManager::install();
    Clock::install(32.0f, 4.0f);
    Wind::setActivityState(Wind::kRunning);
    Clock::update();
    IoWinManager::install();
    CPlaqueManager::installForTest(640, 480);
    CampaignHooks::reset();
    workingDirectory.emplace(directory);
    gameOptions = GameOptions{};
    // Every flight reads the debris table when it starts.
    write("space/debris.iff", databuild::debrisFile({}));
    // And the asteroid field's kinds (none).
    write("space/fieldmgr.iff", databuild::fieldFile({}));
    // And the comms: the call signs, the categories and the times (none).
    for (const auto& [name, sectionName] : {std::pair<const char*, const char*>{"callsign", "Callsigns"},
                                            std::pair<const char*, const char*>{"category", "Category"}}) {
      databuild::LanguageSectionSource section;
      section.language = "English";
      section.section = sectionName;
      section.strings.push_back({"-"});
      write(std::string("language/") + name + "." + databuild::languageCode(LanguageManager::getLanguage()),
            databuild::languageFile({section}));
    }
    write(databuild::commTimesPath(), databuild::commTimesFile({}));
    // The rooms' cursors; the hotspots' programs are the gameflow's.
    write("gameflow/mouse_f.iff", databuild::bitmapFile(plainPicture(2, 2, 1)));
    write("gameflow/mouse_h.iff", databuild::bitmapFile(plainPicture(2, 2, 2)));
    CGFProgram::installHotspotFactory();
    // Every briefing reads its screen's menu and its table file.
    write("menu/briefing.iff", databuild::buildMenuFromDescription("ELEM briefing { }\n", "briefing", {}));
    write("briefing/briefing.iff", databuild::briefingFile({}));
    host::startDebugCapture();
  }

  // The exit chain takes the windows down as the game's shutdown does: each
  // hears the shutdown event, and the owners delete the screens they own.
  // A flight's windows go first, while the modules its objects use are
  // still there.
  void TearDown() override {
    if (flightModules) {
      IoWinManager::remove();
      removeFlightModules();
    }
    CPlaqueManager::remove();
    workingDirectory.reset();
    ExitChain::exit();
    CHotspot::setProgramFactory(nullptr);
  }

  void write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::filesystem::create_directories((directory / name).parent_path());
    databuild::writeFileBytes((directory / name).string(), bytes);
  }
  void writeSeries(const std::string& name, const std::string& text) const {
    write("mission/" + name + ".srs", databuild::seriesFile(databuild::parseSeriesText(text, name), name));
  }
  // Each room the mission lists that has no file yet gets a plain one: a
  // background and the hotspot "LaunchPad" over the whole screen, whose
  // click leaves the rooms (the function LeaveRooms, added to the mission's
  // script unless it has one).
  void writeMission(const std::string& name, const std::string& text) const {
    databuild::MissionSource source = databuild::parseMissionText(text, name);
    bool plainRooms = false;
    for (const std::string& room : source.rooms) {
      if (exists("mission/" + room)) continue;
      databuild::RoomSource plain;
      plain.background = "plainroom.pcx";
      databuild::HotspotSource leave;
      leave.id = databuild::hotspotId(databuild::kDemoLaunchHotspot);
      leave.vertices = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
      leave.click = databuild::kDemoLaunchFunction;
      leave.display = databuild::HotspotDisplay{0, 1, 0, 0};
      plain.hotspots.push_back(leave);
      write("mission/" + room, databuild::roomFile(plain));
      plainRooms = true;
    }
    if (plainRooms) {
      write("gameflow/plainroom.iff", databuild::bitmapFile(plainPicture(4, 4, 1)));
      if (source.script.find(std::string("function ") + databuild::kDemoLaunchFunction) == std::string::npos)
        source.script += std::string("\nfunction ") + databuild::kDemoLaunchFunction + "\n  GF_Exit\nend\n";
    }
    write("mission/" + name, databuild::missionFile(source, name));
  }
  // The demo's rooms and their pictures.
  void writeDemoRooms() const {
    for (const databuild::DemoRoomFile& file : databuild::demoRoomFiles()) {
      std::string path = file.path;
      std::replace(path.begin(), path.end(), '\\', '/');
      write(path, file.bytes);
    }
  }
  static databuild::BitmapSource plainPicture(int32_t width, int32_t height, uint16_t colour) {
    databuild::BitmapSource source;
    databuild::BitmapFrameSource frame;
    frame.width = width;
    frame.height = height;
    frame.pixels.assign(size_t(width * height), colour);
    frame.palette.colors = {{0, 0, 0}, {255, 255, 255}, {255, 0, 0}};
    source.frames.push_back(frame);
    return source;
  }
  void writeLayout(const std::string& text) const {
    write("game/cdlayout.iff", databuild::discLayoutFile(databuild::parseDiscLayoutText(text, "cdlayout")));
  }
  // The demo's series, mission and layout, and what its flight needs.
  void writeDemoCampaign() {
    writeSeries("demo", databuild::kDemoSeriesText);
    writeDemoRooms();
    writeMission("demo.mis", databuild::kDemoMissionText);
    writeLayout(databuild::kDemoLayoutText);
    writeFlightData();
  }

  // The demo's flight data (uncompressed, so that it is quick to write)
  // below the directory's own files, in place of the empty tables of SetUp,
  // and the game's flight modules.
  void writeFlightData() {
    if (flightModules) return;
    databuild::TreWriter archive(false);
    databuild::addDemoText(archive);
    databuild::addDemoGraphics(archive);
    databuild::addDemoInputMap(archive);
    databuild::addDemoPilots(archive);
    databuild::addDemoComms(archive);
    databuild::addDemoFormations(archive);
    databuild::addDemoMaterials(archive);
    databuild::addDemoAppearances(archive);
    databuild::addDemoSky(archive);
    databuild::addDemoFlightData(archive);
    databuild::addDemoLaunch(archive);
    databuild::addDemoLanding(archive);
    databuild::addDemoCockpit(archive);
    databuild::addDemoShips(archive);
    databuild::addDemoDogfight(archive);
    databuild::addDemoBullets(archive);
    databuild::addDemoMissiles(archive);
    databuild::addDemoCapshipMissile(archive);
    databuild::addDemoCarrier(archive);
    databuild::addDemoEffects(archive);
    databuild::addDemoExplosions(archive);
    databuild::addDemoField(archive);
    // The demo mission's sector, which its flights fly.
    databuild::addDemoSector(archive);
    archive.write((directory / kFlightArchive).string());
    for (const char* table : {"space/debris.iff", "space/fieldmgr.iff"}) std::filesystem::remove(directory / table);
    for (const char* name : {"callsign", "category"})
      std::filesystem::remove(directory / (std::string("language/") + name + "." +
                                           databuild::languageCode(LanguageManager::getLanguage())));
    std::filesystem::remove(directory / databuild::commTimesPath());
    TreeFile::addArchive(directory.string().c_str(), kFlightArchive, -1);
    installFlightModules();
  }

  // What the game installs at its start for the flight (Game::init and
  // installGameModules).
  void installFlightModules() {
    // The flight's sounds go nowhere (no sound device), but their objects are made.
    Sound::install();
    Appearance::setCreateHook(Game::createAppearance);
    HardpointList::installHooks();
    TrailObject::installHooks();
    CCollisionManager::installHooks();
    FormationManager::installHooks();
    Ship::loadTypeTable();
    ShipHooks::installGame();
    ManeuverFactory::install();
    FighterControl::install();
    AIPriorityList::install();
    CQuadAppear::installPool();
    Bullet::install();
    Missile::install();
    CapitalShip::install();
    ExplodingObject::install();
    Particle::installPool();
    // The sectors' ships take their pilots from the table (the series loads
    // it in the game; here no statistics hooks are installed).
    PilotTable::load();
    flightModules = true;
  }
  void removeFlightModules() {
    FighterControl::remove();
    ManeuverFactory::remove();
    Ship::freeTypeTable();
    AIPriorityList::remove();
    Bullet::remove();
    Missile::remove();
    CapitalShip::remove();
    ExplodingObject::uninstall();
    Particle::removePool();
    CQuadAppear::removePool();
    ShipHooks::reset();
    Sound::remove();
    PilotTable::free();
    flightModules = false;
  }

  // The flight ends as the screens that end a flight end it (the landing,
  // the escape menu): the flight is stopped and the mission goes on.
  static void endFlight(int n = 3) {
    CSpaceflight::stopFlight();
    frames(n);
  }

  // One frame of the game's loop, without drawing; 1/32 s passes first.
  static void frame() {
    host::sleepMs(31);
    Clock::update();
    IoWinManager::preUpdate();
    IoWinManager::dispatchEvents();
    IoWinManager::update();
  }
  static void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  // A key released, delivered in the next frame.
  static void releaseKey(int32_t code) {
    IoWinEvent* event = IoWinManager::postEvent(IWE_KEY_UP);
    event->code = code;
  }
  static void pressAndRun(int32_t code, int n = 3) {
    releaseKey(code);
    frames(n);
  }
  // A key pressed and released, delivered in the next frame (the briefing
  // acts on the press).
  static void tapAndRun(int32_t code, int n = 3) {
    IoWinManager::postEvent(IWE_KEY_DOWN)->code = code;
    releaseKey(code);
    frames(n);
  }

  // The player clicks the hotspot of that name in the room shown. The
  // campaign runs without a screen, where every hotspot shrinks to a
  // point, so the click goes straight to the hotspot's click program, as
  // the room sends it (CRoom's own tests cover the hit test); then n frames.
  static void clickHotspot(const char* name, int n = 3) {
    CRoom* room = Gameflow::getCurrentRoom();
    ASSERT_NE(room, nullptr) << "no room to click " << name << " in";
    for (int32_t i = 0; i < room->getHotspotCount(); ++i) {
      if (room->getHotspot(i)->getId() == databuild::hotspotId(name)) {
        room->getHotspot(i)->runClickProgram();
        frames(n);
        return;
      }
    }
    FAIL() << "the room has no hotspot " << name;
  }
  // Out of the rooms by the launch pad (the demo's and every plain room's).
  static void leaveRooms(int n = 3) { clickHotspot(databuild::kDemoLaunchHotspot, n); }
  // The programs that the demo sector's objects start (DemoSector), for a
  // test's own mission that flies that sector: each waits for ever.
  static std::string demoSectorPrograms() {
    std::string text;
    for (const std::string function : {"SectorPlayer", "SectorFriend", "SectorWingman", "SectorHostile", "SectorNav",
                                        "SectorNavSpawn"}) {
      text += "function " + function + "\n  _Assign_Fi s0, 1\n" + function + "Wait:\n  AI_WaitSeconds s0\n  _Goto " +
              function + "Wait\nend\n";
    }
    return text;
  }
  // Escape ends the demo briefing; the mission's program then asks for the
  // takeoff and the flight, one command an update (after clearing and filling
  // the death-movie queue), and the flight's world is built in the sixth frame.
  static void leaveBriefing() { tapAndRun(kEscapeKey, 6); }
  // The demo campaign up to its flight: the rooms left, the briefing ended.
  void flyDemo() {
    writeDemoCampaign();
    new (MM_HERE) CMcp("demo", true);
    frames(3);
    leaveRooms();
    leaveBriefing();
  }

  // The states the missions went through, from their debug messages.
  static std::vector<int> statesSeen() {
    std::vector<int> states;
    const std::string text = host::debugCapture();
    const std::string marker = " enters state ";
    for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + 1))
      states.push_back(text[at + marker.size()] - '0');
    return states;
  }

  static CMission* mission() { return CMcp::runningMission(); }
  static int32_t flag(const char* name) { return CMcp::getFlagValue(crcString(name)); }
  bool exists(const std::string& name) const { return std::filesystem::exists(directory / name); }
  std::vector<uint8_t> bytesOf(const std::string& name) const {
    return databuild::readFileBytes((directory / name).string());
  }

  static constexpr const char* kFlightArchive = "flight.tre";
  bool flightModules = false;
  testsupport::TempDir temp{"campaign"};
  std::filesystem::path directory = temp.path();
  std::optional<testsupport::WorkingDirectory> workingDirectory;
};
