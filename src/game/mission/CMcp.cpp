/*
 * Runs a campaign of missions from one module-level state that static methods and a single
 * controller window share. The constructor empties that state, reads the disc layout and the
 * series file, and from then on each update either steps the series program or advances a pending
 * mission start or load. Missions sit on a stack of nodes, and flag, function and name lookups try
 * the top node before the series' own lists. Saving writes flags, program and mission state into
 * one IFF file. Loading is spread over several updates: check the file, end the running mission,
 * ask for the disc, make the saved mission, then restore its state.
 */
#include "game/mission/CMcp.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/engine/Crc.h"
#include "engine/engine/FileName.h"
#include "engine/engine/Iff.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Options.h"
#include "engine/engine/Reporters.h"
#include "engine/engine/StrDup.h"
#include "engine/graphics/Object.h"
#include "engine/graphics/ObjectList.h"
#include "engine/ui/IoWinEvent.h"
#include "engine/ui/IoWinManager.h"
#include "engine/ui/LanguageManager.h"
#include "engine/ui/String.h"
#include "game/Game.h"
#include "game/frontend/CChangeCD.h"
#include "game/frontend/CPlaqueManager.h"
#include "game/frontend/Gameflow.h"
#include "game/mission/CCrcList.h"
#include "game/mission/CFlagList.h"
#include "game/mission/CMasterCodeBlock.h"
#include "game/mission/CMission.h"
#include "game/mission/CProgram.h"
#include "game/mission/CampaignHooks.h"
#include "game/mission/MenuSceneMission.h"
#include "game/mission/SaveGameName.h"
#include "game/mission/SavedGame.h"
#include "game/mission/ScriptResolver.h"
#include "game/mission/WorkingFile.h"

