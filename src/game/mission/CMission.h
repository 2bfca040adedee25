// CMission: one playable chapter of the series, the window "mission". The
// series controller makes it (CMcp::startMission) for a mission file, which
// its first update reads (mission\<file>, FORM MISN). It runs the mission's
// script, the "MISSION PROGRAM", and switches by the MS_ commands between its
// states: 0 the front-end rooms (the gameflow screen), 1 the flight, 2 the
// program, 3 the briefing, 4 the objectives viewer, 5 recover from a saved
// game and return to the rooms, 6 recover from "replay" and return to the
// flight. It saves "autosave" when the rooms are left and "replay" before
// each flight.
//
// The mission sits below the screens it opens and does its work in update,
// which the window stack reaches when the screens above pass it on; it owns
// its gameflow, flight and briefing screens and deletes them when it ends.
// The series controller ends it by its finished flag; its destruction takes
// its node off the controller's mission stack.
//
// The flight is the flight screen CSpaceflight with its world, loaded from
// the sector's file (CMissionSectors.cpp). The flight screen, once built,
// stays for the rest of the mission: a later flight shows it again (a
// stopped flight ends again at once).
//
// Not part of the program yet, and standing in meanwhile:
// - movies, the death-movie queue, the objectives viewer, the takeoff
//   sequence, sound preloading and the statistics: CampaignHooks.
//
// Broken mission files are fatal with the messages of the readers. Main
// thread only.
#pragma once

#include <cstdint>

#include "engine/ui/IoWin.h"
#include "game/mission/CCodeBlock.h"

class BriefingSystem;
class CProgram;
class Gameflow;
class Iff;
class CSpaceflight;
class CActionSphere;
class CAsteroidBelt;
class CPropertyList;
class CapitalShip;
class CapshipMissile;
class Cargo;
class Light;
class Material;
class Ship;
namespace SectorObjects {
struct Header;
}

class CMission : public IoWin {
 public:
  static constexpr const char* kWindowName = "mission";
  static constexpr const char* kProgramText = "MISSION PROGRAM";
  static constexpr int32_t kMaxRooms = 5;
  static constexpr int32_t kMaxSectors = 5;
  static constexpr int32_t kEntryNameLength = 32;
  static constexpr float kMessageSeconds = 3.0f;
  static constexpr int32_t kVersionCharacter = 'V';
  static constexpr int32_t kQuitCharacter = '$';
  // The flight's sound effects, preloaded when a flight is built.
  static constexpr int32_t kFlightSamples[] = {17, 18, 19, 49, 50, 51, 73};

  enum MissionState : int32_t {
    kGameflow = 0,
    kSpaceflight = 1,
    kRunProgram = 2,
    kBriefing = 3,
    kObjectivesViewer = 4,
    kRecover = 5,
    kRecoverReplay = 6,
  };

  // The mission program's commands.
  static constexpr CommandWord kRunGameflow = 0x305a0804;
  static constexpr CommandWord kRunSpaceflight = 0x7cd7ca04;
  static constexpr CommandWord kRunBriefing = 0xb77a2100;
  static constexpr CommandWord kRunDebriefing = 0x7984c500;
  static constexpr CommandWord kExit = 0x00fac200;
  static constexpr CommandWord kPlayMovie = 0x52969804;
  static constexpr CommandWord kDeathMovieQueueAdd = 0x5c5e8d04;
  static constexpr CommandWord kDeathMovieQueueClear = 0x5eeeac00;
  static constexpr CommandWord kGetPlayerHitPoints = 0x5ed81300;
  static constexpr CommandWord kMissionSuccess = 0x69d14700;
  static constexpr CommandWord kPreloadSoundEffect = 0xb86de804;
  static constexpr CommandWord kShowTakeoffSequence = 0x7dc25904;
  static constexpr CommandWord kSetEjectSequence = 0xf1fc2204;
  static constexpr CommandWord kRunICIS = 0x22236d00;

  // Copies the file name (which carries its own extension); state 2. Nothing
  // is read here. Pushes itself when asked.
  CMission(const char* fileName, bool push);
  ~CMission() override;

