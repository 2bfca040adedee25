// CMcp: the series controller, the window "master control program". It
// reads a series file (mission\<series>.srs) and the disc layout
// (game\cdlayout.iff), runs the series program that picks the missions,
// keeps the stack of running missions with each one's flags, code and names,
// answers every flag and function lookup of every script (it is the
// ScriptResolver while it exists: the top mission first, then the series),
// keeps the persistent flight objects, and saves and loads games.
//
// There is one controller at a time: its state is module state, reset by
// each construction and freed by the destruction. The window stack owns the
// window. A mission's node lives as long as its mission window: the window's
// destruction takes its node off the stack, so a lookup never reaches the
// flags or code of a mission that is gone, and nothing pops an empty stack.
//
// Flow: the series program runs while no mission window is above the
// controller (a mission answers every update itself). MCP_RunMission picks
// the mission, the change-disc screen makes sure its disc is in, and the
// next update starts it; when the mission ends, the series program goes on
// after MCP_RunMission. Loading a game ends the running mission, then starts
// the saved one (states 1, 3, 4), which recovers the saved flags and
// programs in its first update.
//
// Saved games (SavedGame.h) are "<name>.wsg" in the working directory; names
// follow SaveGameName. A file that is broken, of another title, version or
// series, or whose flags do not fit the series, is refused with a plaque
// message and a warning, and the running game goes on. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/ui/IoWin.h"
#include "game/mission/CCodeBlock.h"

class CCrcList;
class CFlagList;
class CMasterCodeBlock;
class CMission;
class CProgram;
class Iff;
class Object;
class ObjectList;

class CMcp : public IoWin {
 public:
  static constexpr const char* kWindowName = "master control program";
  static constexpr const char* kSeriesExtension = "SRS";
  static constexpr const char* kDiscLayoutName = "cdlayout";
  static constexpr const char* kProgramText = "MCP PROGRAM";
  static constexpr int32_t kMaxMissions = 100;
  static constexpr int32_t kMaxMissionNameLength = 12;
  static constexpr int32_t kDiscLayoutEntries = 54;
  static constexpr int32_t kFirstDisc = 1;
  static constexpr int32_t kLastDisc = 3;
  static constexpr int32_t kPersistentCapacity = 200;
  static constexpr int32_t kSaveBufferSize = 10000;
  static constexpr int32_t kNameLength = 32;
  static constexpr float kMessageSeconds = 3.0f;
  static constexpr const char* kMessageSpeaker = "Saved games";
  static constexpr const char* kAutosave = "autosave";
  static constexpr const char* kReplay = "replay";

  // The controller's states; 2 and 5 do nothing.
  enum State : int32_t {
    kRunProgram = 0,
    kLoadRequested = 1,
    kLoadRestart = 3,
    kLoadStart = 4,
    kMissionChosen = 6,
  };

  // The series program's commands.
  static constexpr CommandWord kRunMission = 0x213b7f04;
  static constexpr CommandWord kChangeCD = 0x4d704c04;
  static constexpr CommandWord kPlayMovie = 0x52969804;
  static constexpr CommandWord kExit = 0x64c91c00;
  static constexpr CommandWord kNothing = 0x3ea7e100;

  // Event codes the controller reacts to.
  static constexpr int32_t kEnterKey = 28;
  static constexpr int32_t kQuitCharacter = '$';

  // Resets the module state, reads the disc layout and the series (none for
  // a null name), the pilot table and the language sections, and pushes the
  // window when asked.
  CMcp(const char* seriesName, bool push);
  ~CMcp() override;

  IoWinResult processEvent(IoWinEvent* event) override;
  IoWinResult update() override;
  void draw() override;

  // The series file; nothing for a null name. Broken files are fatal.
  static void load(const char* seriesName);
  // The body of load on an open series image.
  static void loadSeries(Iff& iff, const char* seriesName);
  // "cdlayout": FORM LOUT {VERI, LIST of 54 records}.
  static void readDiscLayout(Iff& iff);
  // Frees everything the module holds (the series, the layout, the missions'
  // nodes, the persistent objects) and uninstalls the resolver.
  static void freeState();