namespace {

// One level of the mission stack, newest first. The node owns flags, code and crcs, which freeNode
// deletes; all three start null and are filled by the setMission* methods.
struct MissionNode {
  CMission* mission;  // the window stack owns the window
  CFlagList* flags;
  CMasterCodeBlock* code;
  CCrcList* crcs;
  MissionNode* next;
};

// Both strings come from Iff::readString and belong to the entry, so they are released with
// MemoryManager::free before the entry is overwritten.
struct DiscEntry {
  int32_t disc;
  char* file;
  char* second;  // read and kept; nothing uses it
};

struct McpState {
  CMcp* window;  // the controller whose state this is
  // Set by endSeries and by the destructor; the next update then removes the window.
  uint8_t done;
  uint8_t exists;
  // The step that update() takes next. loadGame refuses to start while this is anything but
  // kRunProgram.
  int32_t state;
  CProgram* program;
  char* seriesName;
  CMasterCodeBlock* code;
  CCrcList* crcs;
  CFlagList* flags;
  // Owned names from the FILE chunk, valid below missionCount. They supply the count and
  // getMissionFileName, while the file that is really started comes from layout or from the
  // mission option.
  char* missionNames[CMcp::kMaxMissions];
  int32_t missionCount;
  // Indexed by mission number: entry 3 gives the disc and the file of mission 3.
  DiscEntry layout[CMcp::kDiscLayoutEntries];
  int32_t currentMission;
  char* savedGameName;
  MissionNode* missions;
  ObjectList* persistent;
};

// Zeroed at compile time, so the first constructor can call freeState on it and meet nothing but
// null pointers and a count of 0.
constinit McpState mcp{};

constexpr uint32_t kFormEditor = iffTag("EDTR");
constexpr uint32_t kFormSeries = iffTag("SERS");
constexpr uint32_t kFormPropertyList = iffTag("PLST");
constexpr uint32_t kFormProperty = iffTag("PROP");
constexpr uint32_t kChunkCrcs = iffTag("CRCS");
constexpr uint32_t kChunkFlags = iffTag("FLGS");
constexpr uint32_t kChunkFunctions = iffTag("FUNC");
constexpr uint32_t kChunkFiles = iffTag("FILE");
constexpr uint32_t kFormLayout = iffTag("LOUT");
constexpr uint32_t kChunkLayoutVersion = iffTag("VERI");
constexpr uint32_t kChunkLayoutList = iffTag("LIST");

// Passing null for a %s is undefined behaviour, so text that may be missing goes through here
// first.
const char* printable(const char* text) { return text != nullptr ? text : "(null)"; }

// The resolver of every script while a controller exists.
class McpResolver final : public ScriptResolver {
 public:
  int32_t getFlagValue(uint32_t crc) override { return CMcp::getFlagValue(crc); }
  void setFlagValue(uint32_t crc, int32_t value) override { CMcp::setFlagValue(crc, value); }
  uint32_t* findFunctionStart(uint32_t crc, const char* functionText, const char* objectText) override {
    return CMcp::findFunctionStart(crc, functionText, objectText);
  }
  const char* crcToName(uint32_t crc) override { return CMcp::crcToName(crc); }
};

// Built at first use, with an address that stays the same. freeState compares against that address
// to tell whether this resolver is still the installed one.
McpResolver& resolver() {
  static McpResolver instance;
  return instance;
}

// The copy is made before the old text is freed, so text may be the field itself, as when update
// passes mcp.savedGameName to startMissionFromSavegame. After such a call the caller's pointer is
// dead and the field has to be read instead.
void replaceText(char*& field, const char* text) {
  char* copy = strDup(text);
  MemoryManager::free(field);
  field = copy;
}

// Leaves the window alone, and does not unlink: the caller takes the node off the stack first, or
// the list would point at freed memory.
void freeNode(MissionNode* node) {
  delete node->flags;
  delete node->code;
  delete node->crcs;
  delete node;
}

// Whether every flag of the list is among the saved records with its type.
bool flagsFit(const CFlagList* list, const uint8_t* records, uint32_t n) {
  // Without a list there is nothing to satisfy, so any set of records fits; an empty list passes
  // the loop with the same result.
  if (list == nullptr) return true;
  for (int32_t i = 0; i < list->getCount(); ++i) {
    const FlagEntry& wanted = list->getEntry(i);
    bool found = false;
    for (uint32_t r = 0; r < n && !found; ++r) {
      FlagEntry saved;
      // The records lie in a plain byte buffer that may not be aligned for FlagEntry, so each one
      // is copied out rather than read through a cast pointer.
      std::memcpy(&saved, records + size_t(r) * sizeof(FlagEntry), sizeof(saved));
      // Order does not matter and extra records are ignored. A list of A fits records B, A; a list
      // of A, B does not fit records holding A alone. A flag with the right name but another type
      // counts as absent.
      found = saved.name == wanted.name && saved.type == wanted.type;
    }
    if (!found) return false;
  }
  return true;
}

// Looks at types without needing a flag list, so it can also judge the flags of a mission that is
// not loaded yet. No records at all is a good result.
bool flagTypesGood(const uint8_t* records, uint32_t n) {
  for (uint32_t r = 0; r < n; ++r) {
    FlagEntry saved;
    std::memcpy(&saved, records + size_t(r) * sizeof(FlagEntry), sizeof(saved));
    if (saved.type != CFlagList::kTypeLong && saved.type != CFlagList::kTypeInt) return false;
  }
  return true;
}

// Low byte first whatever the machine's byte order: 0x12345678 is stored as 78 56 34 12.
void writeWord(Iff& iff, uint32_t value) {
  const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
  iff.insertChunkData(bytes, 4);
}

void writeFlags(Iff& iff, uint32_t tag, const CFlagList* list) {
  // The count is always written, so that the reader finds one.
  iff.insertChunk(tag, nullptr, 0);
  // A null list gives a chunk with just the word 0; a list of five flags gives the word 5 followed
  // by what the list writes itself.
  writeWord(iff, list != nullptr ? uint32_t(list->getCount()) : 0u);
  if (list != nullptr) list->write(iff);
}

enum class Refused { kSave, kLoad };

// A refused save or load: the player reads it on the plaque.
void refuse(Refused what, const char* name, const char* reason) {
  const bool saving = what == Refused::kSave;
  Warning("CMcp::%s - '%s' refused: %s\n", saving ? "saveGame" : "loadGame", printable(name), reason);
  // Without a plaque manager the warning above is the whole report.
  if (!CPlaqueManager::installed()) return;
  char text[160];
  // snprintf cuts the message at 159 characters plus the NUL, so a very long name can push the
  // reason off the end.
  std::snprintf(text, sizeof text, "cannot %s '%s': %s", saving ? "save" : "load", printable(name), reason);
  CPlaqueManager::addMessage(CMcp::kMessageSpeaker, String(text), CMcp::kMessageSeconds);
}

// The saved game's bytes, or the reason there are none.
const char* readSavedGame(const char* name, std::vector<uint8_t>& bytes) {
  char file[SaveGameName::kFileNameSize];
  // The name is held to the kGame rules here, also for names that savePlayerGame has already
  // checked with kPlayer. A null return means that bytes holds the file.
  if (!SaveGameName::fileName(name, file, sizeof file)) return SaveGameName::describe(
      SaveGameName::check(name, SaveGameName::Source::kGame));
  const WorkingFile::Result result = WorkingFile::read(file, bytes);
  if (result == WorkingFile::Result::kMissing) return "there is no such saved game";
  if (result != WorkingFile::Result::kRead) return WorkingFile::describe(result);
  return nullptr;
}

// A mission window, not yet pushed, with its node on the stack.
CMission* makeMission(int32_t index) {
  // Indexes run from 0 to missionCount - 1, so with no series loaded every index is refused.
  if (index < 0 || index >= mcp.missionCount) {
    Fatal("CMcp::startMission - unknown mission! %d", static_cast<int>(index));
    return nullptr;
  }
  const char* file = nullptr;
  // The option names a mission only when it was given: its default would
  // otherwise replace every mission of the series with "demo.mis".
  if (gameOptions.missionGiven && gameOptions.mission != nullptr && gameOptions.mission[0] != '\0') {
    file = gameOptions.mission;
  } else {
    // missionCount comes from the series file, while the layout is an array of fixed size, so
    // passing the first check does not prove that the index fits here.
    if (index >= CMcp::kDiscLayoutEntries) {
      Fatal("CMcp::startMission - mission %d is outside the disc layout", static_cast<int>(index));
      return nullptr;
    }
    file = mcp.layout[index].file;
    // Entries stay null when the layout file could not be opened or its reading stopped before
    // them.
    if (file == nullptr || file[0] == '\0') {
      Fatal("CMcp::startMission - the disc layout names no file for mission %d", static_cast<int>(index));
      return nullptr;
    }
  }
  auto* mission = new (MM_HERE) CMission(file, false);
  // The node goes on the stack before the caller pushes the window, so a setMission* call made
  // once the window runs finds a node to fill. With an empty stack those methods delete what they
  // are given.
  CMcp::pushMissionNode(mission);
  return mission;
}

}  // namespace

// ---------------------------------------------------------------------------
// The window

CMcp::CMcp(const char* seriesName, bool push) : IoWin(kWindowName) {
  // Takes the state from any earlier controller. That one sees another window in mcp.window,
  // removes itself at its next update, and its destructor then leaves the state alone.
  freeState();
  mcp.window = this;
  mcp.exists = 1;
  mcp.done = 0;
  mcp.state = kRunProgram;
  mcp.currentMission = 0;
  mcp.persistent = new (MM_HERE) ObjectList(kPersistentCapacity, 0, false, false, "persistent objects");
  ScriptResolver::install(&resolver());

  const FileName layoutName(FT_GAME, kDiscLayoutName);
  Iff layout;
  // A layout that cannot be opened is not an error yet; it is reported when a mission is started
  // and its entry names no file.
  if (layout.open(layoutName.get(), 0)) readDiscLayout(layout);
  load(seriesName);

  CampaignHooks::Services& services = CampaignHooks::services();
  // Each service is a hook that may be unset, so it is tested before the call.
  if (services.resetStatistics) services.resetStatistics();
  if (services.loadPilots) services.loadPilots();
  LanguageManager::loadSection("spacefli", "Spaceflight", 0, false, false);
  LanguageManager::loadSection("objectiv", "Objectives", 0, false, false);
  if (push) IoWinManager::push(this);
}