  IoWinResult processEvent(IoWinEvent* event) override;
  IoWinResult update() override;
  void draw() override;

  // Reads the mission file, once.
  void init();
  // The body of init on an open mission image.
  void readMissionFile(Iff& iff);
  // FORM MISN's body: the entry function, flags, code, rooms and sectors.
  void load_med_(Iff& iff);
  void addRoom(const char* name);
  void addSector(const char* name);

  void startGameflow(int32_t room);
  void startSpaceflight(int32_t sector);
  void startBriefing(int32_t sector);
  // Index checked against the count (fatal), then a pending change.
  void changeRoom(int32_t room);
  void changeSector(int32_t sector);
  // Builds the current room of the gameflow screen: the room file's
  // background and hotspots, then those of the mission's FORM ROOM of the
  // room, and the looping sound 60 - currentRoom. A null name (a mission
  // without rooms) leaves the screen without a room.
  void load_room(const char* roomName);
  // The body of a room file (FORM MED_) into the screen's room.
  void readRoomFile(Iff& iff, const char* roomName);
  // The FORM OBJS found from the position on (none: nothing happens), its
  // hotspots added to the screen's room; the name is for messages.
  void loadHotspots(Iff& iff, const char* sourceName);
  // GF_LoadRoom's value: the index of the room whose file name has that
  // CRC; a value naming no room is taken as an index.
  int32_t findRoom(int32_t value) const;
  // Loads a sector into the flight being built or running: the sector
  // file's sky background and objects, then those of the mission's SCTR
  // block number currentSector, then the asteroid belts they laid out
  // (CMissionSectors.cpp).
  void loadSector(const char* sectorName);
  // The FORM OBJS found from the position on (none: nothing happens).
  void loadSectorObjects(Iff& iff, const char* sourceName);
  // The object loaders, each with the object's property list (read after
  // its kind) and, as needed, its TYPE name, id and position.
  Ship* mission_loadShip(const CPropertyList& properties, int32_t kind, const char* typeName, uint32_t id,
                         float x, float y, float z);
  CapitalShip* mission_loadCapitalShip(const CPropertyList& properties, const char* typeName, uint32_t id,
                                       float x, float y, float z);
  // Null for PROP_TypeLight 0.
  Light* mission_loadLight(const CPropertyList& properties, float x, float y, float z);
  CActionSphere* mission_loadActionSphere(const CPropertyList& properties, uint32_t id, float x, float y, float z);
  Cargo* mission_loadCargo(const CPropertyList& properties, uint32_t id, float x, float y, float z);
  CapshipMissile* mission_loadCapshipMissile(const CPropertyList& properties, const char* typeName, uint32_t id,
                                             float x, float y, float z);
  Ship* mission_loadMultiShip(const CPropertyList& properties, const char* typeName, uint32_t id, float x,
                              float y, float z);
  // One object of a sector (SectorObjects' factory): the kind's loader.
  // False when a fatal report returned.
  bool createSectorObject(const SectorObjects::Header& header, const CPropertyList& properties);
  // Kind 24: a sky element, its light, the light's lens flare.
  bool loadHeavenlyBody(const SectorObjects::Header& header, const CPropertyList& properties);
  // The player's action sphere of the last sector load.
  int32_t getPlayerStartSphere() const { return playerStartSphere; }

