/*
 * Runs one mission as a state machine: each update does one step of the current state, and a state
 * that has finished its screen hands back to the script program, whose next command picks the
 * following state. The rooms, flight and briefing are built on demand, pushed above the mission
 * and polled for their end on later updates. The flight is kept once built and torn down in the
 * destructor, while the rooms and the briefing are deleted as soon as they are left. Room, sector
 * and takeoff requests are only recorded when made, and carried out when update reaches the right
 * state. Saving writes the current room and the program, and loading needs the mission file read
 * first, because the saved room is checked against its room count.
 */
#include "game/mission/CMission.h"

#include <iterator>

#include "engine/engine/FileName.h"
#include "engine/engine/Iff.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/engine/StrDup.h"
#include "engine/graphics/FloatToInt.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/Object.h"
#include "engine/ui/IoWinEvent.h"
#include "engine/ui/IoWinManager.h"
#include "engine/ui/String.h"
#include "game/Game.h"
#include "game/frontend/BriefingSystem.h"
#include "game/frontend/CPlaqueManager.h"
#include "game/frontend/Gameflow.h"
#include "game/flight/CFieldManager.h"
#include "game/flight/CSpaceflight.h"
#include "game/flight/CStarCamera.h"
#include "game/flight/Debris.h"
#include "game/flight/ObjectRegistry.h"
#include "game/flight/PoweredControl.h"
#include "game/flight/Ship.h"
#include "game/flight/SpaceflightWorld.h"
#include "game/flight/TrailObject.h"
#include "game/mission/CMcp.h"
#include "game/mission/CProgram.h"
#include "game/mission/CampaignHooks.h"
#include "game/mission/CSFProgram.h"
#include "game/mission/Comm.h"

// Set by the takeoff command and read when update pushes the flight screen; the constructor clears
// it, so a request cannot pass from one mission to the next.
constinit uint8_t CMission::takeoffRequested = 0;
constinit int32_t CMission::takeoffShipNumber = 0;
// An owned copy: setPendingSaveName replaces it and the mission's destructor frees it, so keep no
// pointer to it beyond the mission.
constinit char* CMission::pendingSaveName = nullptr;
constinit int32_t CMission::ejectSequence = 0;

namespace {

constexpr uint32_t kChunkRoom = iffTag("ROOM");
// Commands that answer the script, such as the hit points and the mission result, write their
// value through this operand.
constexpr ScriptOperand kResultRegister = 0;
constexpr int32_t kResultSuccess = 2;

const char* printable(const char* text) { return text != nullptr ? text : "(null)"; }

// The flight materials, taken when a flight is built and given back when it
// is torn down: the lens-flare sprites 800 to 827, the sky objects 5002 to
// 5029 (positions 2 to 29; 0 and 1 stay empty) and the shockwaves 500 to 502.
struct MaterialGroup {
  // The id that belongs to slot 0, which need not be loaded: the sky group starts at slot 2, so
  // its first material is 5000 + 2 = 5002.
  uint32_t firstId;
  int32_t firstSlot;
  int32_t count;
};
constexpr MaterialGroup kFlareMaterials{800, 0, 28};
constexpr MaterialGroup kSkyMaterials{5000, 2, 28};
constexpr MaterialGroup kShockwaveMaterials{500, 0, 3};
constinit Material* flareMaterials[28] = {};
constinit Material* skyMaterials[30] = {};
constinit Material* shockwaveMaterials[3] = {};

// The table must have room for firstSlot + count entries; the sky group fills slots 2 to 29 and so
// needs 30.
void findMaterials(const MaterialGroup& group, Material** table) {
  for (int32_t i = group.firstSlot; i < group.firstSlot + group.count; ++i) {
    table[i] = Material::find(group.firstId + uint32_t(i));
  }
}

// Walks the whole table, including sky slots 0 and 1, which are still null. Clearing each slot
// makes getFlareMaterial answer null once the flight is gone.
void releaseMaterials(Material** table, int32_t size) {
  for (int32_t i = 0; i < size; ++i) {
    Material::release(table[i]);
    table[i] = nullptr;
  }
}

}  // namespace

void CMission::clearTakeoffRequest() {
  takeoffRequested = 0;
  takeoffShipNumber = 0;
}

