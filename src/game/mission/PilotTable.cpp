/*
 * Parses the pilot file into two parallel arrays, pilot records and statistics, both indexed by
 * pilot number. load empties the old table, checks the announced count against the limits and the
 * forms present, then has readPilot fill one record per form; a failure there empties the table
 * again. The lookups test the number against the same count and give null while nothing is loaded.
 * Pointers they return are valid only until the next load or free.
 */
#include "game/mission/PilotTable.h"

#include "engine/engine/FileName.h"
#include "engine/engine/Iff.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "game/flight/PilotData.h"
#include "platform/win95/TreeFile.h"

namespace PilotTable {

namespace {

constexpr const char* kPilotsFile = "pilots";
constexpr uint32_t kDataForm = iffTag("DATA");
constexpr uint32_t kCountChunk = iffTag("NUM_");
constexpr uint32_t kCommChunk = iffTag("COMM");
constexpr int32_t kLocationRoom = 256;

// The words of a pilot's first chunk: number, A, callsign, B, C1 to C6,
// squadron, then the statistics record.
constexpr int32_t kRecordWords = 11;
constexpr int32_t kStatisticsWords = 6;
// (11 + 6) * 4 = 68 bytes. A longer chunk is accepted and its remaining bytes are not read.
constexpr int32_t kPilotChunkSize = (kRecordWords + kStatisticsWords) * 4;
// Where each of the eleven record words goes in PilotData::ids.
constexpr int32_t kRecordIds[kRecordWords] = {
    kNumberId,   kValueAId,   PilotData::kCallsignId, kValueBId,   valueCId(1), valueCId(2),
    valueCId(3), valueCId(4), valueCId(5),            valueCId(6), kSquadronId,
};

constinit int32_t count = 0;
constinit PilotData* pilots = nullptr;
constinit StatisticsTracker::PilotStatistics* statistics = nullptr;

// Reads one pilot form, entered; false after a fatal report.
bool readPilot(Iff& iff, int32_t form) {
  char location[kLocationRoom];
  if (!iff.enterChunk()) {
    Fatal("PilotTable::load - (DB) pilot form %d does not start with its chunk (%s)", int(form),
          iff.describeLocation(location, kLocationRoom));
    return false;
  }
  // This one test covers the seventeen word reads below, which do not check the length again.
  if (iff.getChunkLength() < kPilotChunkSize) {
    Fatal("PilotTable::load - (DB) pilot chunk of %d bytes, %d needed (%s)", int(iff.getChunkLength()),
          int(kPilotChunkSize), iff.describeLocation(location, kLocationRoom));
    return false;
  }
  const uint32_t number = iff.readUint32();
  // The number becomes an array index, so it is tested before any use. Read as unsigned, a
  // negative value turns into a huge one and fails the upper bound; with a count of 5, the numbers
  // 1 to 5 pass.
  if (number < 1 || number > uint32_t(count)) {
    Fatal("Pilot number is out of range [1,%ld] Pindex=%ld.", long(count), long(number));
    return false;
  }
  PilotData& pilot = pilots[number];
  pilot.ids[kRecordIds[0]] = int32_t(number);
  // The table maps file order to id order: word 4 is C1 and goes to id 3, word 8 is C5 and goes to
  // id 8. Word 0 is the number, already stored above.
  for (int32_t i = 1; i < kRecordWords; ++i) pilot.ids[kRecordIds[i]] = int32_t(iff.readUint32());
  // The file has no words for these two ids, so they get their starting value here.
  pilot.ids[kDeadId] = 0;
  pilot.ids[kSpareId] = 0;
  StatisticsTracker::PilotStatistics& record = statistics[number];
  record.kills = iff.readUint32();
  record.counter1 = iff.readUint32();
  record.counter2 = iff.readUint32();
  record.counter3 = iff.readUint32();
  record.bulletsFired = iff.readUint32();
  record.missilesFired = iff.readUint32();
  // The first chunk has to be left before the COMM chunk beside it can be sought.
  iff.exitChunk();

  if (!iff.seek(kCommChunk, Iff::kChunkOnly | Iff::kEnter)) {
    Fatal("PilotTable::load - (DB) pilot %d has no CHUNK COMM (%s)", int(number),
          iff.describeLocation(location, kLocationRoom));
    return false;
  }
  // A number given twice keeps the later form's names.
  char* name = iff.readString(nullptr);
  if (name == nullptr) return false;
  // The new name is read before the old one is freed, so a failed read leaves the record with its
  // earlier string.
  MemoryManager::free(pilot.extra);
  pilot.extra = name;
  for (int32_t disc = 1; disc <= kDiscCount; ++disc) {
    char* commSet = iff.readString(nullptr);
    if (commSet == nullptr) return false;
    pilot.setEntry(commSet, disc);
  }
  iff.exitChunk();
  return true;
}

}  // namespace

void load() {
  Iff iff(FileName(FT_PILOTS, kPilotsFile).get(), 0);
  load(iff);
}

bool load(Iff& iff) {
  // Emptying first means that each early return below leaves an empty table.
  free();
  char location[kLocationRoom];
  iff.goToTop();
  if (!iff.seek(kDataForm, Iff::kFormOnly | Iff::kEnter) ||
      !iff.seek(kCountChunk, Iff::kChunkOnly | Iff::kEnter)) {
    Fatal("PilotTable::load - (DB) no FORM DATA with CHUNK NUM_ (%s)", iff.describeLocation(location, kLocationRoom));
    return false;
  }
  if (iff.getChunkLength() < 4) {
    Fatal("PilotTable::load - (DB) CHUNK NUM_ too short (%s)", iff.describeLocation(location, kLocationRoom));
    return false;
  }
  const int32_t announced = iff.readInt32();
  // Leaving NUM_ puts the reader back in FORM DATA, where the pilot forms are counted and entered.
  iff.exitChunk();
  if (announced < 1 || announced > kMaxPilots) {
    Fatal("PilotTable::load - (DB) pilot count %d out of range [1,%d]", int(announced), int(kMaxPilots));
    return false;
  }
  // The count sizes the tables: it must not promise more pilots than the
  // file holds.
  const int32_t forms = iff.getCount(Iff::kFormOnly, 0);
  // A count of 5 needs at least 4 forms, the number the loop below reads; further forms are
  // ignored.
  if (forms < announced - 1) {
    Fatal("PilotTable::load - (DB) %d pilots announced, %d pilot forms in the file (%s)", int(announced),
          int(forms), iff.describeLocation(location, kLocationRoom));
    return false;
  }
  // Set before the forms are read, because readPilot checks pilot numbers against it.
  count = announced;
  // The extra element makes the indexes 0 to count valid: a count of 5 allocates 6 records.
  pilots = new (MM_HERE) PilotData[size_t(count) + 1];
  statistics = new (MM_HERE) StatisticsTracker::PilotStatistics[size_t(count) + 1];
  for (int32_t form = 1; form < count; ++form) {
    // Other chunks may stand between the pilot forms.
    while (!iff.enterForm()) {
      // Steps over whatever is not a form and tries again; when nothing is left to skip, the
      // announced form is missing.
      if (!iff.skip(1)) {
        Fatal("PilotTable::load - (DB) pilot form %d of %d missing (%s)", int(form), int(count - 1),
              iff.describeLocation(location, kLocationRoom));
        free();
        return false;
      }
    }
    if (!readPilot(iff, form)) {
      free();
      return false;
    }
    iff.exitForm();
  }
  iff.exitForm();
  return true;
}

void free() {
  // Deleting null does nothing, so this may run on a table that is already empty.
  delete[] pilots;
  pilots = nullptr;
  delete[] statistics;
  statistics = nullptr;
  count = 0;
}

bool isLoaded() { return pilots != nullptr; }

int32_t getCount() { return count; }

PilotData* getPilot(int32_t pilot) {
  // The upper bound is inclusive because the arrays hold count + 1 records.
  return pilots != nullptr && pilot >= 0 && pilot <= count ? &pilots[pilot] : nullptr;
}

StatisticsTracker::PilotStatistics* getStatisticsRecord(int32_t pilot) {
  return statistics != nullptr && pilot >= 0 && pilot <= count ? &statistics[pilot] : nullptr;
}

const char* getName(int32_t pilot) {
  const PilotData* record = getPilot(pilot);
  return record != nullptr ? static_cast<const char*>(record->extra) : nullptr;
}

const char* getCommSetName(int32_t pilot, int32_t disc) {
  const PilotData* record = getPilot(pilot);
  if (record == nullptr) return nullptr;
  if (disc < 1 || disc > kDiscCount) disc = 1;
  return static_cast<const char*>(record->getEntry(disc));
}

const char* getCommSetName(int32_t pilot) { return getCommSetName(pilot, TreeFile::getMountedDisc()); }

}  // namespace PilotTable