  // A menu scene (MenuSceneMission) on the file, pushed on the window stack.
  static void pushMission(const char* missionFile, bool keepCockpit);
  // A full mission (CMission) for the mission index: the file the disc
  // layout gives it, or the option "mission" when that was given explicitly.
  static void startMission(int32_t index);
  // A node for a mission window that has just been made; the mission's
  // destruction takes it off again (missionEnded).
  static void pushMissionNode(CMission* mission);
  static void missionEnded(CMission* mission);
  // Takes the top node off (nothing when there is none); its mission window
  // is not touched.
  static void popMission();
  // The mission of the top node, or null.
  static CMission* runningMission();

  // Flags, functions and names: the top mission first, then the series.
  static int32_t getFlagValue(uint32_t crc);
  static void setFlagValue(uint32_t crc, int32_t value);
  static uint32_t* findFunctionStart(uint32_t crc, const char* functionText, const char* objectText);
  static const char* crcToName(uint32_t crc);

  // Setters that replace and free the previous value (the mission ones act
  // on the top node; without one they free what they are given).
  static void setSeriesFlagList(CFlagList* list);
  static void setSeriesCodeBlock(CMasterCodeBlock* code);
  static void setSeriesCrcList(CCrcList* list);
  static void setMissionFlagList(CFlagList* list);
  static void setMissionCodeBlock(CMasterCodeBlock* code);
  static void setMissionCrcList(CCrcList* list);
  static CFlagList* getSeriesFlagList();
  static CFlagList* getMissionFlagList();
  // A new list of the n flag records (12 bytes each, types checked: fatal
  // when one is neither long nor int); null for none.
  static CFlagList* parseFlagBlock(const uint8_t* records, uint32_t n);

  // Persistent objects: flight objects that outlive a flight.
  static void addPersistentObject(Object* object);
  static void removePersistentObject(Object* object);
  static Object* findPersistentObject(uint32_t nameCrc);
  static bool isPersistentObject(const Object* object);
  static Object* takePersistentObject(uint32_t nameCrc);
  static void detachPersistentObjects(ObjectList& list);
  static void clearPersistentObjects(bool destroy);

  // Saved games. saveGame writes "<name>.wsg" for the game's own saves and
  // the numbered slots; savePlayerGame first applies the rules of a name the
  // player typed. Both answer false (after a message) when the name is
  // refused, no mission is running, or the file could not be written.
  static bool saveGame(const char* name);
  static bool savePlayerGame(const char* name);
  // Asks for a load: checks the whole file first and answers false (after a
  // message) when it is missing, broken or of another game; otherwise ends
  // the running mission and loads in the following updates.
  static bool loadGame(const char* name);
  // The current mission index from the saved game (fatal when it is no
  // longer good).
  static void startMissionFromSavegame(const char* name);
  // The saved flags and programs into the series and the running mission.
  static void recoverFromSavegame(const char* name);
  // Null when the image is a saved game that this series can load, else
  // what is wrong. Never reports.
  static const char* checkSavedGame(const uint8_t* data, size_t size);

  // Ends the running mission (its finished flag); the series program goes
  // on with its next command once the mission is gone. This is what the end
  // of a flight, the escape menu and the end-of-flight screens call.
  static void quit();
  // Ends the whole series as well: the controller deletes itself at its
  // next update (the main menu's new game, the winning end).
  static void endSeries();

  // Accessors.
  static bool exists();
  static bool isDone();
  static int32_t getState();
  static const char* getSeriesName();
  static CProgram* getSeriesProgram();
  static int32_t getCurrentMissionIndex();
  static int32_t getMissionCount();
  static const char* getMissionFileName(int32_t index);
  static int32_t getDiscLayoutDisc(int32_t entry);
  static const char* getDiscLayoutFile(int32_t entry);
  static const char* getSavedGameName();
  static int32_t getMissionDepth();

 private:
  IoWinResult runSeriesProgram();
  static void parseFileNames(Iff& iff);
  static void setSavedGameName(const char* name);
  static void pushChangeDisc(int32_t disc);
};