CMission::CMission(const char* name, bool push) : IoWin(kWindowName), fileName(strDup(name)) {
  clearTakeoffRequest();
  // The objects of this mission number from 1 again.
  Object::resetIdCounter();
  // Made before the push, since an update that comes with the push may already need the program.
  program = new (MM_HERE) CProgram;
  if (push) {
    // The node first: the window's first update may come with the push.
    CMcp::pushMissionNode(this);
    IoWinManager::push(this);
  }
}

CMission::~CMission() {
  MemoryManager::free(fileName);
  fileName = nullptr;
  MemoryManager::free(pendingSaveName);
  pendingSaveName = nullptr;
  // The program points into the code that the mission's node owns.
  delete program;
  program = nullptr;
  for (char*& name : roomNames) {
    MemoryManager::free(name);
    name = nullptr;
  }
  for (char*& name : sectorNames) {
    MemoryManager::free(name);
    name = nullptr;
  }
  roomCount = 0;
  sectorCount = 0;
  delete gameflow;
  gameflow = nullptr;
  delete briefing;
  briefing = nullptr;
  // Does nothing when no flight was built, so missions that stayed in their rooms pass through
  // here too.
  tearDownSpaceflight();
  if (CampaignHooks::services().endMissionStatistics) CampaignHooks::services().endMissionStatistics();
  // Comes last: this takes the node away with the mission's flags and code, which must outlast the
  // program and the screens deleted above.
  CMcp::missionEnded(this);
}

const char* CMission::getRoomName(int32_t room) const {
  return room >= 0 && room < roomCount ? roomNames[room] : nullptr;
}

// Null also covers a mission without sectors, where startBriefing asks for sector 0 and passes the
// null name on.
const char* CMission::getSectorName(int32_t sector) const {
  return sector >= 0 && sector < sectorCount ? sectorNames[sector] : nullptr;
}

// Only stores the state; its work starts when update next switches on it.
void CMission::setState(MissionState next) {
  DebugMessage("CMission::update - %s enters state %d\n", printable(fileName), static_cast<int>(next));
  state = next;
}

// Copies before freeing, so the name passed in may be the pending name itself.
void CMission::setPendingSaveName(const char* name) {
  char* copy = strDup(name);
  MemoryManager::free(pendingSaveName);
  pendingSaveName = copy;
}

void CMission::requestLoad(const char* saveName) {
  setState(kRecover);
  setPendingSaveName(saveName);
}

void CMission::requestReplay(const char* saveName) {
  setState(kRecoverReplay);
  setPendingSaveName(saveName);
}

// Answers handled for everything except shutdown, even for characters that match nothing.
IoWinResult CMission::processEvent(IoWinEvent* event) {
  if (event->type == IWE_SHUTDOWN) return IWR_DELETE_PASS;
  if (event->type == IWE_CHARACTER) {
    if (event->code == kVersionCharacter && CPlaqueManager::installed()) {
      CPlaqueManager::addMessage("Version", String(Game::kVersion), kMessageSeconds);
      CPlaqueManager::addMessage("Series", String(printable(CMcp::getSeriesName())), kMessageSeconds);
      CPlaqueManager::addMessage("Mission", String(printable(fileName)), kMessageSeconds);
    } else if (event->code == kQuitCharacter) {
      Game::requestQuit();
    }
  }
  return IWR_HANDLED;
}

void CMission::draw() {}

