// CMission's reading of its mission file (mission\<file>): FORM MISN with the
// entry function's name, the flags, the code and the names of the rooms and
// sectors, and the optional FORM EDTR with the names of the CRCs. The room,
// sector and briefing loaders join here with the rooms and the flight.
#include <cstring>
#include <vector>

#include "engine/engine/Crc.h"
#include "engine/engine/FileName.h"
#include "engine/engine/Iff.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/engine/StrDup.h"
#include "game/mission/CCrcList.h"
#include "game/mission/CFlagList.h"
#include "game/mission/CMasterCodeBlock.h"
#include "game/mission/CMcp.h"
#include "game/mission/CMission.h"
#include "game/mission/CProgram.h"
#include "game/mission/CampaignHooks.h"

namespace {

constexpr uint32_t kFormMission = iffTag("MISN");
constexpr uint32_t kFormEditor = iffTag("EDTR");
constexpr uint32_t kFormPropertyList = iffTag("PLST");
constexpr uint32_t kFormProperty = iffTag("PROP");
constexpr uint32_t kFormRoom = iffTag("ROOM");
constexpr uint32_t kFormSector = iffTag("SCTR");
constexpr uint32_t kChunkCrcs = iffTag("CRCS");
constexpr uint32_t kChunkFlags = iffTag("FLGS");
constexpr uint32_t kChunkFunctions = iffTag("FUNC");
constexpr uint32_t kChunkId = iffTag("ID__");

// Passing a null pointer to a %s conversion is undefined, so a mission without a file name is
// reported as "(null)".
const char* printable(const char* text) { return text != nullptr ? text : "(null)"; }

}  // namespace

// Runs once per mission: the flag is set before the file is opened, so a failed load is not tried
// again by a second call. When the file does not open, the statistics hook and the reset of
// ejectSequence are skipped too.
void CMission::init() {
  if (initialised) return;
  initialised = 1;
  // The name carries its own extension.
  const FileName name(FT_MISSION, fileName, "");
  Iff iff;
  if (!iff.open(name.get(), 0)) return;
  readMissionFile(iff);
  // The hook is optional and is called only when one is installed.
  if (CampaignHooks::services().startMissionStatistics) CampaignHooks::services().startMissionStatistics(fileName);
  ejectSequence = 0;
}

// Makes two passes over the file. The first finds FORM MISN without entering it, so that the
// search for FORM EDTR goes on at the same level; the second rewinds and enters the mission. This
// way the CRC names are in place before load_med_ looks up functions.
void CMission::readMissionFile(Iff& iff) {
  iff.goToTop();
  if (!iff.seek(kFormMission, Iff::kFormOnly)) {
    Fatal("CMission::init (%s) Unknown mission type\n", printable(fileName));
    return;
  }
  // The names of the CRCs, for messages, come after the mission.
  if (iff.seek(kFormEditor, Iff::kFormOnly | Iff::kEnter)) {
    if (iff.seek(kChunkCrcs, Iff::kChunkOnly | Iff::kEnter)) {
      auto* list = new (MM_HERE) CCrcList;
      CMcp::setMissionCrcList(list);
      CCrcList::parseCrcs(list, iff);
      iff.exitChunk();
    }
    iff.exitForm();
  }
  iff.goToTop();
  if (!iff.seek(kFormMission, Iff::kFormOnly | Iff::kEnter)) return;
  load_med_(iff);
  iff.exitForm();
}