CMcp::~CMcp() {
  // A newer controller may have taken over the module state already.
  if (mcp.window != this) return;
  // freeState does not touch exists and done, which are set here. isDone therefore stays true
  // after the window is gone, until another constructor clears it.
  freeState();
  mcp.exists = 0;
  mcp.done = 1;
}

// Brings the state back to empty from any stage, including a series that loaded halfway. Each
// pointer is nulled once freed, so a second call finds nothing left to free.
void CMcp::freeState() {
  // A mission window that outlives its node must not run on code that is
  // freed with the node: it ends at its next update.
  for (MissionNode* node = mcp.missions; node != nullptr; node = node->next) {
    if (node->mission != nullptr) node->mission->setFinished();
  }
  while (mcp.missions != nullptr) popMission();
  // A null window means that no controller holds the state, as in the very first constructor, so
  // there are no pilots of its own to free.
  if (mcp.window != nullptr) {
    if (CampaignHooks::services().freePilots) CampaignHooks::services().freePilots();
  }
  MemoryManager::free(mcp.savedGameName);
  mcp.savedGameName = nullptr;
  for (DiscEntry& entry : mcp.layout) {
    MemoryManager::free(entry.file);
    MemoryManager::free(entry.second);
    entry = DiscEntry{};
  }
  // The program was started at an address found in the code block, so it is deleted before
  // setSeriesCodeBlock(nullptr) takes that block away.
  delete mcp.program;
  mcp.program = nullptr;
  MemoryManager::free(mcp.seriesName);
  mcp.seriesName = nullptr;
  setSeriesFlagList(nullptr);
  setSeriesCodeBlock(nullptr);
  setSeriesCrcList(nullptr);
  // Runs before missionCount is reset, because the count tells which slots hold a name.
  for (int32_t i = 0; i < mcp.missionCount; ++i) {
    MemoryManager::free(mcp.missionNames[i]);
    mcp.missionNames[i] = nullptr;
  }
  mcp.missionCount = 0;
  if (mcp.persistent != nullptr) {
    mcp.persistent->clear(true);
    delete mcp.persistent;
    mcp.persistent = nullptr;
  }
  // Another resolver may have been installed meanwhile; that one stays.
  if (ScriptResolver::current() == &resolver()) ScriptResolver::install(nullptr);
  mcp.window = nullptr;
  mcp.state = kRunProgram;
  mcp.currentMission = 0;
}

IoWinResult CMcp::processEvent(IoWinEvent* event) {
  if (event->type == IWE_SHUTDOWN) return IWR_DELETE_PASS;
  // Goes with the "Press ENTER to exit" message of runSeriesProgram: without a program no command
  // can end the series, so the key closes the window.
  if (mcp.program == nullptr && event->type == IWE_KEY_UP && event->code == kEnterKey) return IWR_DELETE_STOP;
  if (event->type == IWE_CHARACTER && event->code == kQuitCharacter) Game::requestQuit();
  return IWR_HANDLED;
}

void CMcp::draw() {}

// Takes one step per call. A mission start goes kRunProgram, kMissionChosen, kRunProgram; a load
// goes kLoadRequested, kLoadRestart, kLoadStart, kRunProgram. The series program does not advance
// in the steps between.
IoWinResult CMcp::update() {
  // A controller whose state a newer one took over goes.
  if (mcp.done || mcp.window != this) return IWR_DELETE_PASS;
  switch (mcp.state) {
    case kRunProgram:
      return runSeriesProgram();
    case kLoadRequested:
      // loadGame raises this flag together with the state, and the load waits here for as long as
      // the flag reads zero.
      if (Gameflow::exitRequested) mcp.state = kLoadRestart;
      return IWR_HANDLED;
    case kLoadRestart: {
      // The mission ends before the saved one starts; a window that has not
      // heard of it yet is told again.
      if (CMission* mission = runningMission()) {
        mission->setFinished();
        // The state stays kLoadRestart, so this repeats at each update until the mission's node
        // has left the stack.
        return IWR_HANDLED;
      }
      // Reads the file again and sets mcp.currentMission, which the disc choice below and
      // kLoadStart depend on.
      startMissionFromSavegame(mcp.savedGameName);
      const int32_t index = mcp.currentMission;
      // An index outside the layout would read past the array, so the first disc is asked for
      // instead.
      pushChangeDisc(index >= 0 && index < kDiscLayoutEntries ? mcp.layout[index].disc : kFirstDisc);
      // The mission is made in a later update, after the disc window has been created.
      mcp.state = kLoadStart;
      return IWR_HANDLED;
    }
    case kLoadStart: {
      // Set before the mission is made, so a makeMission that fails sends the controller back to
      // its program instead of trying again at every update.
      mcp.state = kRunProgram;
      // The load is asked for before the mission's first update, which may
      // come as soon as it is pushed.
      if (CMission* mission = makeMission(mcp.currentMission)) {
        mission->requestLoad(mcp.savedGameName);
        IoWinManager::push(mission);
      }
      return IWR_HANDLED;
    }
    case kMissionChosen:
      // The disc is in: the chosen mission starts.
      mcp.state = kRunProgram;
      startMission(mcp.currentMission);
      return IWR_HANDLED;
    default:
      return IWR_HANDLED;
  }
}