IoWinResult CMission::update() {
  // Tested before init, so a mission ended before its first update goes away without reading its
  // file.
  if (finished) return IWR_DELETE_PASS;
  init();
  switch (state) {
    // One step for each update: build the screen, or leave it, or change the room. An exit request
    // is tested before a pending room change, so it wins when both are set.
    case kGameflow:
      if (gameflow == nullptr) {
        startGameflow(currentRoom);
      } else if (Gameflow::exitRequested) {
        // Saved before the program runs on, so that currentRoom is still the room being left and a
        // load can reopen it.
        CMcp::saveGame(CMcp::kAutosave);
        delete gameflow;
        gameflow = nullptr;
        setState(kRunProgram);
      } else if (roomChangePending) {
        load_room(roomNames[currentRoom]);
      }
      return IWR_HANDLED;

    case kSpaceflight:
      // flightStarted says the world is built and flightShown that its screen is on the stack.
      // Leaving a flight clears only the second, so a later flight command skips the build but
      // saves and pushes again.
      if (!flightStarted) {
        startSpaceflight(currentSector);
        flightStarted = 1;
      }
      if (!flightShown) {
        CMcp::saveGame(CMcp::kReplay);
        IoWinManager::push(spaceflight);
        // A flight that has ended is only shown to end again: a takeoff on it
        // would wait on the frozen world for ever, over the screens that follow.
        if (takeoffRequested && !CSpaceflight::isFlightStopped()) startTakeoff(takeoffShipNumber);
        flightShown = 1;
      } else if (CSpaceflight::isFlightStopped()) {
        leaveSpaceflight();
        setState(kRunProgram);
      } else {
        // Reached only while the flight is shown and running; a change asked for earlier waits
        // until then.
        if (sectorChangePending) {
          loadSector(sectorNames[currentSector]);
          sectorChangePending = 0;
        }
      }
      return IWR_HANDLED;

    case kRunProgram:
      return runProgram();

    case kBriefing:
      // The screen is created and pushed in the same update, and isDone is asked only from the
      // next one on. Both flags are cleared at the end, so each briefing command builds a new
      // screen.
      if (!briefingCreated) {
        startBriefing(0);
        briefingCreated = 1;
      }
      if (!briefingShown) {
        IoWinManager::push(briefing);
        briefingShown = 1;
      } else if (BriefingSystem::isDone()) {
        delete briefing;
        briefing = nullptr;
        briefingCreated = 0;
        briefingShown = 0;
        setState(kRunProgram);
      }
      return IWR_HANDLED;

    case kObjectivesViewer:
      CampaignHooks::open(CampaignHooks::kObjectivesViewer, 0);
      // The viewer needs no polling: the program goes on at the next update that reaches the
      // mission.
      setState(kRunProgram);
      return IWR_HANDLED;

    case kRecover:
      if (gameflow == nullptr) {
        // Must come before startGameflow, because the recovery may change currentRoom and the
        // argument is read afterwards.
        CMcp::recoverFromSavegame(pendingSaveName);
        startGameflow(currentRoom);
        setState(kGameflow);
      }
      return IWR_HANDLED;

    case kRecoverReplay:
      CMcp::recoverFromSavegame(CMcp::kReplay);
      setState(kSpaceflight);
      return IWR_HANDLED;
  }
  // Every known state returns from the switch, so only a value outside the enum gets here.
  Fatal("CMission::update - unknown mission state : %d\n", static_cast<int>(state));
  return IWR_HANDLED;
}

// Runs the program up to its next command and carries out that one command. Commands that leave
// the state alone, such as a movie or a result query, let the program go on at the next update. A
// null word means the program has ended, and the mission with it.
IoWinResult CMission::runProgram() {
  const CommandWord* word = program->run();
  if (word == nullptr) return IWR_DELETE_PASS;
  // Looks up the command's operand, the word after it. Call it only for commands that carry one;
  // for the others that word is not theirs.
  const auto value = [this, word]() { return program->getInt32FlagValueFromCrc(ScriptOperand(word[1])); };
  CampaignHooks::Services& services = CampaignHooks::services();
  switch (*word) {
    case kRunGameflow: {
      const int32_t room = value();
      if (room < 0 || room >= roomCount) {
        Fatal("CMission::update - MS_RunGameflow to room %d; %s has %d rooms", static_cast<int>(room),
              printable(fileName), static_cast<int>(roomCount));
        // Should the report return, currentRoom and the state stay as they were.
        return IWR_HANDLED;
      }
      currentRoom = room;
      setState(kGameflow);
      break;
    }
    case kRunSpaceflight: {
      const int32_t sector = value();
      if (sector < 0 || sector >= sectorCount) {
        Fatal("CMission::update - MS_RunSpaceflight to sector %d; %s has %d sectors", static_cast<int>(sector),
              printable(fileName), static_cast<int>(sectorCount));
        return IWR_HANDLED;
      }
      currentSector = sector;
      setState(kSpaceflight);
      break;
    }
    case kRunBriefing:
      setState(kBriefing);
      break;
    case kRunDebriefing:
      setState(kObjectivesViewer);
      break;
    case kExit:
      return IWR_DELETE_PASS;
    case kPlayMovie:
      CampaignHooks::open(CampaignHooks::kMovie, value());
      break;
    case kDeathMovieQueueAdd: {
      const int32_t movie = value();
      if (services.deathMovieQueueAdd) services.deathMovieQueueAdd(movie);
      break;
    }
    case kDeathMovieQueueClear:
      if (services.deathMovieQueueClear) services.deathMovieQueueClear();
      break;
    case kGetPlayerHitPoints:
      // The percentage comes from the last flight left, and is 0 before the first.
      program->setInt32FlagValueFromCrc(kResultRegister, floatToInt(playerHitPointPercent));
      break;
    case kMissionSuccess: {
      // Without the hook the result is 0, which counts as no success: 2 gives the script 1, and
      // any other value gives 0.
      const int32_t result = services.missionResult ? services.missionResult() : 0;
      program->setInt32FlagValueFromCrc(kResultRegister, result == kResultSuccess ? 1 : 0);
      break;
    }
    case kPreloadSoundEffect: {
      const int32_t sample = value();
      if (services.preloadSoundEffect) services.preloadSoundEffect(sample);
      break;
    }
    case kShowTakeoffSequence:
      // Nothing starts here. The takeoff opens when update next pushes the flight screen, so the
      // script must give this command before the one that runs the flight.
      takeoffShipNumber = value();
      takeoffRequested = 1;
      break;
    case kSetEjectSequence:
      ejectSequence = value();
      break;
    case kRunICIS:
      Fatal("CMD_MS_RunICIS not supported. Tell qelvaro to fix it.");
      break;
    default:
      Fatal("CMission::update - Unknown command! %x\n", *word);
      break;
  }
  return IWR_HANDLED;
}

