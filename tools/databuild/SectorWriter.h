// Sector files (mission\<name>, FORM MED_) and the sector objects they and
// the mission files hold.
//
//   sector:  FORM MED_ {FORM PLST {PROP {kind: i32 0}, PROP...}?, FORM OBJS?}
//   objects: FORM OBJS {FORM <form type> {TYPE: 12-byte NUL-padded type
//            name, COMN {u32 id, f32 x, f32 y, f32 z}, FORM PLST {PROP {kind:
//            i32}, PROP...}}...}
//
// The writer writes what it is given: properties are ScriptProperty records
// (a key and the chunk's bytes; ScriptAssembler.h), so a test can write any
// value, also the broken ones; SectorObject's helpers make the usual shapes,
// and the property lists are written by PropertyWriter.
//
// Text form (for the databuild program and the demo): ";" starts a comment.
//
//     properties                    the sector's PLST (after its kind); one
//         0xa971779d i32 3          property a line in the script assembler's
//     end                           syntax (key, then i32/f32/text32/text)
//     object escort player 0 40 -500 19
//         0x164a8982 text32 Fight   an object: TYPE, name (its CRC is the id;
//     end                           0x... gives the id itself), x y z, kind,
//                                   then its properties up to "end"
//
// Without a "properties" section the sector has no FORM PLST; without
// objects it has no FORM OBJS. Mistakes throw DataBuildError naming the
// source and line.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "databuild/IffWriter.h"
#include "databuild/PropertyWriter.h"
#include "databuild/ScriptAssembler.h"

namespace databuild {

constexpr size_t kSectorTypeSize = 12;
constexpr size_t kSectorNameSize = 32;

struct SectorObject {
  std::string formType = "OBJ_";
  std::string type;   // TYPE: at most 11 characters
  uint32_t id = 0;    // COMN: the CRC of the object's name
  float position[3] = {};
  int32_t kind = 0;   // the PLST's first property
  std::vector<ScriptProperty> properties;

  // Appending properties (keys: PropertyWriter.h, databuild::property).
  SectorObject& i32(uint32_t key, std::initializer_list<int32_t> values);
  SectorObject& f32(uint32_t key, std::initializer_list<float> values);
  // A NUL-padded 32-byte name field (throws when longer than 31 characters).
  SectorObject& name(uint32_t key, std::string_view text);
  // The chunk is the text and its NUL (the comm set, the wing).
  SectorObject& text(uint32_t key, std::string_view text);
};

// An object of that type, name (its CRC is the id), position and kind.
SectorObject sectorObject(std::string_view type, std::string_view name, float x, float y, float z, int32_t kind);

struct SectorSource {
  bool hasProperties = false;
  std::vector<ScriptProperty> properties;  // after the kind property
  std::vector<SectorObject> objects;
};

// FORM OBJS of the objects (also for the mission's FORM SCTR blocks).
void addSectorObjects(IffForm& parent, const std::vector<SectorObject>& objects);
// The same FORM OBJS as bytes (CampaignWriter's per-sector objects).
std::vector<uint8_t> sectorObjectsBytes(const std::vector<SectorObject>& objects);
// A whole sector file.
std::vector<uint8_t> sectorFile(const SectorSource& source);

SectorSource parseSectorText(std::string_view text, const std::string& sourceName);

}  // namespace databuild
