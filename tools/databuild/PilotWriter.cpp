/*
 * Builds the pilot table and the mission objectives as IFF files, along with demo content and
 * sample files for both. Sources are filled in first, by numberedPilots and demoObjectives, and
 * then serialised by pilotsFile and objectivesFile, so a caller can alter a source before it
 * becomes bytes. The demo rosters and kill board refer to pilots by number and therefore depend on
 * the numbering and squadron rule of numberedPilots.
 */
#include "databuild/PilotWriter.h"

#include <algorithm>
#include <cstdio>

#include "databuild/FileBytes.h"
#include "databuild/IffWriter.h"

namespace databuild {

namespace {

constexpr int32_t kSquadrons = 3;
constexpr int32_t kDemoPilots = 120;
// The game draws the player's own row on the kill board under this number,
// so the board's list and the rosters stop just below it.
constexpr int32_t kDemoPlayerPilot = 74;

}  // namespace

// Everything about a pilot is computed from its number, so repeated calls give identical tables.
// Pilot 7, for example, gets callsign 6, squadron 0, valueA 8, valueB 9 and the name "p007".
PilotsSource numberedPilots(int32_t pilots) {
  PilotsSource source;
  source.count = pilots + 1;
  for (int32_t number = 1; number <= pilots; ++number) {
    PilotSource pilot;
    pilot.number = uint32_t(number);
    pilot.callsign = uint32_t(number - 1);
    pilot.squadron = uint32_t((number - 1) % kSquadrons);
    // Skill-like words from 1 to 9, varied from pilot to pilot.
    pilot.valueA = uint32_t(1 + number % 9);
    pilot.valueB = uint32_t(1 + (number * 5) % 9);
    // Steps of 3 under a modulus of 9 repeat after three entries: pilot 7 gets 8, 2, 5, 8, 2, 5.
    for (size_t i = 0; i < pilot.valuesC.size(); ++i) pilot.valuesC[i] = uint32_t(1 + (number + int32_t(i) * 3) % 9);
    char name[16];
    std::snprintf(name, sizeof name, "p%03d", int(number));
    pilot.name = name;
    const std::string commSet = "squad" + std::to_string(pilot.squadron);
    pilot.commSets = {commSet, commSet, commSet};
    source.pilots.push_back(pilot);
  }
  return source;
}

std::vector<uint8_t> pilotsFile(const PilotsSource& source) {
  IffForm root("DATA");
  root.chunk("NUM_").i32(source.count);
  for (const PilotSource& pilot : source.pilots) {
    IffForm& form = root.form(pilot.formType);
    // The order of the words is the file layout: four single words, six of valuesC, the squadron
    // and six statistics, 17 in all.
    std::vector<uint32_t> words = {pilot.number, pilot.valueA, pilot.callsign, pilot.valueB};
    words.insert(words.end(), pilot.valuesC.begin(), pilot.valuesC.end());
    words.push_back(pilot.squadron);
    words.insert(words.end(), pilot.statistics.begin(), pilot.statistics.end());
    // The drop is capped at the number of words, so the unsigned subtraction cannot wrap on a
    // large request: dropping 2 leaves 15 words, dropping 20 leaves an empty chunk.
    words.resize(words.size() - size_t(std::min<int32_t>(pilot.dropWords, int32_t(words.size()))));
    IffChunk& data = form.chunk(pilot.chunkTag);
    for (uint32_t word : words) data.u32(word);
    if (pilot.withComm) {
      IffChunk& comm = form.chunk("COMM");
      comm.str(pilot.name);
      for (const std::string& set : pilot.commSets) comm.str(set);
    }
  }
  return root.bytes();
}

std::vector<uint8_t> objectivesFile(const MissionObjectivesSource& source) {
  IffForm root("MISN");
  if (source.nameId) root.chunk("NAME").i32(*source.nameId);
  // A list that is set but empty still writes the form, with NUMO 0; an unset list writes no form
  // at all.
  if (source.objectives) {
    IffForm& form = root.form("MOBJ");
    // An explicit count wins over the real one: a count of 5 with three objectives writes 5,
    // followed by three MOBJ chunks.
    form.chunk("NUMO").i32(source.objectiveCount.value_or(int32_t(source.objectives->size())));
    for (const ObjectiveSource& o : *source.objectives) {
      form.chunk("MOBJ")
          .i32(o.disabled)
          .i32(o.category)
          .i32(o.textId)
          .i32(o.unused)
          .i32(o.state)
          .i32(o.tracked)
          .i32(o.total)
          .i32(o.needed)
          .i32(o.count);
    }
  }
  if (!source.rosters.empty()) {
    IffForm& form = root.form("PLTS");
    for (const RosterSource& roster : source.rosters) {
      IffChunk& chunk = form.chunk("SQDN");
      chunk.i32(roster.index);
      for (int32_t pilot : roster.pilots) chunk.i32(pilot);
    }
  }
  // Unlike the rosters, the board is optional, so an empty board that is set still gives a PLST
  // chunk with no numbers.
  if (source.killBoard) {
    IffChunk& chunk = root.form("DBLK").chunk("PLST");
    for (int32_t pilot : *source.killBoard) chunk.i32(pilot);
  }
  return root.bytes();
}

PilotsSource demoPilots() { return numberedPilots(kDemoPilots); }

MissionObjectivesSource demoObjectives() {
  MissionObjectivesSource source;
  // Zero is a real value here: the optional is set, so the NAME chunk is written.
  source.nameId = 0;
  ObjectiveSource raiders;  // "Destroy the raiders": three of four will do
  raiders.category = 1;
  raiders.textId = 10;
  raiders.total = 4;
  raiders.needed = 3;
  ObjectiveSource picket;  // "Keep the picket alive": the script decides
  picket.category = 2;
  picket.textId = 11;
  picket.tracked = 0;
  ObjectiveSource home;  // "Return to the carrier"
  home.category = 3;
  home.textId = 12;
  home.tracked = 0;
  source.objectives = std::vector<ObjectiveSource>{raiders, picket, home};
  // Each squadron's pilots among those below the player are its roster: a
  // roster pick must never fly the player's record as a wingman.
  for (int32_t squadron = 0; squadron < kSquadrons; ++squadron) {
    RosterSource roster{squadron, {}};
    // Starting at squadron + 1 and stepping by the squadron count mirrors (number - 1) %
    // kSquadrons in numberedPilots. Squadron 0 gets 1, 4, ... 73, squadron 1 gets 2, 5, ... 71 and
    // squadron 2 gets 3, 6, ... 72. Change one rule and the other must follow.
    for (int32_t pilot = squadron + 1; pilot < kDemoPlayerPilot; pilot += kSquadrons) roster.pilots.push_back(pilot);
    source.rosters.push_back(roster);
  }
  std::vector<int32_t> board;
  for (int32_t pilot = 1; pilot < kDemoPlayerPilot; ++pilot) board.push_back(pilot);
  source.killBoard = board;
  return source;
}

void addDemoPilots(TreWriter& archive) {
  archive.add("pilots\\pilots.iff", pilotsFile(demoPilots()));
  archive.add("mission\\demo.iff", objectivesFile(demoObjectives()));
}

void writePilotSeeds(const std::filesystem::path& corpus) {
  const std::filesystem::path directory = corpus / "pilots";
  std::filesystem::create_directories(directory);
  PilotsSource small;
  small.count = 3;
  small.pilots = numberedPilots(2).pilots;
  // Pilot 2 now comes first, so position and number disagree in this table. The form type and
  // statistics set below therefore belong to pilot 2.
  std::swap(small.pilots[0], small.pilots[1]);
  small.pilots[0].formType = "OTHR";
  small.pilots[0].statistics = {1, 2, 3, 4, 5, 6};
  MissionObjectivesSource full = demoObjectives();
  // Unusual rosters: index 5 lies outside the three squadrons and has no pilots, and the next
  // entry is a second roster for index 0.
  full.rosters.push_back({5, {}});
  full.rosters.push_back({0, {3}});
  // The values follow the field order of ObjectiveSource: disabled 1, category 3, text 4, unused
  // 0, state 1, tracked 1, total 0, needed 0, count 2. The count is thus above the total.
  full.objectives->push_back({1, 3, 4, 0, 1, 1, 0, 0, 2});
  // All files are built in memory before the first is written. The empty source yields a bare MISN
  // form.
  const std::pair<const char*, std::vector<uint8_t>> seeds[] = {
      {"small_pilots.iff", pilotsFile(small)},
      {"demo_pilots.iff", pilotsFile(numberedPilots(24))},
      {"demo_objectives.iff", objectivesFile(demoObjectives())},
      {"full_objectives.iff", objectivesFile(full)},
      {"empty_objectives.iff", objectivesFile({})},
  };
  for (const auto& [name, bytes] : seeds) writeFileBytes((directory / name).string(), bytes);
}

}  // namespace databuild
