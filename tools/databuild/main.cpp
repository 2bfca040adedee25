// databuild: the only maker of the game's data files.
//
//     databuild demo <outdir>
//         writes the demo data set (see DemoData.h)
//     databuild tre <out.tre> [--compress] <name>=<file>...
//         an archive of the given files; <name> is the path the game asks
//         for, e.g. game\test.iff ("/" is taken as "\")
//     databuild iff <description-file> <out>
//         an IFF file from a text description (format: IffDescription.cpp)
//     databuild menu <description-file> <out.iff>
//         a menu file (FORM ELEM) from its readable description (format:
//         MenuDescription.h); "picture" names the demo menu's pictures
//     databuild script <in.txt> <out.iff>
//         script functions, flags, CRC names and properties from their
//         readable text (format: ScriptAssembler.h)
//     databuild series|mission|cdlayout <in.txt> <out>
//         a series file, a mission file or the disc layout from its text
//         (formats: CampaignWriter.h)
//     databuild sector <in.txt> <out>
//         a sector file from its text (format: SectorWriter.h)
//     databuild room <in.txt> <out>
//         a room file from its text (format: RoomWriter.h)
//
// Errors print one line to stderr and exit with status 1; wrong usage
// prints the usage and exits with status 2.
#include <cstdio>
#include <string>
#include <vector>

#include "databuild/CampaignWriter.h"
#include "databuild/DataBuildError.h"
#include "databuild/DemoData.h"
#include "databuild/FileBytes.h"
#include "databuild/IffDescription.h"
#include "databuild/SectorWriter.h"
#include "databuild/RoomWriter.h"
#include "databuild/DemoMenus.h"
#include "databuild/MenuDescription.h"
#include "databuild/ScriptAssembler.h"
#include "databuild/TreWriter.h"

namespace {

constexpr int kExitError = 1;
constexpr int kExitUsage = 2;

int usage() {
  std::fputs(
      "usage: databuild demo <outdir>\n"
      "       databuild tre <out.tre> [--compress] <name>=<file>...\n"
      "       databuild iff <description-file> <out>\n"
      "       databuild menu <description-file> <out.iff>\n"
      "       databuild script <in.txt> <out.iff>\n"
      "       databuild series|mission|cdlayout|sector|room <in.txt> <out>\n",
      stderr);
  return kExitUsage;
}

int buildTre(const std::vector<std::string>& args) {
  if (args.empty()) return usage();
  const std::string& out = args[0];
  size_t next = 1;
  bool compress = false;
  if (next < args.size() && args[next] == "--compress") {
    compress = true;
    ++next;
  }
  databuild::TreWriter tre(compress);
  for (; next < args.size(); ++next) {
    const std::string& arg = args[next];
    const size_t equals = arg.find('=');
    if (equals == std::string::npos || equals == 0 || equals + 1 == arg.size())
      throw databuild::DataBuildError("'" + arg + "' is not <name>=<file>");
    tre.add(arg.substr(0, equals), databuild::readFileBytes(arg.substr(equals + 1)));
  }
  tre.write(out);
  return 0;
}

int buildIff(const std::vector<std::string>& args) {
  if (args.size() != 2) return usage();
  const std::vector<uint8_t> text = databuild::readFileBytes(args[0]);
  const std::string_view view(reinterpret_cast<const char*>(text.data()), text.size());
  databuild::writeFileBytes(args[1], databuild::buildIffFromDescription(view, args[0]));
  return 0;
}

int buildMenu(const std::vector<std::string>& args) {
  if (args.size() != 2) return usage();
  const std::vector<uint8_t> text = databuild::readFileBytes(args[0]);
  const std::string_view view(reinterpret_cast<const char*>(text.data()), text.size());
  databuild::writeFileBytes(args[1],
                            databuild::buildMenuFromDescription(view, args[0], databuild::demoMenuPictures()));
  return 0;
}

int buildScript(const std::vector<std::string>& args) {
  if (args.size() != 2) return usage();
  const std::vector<uint8_t> text = databuild::readFileBytes(args[0]);
  const std::string_view view(reinterpret_cast<const char*>(text.data()), text.size());
  databuild::writeFileBytes(args[1], databuild::scriptFile(databuild::assembleScript(view, args[0])));
  return 0;
}

int buildCampaignFile(const std::string& kind, const std::vector<std::string>& args) {
  if (args.size() != 2) return usage();
  const std::vector<uint8_t> text = databuild::readFileBytes(args[0]);
  const std::string_view view(reinterpret_cast<const char*>(text.data()), text.size());
  std::vector<uint8_t> bytes;
  if (kind == "series") {
    bytes = databuild::seriesFile(databuild::parseSeriesText(view, args[0]), args[0]);
  } else if (kind == "mission") {
    bytes = databuild::missionFile(databuild::parseMissionText(view, args[0]), args[0]);
  } else if (kind == "sector") {
    bytes = databuild::sectorFile(databuild::parseSectorText(view, args[0]));
  } else if (kind == "room") {
    bytes = databuild::roomFile(databuild::parseRoomText(view, args[0]));
  } else {
    bytes = databuild::discLayoutFile(databuild::parseDiscLayoutText(view, args[0]));
  }
  databuild::writeFileBytes(args[1], bytes);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string command = argv[1];
  const std::vector<std::string> args(argv + 2, argv + argc);
  try {
    if (command == "demo") {
      if (args.size() != 1) return usage();
      databuild::writeDemoData(args[0]);
      return 0;
    }
    if (command == "tre") return buildTre(args);
    if (command == "iff") return buildIff(args);
    if (command == "menu") return buildMenu(args);
    if (command == "script") return buildScript(args);
    if (command == "series" || command == "mission" || command == "cdlayout" || command == "sector" ||
        command == "room")
      return buildCampaignFile(command, args);
    return usage();
  } catch (const databuild::DataBuildError& error) {
    std::fprintf(stderr, "databuild %s: %s\n", command.c_str(), error.what());
    return kExitError;
  }
}