// Lets the program run until it hands back a command. word[0] is the command and word[1] its
// operand; a null word means that the program has ended, and the controller window goes with it.
IoWinResult CMcp::runSeriesProgram() {
  if (mcp.program == nullptr) {
    DebugMessage("CMcp::update - running with no program. Press ENTER to exit\n");
    return mcp.done ? IWR_DELETE_PASS : IWR_HANDLED;
  }
  const CommandWord* word = mcp.program->run();
  if (word == nullptr) {
    DebugMessage("CMcp::update - end of MCP program!\n");
    return IWR_DELETE_PASS;
  }
  // Called inside the cases that need a number, so word[1] is not looked at for kExit and
  // kNothing.
  const auto value = [word]() { return mcp.program->getInt32FlagValueFromCrc(ScriptOperand(word[1])); };
  switch (*word) {
    case kRunMission: {
      int32_t index = value();
      // -1 means that the option is not in use. Any index from 0 up replaces the script's: if the
      // program asks for mission 0 and the option says 3, mission 3 is chosen, each time the
      // program runs a mission.
      if (gameOptions.missionIndex != -1) {
        if (gameOptions.missionIndex < -1) {
          Fatal("PB: CMcp::startMission - couldn't figure out how to start the mission the way you want to (see "
                "qelvaro)");
          return IWR_HANDLED;
        }
        index = gameOptions.missionIndex;
      }
      if (index < 0 || index >= kDiscLayoutEntries) {
        Fatal("CMcp::update - mission %d is outside the disc layout\n", static_cast<int>(index));
        return IWR_HANDLED;
      }
      // The choice is just recorded here. The disc is asked for first, and kMissionChosen starts
      // the mission from this index in a later update.
      mcp.currentMission = index;
      pushChangeDisc(mcp.layout[index].disc);
      mcp.state = kMissionChosen;
      break;
    }
    case kChangeCD:
      // The script's number is passed on unchecked because pushChangeDisc tests the range.
      pushChangeDisc(value());
      break;
    case kPlayMovie:
      CampaignHooks::open(CampaignHooks::kMovie, value());
      break;
    case kExit:
      mcp.program->end();
      Game::requestQuit();
      break;
    case kNothing:
      break;
    default:
      Fatal("CMcp::update - Unknown command! %x\n", *word);
      break;
  }
  return IWR_HANDLED;
}

void CMcp::pushChangeDisc(int32_t disc) {
  // Both ends count as valid discs. The number can come straight from a script operand, so it is
  // tested before a window is made for it.
  if (disc < kFirstDisc || disc > kLastDisc) {
    Fatal("CMcp::update - there is no disc %d\n", static_cast<int>(disc));
    return;
  }
  new (MM_HERE) CChangeCD(disc);
}

// ---------------------------------------------------------------------------
// Series and disc layout files

void CMcp::load(const char* seriesName) {
  // With no name, or a file that does not open, the controller is left without a program;
  // runSeriesProgram reports that at each update and ENTER closes the window.
  if (seriesName == nullptr) return;
  const FileName name(FT_MISSION, seriesName, kSeriesExtension);
  Iff iff;
  if (!iff.open(name.get(), 0)) return;
  loadSeries(iff, seriesName);
}

// Expects the empty state that freeState leaves, because mission names are appended. A failure
// ends the load on the spot and keeps whatever was stored before it.
void CMcp::loadSeries(Iff& iff, const char* seriesName) {
  replaceText(mcp.seriesName, seriesName);
  char location[128];
  // Holds the Iff by reference, so the reported location is where reading stood at the moment of
  // failure. It returns nothing, which lets the void loader write "return broken(...)".
  const auto broken = [&iff, &location, seriesName](const char* what) {
    Fatal("CMcp::load (%s) - %s (at %s)", printable(seriesName), what,
          iff.describeLocation(location, sizeof(location)));
  };

  iff.goToTop();
  if (!iff.seek(kFormEditor, Iff::kFormOnly | Iff::kEnter)) return broken("no FORM EDTR");
  // The name list is optional: it serves to turn a crc into readable text, and lookups of flags
  // and functions work without it.
  if (iff.seek(kChunkCrcs, Iff::kChunkOnly | Iff::kEnter)) {
    auto* list = new (MM_HERE) CCrcList;
    setSeriesCrcList(list);
    CCrcList::parseCrcs(list, iff);
    iff.exitChunk();
  }

  // The EDTR form is still entered at this point, so the search for SERS starts over from the top
  // of the file.
  iff.goToTop();
  if (!iff.seek(kFormSeries, Iff::kFormOnly | Iff::kEnter)) return broken("no FORM SERS");
  if (!iff.seek(kFormPropertyList, Iff::kFormOnly | Iff::kEnter)) {
    Fatal("CMcp::load (%s) - Series property list not found", printable(seriesName));
    return;
  }
  if (!iff.seek(kFormProperty, Iff::kFormOnly | Iff::kEnter) || !iff.enterChunk())
    return broken("the series property list has no property");
  // One byte longer than the field and zeroed, so the text is terminated whatever the file holds.
  char programName[kNameLength + 1] = {};
  if (iff.getChunkLength() < kNameLength) return broken("the series program's name is cut off");
  iff.readBytes(kNameLength, programName);
  // A name that fills the whole field without a NUL is refused, although the extra byte would have
  // ended it: it may have been cut short, and its crc would then find the wrong function or none.
  if (strnlen(programName, kNameLength) == size_t(kNameLength))
    return broken("the series program's name is not terminated");
  const uint32_t programCrc = crcString(programName);
  // Leaves the chunk, the property and the property list in turn, so the searches for FLGS, FUNC
  // and FILE run at the level of the SERS form.
  iff.exitChunk();
  iff.exitForm();
  iff.exitForm();

  // A series may have no FLGS chunk at all, but one that is present must hold at least one whole
  // record.
  if (iff.seek(kChunkFlags, Iff::kChunkOnly | Iff::kEnter)) {
    const int32_t n = iff.getChunkElementCount(int32_t(sizeof(FlagEntry)));
    if (n == 0) {
      Fatal("CMcp::load (%s) - found an empty FLGS chunk!", printable(seriesName));
      return;
    }
    std::vector<uint8_t> records(size_t(n) * sizeof(FlagEntry));
    iff.readBytes(int32_t(records.size()), records.data());
    setSeriesFlagList(CMcp::parseFlagBlock(records.data(), uint32_t(n)));
    iff.exitChunk();
  }

  if (!iff.seek(kChunkFunctions, Iff::kChunkOnly | Iff::kEnter)) return broken("no FUNC chunk");
  const int32_t size = iff.getChunkLength();
  // A negative length becomes 0 here, since converted to size_t it would ask for an enormous
  // buffer.
  std::vector<uint8_t> code(size_t(size > 0 ? size : 0));
  if (size > 0) iff.readBytes(size, code.data());
  setSeriesCodeBlock(new (MM_HERE) CMasterCodeBlock(code.data(), size));
  iff.exitChunk();

  // Looked up after setSeriesCodeBlock, because the search goes through mcp.code. The seriesMain
  // option, when given, takes the place of the name stored in the property.
  uint32_t* start = nullptr;
  if (gameOptions.seriesMain != nullptr && gameOptions.seriesMain[0] != '\0') {
    start = findFunctionStart(crcString(gameOptions.seriesMain), gameOptions.seriesMain, kProgramText);
  } else {
    start = findFunctionStart(programCrc, programName, kProgramText);
  }
  delete mcp.program;
  mcp.program = new (MM_HERE) CProgram;
  // When the function is not found the program object still exists but has not been started.
  if (start != nullptr) mcp.program->start(start);

  if (!iff.seek(kChunkFiles, Iff::kChunkOnly | Iff::kEnter)) return broken("no FILE chunk");
  parseFileNames(iff);
  iff.exitChunk();
  iff.exitForm();
}