// Only records the wish; of several changes before the next update the last one counts.
void CMission::changeRoom(int32_t room) {
  if (room < 0 || room >= roomCount) {
    Fatal("CMission::changeRoom - Tried to change to room %d that does not exist!", static_cast<int>(room));
    return;
  }
  currentRoom = room;
  roomChangePending = 1;
}

void CMission::changeSector(int32_t sector) {
  if (sector < 0 || sector >= sectorCount) {
    Fatal("CMission::changeSector - Tried to change to sector %d that does not exist!", static_cast<int>(sector));
    return;
  }
  currentSector = sector;
  sectorChangePending = 1;
}

// Pass currentRoom: load_room takes the name from here but the mission's own room data by
// currentRoom, so another index would mix two rooms. Without rooms even index 0 is fatal.
void CMission::startGameflow(int32_t room) {
  if (gameflow != nullptr) {
    Fatal("CMission::startGameflow - gameflow already exists!\n");
    return;
  }
  if (room < 0 || room >= roomCount) {
    Fatal("CMission::startGameflow - room %d does not exist; %s has %d rooms", static_cast<int>(room),
          printable(fileName), static_cast<int>(roomCount));
    return;
  }
  gameflow = new (MM_HERE) Gameflow;
  load_room(roomNames[room]);
  // Pushed only after the room is loaded, so the screen never appears without its contents.
  IoWinManager::push(gameflow);
}

// Installs the pools and materials first, then the world, then the sector's objects, and last the
// spheres and views. tearDownSpaceflight undoes these steps, so anything installed here needs its
// counterpart there. The sector should be currentSector, which loadSector uses for the mission's
// own block.
void CMission::startSpaceflight(int32_t sector) {
  if (spaceflight != nullptr) {
    Fatal("CMission::startSpaceflight - world already exists!\n");
    return;
  }
  CStarCamera::install();
  TrailObject::installPool();
  Debris::install();
  Comm::install();
  CFieldManager::install();
  findMaterials(kFlareMaterials, flareMaterials);
  findMaterials(kSkyMaterials, skyMaterials);
  findMaterials(kShockwaveMaterials, shockwaveMaterials);
  // A pilot who turned on the player in the last flight does not carry it over.
  PoweredControl::resetFlightWords();
  CSFProgram::landingCreated = 0;
  spaceflight = new (MM_HERE) CSpaceflight;
  // The build is a step in progress for the list code; the screen installs
  // the world (which starts the count at 0), so the count rises after it.
  SpaceflightWorld::raiseStepDepth();
  DebugMessage("CMission::startSpaceflight - %s: sector %s\n", printable(fileName), printable(getSectorName(sector)));
  loadSector(getSectorName(sector));
  loadDeveloperObjects();
  SpaceflightWorld::buildSpheres();
  CSpaceflight::createViews();
  SpaceflightWorld::lowerStepDepth();
  if (CampaignHooks::services().preloadSoundEffect) {
    for (const int32_t sample : kFlightSamples) CampaignHooks::services().preloadSoundEffect(sample);
  }
}

