// SectorObjects: reading the flight objects of a sector (one FORM OBJS of a
// sector file or of a mission's FORM SCTR) up to their creation, which a
// factory does: the mission's sector loader makes the flight objects, the
// fuzz target and the tests record what would be made.
//
// Each object is a FORM of any type holding, in order, CHUNK TYPE (12 bytes,
// a NUL-terminated type name), CHUNK COMN (u32 id, f32 x, y, z) and FORM PLST
// (first FORM PROP the object kind, then the properties, CPropertyList).
// What the kind asks for:
//   1, 2, 4, 6, 7, 8   fatal "Object %s using old property list format\n"
//   31                 nothing (its properties are not read)
//   13, 14, 17, 18     nothing (its properties are read and dropped)
//   3, 5, 9, 10, 19 to 29  the factory's create
//   any other          fatal "Object %s currently using unsupported object
//                      type %i - tell qelvaro to fix it"
//
// The objects are untrusted data. Checked here before the factory sees an
// object: the blocks (a missing TYPE, COMN or PLST is fatal naming the file
// and the block), a type name that does not end inside its chunk, a COMN
// too short for its four values (the properties check their own chunks), an asteroid belt number
// outside 0 to 3 (kinds 5 and 23), an action sphere number outside the ten
// slots (StartNavPoint of the objects that join a sphere, the nav number of
// kind 21). Every fatal report names the file. read answers false when a
// fatal report returned (the fuzzer's reporter returns); nothing more is
// read then. Main thread only.
#pragma once

#include <cstdint>

class CPropertyList;
class Iff;

namespace SectorObjects {

constexpr int32_t kTypeSize = 12;
constexpr int32_t kNameSize = 32;
constexpr int32_t kBeltCount = 4;
constexpr int32_t kSphereSlots = 10;
constexpr int32_t kMaxLensFlare = 5;

// The kinds that make something.
enum Kind : int32_t {
  kLight = 3,
  kBeltControlPoint = 5,
  kJumpBuoy = 9,
  kTurretPlatform = 10,
  kOrientationOnly = 17,
  kPlayerShip = 19,
  kFighter = 20,
  kActionSphere = 21,
  kCargo = 22,
  kBelt = 23,
  kHeavenlyBody = 24,
  kScriptCamera = 25,
  kCapitalShip = 26,
  kPlanetoid = 27,
  kCapshipMissile = 28,
  kMultiShip = 29,
  kNothing = 31,
};

enum class KindAction { kOldFormat, kUnsupported, kSkip, kDrop, kCreate };
KindAction actionOf(int32_t kind);

// What an object's first blocks say.
struct Header {
  char type[kTypeSize + 1] = {};
  uint32_t id = 0;
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  int32_t kind = 0;
  // The text of the id (the mission's CRC names), or the id in hex.
  char name[64] = {};
};

class Factory {
 public:
  virtual ~Factory() = default;
  // One object of a kind that makes something; false to stop reading (a
  // fatal report returned).
  virtual bool create(const Header& header, const CPropertyList& properties) = 0;
};

// The FORM OBJS found from the position on (none: nothing happens, true).
// sourceName names the file in the reports.
bool read(Iff& iff, const char* sourceName, Factory& factory);

// The text of an id (the mission's CRC names), or the id in hex.
void nameOf(uint32_t id, char* text, int32_t room);

// The lens-flare colour set of a PROP_LensFlare value 1 to 5: its colour and
// its four sprite materials (null for 0 and for values outside 1 to 5).
struct FlareSet {
  uint8_t red;
  uint8_t green;
  uint8_t blue;
  uint32_t firstMaterial;
};
const FlareSet* flareSet(int32_t value);

}  // namespace SectorObjects
