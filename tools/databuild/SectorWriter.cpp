/*
 * Turns sector text, or objects built in code, into the bytes of a FORM MED_. parseSectorText
 * splits the text into lines, finds the "end" of each section and passes the body to
 * assembleScript, so property lines have one parser; the result is a SectorSource of plain
 * records. sectorFile writes that through addObjectProperties and addSectorObjects, and
 * sectorObjectsBytes uses the latter for a lone FORM OBJS. Calls share no state. Errors leave as
 * DataBuildError, with source and line when they come from the text, without them when they come
 * from the builders.
 */
#include "databuild/SectorWriter.h"

#include <cstring>
#include <sstream>

#include "databuild/DataBuildError.h"
#include "engine/engine/Crc.h"

namespace databuild {

namespace {

// Least significant byte first, whatever the host's byte order: 0x11223344 is stored as 44 33 22
// 11.
void putWord(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(uint8_t(value >> shift));
}

// The kind property first, then the others as given.
void addObjectProperties(IffForm& form, int32_t kind, const std::vector<ScriptProperty>& properties) {
  IffForm& list = propertyList(form, kind);
  for (const ScriptProperty& property : properties) addProperty(list, property.key).raw(property.content);
}

// Cuts at the first ";" and then splits on whitespace, so a blank or comment-only line gives an
// empty vector. It serves the section headings and the search for "end"; property lines reach the
// assembler unsplit.
std::vector<std::string> words(std::string_view line) {
  const size_t comment = line.find(';');
  if (comment != std::string_view::npos) line = line.substr(0, comment);
  std::istringstream in{std::string(line)};
  std::vector<std::string> out;
  for (std::string word; in >> word;) out.push_back(word);
  return out;
}

[[noreturn]] void fail(const std::string& source, size_t line, const std::string& what) {
  throw DataBuildError(source + ":" + std::to_string(line) + ": " + what);
}

// strtof stops at the first character it cannot read, so the whole word counts as a number only if
// end reached its NUL: "1.5x" stops at the x and fails.
float realValue(const std::string& word, const std::string& source, size_t line) {
  char* end = nullptr;
  const float value = std::strtof(word.c_str(), &end);
  if (word.empty() || end == nullptr || *end != '\0') fail(source, line, "'" + word + "' is not a number");
  return value;
}

// Takes signed and unsigned 32-bit spellings, -2147483648 to 4294967295, and keeps the bits:
// 0xffffffff returns as -1, and a cast to uint32_t gives 0xffffffff back. Object ids written as
// 0x... depend on that round trip.
int32_t intValue(const std::string& word, const std::string& source, size_t line) {
  char* end = nullptr;
  const long long value = std::strtoll(word.c_str(), &end, 0);
  if (word.empty() || end == nullptr || *end != '\0' || value < INT32_MIN || value > UINT32_MAX)
    fail(source, line, "'" + word + "' is not an integer");
  return int32_t(uint32_t(value));
}

// The properties of lines [first, last) in the assembler's syntax; the
// assembler sees every other line empty, so its messages keep the lines.
std::vector<ScriptProperty> propertyLines(const std::vector<std::string_view>& lines, size_t first, size_t last,
                                          const std::string& source) {
  std::string text;
  for (size_t i = 0; i < lines.size() && i <= last; ++i) {
    if (i + 1 == first) {
      text += "properties";
    } else if (i >= first && i < last) {
      text += lines[i];
    } else if (i == last) {
      text += "end";
    }
    text += '\n';
  }
  return assembleScript(text, source).properties;
}

}  // namespace

// One call makes one property, with the values packed as consecutive 4-byte words; no values gives
// a property with empty content. Returning the object lets calls be chained, and the call order is
// the order in the file.
SectorObject& SectorObject::i32(uint32_t key, std::initializer_list<int32_t> values) {
  ScriptProperty property{key, {}};
  for (int32_t value : values) putWord(property.content, uint32_t(value));
  properties.push_back(std::move(property));
  return *this;
}

SectorObject& SectorObject::f32(uint32_t key, std::initializer_list<float> values) {
  ScriptProperty property{key, {}};
  for (float value : values) {
    uint32_t bits;
    // Copies the bit pattern rather than converting the value, so 1.0 is stored as 0x3f800000.
    std::memcpy(&bits, &value, sizeof bits);
    putWord(property.content, bits);
  }
  properties.push_back(std::move(property));
  return *this;
}

SectorObject& SectorObject::name(uint32_t key, std::string_view text) {
  // 31 characters is the limit because the 32-byte field must keep at least one of its zero bytes
  // as the terminator.
  if (text.size() >= kSectorNameSize)
    throw DataBuildError("the name '" + std::string(text) + "' has more than 31 characters");
  ScriptProperty property{key, std::vector<uint8_t>(kSectorNameSize, 0)};
  std::memcpy(property.content.data(), text.data(), text.size());
  properties.push_back(std::move(property));
  return *this;
}

SectorObject& SectorObject::text(uint32_t key, std::string_view text) {
  ScriptProperty property{key, std::vector<uint8_t>(text.begin(), text.end())};
  property.content.push_back(0);
  properties.push_back(std::move(property));
  return *this;
}

SectorObject sectorObject(std::string_view type, std::string_view name, float x, float y, float z, int32_t kind) {
  SectorObject object;
  object.type = std::string(type);
  // crcString takes a NUL-terminated string, which a string_view need not be, hence the temporary
  // copy.
  object.id = crcString(std::string(name).c_str());
  object.position[0] = x;
  object.position[1] = y;
  object.position[2] = z;
  object.kind = kind;
  return object;
}

void addSectorObjects(IffForm& parent, const std::vector<SectorObject>& objects) {
  IffForm& list = parent.form("OBJS");
  for (const SectorObject& object : objects) {
    // Checked here as well as in the parser, since objects built in code do not pass through
    // parseSectorText. The limit leaves room for the NUL in the 12-byte field.
    if (object.type.size() >= kSectorTypeSize)
      throw DataBuildError("the sector object type '" + object.type + "' has more than 11 characters");
    IffForm& form = list.form(object.formType);
    char type[kSectorTypeSize] = {};
    std::memcpy(type, object.type.data(), object.type.size());
    form.chunk("TYPE").raw(type, sizeof type);
    form.chunk("COMN").u32(object.id).f32(object.position[0]).f32(object.position[1]).f32(object.position[2]);
    addObjectProperties(form, object.kind, object.properties);
  }
}

std::vector<uint8_t> sectorObjectsBytes(const std::vector<SectorObject>& objects) {
  // The holder only gives addSectorObjects a parent; child 0 is the OBJS form, so "HOLD" does not
  // appear in the result.
  IffForm holder("HOLD");
  addSectorObjects(holder, objects);
  return holder.child(0).bytes();
}

std::vector<uint8_t> sectorFile(const SectorSource& source) {
  IffForm sector("MED_");
  // A sector's own list gets kind 0. hasProperties decides, not the vector, so an empty
  // "properties" section still writes a list with the kind in it.
  if (source.hasProperties) addObjectProperties(sector, 0, source.properties);
  if (!source.objects.empty()) addSectorObjects(sector, source.objects);
  return sector.bytes();
}

SectorSource parseSectorText(std::string_view text, const std::string& sourceName) {
  std::vector<std::string_view> lines;
  // "<=" keeps the piece after the final newline, so "a\n" gives "a" and an empty line, and empty
  // text gives one empty line. The views point into text, which outlives them here.
  for (size_t start = 0; start <= text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  SectorSource source;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::vector<std::string> head = words(lines[i]);
    if (head.empty()) continue;
    const size_t line = i + 1;
    // Searches for the line that holds just "end"; last stays at lines.size() when there is none,
    // which both branches test before they use the body.
    size_t last = i + 1;
    while (last < lines.size()) {
      const std::vector<std::string> body = words(lines[last]);
      if (body.size() == 1 && body[0] == "end") break;
      ++last;
    }
    if (head[0] == "properties" && head.size() == 1) {
      if (source.hasProperties) fail(sourceName, line, "a second properties section");
      if (last == lines.size()) fail(sourceName, line, "properties without end");
      source.hasProperties = true;
      source.properties = propertyLines(lines, i + 1, last, sourceName);
    } else if (head[0] == "object") {
      if (head.size() != 7) fail(sourceName, line, "object <type> <name> <x> <y> <z> <kind>");
      if (last == lines.size()) fail(sourceName, line, "object without end");
      SectorObject object;
      object.type = head[1];
      if (object.type.size() >= kSectorTypeSize) fail(sourceName, line, "a type has at most 11 characters");
      const std::string& name = head[2];
      object.id = name.rfind("0x", 0) == 0 ? uint32_t(intValue(name, sourceName, line)) : crcString(name.c_str());
      for (int k = 0; k < 3; ++k) object.position[k] = realValue(head[size_t(3 + k)], sourceName, line);
      object.kind = intValue(head[6], sourceName, line);
      object.properties = propertyLines(lines, i + 1, last, sourceName);
      source.objects.push_back(std::move(object));
    } else {
      fail(sourceName, line, "'" + head[0] + "': expected properties or object");
    }
    // Continues at the "end" line; the loop's ++i then steps past it, so body lines are not taken
    // for headings.
    i = last;
  }
  return source;
}

}  // namespace databuild
