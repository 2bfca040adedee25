// FormationManager: the formation table read from "frmation" (pilots
// directory) and the life of the wings. Fifteen formations, index 0 to 14,
// each with up to ten slots; slot i belongs to wing member i and holds an
// aim point and a slot position in the leader's frame. The leader's ship
// file names its formation.
//
// The file is untrusted: an index outside 0 to 14 is warned about and its
// formation skipped, slots beyond ten are read and dropped, and a negative
// slot count, a slot count larger than the chunks that follow or a short
// chunk are fatal reports ("FormationManager::install - ..."). Formations
// the file does not name keep what they held (zero at program start).
//
// The flight world calls install and remove through FlightHooks
// (installHooks fills them). Installing while wings exist is fatal; remove
// frees every wing. Main thread only.
#pragma once

#include <cstdint>

#include "engine/graphics/Vector.h"

class Iff;

namespace FormationManager {

constexpr int32_t kFormationCount = 15;
constexpr int32_t kSlotCount = 10;

struct FormationEntry {
  int32_t slotCount = 0;
  int32_t kept = 0;  // the file's second word; nothing reads it
  Vector aimPoints[kSlotCount];
  Vector slotPositions[kSlotCount];
};

// Fills FlightHooks' formationInstall and formationRemove.
void installHooks();

// Reads "frmation" (fatal when wings still exist).
void install();
// Reads the table from an open file; false after a fatal report.
bool load(Iff& iff);
// Frees every wing.
void remove();

// Formation i (null outside 0 to 14).
const FormationEntry* getFormation(int32_t index);
// Zeroes the table (as at program start); for tests and fuzzing.
void clearTable();

}  // namespace FormationManager
