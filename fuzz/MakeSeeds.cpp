// Writes the fuzzers' seed corpora with the data builder: small archives
// (plain and compressed) for the archive directory, encoded streams with
// their output size for LZSS, and IFF files for the IFF reader.
//     make_fuzz_seeds <corpus directory>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "databuild/BitmapWriter.h"
#include "databuild/ByteOrder.h"
#include "databuild/CampaignWriter.h"
#include "databuild/CapsWriter.h"
#include "databuild/BrefWriter.h"
#include "databuild/CmisWriter.h"
#include "databuild/DemoCampaign.h"
#include "databuild/DemoMenus.h"
#include "databuild/DemoOptionMenus.h"
#include "databuild/DemoRooms.h"
#include "databuild/DemoSector.h"
#include "databuild/FileBytes.h"
#include "databuild/FlightStateWriter.h"
#include "databuild/FormationWriter.h"
#include "databuild/IffWriter.h"
#include "databuild/Lzss.h"
#include "databuild/DemoCredits.h"
#include "databuild/MediaSeeds.h"
#include "databuild/DebrisWriter.h"
#include "databuild/FieldWriter.h"
#include "databuild/BulletWriter.h"
#include "databuild/MissileWriter.h"
#include "databuild/ExplosionWriter.h"
#include "databuild/ParticleWriter.h"
#include "databuild/CommWriter.h"
#include "databuild/PilotWriter.h"
#include "databuild/ViewerWriter.h"
#include "databuild/SavedGameWriter.h"
#include "databuild/SectorWriter.h"
#include "databuild/SampleWriter.h"
#include "databuild/ShapeSeeds.h"
#include "databuild/ShipSeeds.h"
#include "databuild/TreWriter.h"
#include "databuild/CockpitWriter.h"
#include "databuild/DemoCockpit.h"
#include "databuild/DemoMaterials.h"
#include "databuild/DemoText.h"
#include "databuild/DemoMainMenu.h"

namespace {

// Builds fixed sample files in memory and writes them below one corpus directory, a subdirectory
// for each kind of input. main makes the archive, LZSS and IFF seeds itself, then calls the
// helpers here and the databuild seed writers, passing them only a path. A helper creates its
// directories first, fills a source description, has databuild encode it and writes the bytes. The
// contents come from constants and simple formulas, not from a random source. Some kinds also get
// a second directory with the files that the seeds refer to by name.
std::vector<uint8_t> text(const std::string& s) {
  return {s.begin(), s.end()};
}

// Lays a seed out as the LZSS target reads it: two bytes of output room, low byte first, then the
// encoded stream. The room is exactly the unpacked size, so 5000 bytes (0x1388) give the header 88
// 13. The size must stay within 65535, since the cast keeps only its low 16 bits.
std::vector<uint8_t> lzssSeed(const std::vector<uint8_t>& data) {
  std::vector<uint8_t> seed;
  databuild::putLe16(seed, static_cast<uint16_t>(data.size()));
  const std::vector<uint8_t> packed = databuild::lzssEncode(data);
  seed.insert(seed.end(), packed.begin(), packed.end());
  return seed;
}

// Bitmaps of every frame kind: old, byte runs, word runs, with shared and
// own palettes and transparent stretches.
void writeBitmapSeeds(const std::filesystem::path& directory) {
  std::filesystem::create_directories(directory);
  databuild::BitmapSource source;
  // Six colours cover the indices 0 to 5 that the pixels below use. The largest components are 5 *
  // 40 = 200 and 5 * 20 = 100, so the casts lose nothing.
  for (int i = 0; i < 6; ++i) source.palette.colors.push_back({uint8_t(i * 40), uint8_t(i * 20), 200});
  const databuild::FrameKind kinds[] = {databuild::FrameKind::kOld, databuild::FrameKind::kByteRuns,
                                        databuild::FrameKind::kWordRuns};
  for (databuild::FrameKind kind : kinds) {
    databuild::BitmapFrameSource frame;
    frame.width = 23;
    frame.height = 4;
    frame.kind = kind;
    frame.zeroTransparent = true;
    frame.hotSpot = true;
    // As the width is 23, i % 23 is the column. Columns 0 to 10 of each row hold index 3, one long
    // run, and the other twelve cycle through 0 to 5, so no two neighbours there are equal. Each
    // row thus has two pixels of index 0; in row 0 they are columns 12 and 18.
    for (int i = 0; i < frame.width * frame.height; ++i) frame.pixels.push_back(uint16_t(i % 23 < 11 ? 3 : i % 6));
    source.frames.push_back(frame);
  }
  // The last frame is the word-run one, because of the order of kinds, and only it gets its own
  // palette; the other two rely on the shared one. A kind added at the end of that array would
  // take this palette over. It needs six entries too, since its pixels go up to index 5.
  source.frames.back().palette.colors = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {9, 9, 9}, {0, 0, 0}, {5, 5, 5}};
  databuild::writeFileBytes((directory / "frames.iff").string(), databuild::bitmapFile(source));
}

