/*
 * Turns campaign text into series, mission and disc layout files. The parse functions separate
 * directives from script text and fill a source structure; the file functions assemble that
 * script, check names and limits, and lay out the IFF forms. The script passes through with its
 * line numbers intact, so an assembler message still points at the right line of the original
 * text. Mistakes are thrown as DataBuildError and no partial file is returned.
 */
#include "databuild/CampaignWriter.h"

#include <cstring>
#include <memory>
#include <sstream>

#include "databuild/DataBuildError.h"
#include "databuild/IffWriter.h"
#include "databuild/ScriptAssembler.h"

namespace databuild {

namespace {

[[noreturn]] void fail(const std::string& source, size_t line, const std::string& what) {
  throw DataBuildError(source + ":" + std::to_string(line) + ": " + what);
}

std::vector<std::string> words(std::string_view line) {
  // The first semicolon ends the line wherever it stands, so "room hangar.rm ; bay" gives two
  // words. Splitting on whitespace also drops the carriage return of a CRLF line, and means that a
  // name can hold neither spaces nor semicolons.
  const size_t comment = line.find(';');
  if (comment != std::string_view::npos) line = line.substr(0, comment);
  std::istringstream in{std::string(line)};
  std::vector<std::string> out;
  for (std::string word; in >> word;) out.push_back(word);
  return out;
}

// Splits the directives (outside the assembler's sections) from the
// assembler's text, which keeps its line numbers (directive lines become
// empty).
struct Directive {
  size_t line;
  std::vector<std::string> words;
};

std::string splitDirectives(std::string_view text, const std::vector<std::string>& names,
                            std::vector<Directive>& directives) {
  std::string rest;
  bool inSection = false;
  size_t line = 0;
  size_t start = 0;
  // The test includes start == size so that the text after the last newline counts as a line, even
  // when empty: "a\n" gives two lines. A last line without a newline sets start to size + 1, which
  // ends the loop.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    ++line;
    const std::string_view content = text.substr(start, end - start);
    start = end + 1;
    const std::vector<std::string> lineWords = words(content);
    bool directive = false;
    if (!lineWords.empty()) {
      const std::string& first = lineWords[0];
      // Within a section a line that starts with a directive's name still belongs to the
      // assembler. Only "end" alone on its line closes the section.
      if (inSection) {
        if (first == "end" && lineWords.size() == 1) inSection = false;
      } else if (first == "function" || first == "flags" || first == "crcs" || first == "properties") {
        // The opening line is not a directive either, so it reaches the assembler with the rest of
        // the section.
        inSection = true;
      } else {
        for (const std::string& name : names) directive = directive || first == name;
      }
    }
    if (directive) {
      directives.push_back({line, lineWords});
    } else {
      rest.append(content);
    }
    rest.push_back('\n');
  }
  return rest;
}

void nameField(IffChunk& chunk, const std::string& name, const std::string& what) {
  // A name of 31 characters leaves one zero byte in the 32-byte field, so the field always ends in
  // zero. "SeriesMain" takes 10 bytes and 22 zeros follow.
  if (name.empty() || name.size() >= kCampaignNameSize)
    throw DataBuildError(what + " '" + name + "' must have 1 to 31 characters");
  char field[kCampaignNameSize] = {};
  std::memcpy(field, name.data(), name.size());
  chunk.raw(field, sizeof field);
}

// Both campaign programs need at least one function, and neither file has a chunk for properties,
// so they are refused here rather than dropped.
ScriptAssembly assemble(const std::string& script, const std::string& sourceName) {
  ScriptAssembly assembly = assembleScript(script, sourceName);
  if (assembly.func.empty()) throw DataBuildError(sourceName + ": no function");
  if (assembly.hasProperties) throw DataBuildError(sourceName + ": properties have no place here");
  return assembly;
}

// A block built elsewhere, written as given; its header must agree with
// its size.
class RawBlock : public IffBlock {
 public:
  // The base class is built before the body can check the size, so a block too short to hold a tag
  // gets a placeholder instead of a read past its end. The body then throws.
  RawBlock(const std::vector<uint8_t>& block, const std::string& what)
      : IffBlock(block.size() >= kIffHeaderSize ? std::string_view(reinterpret_cast<const char*>(block.data()), 4)
                                                : std::string_view("????")),
        block_(block) {
    if (block.size() < kIffHeaderSize) throw DataBuildError(what + ": block shorter than its header");
    // IFF lengths are big-endian: the bytes 0, 0, 1, 2 give 258.
    length_ = uint32_t(block[4]) << 24 | uint32_t(block[5]) << 16 | uint32_t(block[6]) << 8 | block[7];
    // The length leaves out the pad byte that follows odd data: a length of 5 needs the header, 5
    // bytes and 1 more, while a length of 6 needs no pad.
    if (block.size() != kIffHeaderSize + length_ + (length_ & 1))
      throw DataBuildError(what + ": block size disagrees with its header");
  }
  uint32_t length() const override { return length_; }

