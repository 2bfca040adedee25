/*
 * Builds comm sets, the times table and special comm files as IFF trees and returns their bytes.
 * Both shapes of a comm set share addTemplate, so a template has the same layout wrapped or not.
 * writeCommSeeds runs each of the three builders on small samples and writes the results to disk.
 */
#include "databuild/CommWriter.h"

#include <cstdio>
#include <string_view>

#include "databuild/FileBytes.h"
#include "databuild/IffWriter.h"
#include "databuild/LanguageWriter.h"
#include "databuild/PilotWriter.h"
#include "databuild/TreWriter.h"

namespace databuild {

namespace {

void addTemplate(IffForm& form, const CommTemplateSource& t) {
  IffChunk& chunk = form.chunk("MESG");
  chunk.i32(t.media).i32(t.comm).u32(t.priority).f32(t.duration).u32(t.filter).i32(t.category).i32(t.parameter).u32(
      t.range);
  // The eight fields above make 32 bytes; anything added here makes the chunk longer than a
  // template. Zero or a negative count adds nothing.
  for (int32_t i = 0; i < t.extraBytes; ++i) chunk.u8(0);
}

}  // namespace

std::vector<uint8_t> commSetFile(const CommSetSource& source) {
  if (source.wrapped) {
    IffForm outer("WRAP");
    // INFO comes first, so COMM is not the first child and a reader has to look for it.
    outer.chunk("INFO").i32(0);
    IffForm& comm = outer.form("COMM");
    for (const CommTemplateSource& t : source.templates) addTemplate(comm, t);
    return outer.bytes();
  }
  IffForm comm("COMM");
  for (const CommTemplateSource& t : source.templates) addTemplate(comm, t);
  return comm.bytes();
}

std::vector<uint8_t> commTimesFile(const std::vector<std::pair<int32_t, float>>& times) {
  IffForm form("TIME");
  IffChunk& chunk = form.chunk("TIME");
  // All pairs share the one chunk, 8 bytes each; an empty list still leaves an empty TIME chunk.
  for (const auto& [key, seconds] : times) chunk.i32(key).f32(seconds);
  return form.bytes();
}

std::vector<uint8_t> specialCommFile(const std::vector<std::pair<int32_t, int32_t>>& comms) {
  IffForm form("SRS_");
  // Here each pair gets a chunk of its own, unlike the times table.
  for (const auto& [media, comm] : comms) form.chunk("SCOM").i32(media).i32(comm);
  return form.bytes();
}

std::string commSetPath(const std::string& name) { return "comms/" + name + ".iff"; }
std::string commTimesPath() { return "ifcomms/times.iff"; }
std::string specialCommPath(int32_t series) {
  char name[32];
  // Pads to two digits but does not cut: series 1 gives srs01 and 100 gives srs100.
  std::snprintf(name, sizeof name, "comms/srs%02d.iff", int(series));
  return name;
}

}  // namespace databuild

namespace databuild {

void writeCommSeeds(const std::filesystem::path& corpus) {
  const std::filesystem::path directory = corpus / "comms";
  std::filesystem::create_directories(directory);
  CommTemplateSource broadcast;
  broadcast.category = 3;
  broadcast.comm = 2;
  CommTemplateSource empty = broadcast;
  empty.comm = -1;
  empty.category = 60;
  CommTemplateSource special = broadcast;
  special.category = 57;
  special.priority = 10000;
  // The times keys follow commKey: 10002 is voice 1, comm 2, and 20003 is voice 2, comm 3.
  const std::pair<const char*, std::vector<uint8_t>> seeds[] = {
      {"set.iff", commSetFile({{broadcast, empty, special}, false})},
      {"wrapped_set.iff", commSetFile({{broadcast}, true})},
      {"times.iff", commTimesFile({{10002, 1.5f}, {20003, 2.0f}})},
      {"special.iff", specialCommFile({{0, 1}, {3, 7}})},
  };
  for (const auto& [name, bytes] : seeds) writeFileBytes((directory / name).string(), bytes);
}

}  // namespace databuild
