/*
 * Parses a line-based room description into a RoomSource and serialises rooms and their hotspots
 * as IFF. parseRoomText reads one keyword a line and keeps the last hotspot open, so property
 * lines apply to the hotspot named above them. roomFile and hotspotObjects both write hotspots
 * through addHotspot, which uses the property writers for all but the shape. Parse errors are
 * thrown as DataBuildError with the source name and line.
 */
#include "databuild/RoomWriter.h"

#include <sstream>

#include "databuild/DataBuildError.h"
#include "databuild/PropertyWriter.h"
#include "engine/engine/Crc.h"

namespace databuild {

namespace {

// An empty function name means the hotspot has no such program, and the property is left out
// rather than written blank.
void programProperty(IffForm& list, uint32_t key, const std::string& function) {
  if (!function.empty()) nameProperty(list, key, function);
}

[[noreturn]] void fail(const std::string& source, size_t line, const std::string& what) {
  throw DataBuildError(source + ":" + std::to_string(line) + ": " + what);
}

// Converts a whole word or fails with its position. Hexadecimal is read as 32 unsigned bits and
// then reinterpreted as signed, so 0xffffffff gives -1; reading it straight into an int32_t would
// overflow. A bare "0x" is too short for that branch and fails as decimal.
template <typename T>
T number(const std::string& word, const std::string& source, size_t line) {
  std::istringstream in(word);
  T value{};
  if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
    uint32_t bits = 0;
    in.str(word.substr(2));
    in >> std::hex >> bits;
    value = T(int32_t(bits));
  } else {
    in >> value;
  }
  // The word must be used up as well as parsed: for an integer, "12x" and "1.5" both stop early,
  // leave the stream short of its end and are refused.
  if (in.fail() || !in.eof()) fail(source, line, "'" + word + "' is not a number");
  return value;
}

}  // namespace

// The id is the checksum of the name, so renaming a hotspot changes its id. The copy into a string
// supplies the terminating NUL that a string_view need not have.
int32_t hotspotId(std::string_view name) { return int32_t(crcString(std::string(name).c_str())); }

void addHotspot(IffForm& objects, const HotspotSource& hotspot) {
  IffForm& form = objects.form("SPOT");
  IffChunk& common = form.chunk("COMN");
  common.i32(hotspot.id);
  // A given vertexCount overrides the true number, while the loop below still writes the vertices
  // that exist; the two can differ on purpose.
  common.i32(hotspot.vertexCount ? *hotspot.vertexCount : int32_t(hotspot.vertices.size()));
  for (const auto& vertex : hotspot.vertices) common.f32(vertex[0]).f32(vertex[1]);
  // Must come before the properties below, since it creates the list they are added to and puts
  // the kind first.
  IffForm& list = propertyList(form, hotspot.kind);
  if (hotspot.label) intProperty(list, property::kDescHotspot, {*hotspot.label});
  programProperty(list, property::kHotspotClick, hotspot.click);
  programProperty(list, property::kHotspotEvaluate, hotspot.evaluate);
  programProperty(list, property::kHotspotHover, hotspot.hover);
  programProperty(list, property::kHotspotFidget, hotspot.fidget);
  if (!hotspot.bitmap.empty()) textProperty(list, property::kHotspotBitmap, hotspot.bitmap);
  if (hotspot.animation)
    intProperty(list, property::kHotspotAnimation, {hotspot.animation->begin(), hotspot.animation->end()});
  if (hotspot.fidgetFrames)
    intProperty(list, property::kHotspotFidgetTimes, {hotspot.fidgetFrames->begin(), hotspot.fidgetFrames->end()});
  if (hotspot.display) {
    const HotspotDisplay& display = *hotspot.display;
    intProperty(list, property::kHotspotDisplay, {display.frameRate, display.clickable, display.x, display.y});
  }
}

std::vector<uint8_t> hotspotObjects(const std::vector<HotspotSource>& hotspots) {
  IffForm objects("OBJS");
  for (const HotspotSource& hotspot : hotspots) addHotspot(objects, hotspot);
  return objects.bytes();
}