 protected:
  void appendData(std::vector<uint8_t>& out) const override {
    // Only the data is copied; the block's own header and any pad byte stay behind.
    out.insert(out.end(), block_.begin() + kIffHeaderSize, block_.begin() + kIffHeaderSize + length_);
  }

 private:
  std::vector<uint8_t> block_;
  uint32_t length_ = 0;
};

void addObjects(IffForm& form, const std::vector<std::vector<uint8_t>>& objects, size_t index,
                const std::string& what) {
  if (index < objects.size() && !objects[index].empty())
    form.add(std::make_unique<RawBlock>(objects[index], what));
}

void checkFileName(const std::string& name, size_t limit, const std::string& what) {
  // The name is written as a string, and a NUL inside it would end it early for a reader.
  if (name.empty() || name.size() > limit || name.find('\0') != std::string::npos)
    throw DataBuildError(what + " '" + name + "' must have 1 to " + std::to_string(limit) + " characters");
}

}  // namespace

std::vector<uint8_t> seriesFile(const SeriesSource& source, const std::string& sourceName) {
  const ScriptAssembly assembly = assemble(source.script, sourceName);
  if (source.missions.size() > kMaxSeriesMissions) throw DataBuildError(sourceName + ": more than 100 missions");
  // This form comes first and is written even when the script has no CRC names. A mission file
  // puts it last and leaves it out when there are none.
  IffForm editor("EDTR");
  if (assembly.hasCrcs) editor.chunk("CRCS").raw(assembly.crcs);
  IffForm series("SERS");
  nameField(series.form("PLST").form("PROP").chunk("NAME"), source.program, sourceName + ": the series program");
  if (assembly.hasFlags) series.chunk("FLGS").raw(assembly.flags);
  series.chunk("FUNC").raw(assembly.func);
  IffChunk& files = series.chunk("FILE");
  // The count and the names come from the same list, so they agree.
  files.u32(uint32_t(source.missions.size()));
  for (const std::string& mission : source.missions) {
    checkFileName(mission, kMaxMissionFileName, sourceName + ": mission");
    files.str(mission);
  }
  std::vector<uint8_t> bytes = editor.bytes();
  const std::vector<uint8_t> second = series.bytes();
  // The file is two root forms one after the other, with no form around them.
  bytes.insert(bytes.end(), second.begin(), second.end());
  return bytes;
}

std::vector<uint8_t> missionFile(const MissionSource& source, const std::string& sourceName) {
  const ScriptAssembly assembly = assemble(source.script, sourceName);
  if (source.rooms.size() > kMaxRoomsOrSectors || source.sectors.size() > kMaxRoomsOrSectors)
    throw DataBuildError(sourceName + ": at most five rooms and five sectors");
  IffForm mission("MISN");
  IffForm& properties = mission.form("PLST");
  std::string kindTag(4, '\0');
  // The tag is the key's four bytes, lowest first: 0x56a0f92f gives 2f f9 a0 56. It is not
  // printable text, so it is built byte by byte.
  for (int i = 0; i < 4; ++i) kindTag[size_t(i)] = char(kObjectKindKey >> (8 * i));
  properties.form("PROP").chunk(kindTag).i32(0);
  nameField(properties.form("PROP").chunk("NAME"), source.program, sourceName + ": the entry function");
  if (assembly.hasFlags) mission.chunk("FLGS").raw(assembly.flags);
  mission.chunk("FUNC").raw(assembly.func);
  for (size_t i = 0; i < source.rooms.size(); ++i) {
    // The limit is 31 characters, the same as for a program name, although this chunk holds a
    // string and not a fixed field.
    checkFileName(source.rooms[i], kCampaignNameSize - 1, sourceName + ": room");
    IffForm& room = mission.form("ROOM");
    room.chunk("ID__").str(source.rooms[i]);
    addObjects(room, source.roomObjects, i, sourceName + ": room objects");
  }
  for (size_t i = 0; i < source.sectors.size(); ++i) {
    checkFileName(source.sectors[i], kCampaignNameSize - 1, sourceName + ": sector");
    IffForm& sector = mission.form("SCTR");
    sector.chunk("ID__").str(source.sectors[i]);
    addObjects(sector, source.sectorObjects, i, sourceName + ": sector objects");
  }
  std::vector<uint8_t> bytes = mission.bytes();
  if (assembly.hasCrcs) {
    IffForm editor("EDTR");
    editor.chunk("CRCS").raw(assembly.crcs);
    const std::vector<uint8_t> names = editor.bytes();
    bytes.insert(bytes.end(), names.begin(), names.end());
  }
  return bytes;
}

