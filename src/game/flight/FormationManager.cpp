/*
 * Reads the formation file into a fixed table that getSlotPoints in Formation looks up by index.
 * installHooks hands install and remove to FlightHooks; install opens the file and load walks its
 * forms, with readFormation filling one table entry from each. The table is static and outlives
 * remove, which frees only the wing records; clearTable is what resets the entries.
 */
#include "game/flight/FormationManager.h"

#include "engine/engine/FileName.h"
#include "engine/engine/Iff.h"
#include "engine/engine/Reporters.h"
#include "game/flight/FlightHooks.h"
#include "game/flight/Formation.h"

namespace FormationManager {

namespace {

constexpr const char* kFormationFile = "frmation";
constexpr uint32_t kTypeChunk = iffTag("TYPE");
constexpr int32_t kTypeWords = 3;
// One slot chunk holds two vectors, the aim point and then the slot position.
constexpr int32_t kSlotBytes = 2 * Iff::kVectorSize;
constexpr int32_t kLocationRoom = 256;

FormationEntry table[kFormationCount];

// The next FORM of the current level, skipping chunks between them; false
// at the end.
bool enterNextForm(Iff& iff) {
  while (!iff.atEndOfForm()) {
    // A failed enterForm means something other than a form comes next, so one item is skipped and
    // the test repeated.
    if (iff.enterForm()) return true;
    if (!iff.skip(1)) return false;
  }
  return false;
}

// One formation form, entered; false after a fatal report.
bool readFormation(Iff& iff) {
  char location[kLocationRoom];
  if (!iff.seek(kTypeChunk, Iff::kChunkOnly | Iff::kEnter)) {
    Fatal("FormationManager::install - (DB) formation without CHUNK TYPE (%s)",
          iff.describeLocation(location, kLocationRoom));
    return false;
  }
  // Three words of 4 bytes, so a chunk under 12 bytes is refused before any of them is read.
  if (iff.getChunkLength() < kTypeWords * 4) {
    Fatal("FormationManager::install - (DB) CHUNK TYPE of %d bytes, %d needed (%s)", int(iff.getChunkLength()),
          int(kTypeWords * 4), iff.describeLocation(location, kLocationRoom));
    return false;
  }
  const int32_t index = iff.readInt32();
  const int32_t kept = iff.readInt32();
  const int32_t slots = iff.readInt32();
  iff.exitChunk();
  if (index < 0 || index >= kFormationCount) {
    Warning("FormationManager::install bad formation in data file\n");
    // True although nothing is stored: load then leaves this form and goes on with the next, so
    // one bad index does not stop the file.
    return true;
  }
  // Counted against the chunks actually there, so that a huge count cannot
  // walk past the form.
  if (slots < 0 || slots > iff.getCount(Iff::kChunkOnly, 0)) {
    Fatal("FormationManager::install - (DB) formation %d has %d slots, %d slot chunks follow (%s)", int(index),
          int(slots), int(iff.getCount(Iff::kChunkOnly, 0)), iff.describeLocation(location, kLocationRoom));
    return false;
  }
  // A later form with the same index writes over this entry.
  FormationEntry& entry = table[index];
  // A form with 12 slots stores a count of 10, while the loop below still runs over all 12 chunks.
  entry.slotCount = slots < kSlotCount ? slots : kSlotCount;
  entry.kept = kept;
  for (int32_t i = 0; i < slots; ++i) {
    // Steps over anything between the slots that is not a chunk.
    while (!iff.enterChunk()) {
      if (!iff.skip(1)) return false;  // counted above: cannot happen
    }
    if (iff.getChunkLength() < kSlotBytes) {
      Fatal("FormationManager::install - (DB) slot %d of formation %d has %d bytes, %d needed (%s)", int(i), int(index),
            int(iff.getChunkLength()), int(kSlotBytes), iff.describeLocation(location, kLocationRoom));
      return false;
    }
    Vector aim;
    Vector position;
    // Both reads advance through the chunk, so their order has to match the file: aim point first.
    iff.readVectorArray(1, &aim);
    iff.readVectorArray(1, &position);
    iff.exitChunk();
    // Slots beyond the table's ten are read and dropped.
    if (i < kSlotCount) {
      entry.aimPoints[i] = aim;
      entry.slotPositions[i] = position;
    }
  }
  return true;
}

}  // namespace

void installHooks() {
  FlightHooks::Services& hooks = FlightHooks::services();
  hooks.formationInstall = install;
  hooks.formationRemove = remove;
}

void install() {
  // Wing records left at this point mean that remove has not run since the last flight; the table
  // itself is not tested.
  if (Formation::getWingCount() != 0) {
    Fatal("Formation::install initialized twice.");
    return;
  }
  Iff iff(FileName(FT_PILOTS, kFormationFile).get(), 0);
  load(iff);
}

bool load(Iff& iff) {
  char location[kLocationRoom];
  // Rewinding lets a caller pass an Iff that has already been read from.
  iff.goToTop();
  if (!iff.enterForm()) {
    Fatal("FormationManager::install - (DB) no outer FORM (%s)", iff.describeLocation(location, kLocationRoom));
    return false;
  }
  while (enterNextForm(iff)) {
    // A failed form ends the load at once; entries filled from earlier forms stay in the table.
    if (!readFormation(iff)) return false;
    iff.exitForm();
  }
  iff.exitForm();
  return true;
}

void remove() { Formation::freeWings(); }

const FormationEntry* getFormation(int32_t index) {
  // Null for an index outside the table, which getSlotPoints relies on to catch a bad formation
  // number from a ship file.
  return index >= 0 && index < kFormationCount ? &table[index] : nullptr;
}

void clearTable() {
  for (FormationEntry& entry : table) entry = FormationEntry{};
}

}  // namespace FormationManager