std::vector<uint8_t> roomFile(const RoomSource& room) {
  IffForm media("MED_");
  if (room.background) media.chunk("BACK").str(*room.background);
  // A room without hotspots gets no OBJS form, whereas hotspotObjects writes an empty one for an
  // empty list.
  if (!room.hotspots.empty()) {
    IffForm& objects = media.form("OBJS");
    for (const HotspotSource& hotspot : room.hotspots) addHotspot(objects, hotspot);
  }
  return media.bytes();
}

RoomSource parseRoomText(std::string_view text, const std::string& sourceName) {
  RoomSource room;
  std::istringstream lines{std::string(text)};
  size_t lineNumber = 0;
  for (std::string line; std::getline(lines, line);) {
    ++lineNumber;
    // A semicolon starts a comment anywhere in the line, so no value can contain one. Lines left
    // blank are skipped but still counted, which keeps error positions true to the text.
    const size_t comment = line.find(';');
    if (comment != std::string::npos) line.resize(comment);
    std::istringstream in(line);
    std::vector<std::string> words;
    // Words are split at white space and there is no quoting, so names and paths cannot contain
    // spaces.
    for (std::string word; in >> word;) words.push_back(word);
    if (words.empty()) continue;
    const std::string& key = words[0];
    // The count leaves out the keyword: "display 8 1 120 200" is five words and passes expect(4).
    const auto expect = [&](size_t count) {
      if (words.size() != count + 1)
        fail(sourceName, lineNumber, "'" + key + "' takes " + std::to_string(count) + " values");
    };
    const auto ints = [&](size_t count) {
      expect(count);
      std::vector<int32_t> values;
      for (size_t i = 1; i <= count; ++i) values.push_back(number<int32_t>(words[i], sourceName, lineNumber));
      return values;
    };
    // Handled ahead of the hotspot check, so it may stand anywhere in the text; a later background
    // replaces an earlier one.
    if (key == "background") {
      expect(1);
      room.background = words[1];
      continue;
    }
    if (key == "hotspot") {
      expect(1);
      room.hotspots.emplace_back();
      room.hotspots.back().id = hotspotId(words[1]);
      continue;
    }
    // From here on each keyword needs an open hotspot; without this check back() would be called
    // on an empty vector.
    if (room.hotspots.empty()) fail(sourceName, lineNumber, "'" + key + "' outside a hotspot");
    // Fetched anew for each line, because adding a hotspot can move the vector's elements and
    // leave an older reference dangling.
    HotspotSource& hotspot = room.hotspots.back();
    if (key == "vertices") {
      // The keyword counts as a word, so a valid line has an odd number of them: "vertices 10 20
      // 30 40" is five words and two pairs.
      if (words.size() < 2 || words.size() % 2 == 0) fail(sourceName, lineNumber, "vertices come in x y pairs");
      // Vertices are appended, so a long outline can be spread over several lines; the other
      // hotspot keywords overwrite their earlier value.
      for (size_t i = 1; i + 1 < words.size(); i += 2)
        hotspot.vertices.push_back({number<float>(words[i], sourceName, lineNumber),
                                    number<float>(words[i + 1], sourceName, lineNumber)});
    } else if (key == "label") {
      hotspot.label = ints(1)[0];
    } else if (key == "click" || key == "evaluate" || key == "hover" || key == "fidget") {
      expect(1);
      std::string& function = key == "click"      ? hotspot.click
                              : key == "evaluate" ? hotspot.evaluate
                              : key == "hover"    ? hotspot.hover
                                                  : hotspot.fidget;
      // The length is not checked here: a name of 32 or more characters parses and throws later,
      // when nameProperty writes it.
      function = words[1];
    } else if (key == "bitmap") {
      expect(1);
      hotspot.bitmap = words[1];
    } else if (key == "animation") {
      const std::vector<int32_t> values = ints(6);
      hotspot.animation = std::array<int32_t, 6>{values[0], values[1], values[2], values[3], values[4], values[5]};
    } else if (key == "fidgetframes") {
      const std::vector<int32_t> values = ints(4);
      hotspot.fidgetFrames = std::array<int32_t, 4>{values[0], values[1], values[2], values[3]};
    } else if (key == "display") {
      const std::vector<int32_t> values = ints(4);
      hotspot.display = HotspotDisplay{values[0], values[1], values[2], values[3]};
    } else {
      fail(sourceName, lineNumber, "unknown word '" + key + "'");
    }
  }
  return room;
}

}  // namespace databuild