// The chunk holds a count and then that many NUL-terminated names. They are added behind the names
// already present, and those read before an error stay.
void CMcp::parseFileNames(Iff& iff) {
  if (iff.getChunkLength() < 4) {
    Fatal("CMcp::parseFileNames - the FILE chunk is too short");
    return;
  }
  const uint32_t n = iff.readUint32();
  // Every name takes at least its NUL, so n names need n bytes: a count of 10 with 8 bytes left
  // cannot be true. This stops a wild count before the loop.
  if (n > uint32_t(iff.getChunkBytesLeft())) {
    Fatal("CMcp::parseFileNames - %u names do not fit their chunk", n);
    return;
  }
  for (uint32_t i = 0; i < n; ++i) {
    if (mcp.missionCount >= kMaxMissions) {
      Fatal("CMcp::parseFileNames - too many missions!");
      return;
    }
    char* name = iff.readString(nullptr);
    if (name == nullptr) return;
    if (std::strlen(name) > size_t(kMaxMissionNameLength)) {
      Fatal("CMcp::parseFileNames - %s too long!", name);
      // The name is not in the array yet, so freeState would not find it and it is freed here.
      MemoryManager::free(name);
      return;
    }
    // The array takes over the string and freeState releases it. The count rises in the same step,
    // so it always covers the filled slots.
    mcp.missionNames[mcp.missionCount++] = name;
  }
}

void CMcp::readDiscLayout(Iff& iff) {
  char location[128];
  iff.goToTop();
  if (!iff.seek(kFormLayout, Iff::kFormOnly | Iff::kEnter)) {
    Fatal("CMcp::readDiscLayout - no FORM LOUT (at %s)", iff.describeLocation(location, sizeof(location)));
    return;
  }
  // Not entered, and the result is not looked at: the layout's version has no influence on how the
  // list is read.
  iff.seek(kChunkLayoutVersion, Iff::kChunkOnly);
  if (!iff.seek(kChunkLayoutList, Iff::kChunkOnly | Iff::kEnter)) {
    Fatal("CMcp::readDiscLayout - no LIST chunk (at %s)", iff.describeLocation(location, sizeof(location)));
    return;
  }
  for (int32_t i = 0; i < kDiscLayoutEntries; ++i) {
    // Two words and two names of at least their NUL each.
    if (iff.getChunkBytesLeft() < 10) {
      Fatal("CMcp::readDiscLayout - the layout ends after %d of %d entries", static_cast<int>(i),
            static_cast<int>(kDiscLayoutEntries));
      return;
    }
    // The first word of an entry is read to get past it; the entry's position in the list is what
    // decides its mission number.
    iff.readInt32();
    const int32_t disc = iff.readInt32();
    // Checked while reading, so a filled entry always has a disc that pushChangeDisc accepts.
    if (disc < kFirstDisc || disc > kLastDisc) {
      Fatal("CMcp::readDiscLayout - entry %d asks for disc %d", static_cast<int>(i), static_cast<int>(disc));
      return;
    }
    char* file = iff.readString(nullptr);
    if (file == nullptr) return;
    char* second = iff.readString(nullptr);
    if (second == nullptr) {
      // file has not been stored in an entry yet, so nothing else would free it.
      MemoryManager::free(file);
      return;
    }
    DiscEntry& entry = mcp.layout[i];
    // Both new strings are complete before the old ones go, so a failed read leaves the entry as
    // it was.
    MemoryManager::free(entry.file);
    MemoryManager::free(entry.second);
    entry = DiscEntry{disc, file, second};
  }
  iff.exitChunk();
  iff.exitForm();
}

// ---------------------------------------------------------------------------
// Missions

void CMcp::pushMission(const char* missionFile, bool keepCockpit) {
  // The scene hides the cockpit's structure and gauges (keepCockpit clear)
  // once its flight has made one.
  new (MM_HERE) MenuSceneMission(missionFile, keepCockpit);
}

void CMcp::startMission(int32_t index) {
  // makeMission returns null after reporting an error, and then no window is pushed.
  if (CMission* mission = makeMission(index)) IoWinManager::push(mission);
}

// The lists stay null until the mission delivers them; until then lookups go on to those of the
// series.
void CMcp::pushMissionNode(CMission* mission) {
  auto* node = new (MM_HERE) MissionNode{mission, nullptr, nullptr, nullptr, mcp.missions};
  mcp.missions = node;
}

void CMcp::missionEnded(CMission* mission) {
  // link points at the pointer that leads to the node, so the head and inner nodes are unlinked
  // alike: with C, B, A on the stack, ending B leaves C, A. A mission without a node changes
  // nothing.
  for (MissionNode** link = &mcp.missions; *link != nullptr; link = &(*link)->next) {
    if ((*link)->mission == mission) {
      MissionNode* node = *link;
      *link = node->next;
      freeNode(node);
      return;
    }
  }
}

// Does not tell the window that its node is gone, which is why freeState marks every mission
// finished before popping.
void CMcp::popMission() {
  MissionNode* node = mcp.missions;
  if (node == nullptr) return;
  mcp.missions = node->next;
  freeNode(node);
}