// Menus: the demo menu with every widget and resource kind, and a small one.
void writeMenuSeeds(const std::filesystem::path& directory) {
  std::filesystem::create_directories(directory);
  databuild::writeFileBytes((directory / "demo.iff").string(), databuild::demoMenuFile());
  // One shared INT and two children keep this menu short enough for small mutations to matter. The
  // two literals join into one text, and the space that opens the second keeps its first word
  // apart from the brace before it.
  databuild::writeFileBytes(
      (directory / "small.iff").string(),
      databuild::buildMenuFromDescription(
          "ELEM { shared { INT v { MAXS 3 CHNG 2 CNGS 1 1 0 } } children { BUTT { rect 0 0 99 99 BTEV 0 2 1 }"
          " TXED { rect 0 100 99 120 FONT 1 1 1 \"f\" TEXT \"ab\" TXMX 4 } } }",
          "small", {}));
}

// Samples: PCM mono and stereo, "C XA" mono and stereo, 8-bit, with cues.
void writeSampleSeeds(const std::filesystem::path& directory) {
  std::filesystem::create_directories(directory);
  std::vector<int16_t> samples;
  // A sawtooth between -10000 and 9999, which fits 16 bits. It climbs by 997 a step: i = 20 gives
  // 9940, then i = 21 gives 20937 % 20000 - 10000 = -9063. The count of 300 is even, so the same
  // values also divide into two channels.
  for (int i = 0; i < 300; ++i) samples.push_back(static_cast<int16_t>((i * 997) % 20000 - 10000));
  databuild::SampleSpec looped = databuild::pcmSample(samples, 1, 22050);
  looped.cues = {100, 400};
  const std::pair<const char*, databuild::SampleSpec> seeds[] = {
      {"pcm.iff", databuild::pcmSample(samples, 2, 22050)},
      {"looped.iff", looped},
      {"cxa_mono.iff", databuild::compressedSample(samples, 1, 22050)},
      {"cxa_stereo.iff", databuild::compressedSample(samples, 2, 11025)},
      {"pcm8.iff", databuild::pcm8Sample({0, 128, 255, 7}, 1, 11025)},
  };
  for (const auto& [name, spec] : seeds)
    databuild::writeFileBytes((directory / name).string(), databuild::writeSample(spec));
}

// The campaign's files: "options.ops", a saved game of the demo, the demo's
// series (with the disc layout) and mission.
void writeCampaignSeeds(const std::filesystem::path& root) {
  for (const char* kind : {"options", "saved_game", "series", "mission"}) std::filesystem::create_directories(root / kind);
  databuild::writeFileBytes((root / "options" / "defaults.ops").string(), databuild::defaultOptionsFile());
  databuild::SavedGameSource saved;
  saved.title = "Velmorin: Keldrane";
  saved.version = "VKR 1.16.01 TARN";
  // The same name as the stem of demo.srs, written below.
  saved.series = "demo";
  saved.seriesFlags = {{"SeriesStage", true, 1}};
  saved.missionFlags = {{"Visits", true, 0}, {"Flights", true, 0}, {"HitPoints", true, 0}};
  saved.seriesProgram = {"SeriesMain", 4};
  saved.missionProgram = {"MissionMain", 5};
  databuild::writeFileBytes((root / "saved_game" / "demo.wsg").string(), databuild::savedGameFile(saved));
  // The series, disc layout and mission start as text: each is parsed into a source and then
  // encoded, so a change to the text syntax has to be carried into the demo texts as well.
  databuild::writeFileBytes((root / "series" / "demo.srs").string(),
                            databuild::seriesFile(databuild::parseSeriesText(databuild::kDemoSeriesText, "s"), "s"));
  databuild::writeFileBytes((root / "series" / "cdlayout.iff").string(),
                            databuild::discLayoutFile(databuild::parseDiscLayoutText(databuild::kDemoLayoutText, "l")));
  databuild::writeFileBytes((root / "mission" / "demo.mis").string(),
                            databuild::missionFile(databuild::parseMissionText(databuild::kDemoMissionText, "m"), "m"));
}