// Expects the blocks in the order PLST, FLGS, FUNC, then rooms and sectors; only FLGS may be
// absent. An error return leaves the forms entered so far open and keeps whatever was already
// registered.
void CMission::load_med_(Iff& iff) {
  char location[128];
  const auto broken = [this, &iff, &location](const char* what) {
    Fatal("CMission::load_med_ (%s) - %s (at %s)", printable(fileName), what,
          iff.describeLocation(location, sizeof(location)));
  };

  if (!iff.seek(kFormPropertyList, Iff::kFormOnly | Iff::kEnter)) {
    Fatal("CMission::load_med_ - missing mission properties\n");
    return;
  }
  // The first property is the object kind (not used for a mission), the
  // second names the entry function in its first 32 bytes.
  if (!iff.seek(kFormProperty, Iff::kFormOnly | Iff::kEnter) || !iff.enterChunk() || iff.getChunkLength() < 4)
    return broken("the mission's kind property is missing");
  iff.readInt32();
  iff.exitChunk();
  iff.exitForm();
  if (!iff.seek(kFormProperty, Iff::kFormOnly | Iff::kEnter) || !iff.enterChunk())
    return broken("the mission's entry function is missing");
  // One byte longer than the field and zeroed, so the text ends even if all bytes of the field are
  // used.
  char entry[kEntryNameLength + 1] = {};
  if (iff.getChunkLength() < kEntryNameLength) return broken("the entry function's name is cut off");
  iff.readBytes(kEntryNameLength, entry);
  // At least one zero must lie inside the field: with 32 bytes, a name of 31 characters passes and
  // one of 32 is refused.
  if (strnlen(entry, kEntryNameLength) == size_t(kEntryNameLength))
    return broken("the entry function's name is not terminated");
  iff.exitChunk();
  iff.exitForm();
  iff.exitForm();

  if (iff.seek(kChunkFlags, Iff::kChunkOnly | Iff::kEnter)) {
    const int32_t n = iff.getChunkElementCount(CFlagList::kRecordSize);
    if (n == 0) {
      Fatal("CMission::load_med_ - found an empty FLGS chunk!\n");
      return;
    }
    // A temporary copy that lasts only to the end of this block; what parseFlagBlock returns goes
    // to CMcp.
    std::vector<uint8_t> records(size_t(n) * CFlagList::kRecordSize);
    iff.readBytes(int32_t(records.size()), records.data());
    CMcp::setMissionFlagList(CMcp::parseFlagBlock(records.data(), uint32_t(n)));
    iff.exitChunk();
  }

  if (!iff.seek(kChunkFunctions, Iff::kChunkOnly | Iff::kEnter)) return broken("no FUNC chunk");
  const int32_t size = iff.getChunkLength();
  std::vector<uint8_t> code(size_t(size > 0 ? size : 0));
  if (size > 0) iff.readBytes(size, code.data());
  // Registered before the entry function is looked up below.
  CMcp::setMissionCodeBlock(new (MM_HERE) CMasterCodeBlock(code.data(), size));
  iff.exitChunk();

  // An entry function that is not found is no error here: the program stays unstarted and loading
  // goes on.
  if (uint32_t* start = CMcp::findFunctionStart(crcString(entry), entry, kProgramText)) {
    program->start(start);
    programStarted = 1;
  }

  // Only rooms and sectors follow, in any order.
  while (!iff.atEndOfForm()) {
    // The tag is kept because entering the form moves the reader on to its contents, and it still
    // decides below between room and sector.
    const uint32_t tag = iff.getCurrentTag();
    if ((tag != kFormRoom && tag != kFormSector) || !iff.enterForm()) {
      Fatal("CMission::load_med_ - Unknown mission form %x\nTAG_SCTR = %x\nTAG_ROOM = %x\nparent->name () = %x\n", tag,
            kFormSector, kFormRoom, 0u);
      return;
    }
    // Only the name is taken here. The rest of the form is left for load_room and
    // loadBriefingObjects, which open the file again.
    if (!iff.seek(kChunkId, Iff::kChunkOnly | Iff::kEnter)) return broken("a room or sector has no ID__ chunk");
    char* name = iff.readString(nullptr);
    if (name == nullptr) return;
    if (tag == kFormRoom) {
      addRoom(name);
    } else {
      addSector(name);
    }
    // addRoom and addSector store their own duplicate, so the text read is freed here in either
    // case.
    MemoryManager::free(name);
    iff.exitChunk();
    iff.exitForm();
  }
}

// The index is the room's place among the ROOM forms, which load_room counts again to find the
// hotspots. The forms ROOM, SCTR, ROOM give rooms 0 and 1 and sector 0. Duplicate names are kept,
// but findRoom returns the first.
void CMission::addRoom(const char* name) {
  if (roomCount >= kMaxRooms) {
    Fatal("CMission::addRoom - too many rooms!\n");
    return;
  }
  roomNames[roomCount++] = strDup(name);
}

// Sectors are numbered apart from rooms, in file order, and loadBriefingObjects matches
// currentSector against the same count of SCTR forms.
void CMission::addSector(const char* name) {
  if (sectorCount >= kMaxSectors) {
    Fatal("CMission::addSector - too many sectors!\n");
    return;
  }
  sectorNames[sectorCount++] = strDup(name);
}