// The top node's mission, which is also the one whose flags, code and names the lookups use.
CMission* CMcp::runningMission() { return mcp.missions != nullptr ? mcp.missions->mission : nullptr; }

int32_t CMcp::getMissionDepth() {
  int32_t depth = 0;
  for (MissionNode* node = mcp.missions; node != nullptr; node = node->next) ++depth;
  return depth;
}

// ---------------------------------------------------------------------------
// Lookups

int32_t CMcp::getFlagValue(uint32_t crc) {
  // The top mission alone is asked, not those beneath it. A mission flag hides a series flag with
  // the same crc.
  if (mcp.missions != nullptr && mcp.missions->flags != nullptr) {
    const int32_t index = mcp.missions->flags->getFlagIndex(crc, false);
    if (index >= 0) return mcp.missions->flags->getValue(index);
  }
  // A crc that neither list knows ends up in the series list's own handling; the error below is
  // for the case that there is no series list.
  if (mcp.flags != nullptr) return mcp.flags->getValueByName(crc);
  Fatal("CMcp::getFlagValue - Flag %x (%s) not found!\n", crc, printable(crcToName(crc)));
  return 0;
}

// Searches in the same order as getFlagValue, so a value is stored in the list from which the next
// read takes it.
void CMcp::setFlagValue(uint32_t crc, int32_t value) {
  if (mcp.missions != nullptr && mcp.missions->flags != nullptr) {
    const int32_t index = mcp.missions->flags->getFlagIndex(crc, false);
    if (index >= 0) {
      mcp.missions->flags->setFlag(index, value);
      return;
    }
  }
  if (mcp.flags != nullptr) {
    mcp.flags->setFlagByName(crc, value);
    return;
  }
  Fatal("CMcp::setFlagValue - Flag %x (%s) not found!\n", crc, printable(crcToName(crc)));
}

// The returned address lies in a code block owned by the mission node or the series, and dies with
// it. The two texts are used for the error message and play no part in the search.
uint32_t* CMcp::findFunctionStart(uint32_t crc, const char* functionText, const char* objectText) {
  if (mcp.missions != nullptr && mcp.missions->code != nullptr) {
    if (uint32_t* image = mcp.missions->code->findFunctionStart(crc)) return image;
  }
  if (mcp.code != nullptr) {
    if (uint32_t* image = mcp.code->findFunctionStart(crc)) return image;
  }
  Fatal("CMcp::findFunctionStart - Object %s\nFunction %x (%s) not found!\n", printable(objectText), crc,
        printable(functionText));
  return nullptr;
}

// Gives null when no list knows the crc, so callers that print the result pass it through
// printable.
const char* CMcp::crcToName(uint32_t crc) {
  if (mcp.missions != nullptr && mcp.missions->crcs != nullptr) {
    if (const char* name = mcp.missions->crcs->nameOf(crc)) return name;
  }
  return mcp.crcs != nullptr ? mcp.crcs->nameOf(crc) : nullptr;
}

void CMcp::setSeriesFlagList(CFlagList* list) {
  // Setting the list that is already held must do nothing, since the delete below would free the
  // very list being kept. Otherwise the state takes ownership, and null just drops the old list.
  if (list == mcp.flags) return;
  delete mcp.flags;
  mcp.flags = list;
}

void CMcp::setSeriesCodeBlock(CMasterCodeBlock* code) {
  // Replacing the block frees the code that addresses from findFunctionStart point into.
  if (code == mcp.code) return;
  delete mcp.code;
  mcp.code = code;
}

void CMcp::setSeriesCrcList(CCrcList* list) {
  if (list == mcp.crcs) return;
  delete mcp.crcs;
  mcp.crcs = list;
}

// Takes ownership in every case: with no mission on the stack the list is deleted at once, so the
// caller must not use it afterwards.
void CMcp::setMissionFlagList(CFlagList* list) {
  if (mcp.missions == nullptr) {
    delete list;
    return;
  }
  if (list == mcp.missions->flags) return;
  delete mcp.missions->flags;
  mcp.missions->flags = list;
}

// Follows the ownership rule of setMissionFlagList. Function addresses taken from the previous
// block are dead after this.
void CMcp::setMissionCodeBlock(CMasterCodeBlock* code) {
  if (mcp.missions == nullptr) {
    delete code;
    return;
  }
  if (code == mcp.missions->code) return;
  delete mcp.missions->code;
  mcp.missions->code = code;
}

void CMcp::setMissionCrcList(CCrcList* list) {
  if (mcp.missions == nullptr) {
    delete list;
    return;
  }
  if (list == mcp.missions->crcs) return;
  delete mcp.missions->crcs;
  mcp.missions->crcs = list;
}

CFlagList* CMcp::getSeriesFlagList() { return mcp.flags; }

CFlagList* CMcp::parseFlagBlock(const uint8_t* records, uint32_t n) {
  // Zero records give null rather than an empty list, and the setters then leave the series or
  // mission without a list.
  if (n == 0 || records == nullptr) return nullptr;
  // The byte records are copied into real FlagEntry objects first, because their buffer may not be
  // aligned for that type.
  std::vector<FlagEntry> entries(n);
  std::memcpy(entries.data(), records, size_t(n) * sizeof(FlagEntry));
  auto* list = new (MM_HERE) CFlagList(int32_t(n));
  CFlagList::parseFlagBlock(list, entries.data(), int32_t(n));
  return list;
}

CFlagList* CMcp::getMissionFlagList() { return mcp.missions != nullptr ? mcp.missions->flags : nullptr; }

// ---------------------------------------------------------------------------
// Persistent objects

namespace {

// A missing or unnamed object yields 0.
uint32_t nameCrcOf(const Object* object) {
  return object != nullptr && object->getName() != nullptr ? crcString(object->getName()) : 0;
}

}  // namespace

void CMcp::addPersistentObject(Object* object) {
  // Without a controller there is no list and the call does nothing, so the object stays with the
  // caller.
  if (mcp.persistent != nullptr && object != nullptr) mcp.persistent->insert(object);
}