// Room files: the demo's two rooms; beside them ("room-files") the
// pictures their names lead to.
// Cockpit files: the demo cockpit and a bare one; the files they name
// (struts, gauge bitmaps, tones, language sections, fonts) in one archive.
void writeCockpitSeeds(const std::filesystem::path& root) {
  std::filesystem::create_directories(root / "cockpit");
  std::filesystem::create_directories(root / "cockpit-files");
  databuild::CockpitSource demo;
  demo.structure = databuild::kDemoStrutsName;
  demo.gauges = databuild::demoCockpitGauges();
  databuild::writeFileBytes((root / "cockpit" / "demo.iff").string(), databuild::cockpitFile(demo));
  // The structure name is left unset and there is a single gauge, in contrast to the demo cockpit
  // above.
  databuild::CockpitSource bare;
  bare.gauges = databuild::commonGauge("GENG", {10, 10, 100, 50}, "CHUNK SCAL { i32 1 100 1 50 1 1 }\n");
  databuild::writeFileBytes((root / "cockpit" / "bare.iff").string(), databuild::cockpitFile(bare));
  // Built with false, so the archive is uncompressed. The three add calls put text, materials and
  // cockpit files into this one archive.
  databuild::TreWriter files(false);
  databuild::addDemoText(files);
  databuild::addDemoMaterials(files);
  databuild::addDemoCockpit(files);
  files.write((root / "cockpit-files" / "cockpit.tre").string());
}

