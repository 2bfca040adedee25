// The campaign's files: series files (mission\<series>.srs), mission files
// (mission\<name>.mis) and the disc layout "cdlayout" (game\cdlayout.iff),
// with their programs assembled from the script assembler's text
// (ScriptAssembler.h).
//
//   series:  FORM EDTR {CRCS?}  FORM SERS {PLST {PROP {NAME: 32-byte name of
//            the series program}}, FLGS?, FUNC, FILE {u32 n, n names}}
//   mission: FORM MISN {PLST {PROP {kind: i32 0}, PROP {NAME: 32-byte name of
//            the entry function}}, FLGS?, FUNC, FORM ROOM {ID__, OBJS?}...,
//            FORM SCTR {ID__, OBJS?}...}  FORM EDTR {CRCS?}
//   layout:  FORM LOUT {VERI {u32 1}, LIST {54 records: i32 entry, i32 disc,
//            mission name, second name}}
//
// Text forms (for the databuild program and the demo), each the assembler's
// text plus directives outside its sections:
//
//     series text:  program SeriesMain      the series program's function
//                   mission demo.mis        a FILE entry (at most 12 chars)
//     mission text: program MissionMain     the entry function
//                   room hangar.rm          a FORM ROOM (at most five)
//                   sector patrol.sct       a FORM SCTR (at most five)
//     layout text:  <disc> <mission> [<second>]   one entry a line, in order
//
// Mistakes throw DataBuildError naming the source and line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace databuild {

constexpr size_t kCampaignNameSize = 32;
constexpr size_t kMaxSeriesMissions = 100;
constexpr size_t kMaxMissionFileName = 12;
constexpr size_t kMaxRoomsOrSectors = 5;
constexpr size_t kDiscLayoutEntries = 54;
constexpr uint32_t kObjectKindKey = 0x56a0f92f;

struct SeriesSource {
  std::string program;                // the series program's function
  std::string script;                 // functions, flags and CRC names
  std::vector<std::string> missions;  // the FILE chunk
};

struct MissionSource {
  std::string program;  // the entry function
  std::string script;   // functions, flags and CRC names
  std::vector<std::string> rooms;
  std::vector<std::string> sectors;
  // Optional whole FORM OBJS blocks (header included), parallel to rooms and
  // sectors: written inside that FORM ROOM / FORM SCTR after its "ID__"; an
  // empty or missing entry writes none.
  std::vector<std::vector<uint8_t>> roomObjects;
  std::vector<std::vector<uint8_t>> sectorObjects;
};

struct DiscLayoutEntry {
  int32_t disc = 1;
  std::string mission;
  std::string second;
};

std::vector<uint8_t> seriesFile(const SeriesSource& source, const std::string& sourceName);
std::vector<uint8_t> missionFile(const MissionSource& source, const std::string& sourceName);
// The entries given, then entries of disc 1 without a mission up to 54.
std::vector<uint8_t> discLayoutFile(const std::vector<DiscLayoutEntry>& entries);

// The text forms.
SeriesSource parseSeriesText(std::string_view text, const std::string& sourceName);
MissionSource parseMissionText(std::string_view text, const std::string& sourceName);
std::vector<DiscLayoutEntry> parseDiscLayoutText(std::string_view text, const std::string& sourceName);

}  // namespace databuild