void CMcp::removePersistentObject(Object* object) {
  if (mcp.persistent != nullptr && object != nullptr) mcp.persistent->remove(object, false, false);
}

// Goes from the front and returns the first match, so of two objects with the same name the one at
// the lower index is found.
Object* CMcp::findPersistentObject(uint32_t nameCrc) {
  if (mcp.persistent == nullptr) return nullptr;
  for (int32_t i = 0; i < mcp.persistent->getCount(); ++i) {
    Object* object = mcp.persistent->get(i);
    if (nameCrcOf(object) == nameCrc) return object;
  }
  return nullptr;
}

// Compares names, not addresses: another object that bears the name of a persistent one counts as
// persistent too.
bool CMcp::isPersistentObject(const Object* object) {
  return object != nullptr && findPersistentObject(nameCrcOf(object)) != nullptr;
}

// Hands the object over: it leaves the list, so a later clear or freeState no longer reaches it.
Object* CMcp::takePersistentObject(uint32_t nameCrc) {
  Object* object = findPersistentObject(nameCrc);
  if (object == nullptr) return nullptr;
  mcp.persistent->remove(object, false, false);
  // The object comes back under a newly drawn id rather than the one it had before.
  object->setId(Object::takeNextId());
  return object;
}

void CMcp::detachPersistentObjects(ObjectList& list) {
  // Runs from the end because removing an entry moves those behind it: taking out index 2 of five
  // leaves 0 and 1, the ones still to visit, in place.
  for (int32_t i = list.getCount() - 1; i >= 0; --i) {
    Object* object = list.get(i);
    if (!isPersistentObject(object)) continue;
    // Takes the object out of the list passed in; its entry in the persistent list remains.
    list.remove(object, false, true);
    object->deactivate();
  }
}

void CMcp::clearPersistentObjects(bool destroy) {
  // The emptied list is kept and can take new objects.
  if (mcp.persistent != nullptr) mcp.persistent->clear(destroy);
}

// ---------------------------------------------------------------------------
// Saved games

void CMcp::setSavedGameName(const char* name) { replaceText(mcp.savedGameName, name); }

bool CMcp::savePlayerGame(const char* name) {
  // Checks a typed name by the kPlayer rules, and saveGame then applies its own kGame check on
  // top.
  const SaveGameName::Verdict verdict = SaveGameName::check(name, SaveGameName::Source::kPlayer);
  if (verdict != SaveGameName::Verdict::kOk) {
    refuse(Refused::kSave, name, SaveGameName::describe(verdict));
    return false;
  }
  return saveGame(name);
}

// Every condition is tested before anything is changed, so a refusal up to that point leaves the
// remembered name and the disk as they were.
bool CMcp::saveGame(const char* name) {
  char file[SaveGameName::kFileNameSize];
  if (!SaveGameName::fileName(name, file, sizeof file)) {
    refuse(Refused::kSave, name, SaveGameName::describe(SaveGameName::check(name, SaveGameName::Source::kGame)));
    return false;
  }
  CMission* mission = runningMission();
  if (mission == nullptr || !mission->canSave()) {
    refuse(Refused::kSave, name, "no mission is running");
    return false;
  }
  if (mcp.program == nullptr) {
    refuse(Refused::kSave, name, "the series has no program");
    return false;
  }
  // Remembered before the file is written, so a write that fails still leaves this name as the
  // current one.
  setSavedGameName(name);

  // The whole save is built in memory, and the file is written in one go at the end.
  Iff iff(kSaveBufferSize, true);
  iff.insertForm(SavedGame::kFormSave);
  iff.insertChunk(SavedGame::kChunkVersion, nullptr, 0);
  // Title, version and series are stored as crcs, and checkSavedGame compares them in turn. A
  // change to any of the three strings makes earlier saves be refused.
  writeWord(iff, crcString(Game::kTitle));
  writeWord(iff, crcString(Game::kVersion));
  writeWord(iff, crcString(mcp.seriesName != nullptr ? mcp.seriesName : ""));
  iff.insertChunk(SavedGame::kChunkMission, nullptr, 0);
  writeWord(iff, uint32_t(mcp.currentMission));
  iff.insertForm(SavedGame::kFormState);
  writeFlags(iff, SavedGame::kChunkSeriesFlags, mcp.flags);
  writeFlags(iff, SavedGame::kChunkMissionFlags, getMissionFlagList());
  // The program writes before the mission, the order in which recoverFromSavegame reads them back.
  mcp.program->save(iff);
  mission->saveState(iff);
  iff.exitForm();
  iff.exitForm();
  if (!iff.write(file, Iff::kOptional)) {
    refuse(Refused::kSave, name, "the file could not be written");
    return false;
  }
  return true;
}

// Returns null when the save can be used, otherwise the reason as text for the player. It changes
// no state, so it can be run again at each stage of a load.
const char* CMcp::checkSavedGame(const uint8_t* data, size_t size) {
  SavedGame::Header header;
  // Comes first because the header's fields mean something only once the structure has passed.
  if (const char* broken = SavedGame::check(data, size, header)) return broken;
  if (header.title != crcString(Game::kTitle)) return "it is a saved game of another game";
  if (header.version != crcString(Game::kVersion)) return "it was saved by another version";
  if (header.series != crcString(mcp.seriesName != nullptr ? mcp.seriesName : "")) return "it belongs to another series";
  if (mcp.program == nullptr) return "the series has no program";
  // Asks for what makeMission will need later: an index within the series and within the layout,
  // and an entry with a file name.
  if (header.missionIndex < 0 || header.missionIndex >= mcp.missionCount ||
      header.missionIndex >= kDiscLayoutEntries || mcp.layout[header.missionIndex].file == nullptr ||
      mcp.layout[header.missionIndex].file[0] == '\0')
    return "its mission is not in the series";
  if (header.room < 0 || header.room >= CMission::kMaxRooms) return "its room does not exist";
  // The mission's flags are checked for type alone, as their mission may not be running yet;
  // recoverFromSavegame compares them with its list.
  if (!flagTypesGood(header.seriesFlags, header.seriesFlagCount) ||
      !flagTypesGood(header.missionFlags, header.missionFlagCount))
    return "a saved flag is neither long nor int";
  if (!flagsFit(mcp.flags, header.seriesFlags, header.seriesFlagCount)) return "its flags do not fit the series";
  return nullptr;
}

