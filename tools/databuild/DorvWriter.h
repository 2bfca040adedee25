// Developer scenes: the mission file (FT_MISSION, "mission\<name>.mis") that
// the option "dorvaneMission" names, whose contents a flight adds when it
// starts.
//
//     FORM DORV {
//       FORM PLYR { CHUNK APPR {appearance name of the player's ship} }  optional
//       FORM WRLD { CHUNK AMBL {float red, green, blue} }                 optional
//       FORM OBJS {                                                       optional
//         FORM OBJE { FORM OBJE {UID, POS, LIST, YPR, NAME, APPR} }      a plain object
//         FORM LGHT { FORM OBJE {...}, FORM LGHT {TYPE i32, COLR 3 floats} }  a light
//       }
//     }
//
// The scene objects are the scene-object factory's forms (Object::create):
// UID int32 id, POS 3 floats, LIST int32 world list, YPR 3 floats (radians),
// NAME and APPR texts. A scene may also be written as an IFF description
// (IffDescription.h); dorvFileFromText checks that it is one FORM DORV.
// Mistakes throw DataBuildError.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace databuild {

struct DorvObject {
  bool light = false;      // FORM LGHT (else a plain FORM OBJE)
  uint32_t id = 0;         // UID; 0 writes none (the object takes the next id)
  float position[3] = {};  // POS
  int32_t list = 0;        // LIST: the world list the object joins
  float ypr[3] = {};       // YPR
  std::string name;        // NAME; empty writes none
  std::string appearance;  // APPR; empty writes none
  int32_t lightKind = 0;   // TYPE of a light
  float colour[3] = {};    // COLR of a light
};

struct DorvSource {
  std::string playerAppearance;  // FORM PLYR; empty writes none
  bool ambient = false;          // FORM WRLD
  float ambientColour[3] = {};
  std::vector<DorvObject> objects;  // FORM OBJS when not empty
};

std::vector<uint8_t> dorvFile(const DorvSource& source);
// The file from an IFF description that must hold exactly one FORM DORV.
std::vector<uint8_t> dorvFileFromText(std::string_view text, const std::string& sourceName);
// "mission\<name>.mis": where the option's name (without extension) is found.
std::string dorvPath(const std::string& name);

}  // namespace databuild