std::vector<uint8_t> discLayoutFile(const std::vector<DiscLayoutEntry>& entries) {
  if (entries.size() > kDiscLayoutEntries) throw DataBuildError("the disc layout has at most 54 entries");
  IffForm layout("LOUT");
  layout.chunk("VERI").u32(1);
  IffChunk& list = layout.chunk("LIST");
  for (size_t i = 0; i < kDiscLayoutEntries; ++i) {
    const DiscLayoutEntry entry = i < entries.size() ? entries[i] : DiscLayoutEntry{};
    if (entry.disc < 1 || entry.disc > 3) throw DataBuildError("disc layout entry " + std::to_string(i) + ": no disc " +
                                                              std::to_string(entry.disc));
    // The first field is the position counted from 0, so the order of the list decides the
    // numbers: the third entry given is written as 2. With two entries given, records 2 to 53 are
    // the fillers.
    list.i32(int32_t(i)).i32(entry.disc).str(entry.mission).str(entry.second);
  }
  return layout.bytes();
}

SeriesSource parseSeriesText(std::string_view text, const std::string& sourceName) {
  std::vector<Directive> directives;
  SeriesSource source;
  // Only these words count as directives here. A "room" line in a series text is left in the
  // script for the assembler to deal with.
  source.script = splitDirectives(text, {"program", "mission"}, directives);
  for (const Directive& d : directives) {
    // The directive itself is one of the two words.
    if (d.words.size() != 2) fail(sourceName, d.line, d.words[0] + " takes one name");
    if (d.words[0] == "program") {
      if (!source.program.empty()) fail(sourceName, d.line, "a second program");
      source.program = d.words[1];
    } else {
      // Can only be "mission", since splitDirectives was given just two names. A third name there
      // needs its own branch here.
      source.missions.push_back(d.words[1]);
    }
  }
  if (source.program.empty()) throw DataBuildError(sourceName + ": no program");
  return source;
}

MissionSource parseMissionText(std::string_view text, const std::string& sourceName) {
  std::vector<Directive> directives;
  MissionSource source;
  // The number of rooms and sectors is not limited at this point; missionFile does that.
  source.script = splitDirectives(text, {"program", "room", "sector"}, directives);
  for (const Directive& d : directives) {
    if (d.words.size() != 2) fail(sourceName, d.line, d.words[0] + " takes one name");
    if (d.words[0] == "program") {
      if (!source.program.empty()) fail(sourceName, d.line, "a second program");
      source.program = d.words[1];
    } else if (d.words[0] == "room") {
      source.rooms.push_back(d.words[1]);
    } else {
      source.sectors.push_back(d.words[1]);
    }
  }
  if (source.program.empty()) throw DataBuildError(sourceName + ": no program");
  return source;
}

std::vector<DiscLayoutEntry> parseDiscLayoutText(std::string_view text, const std::string& sourceName) {
  std::vector<DiscLayoutEntry> entries;
  size_t line = 0;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    ++line;
    const std::vector<std::string> lineWords = words(text.substr(start, end - start));
    start = end + 1;
    // Blank and comment lines count towards the line number but make no entry.
    if (lineWords.empty()) continue;
    if (lineWords.size() < 2 || lineWords.size() > 3) fail(sourceName, line, "<disc> <mission> [<second>]");
    DiscLayoutEntry entry;
    // Testing the length first refuses "10" or "2x", so the subtraction below yields 1, 2 or 3.
    if (lineWords[0].size() != 1 || lineWords[0][0] < '1' || lineWords[0][0] > '3')
      fail(sourceName, line, "the disc is 1, 2 or 3");
    entry.disc = lineWords[0][0] - '0';
    entry.mission = lineWords[1];
    if (lineWords.size() == 3) entry.second = lineWords[2];
    entries.push_back(entry);
  }
  // discLayoutFile has the same limit, but only here can the message name the source.
  if (entries.size() > kDiscLayoutEntries) throw DataBuildError(sourceName + ": more than 54 entries");
  return entries;
}

}  // namespace databuild
