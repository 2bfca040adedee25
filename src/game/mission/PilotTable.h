// PilotTable: every pilot of the campaign, read once from "pilots"
// (FT_PILOTS), and a statistics record per pilot. Pilot numbers run from 1
// to the count N; record 0 exists (it is never read from the file) so that
// number 0 may be counted and looked up like the others. Records are
// addressed by the number each pilot form carries, not by the form's place.
//
//     FORM DATA {
//       NUM_ { int32 N }
//       N - 1 pilot FORMs (any type) {
//         first chunk (any tag) { u32 number (1..N), A, callsign, B, C1..C6,
//                                 squadron, then the six statistics words }
//         COMM { pilot name, comm-set names for discs 1, 2 and 3 }
//       }
//     }
//
// The file is untrusted: N must lie in 1..kMaxPilots and the file must hold
// the N - 1 forms it announces, every chunk must be long enough for what is
// read from it and a pilot number outside 1..N is the fatal "Pilot number is
// out of range [1,%ld] Pindex=%ld.". After a fatal report that returns the
// table is left empty.
//
// Of a pilot record (PilotData) the table fills the ids named below (the
// others keep -1), the pilot's name (PilotData::extra, a heap string) and
// the comm-set names of the three discs (entries 1 to 3). Entry 0 is left
// for whoever loads the pilot's language section.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "game/mission/StatisticsTracker.h"

class Iff;
class PilotData;

namespace PilotTable {

// Far above any campaign's pilot count; it only bounds what a broken file
// can ask for.
constexpr int32_t kMaxPilots = 65535;
constexpr int32_t kDiscCount = 3;

// Where the file's words go in PilotData::ids. The callsign must sit in
// PilotData::kCallsignId (the flight's name lookups read it there); the
// values A, B and C1 to C6 keep their file order around it.
constexpr int32_t kNumberId = 0;
constexpr int32_t kValueAId = 1;
constexpr int32_t kValueBId = 2;
constexpr int32_t kValueC1Id = 3;  // C1 to C4 in 3 to 6
constexpr int32_t kValueC5Id = 8;  // C5 and C6 in 8 and 9
constexpr int32_t kSquadronId = 10;
constexpr int32_t kDeadId = 11;
constexpr int32_t kSpareId = 12;
// The id of value Ci (i = 1 to 6).
constexpr int32_t valueCId(int32_t i) { return i <= 4 ? kValueC1Id + i - 1 : kValueC5Id + i - 5; }

// Reads "pilots" (a missing file is fatal) into a fresh table.
void load();
// The same from an open file (tests, the fuzz target); false when a fatal
// report returned, with the table empty.
bool load(Iff& iff);
// Frees the records; the table is empty (count 0) afterwards.
void free();

bool isLoaded();
// N, 0 while no table is loaded.
int32_t getCount();
// The pilot record and the statistics record of a pilot number, null
// outside 0..N.
PilotData* getPilot(int32_t pilot);
StatisticsTracker::PilotStatistics* getStatisticsRecord(int32_t pilot);
// The pilot's name, null when the pilot has none.
const char* getName(int32_t pilot);
// The comm-set name of the pilot for a disc (1 to 3); another disc number
// gives the first disc's name. Null when there is none.
const char* getCommSetName(int32_t pilot, int32_t disc);
// The same for the disc mounted now.
const char* getCommSetName(int32_t pilot);

}  // namespace PilotTable
