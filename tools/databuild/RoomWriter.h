// Room files (mission\<name>, read by the mission's room loader) and the
// hotspot forms that a room file or a mission's FORM ROOM holds:
//
//   room:     FORM MED_ {CHUNK BACK: the background's name with an extension
//             (the game opens gameflow\<name before the '.'>.iff),
//             FORM OBJS {hotspot}...}
//   hotspot:  FORM SPOT {CHUNK COMN {i32 id, i32 n, n x {f32 x, f32 y}},
//             FORM PLST {kind, properties}}
//
// Vertices are fractions of the screen's width and height. The hotspot's
// properties (PropertyWriter.h) are those present in the source: its label
// (an entry of the language section "Gameflow"), its four programs (script
// functions of the mission or series), its bitmap (a gameflow bitmap, default
// extension), the idle and hover animations, the fidget and the display
// values (frame rate, clickable flag, bitmap position). A hotspot without
// the display values cannot be clicked.
//
// The writer writes what it is given (tests build broken files with it):
// an absent background writes no BACK, a vertex count may be given that
// disagrees with the vertices.
//
// The text form, for the databuild program and the demo (';' comments):
//
//     background hangar.pcx
//     hotspot Door                  a hotspot: its id is the CRC of the name
//       vertices 0.1 0.2 0.3 0.2 0.3 0.5 0.1 0.5
//       label 2
//       click GoToBar               also: evaluate, hover, fidget
//       bitmap doorspot
//       animation 0 3 0 4 7 1       idle first last mode, hover first last mode
//       fidgetframes 8 11 2 5       first last mode delay (seconds)
//       display 8 1 120 200         frame rate, clickable, bitmap x, y
//
// Mistakes throw DataBuildError naming the source and line.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "databuild/IffWriter.h"

namespace databuild {

struct HotspotDisplay {
  int32_t frameRate = 0;
  int32_t clickable = 1;
  int32_t x = 0;
  int32_t y = 0;
};

struct HotspotSource {
  int32_t id = 0;
  int32_t kind = 0;  // the object kind (not read by the game)
  std::vector<std::array<float, 2>> vertices;
  // The count written in COMN; absent: the number of vertices.
  std::optional<int32_t> vertexCount;
  std::optional<int32_t> label;
  std::string click, evaluate, hover, fidget;  // empty: none
  std::string bitmap;                          // empty: none
  std::optional<std::array<int32_t, 6>> animation;
  std::optional<std::array<int32_t, 4>> fidgetFrames;
  std::optional<HotspotDisplay> display;
};

struct RoomSource {
  std::optional<std::string> background;
  std::vector<HotspotSource> hotspots;
};

// The id of a hotspot named so (the CRC of its name).
int32_t hotspotId(std::string_view name);

// Appends the hotspot's form to a FORM OBJS.
void addHotspot(IffForm& objects, const HotspotSource& hotspot);
// A whole FORM OBJS of hotspots (MissionSource::roomObjects).
std::vector<uint8_t> hotspotObjects(const std::vector<HotspotSource>& hotspots);
// FORM MED_; FORM OBJS only when there are hotspots.
std::vector<uint8_t> roomFile(const RoomSource& room);

RoomSource parseRoomText(std::string_view text, const std::string& sourceName);

}  // namespace databuild