  // The player-ship tuning file (FT_GAME): FORM PLYR {DATA {f32 hull scale,
  // f32 armour scale, f32 unused}}.
  static constexpr const char* kPlayerTuningFile = "plyrtune";
  // The ships the simulator's ship number 0 to 13 picks; until the
  // simulator is built its mission and ship numbers stay 0.
  static constexpr int32_t kSimulatorShipCount = 14;
  static const char* const kSimulatorShips[kSimulatorShipCount];
  static int32_t simulatorMission;
  static int32_t simulatorShip;
  static constexpr int32_t kBeltSlots = 4;
  static constexpr int32_t kSkyBackgroundBase = 1500;
  // The flight's lens-flare sprite material of that id (800 to 827), held
  // while a flight is built; null otherwise.
  static Material* getFlareMaterial(uint32_t id);
  // The briefing's actors: the objects of the sector file and of the
  // mission's SCTR block number currentSector whose briefing flag is 0.
  void loadBriefingObjects(const char* sectorName);
  // One FORM OBJS (found from the position on) of sector objects.
  void loadBriefingObjectList(Iff& iff);
  // One entered object form.
  void loadBriefingObject(Iff& iff);
  // At flight start: the "-l" objects and the "dorvaneMission" scene.
  void loadDeveloperObjects();
  void loadCommandLineObjects();
  // FORM DORV of an opened file (anything else is fatal).
  void loadDeveloperScene(Iff& iff);

  // The series controller starts a mission from a saved game: state 5.
  void requestLoad(const char* saveName);
  // State 6: recover from "replay" and fly again.
  void requestReplay(const char* saveName);
  // CHUNK ROOM and the program's FORM PROG.
  void saveState(Iff& iff) const;
  // The room (checked against the rooms) and the program.
  void loadState(Iff& iff);

  // The series controller ends the mission: the next update answers 2.
  void setFinished() { finished = 1; }
  bool isFinished() const { return finished != 0; }
  // A menu scene runs no program and cannot be saved.
  virtual bool isMenuScene() const { return false; }
  // The program has started (the file is read), so the mission can be saved.
  bool canSave() const { return !isMenuScene() && initialised != 0 && programStarted != 0; }

  const char* getFileName() const { return fileName; }
  MissionState getState() const { return state; }
  CProgram* getProgram() const { return program; }
  int32_t getRoomCount() const { return roomCount; }
  int32_t getSectorCount() const { return sectorCount; }
  const char* getRoomName(int32_t room) const;
  const char* getSectorName(int32_t sector) const;
  int32_t getCurrentRoom() const { return currentRoom; }
  int32_t getCurrentSector() const { return currentSector; }
  Gameflow* getGameflow() const { return gameflow; }
  CSpaceflight* getSpaceflight() const { return spaceflight; }
  BriefingSystem* getBriefing() const { return briefing; }
  float getPlayerHitPointPercent() const { return playerHitPointPercent; }

  // Shared by all missions.
  static uint8_t takeoffRequested;
  static int32_t takeoffShipNumber;
  static char* pendingSaveName;
  static int32_t ejectSequence;
  static void clearTakeoffRequest();

 protected:
  IoWinResult runProgram();
  void setState(MissionState next);
  // The flight has ended: the hit points taken, the screen off the stack.
  void leaveSpaceflight();
  // The takeoff from the ship of that number (fatal when it is not there).
  void startTakeoff(int32_t baseShipNumber);
  void tearDownSpaceflight();
  void setPendingSaveName(const char* name);

  uint8_t initialised = 0;
  uint8_t finished = 0;
  char* fileName = nullptr;
  CProgram* program = nullptr;
  uint8_t programStarted = 0;
  int32_t roomCount = 0;
  char* roomNames[kMaxRooms] = {};
  int32_t sectorCount = 0;
  char* sectorNames[kMaxSectors] = {};
  Gameflow* gameflow = nullptr;
  int32_t currentRoom = 0;
  uint8_t roomChangePending = 0;
  CSpaceflight* spaceflight = nullptr;
  int32_t currentSector = 0;
  uint8_t sectorChangePending = 0;
  MissionState state = kRunProgram;
  BriefingSystem* briefing = nullptr;
  uint8_t flightStarted = 0;
  uint8_t briefingCreated = 0;
  uint8_t flightShown = 0;
  uint8_t briefingShown = 0;
  float playerHitPointPercent = 0.0f;
  // One sector load: whether it made the player, the player's sphere and
  // the asteroid belts it lays out.
  uint8_t playerCreated = 0;
  int32_t playerStartSphere = 0;
  CAsteroidBelt* belts[kBeltSlots] = {};
};