Material* CMission::getFlareMaterial(uint32_t id) {
  // The unsigned subtraction lets one comparison cover both ends: 805 gives slot 5, while 799
  // wraps to a huge number and is refused like 828.
  const uint32_t slot = id - kFlareMaterials.firstId;
  return slot < std::size(flareMaterials) ? flareMaterials[slot] : nullptr;
}

// Looks for the ship among the registered objects, so the sector must be loaded by then; update
// calls this only after startSpaceflight.
void CMission::startTakeoff(int32_t baseShipNumber) {
  if (ObjectRegistry::findByNumber(baseShipNumber) == nullptr) {
    Fatal("DB: CMission::update baseShip not found for takeoff sequence");
    return;
  }
  CampaignHooks::open(CampaignHooks::kTakeoffSequence, baseShipNumber);
}

void CMission::leaveSpaceflight() {
  // Without a player ship the percentage is 0.
  playerHitPointPercent = 0.0f;
  // The test for a positive maximum keeps the division below from dividing by zero.
  if (const Ship* player = CSpaceflight::getPlayerShip(); player != nullptr && player->maxHitPoints > 0.0f) {
    const float percent = player->hitPoints * 100.0f / player->maxHitPoints;
    // Keeps the script's value within 0 to 100: 45 of 60 points gives 75, and -5 of 60 gives 0.
    playerHitPointPercent = percent < 0.0f ? 0.0f : (percent > 100.0f ? 100.0f : percent);
  }
  // Takes the screen off the stack without deleting it; the world stays until tearDownSpaceflight.
  IoWinManager::unlink(spaceflight);
  flightShown = 0;
}

void CMission::tearDownSpaceflight() {
  if (spaceflight == nullptr) return;
  SpaceflightWorld::raiseStepDepth();
  CSpaceflight::destroyViews();
  // The screen takes the world with it.
  delete spaceflight;
  spaceflight = nullptr;
  CFieldManager::remove();
  Comm::remove();
  Debris::uninstall();
  // Given back after the screen is deleted, so the world's objects are gone before their
  // materials.
  releaseMaterials(flareMaterials, int32_t(std::size(flareMaterials)));
  releaseMaterials(skyMaterials, int32_t(std::size(skyMaterials)));
  releaseMaterials(shockwaveMaterials, int32_t(std::size(shockwaveMaterials)));
  TrailObject::removePool();
  CStarCamera::remove();
  SpaceflightWorld::lowerStepDepth();
  // Back to the unbuilt state, so that a new flight would be built from the start.
  flightStarted = 0;
  flightShown = 0;
}

void CMission::startBriefing(int32_t sector) {
  if (briefing != nullptr) {
    Fatal("CMission::startBriefing - briefing already exists!\n");
    return;
  }
  briefing = new (MM_HERE) BriefingSystem;
  loadBriefingObjects(getSectorName(sector));
}

// Writes the ROOM chunk and then the program, the order in which loadState reads them.
void CMission::saveState(Iff& iff) const {
  iff.insertChunk(kChunkRoom, nullptr, 0);
  const uint32_t room = uint32_t(currentRoom);
  // Lowest byte first, whatever the machine's own order: room 3 is stored as 3, 0, 0, 0.
  const uint8_t bytes[4] = {uint8_t(room), uint8_t(room >> 8), uint8_t(room >> 16), uint8_t(room >> 24)};
  iff.insertChunkData(bytes, 4);
  program->save(iff);
}

// The mission file must have been read before this, or roomCount is still 0 and every saved room
// but 0 is refused.
void CMission::loadState(Iff& iff) {
  char location[128];
  if (!iff.seek(kChunkRoom, Iff::kChunkOnly | Iff::kEnter) || iff.getChunkLength() < 4) {
    Fatal("CMission::loadState - no ROOM chunk (at %s)", iff.describeLocation(location, sizeof(location)));
    return;
  }
  const int32_t room = iff.readInt32();
  // Leaves the chunk before the program loads, since the program's form follows ROOM and is not
  // inside it.
  iff.exitChunk();
  // A mission without rooms saves room 0.
  if (room < 0 || (room >= roomCount && room != 0)) {
    Fatal("CMission::loadState - saved room %d; %s has %d rooms", static_cast<int>(room), printable(fileName),
          static_cast<int>(roomCount));
    return;
  }
  currentRoom = room;
  program->load(iff);
}