// Sorts the demo's room files by path. Those under mission go to the room directory without that
// prefix, as the seeds themselves; the rest keep their relative path under room-files. For
// example, mission\a.iff becomes room/a.iff, while art\b.iff becomes room-files/art/b.iff.
void writeRoomSeeds(const std::filesystem::path& root) {
  for (const databuild::DemoRoomFile& file : databuild::demoRoomFiles()) {
    std::string path = file.path;
    // Archive paths use backslashes, which are ordinary characters in a file name on some
    // platforms. They must become slashes before the prefix test and before the path is split into
    // directories.
    for (char& c : path) c = c == '\\' ? '/' : c;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test,
    // and it is case-sensitive. The 8 in substr below is the length of this prefix, slash
    // included, and must change with it.
    const bool room = path.rfind("mission/", 0) == 0;
    const std::filesystem::path target = room ? root / "room" / path.substr(8) : root / "room-files" / path;
    // Made for each file, since the paths may carry subdirectories of their own.
    std::filesystem::create_directories(target.parent_path());
    databuild::writeFileBytes(target.string(), file.bytes);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_fuzz_seeds <corpus directory>\n");
    return 2;
  }
  namespace fsys = std::filesystem;
  const fsys::path root = argv[1];
  // Only the three kinds written directly in main; the helpers make their own directories.
  // Existing directories are accepted, so the tool can run over an earlier corpus. A failure
  // throws, and main does not catch it, so the run ends there.
  for (const char* kind : {"tree", "lzss", "iff"}) fsys::create_directories(root / kind);

  // Repeated words give the compressor earlier text to copy from. The same 39 bytes serve the
  // archives and the LZSS seed.
  const std::vector<uint8_t> repeats = text("abcabcabcabcabcabcabc hello hello hello");
  // Both archives get the same entries, so they differ only in the compression setting. The
  // entries include one of no bytes and one of a single byte, the smallest sizes an archive has to
  // hold.
  for (const bool compressed : {false, true}) {
    databuild::TreWriter tre(compressed);
    tre.add("mesh\\arrow.iff", repeats);
    tre.add("game\\empty.iff", {});
    tre.add("audio\\speech\\00000001.iff", text("x"));
    // Two names with one key: the directory's order by name among equals.
    tre.add("mesh\\krslu.iff", text("first"));
    tre.add("mesh\\wpbyehzfpgrk.iff", text("second"));
    databuild::writeFileBytes((root / "tree" / (compressed ? "packed.tre" : "plain.tre")).string(), tre.bytes());
  }
  databuild::writeFileBytes((root / "tree" / "empty.tre").string(), databuild::TreWriter(false).bytes());

  databuild::writeFileBytes((root / "lzss" / "repeats").string(), lzssSeed(repeats));
  // Even with no data the seed has its two size bytes, both 0, so it passes the LZSS target's
  // check for at least two bytes.
  databuild::writeFileBytes((root / "lzss" / "empty").string(), lzssSeed({}));
  std::vector<uint8_t> longer;
  // Since 251 is prime, the values run through all of 0 to 250 before they repeat. No byte recurs
  // within the first 251, and after that everything matches the data 251 bytes back, for nearly
  // twenty rounds.
  for (int i = 0; i < 5000; ++i) longer.push_back(static_cast<uint8_t>(i * 7 % 251));
  databuild::writeFileBytes((root / "lzss" / "longer").string(), lzssSeed(longer));

  // The inner form makes the IFF target's walk go down a level. DATA is also a tag that target
  // seeks, and its three bytes give a chunk of odd length.
  databuild::IffForm form("TEST");
  form.chunk("INFO").i32(5).f32(1.5f).str("demo");
  form.form("SUBF").chunk("DATA").hex("00ff10");
  databuild::writeFileBytes((root / "iff" / "nested.iff").string(), form.bytes());
  databuild::IffForm flat("FLAT");
  flat.chunk("NAME").str("name");
  databuild::writeFileBytes((root / "iff" / "flat.iff").string(), flat.bytes());

  writeBitmapSeeds(root / "bitmap");
  writeSampleSeeds(root / "sample");
  writeMenuSeeds(root / "menu");
  writeCampaignSeeds(root);
  writeRoomSeeds(root);
  writeCockpitSeeds(root);
  databuild::writeShapeSeeds(root);
  databuild::writeFlightStateSeeds(root);
  databuild::writeMediaSeeds(root);
  databuild::writeParticleSeeds(root.string());
  databuild::writeExplosionSeeds(root.string());
  databuild::writeDebrisSeeds(root.string());
  databuild::writeFieldSeeds(root.string());
  databuild::writeBulletSeeds(root.string());
  databuild::writeMissileSeeds(root.string());
  databuild::writeShipSeeds(root);
  databuild::writeCmisSeeds(root);
  databuild::writeBriefingSeeds(root);
  databuild::writeCreditsSeeds(root);
  databuild::writeMainMenuSeeds(root);
  databuild::writeOptionMenuSeeds(root);
  // The briefing's actors: sector files with objects of each briefed kind.
  std::filesystem::create_directories(root / "briefing-actors");
  // An object runs from its object line to its end line. Alpha has two indented lines, Gamma one
  // and Beta none, so an object without BriefingData is covered too.
  databuild::writeFileBytes((root / "briefing-actors" / "actors.sct").string(),
                            databuild::sectorFile(databuild::parseSectorText(
                                "object fighter Alpha 100 0 50 20\n  BriefingData i32 0 f32 1 0.5 0\n"
                                "  Orientation i32 90 0 0\nend\nobject buoy Beta 0 0 0 9\nend\n"
                                "object mark Gamma 0 0 10 31\n  BriefingData i32 0 f32 0 1 0\nend\n",
                                "actors")));
  // The sector loader's objects: the demo sector, and one object of each
  // kind the loader makes.
  std::filesystem::create_directories(root / "sector_objects");
  databuild::writeFileBytes((root / "sector_objects" / "patrol.sct").string(), databuild::demoSectorFile());
  // The keys are given as hex numbers here, where the actors' text uses names. The first block
  // belongs to no object. The objects share their first word and zero coordinates, so they differ
  // by name, last number and indented lines; light and sun both carry the key 0x440950ed, and skip
  // has no lines at all.
  databuild::writeFileBytes((root / "sector_objects" / "kinds.sct").string(),
                            databuild::sectorFile(databuild::parseSectorText(
                                "properties\n  0xa971779d i32 5\nend\n"
                                "object x light 0 0 0 3\n  0x440950ed i32 2\nend\n"
                                "object x point 0 0 0 5\n  0xba4bef19 i32 1 2\nend\n"
                                "object x buoy 0 0 0 9\n  0x214e3ddf i32 1\nend\n"
                                "object x nav 0 0 0 21\n  0x7ceb526f i32 2 0 100 10\nend\n"
                                "object x belt 0 0 0 23\n  0xe2d9fd86 i32 3 10 1 100 0 0 0\nend\n"
                                "object x sun 0 0 0 24\n  0x440950ed i32 2\n  0x3915dcfd i32 6\nend\n"
                                "object x skip 0 0 0 31\nend\nobject x drop 0 0 0 17\n  0xdb9bfb6d i32 1 2 3\nend\n",
                                "kinds")));
  databuild::writeCapsSeeds(root);
  databuild::writePilotSeeds(root);
  databuild::writeViewerSeeds(root);
  databuild::writeCommSeeds(root);
  databuild::writeFormationSeeds(root);
  return 0;
}