bool CMcp::loadGame(const char* name) {
  // Also refuses while a chosen mission waits for its disc, since that state differs from
  // kRunProgram as well.
  if (mcp.state != kRunProgram) {
    refuse(Refused::kLoad, name, "a load is under way");
    return false;
  }
  std::vector<uint8_t> bytes;
  const char* reason = readSavedGame(name, bytes);
  // The file is fully checked while the old mission still runs, so a bad save costs the player a
  // message and not the game in progress.
  if (reason == nullptr) reason = checkSavedGame(bytes.data(), bytes.size());
  if (reason != nullptr) {
    refuse(Refused::kLoad, name, reason);
    return false;
  }
  setSavedGameName(name);
  // Nothing is restored here. The state and the flag below are a request that update carries out
  // over its next calls.
  mcp.state = kLoadRequested;
  Gameflow::exitRequested = 1;
  if (CMission* mission = runningMission()) mission->setFinished();
  return true;
}

void CMcp::startMissionFromSavegame(const char* name) {
  // name may be mcp.savedGameName itself, which this call frees and replaces, so the lines below
  // read the field and not the parameter.
  setSavedGameName(name);
  std::vector<uint8_t> bytes;
  const char* reason = readSavedGame(mcp.savedGameName, bytes);
  // Checked anew because the file is read a second time, some updates after loadGame. The earlier
  // mission has ended by now, so a failure is fatal instead of a refusal.
  if (reason == nullptr) reason = checkSavedGame(bytes.data(), bytes.size());
  if (reason != nullptr) {
    Fatal("CMcp::startMissionFromSavegame - bad savegame '%s': %s", printable(mcp.savedGameName), reason);
    return;
  }
  SavedGame::Header header;
  // Runs again to fill the header; checkSavedGame has already passed these same bytes.
  SavedGame::check(bytes.data(), bytes.size(), header);
  mcp.currentMission = header.missionIndex;
}

// Restores the saved state into the mission now on top of the stack. All tests come before the
// first change, so a failure leaves the flags of series and mission as they were.
void CMcp::recoverFromSavegame(const char* name) {
  setSavedGameName(name);
  std::vector<uint8_t> bytes;
  const char* reason = readSavedGame(mcp.savedGameName, bytes);
  if (reason == nullptr) reason = checkSavedGame(bytes.data(), bytes.size());
  CMission* mission = runningMission();
  if (reason == nullptr && mission == nullptr) reason = "no mission is running";
  if (reason != nullptr) {
    Fatal("CMission::update - recovering from load -- bad savegame '%s': %s", printable(mcp.savedGameName), reason);
    return;
  }
  SavedGame::Header header;
  SavedGame::check(bytes.data(), bytes.size(), header);
  // The mission's own list is available now, so the comparison that checkSavedGame had to leave
  // out is made here.
  if (header.hasMissionFlags && !flagsFit(getMissionFlagList(), header.missionFlags, header.missionFlagCount)) {
    Fatal("CMcp::recoverFromSavegame - the flags of '%s' do not fit mission %s", printable(mcp.savedGameName),
          printable(mission->getFileName()));
    return;
  }
  // Replaces the whole list, so the series flags afterwards are exactly those in the file,
  // including ones the old list lacked.
  setSeriesFlagList(CMcp::parseFlagBlock(header.seriesFlags, header.seriesFlagCount));
  // A saved game of an older writer without mission flags keeps the
  // mission's own.
  if (header.hasMissionFlags) setMissionFlagList(CMcp::parseFlagBlock(header.missionFlags, header.missionFlagCount));

  Iff iff;
  WorkingFile::attach(iff, bytes);
  // Enters the two nested forms that saveGame opened, so the program and the mission look for
  // their chunks inside the state form.
  iff.seek(SavedGame::kFormSave, Iff::kFormOnly | Iff::kEnter);
  iff.seek(SavedGame::kFormState, Iff::kFormOnly | Iff::kEnter);
  mcp.program->load(iff);
  mission->loadState(iff);
}

// ---------------------------------------------------------------------------
// Ending

void CMcp::quit() {
  // Ends the running mission but not the series: the controller stays and its program goes on.
  if (CMission* mission = runningMission()) mission->setFinished();
}

void CMcp::endSeries() {
  // Removes the controller at its next update, whatever command the series program would have
  // given next.
  mcp.done = 1;
  quit();
}

// Set by the constructor and cleared by the destructor of the controller that still holds the
// state, so replacing one controller with another does not clear it.
bool CMcp::exists() { return mcp.exists != 0; }
bool CMcp::isDone() { return mcp.done != 0; }
int32_t CMcp::getState() { return mcp.state; }
// The text belongs to the state and is freed with the series; a caller that needs it longer has to
// copy it.
const char* CMcp::getSeriesName() { return mcp.seriesName; }
CProgram* CMcp::getSeriesProgram() { return mcp.program; }
int32_t CMcp::getCurrentMissionIndex() { return mcp.currentMission; }
int32_t CMcp::getMissionCount() { return mcp.missionCount; }

const char* CMcp::getMissionFileName(int32_t index) {
  return index >= 0 && index < mcp.missionCount ? mcp.missionNames[index] : nullptr;
}

int32_t CMcp::getDiscLayoutDisc(int32_t entry) {
  // 0 stands for an entry outside the layout and also for one that was never filled.
  return entry >= 0 && entry < kDiscLayoutEntries ? mcp.layout[entry].disc : 0;
}

const char* CMcp::getDiscLayoutFile(int32_t entry) {
  return entry >= 0 && entry < kDiscLayoutEntries ? mcp.layout[entry].file : nullptr;
}

// Null until a name is set. The next setSavedGameName frees this text, so the pointer must not be
// kept across a save or load.
const char* CMcp::getSavedGameName() { return mcp.savedGameName; }
