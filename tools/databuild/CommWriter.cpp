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
  for (int32_t i = 0; i < t.extraBytes; ++i) chunk.u8(0);
}

}  // namespace

std::vector<uint8_t> commSetFile(const CommSetSource& source) {
  if (source.wrapped) {
    IffForm outer("WRAP");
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
  for (const auto& [key, seconds] : times) chunk.i32(key).f32(seconds);
  return form.bytes();
}

std::vector<uint8_t> specialCommFile(const std::vector<std::pair<int32_t, int32_t>>& comms) {
  IffForm form("SRS_");
  for (const auto& [media, comm] : comms) form.chunk("SCOM").i32(media).i32(comm);
  return form.bytes();
}

std::string commSetPath(const std::string& name) { return "comms/" + name + ".iff"; }
std::string commTimesPath() { return "ifcomms/times.iff"; }
std::string specialCommPath(int32_t series) {
  char name[32];
  std::snprintf(name, sizeof name, "comms/srs%02d.iff", int(series));
  return name;
}

}  // namespace databuild

// ---- The demo's comms ----

namespace databuild {

namespace {

constexpr int32_t kDemoCategories = 61;
constexpr int32_t kDemoSpecialSeries = 1;
constexpr int32_t kSpecialVoiceBase = 500;

struct DemoLine {
  int32_t category;
  int32_t comm;  // the string number in the speaker's section
  uint32_t priority;
  uint32_t filter;
  const char* text;
};

// Everyone in a squadron says the same lines in his own voice.
constexpr DemoLine kDemoLines[] = {
    {5, 0, 300, 0x84, "I'm hit! Going down!"},
    {22, 1, 280, 0x02, "Form up on me."},
    {29, 2, 280, 0x02, "Break and attack!"},
    {34, 3, 1, 0x84, "Missile away."},
    {35, 4, 1, 0x84, "Fox one, fox one!"},
    // What the fighter AI says in a dogfight (comm numbers go on from 5).
    {4, 5, 1, 0x02, "Scratch one. Your turn."},
    {7, 6, 1, 0x02, "Watch your fire!"},
    {8, 7, 280, 0x02, "Hit me once more and you're next!"},
    {11, 8, 280, 0x02, "I've lost my wingman!"},
    {20, 9, 280, 0x02, "Negative."},
    {25, 10, 280, 0x02, "Form on me."},
    {27, 11, 1, 0x02, "Status report, wing."},
    {30, 12, 280, 0x02, "Breaking to engage!"},
    {31, 13, 1, 0x10, "Request permission to engage."},
    {36, 14, 1, 0x84, "Capital ship down!"},
    {37, 15, 1, 0x84, "I need help here!"},
    {38, 16, 280, 0x02, "On my way!"},
    {40, 17, 1, 0x84, "Got him!"},
    {42, 18, 1, 0x84, "I'm taking heavy damage!"},
    {43, 19, 1, 0x84, "Turret fire, watch it!"},
    {44, 20, 280, 0x02, "Armour's low."},
    {45, 21, 280, 0x02, "All systems fine."},
    {46, 22, 280, 0x02, "I'm hurt, but flying."},
    {47, 23, 280, 0x04, "That's it, you're going down!"},
    {48, 24, 280, 0x02, "I have the lead."},
    {49, 25, 1, 0x04, "You're mine!"},
    {50, 26, 1, 0x02, "Thanks."},
    {56, 27, 280, 0x02, "Copy that."},
};

std::string demoPath(const std::string& dataPath) {
  std::string out = dataPath;
  for (char& c : out) {
    if (c == '/') c = '\\';
  }
  return out;
}

}  // namespace

void addDemoComms(TreWriter& archive) {
  for (int32_t squadron = 0; squadron < 3; ++squadron) {
    CommSetSource set;
    for (const DemoLine& line : kDemoLines) {
      CommTemplateSource t;
      t.media = 0;
      t.comm = line.comm;
      t.priority = line.priority;
      t.filter = line.filter;
      t.category = line.category;
      set.templates.push_back(t);
    }
    archive.add(demoPath(commSetPath("squad" + std::to_string(squadron))), commSetFile(set));
  }

  const PilotsSource pilots = demoPilots();
  std::vector<std::pair<int32_t, float>> times;
  for (const PilotSource& pilot : pilots.pilots) {
    LanguageSectionSource section;
    section.language = "English";
    section.section = pilot.name;
    for (const DemoLine& line : kDemoLines) {
      section.strings.push_back({line.text});
      // About a fifth of a second a word.
      const float seconds = 0.5f + 0.2f * float(std::string_view(line.text).size()) / 5.0f;
      times.emplace_back(commKey(int32_t(pilot.number), line.comm), seconds);
    }
    archive.add("language\\pilots\\" + pilot.name + ".eng", languageFile({section}));
  }
  const std::vector<std::pair<int32_t, int32_t>> special = {{0, 0}, {0, 1}};
  for (const auto& [media, comm] : special) times.emplace_back(commKey(kSpecialVoiceBase + kDemoSpecialSeries, comm), 3.0f);
  archive.add(demoPath(commTimesPath()), commTimesFile(times));
  archive.add(demoPath(specialCommPath(kDemoSpecialSeries)), specialCommFile(special));

  LanguageSectionSource categories;
  categories.language = "English";
  categories.section = "Category";
  for (int32_t c = 0; c < kDemoCategories; ++c) {
    std::string name = "category " + std::to_string(c);
    for (const DemoLine& line : kDemoLines) {
      if (line.category == c) name = line.text;
    }
    categories.strings.push_back({name});
  }
  archive.add("language\\category.eng", languageFile({categories}));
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
  const std::pair<const char*, std::vector<uint8_t>> seeds[] = {
      {"set.iff", commSetFile({{broadcast, empty, special}, false})},
      {"wrapped_set.iff", commSetFile({{broadcast}, true})},
      {"times.iff", commTimesFile({{10002, 1.5f}, {20003, 2.0f}})},
      {"special.iff", specialCommFile({{0, 1}, {3, 7}})},
  };
  for (const auto& [name, bytes] : seeds) writeFileBytes((directory / name).string(), bytes);
}

}  // namespace databuild
