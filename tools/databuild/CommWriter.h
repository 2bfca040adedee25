// Building comm data: a comm set (FT_COMMS: "comms\<name>.iff"), the table of
// transmission times (FT_COMM_MOVIE: "ifcomms\times.iff") and a special comm
// file (FT_COMMS: "comms\srsNN.iff").
//
//     FORM COMM { <any> {i32 media, i32 comm number, u32 priority,
//                        f32 duration, u32 filter, i32 category,
//                        i32 parameter, u32 range} ... }     32 bytes each
//     FORM TIME { TIME {i32 key, f32 seconds} ... }         one chunk of pairs
//     FORM SRS_ { <any> {i32 media, i32 comm number} ... }
//
// The writers write what they are given (categories out of range, priority
// 0, extra bytes), so tests can build broken files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace databuild {

struct CommTemplateSource {
  int32_t media = 0;
  int32_t comm = 0;  // -1: an empty entry
  uint32_t priority = 1;
  float duration = 0.0f;  // replaced by the times table at load
  uint32_t filter = 4;
  int32_t category = 0;
  int32_t parameter = 0;
  uint32_t range = 0;
  int32_t extraBytes = 0;  // zero bytes appended (a broken template)
};

struct CommSetSource {
  std::vector<CommTemplateSource> templates;
  bool wrapped = false;  // FORM COMM inside an outer FORM (the reader searches)
};

// The times table's key of a comm: voice * 10000 + comm number.
constexpr int32_t commKey(int32_t voice, int32_t comm) { return voice * 10000 + comm; }

std::vector<uint8_t> commSetFile(const CommSetSource& source);
std::vector<uint8_t> commTimesFile(const std::vector<std::pair<int32_t, float>>& times);
// Special comms: {media, comm number} per chunk.
std::vector<uint8_t> specialCommFile(const std::vector<std::pair<int32_t, int32_t>>& comms);

// Where the files go under a data directory.
std::string commSetPath(const std::string& name);
std::string commTimesPath();
std::string specialCommPath(int32_t series);

class TreWriter;

// The demo's comms (DemoComms.cpp): the comm sets "squad0" to "squad2" (the
// demo pilots' sets, by squadron) with the categories the AI speaks, the
// times of every comm of every demo pilot (the length of its speech), the
// speech, helmet, conference and full-video recordings of the pilots who
// fly, the special comms "srs01", the section "Category" and each demo
// pilot's language section ("pilots\pNNN").
void addDemoComms(TreWriter& archive);
// The fuzz corpus <corpus>/comms: comm sets and times tables (the target
// reads every input as both).
void writeCommSeeds(const std::filesystem::path& corpus);

}  // namespace databuild
