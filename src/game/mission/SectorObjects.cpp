/*
 * Walks the objects of one FORM OBJS and passes those of a creating kind to the factory. Reader
 * takes the blocks of each object in file order into a Header, asks actionOf what the kind calls
 * for, and has checkValues test the numbers later used as table slots before create sees them. The
 * first failure ends the whole walk with false and leaves the Iff inside the forms it had entered,
 * so the caller should not read on from there.
 */
#include "game/mission/SectorObjects.h"

#include <cstdio>
#include <cstring>

#include "engine/engine/Iff.h"
#include "engine/engine/Reporters.h"
#include "game/mission/CMcp.h"
#include "game/mission/CPropertyList.h"

namespace SectorObjects {

namespace {

constexpr uint32_t kFormObjects = iffTag("OBJS");
constexpr uint32_t kFormPropertyList = iffTag("PLST");
constexpr uint32_t kFormProperty = iffTag("PROP");
constexpr uint32_t kChunkType = iffTag("TYPE");
constexpr uint32_t kChunkCommon = iffTag("COMN");
// The u32 id and three f32 coordinates: 4 + 3 * 4 = 16 bytes.
constexpr int32_t kCommonSize = 16;

// Ordered by property value, not by material number: value 2 takes the second row, blue with first
// material 808.
constexpr FlareSet kFlareSets[kMaxLensFlare] = {
    {255, 0, 0, 800}, {0, 0, 255, 808}, {0, 255, 0, 804}, {255, 255, 255, 824}, {255, 255, 0, 820}};

// Keeps a null source name from reaching a %s in the reports, which would be undefined behaviour.
const char* printable(const char* text) { return text != nullptr ? text : "(null)"; }

// The kinds whose object joins the action sphere StartNavPoint names.
bool joinsSphere(int32_t kind) {
  switch (kind) {
    case kJumpBuoy:
    case kTurretPlatform:
    case kFighter:
    case kCargo:
    case kCapitalShip:
    case kCapshipMissile:
    case kMultiShip:
      return true;
    default:
      return false;
  }
}

// Keeps references and the name pointer without copying, so all of them must outlive the reader.
class Reader {
 public:
  Reader(Iff& iff, const char* sourceName, Factory& factory) : iff(iff), source(printable(sourceName)), factory(factory) {}

  bool readAll() {
    if (!iff.seek(kFormObjects, Iff::kFormOnly | Iff::kEnter)) return true;
    while (!iff.atEndOfForm()) {
      if (!iff.enterForm()) return broken("an object that is not a FORM");
      if (!readObject()) return false;
      iff.exitForm();
    }
    iff.exitForm();
    return true;
  }

 private:
  bool broken(const char* what) {
    char location[128];
    Fatal("CMission::loadSectorObjects (%s) - %s (at %s)", source, what,
          iff.describeLocation(location, sizeof(location)));
    return false;
  }

  bool readObject() {
    Header header;
    if (!iff.seek(kChunkType, Iff::kChunkOnly | Iff::kEnter)) return broken("missing CHUNK TYPE");
    // Reads at most 12 bytes into a zeroed array of 13, so a longer chunk cannot overrun it.
    const int32_t typeBytes = iff.getChunkLength() < kTypeSize ? iff.getChunkLength() : kTypeSize;
    if (typeBytes > 0) iff.readBytes(typeBytes, header.type);
    // strnlen answers its limit when it finds no NUL, so equality means an unterminated name. Six
    // bytes holding five letters and a NUL give 5 and pass; twelve letters give 12 and are
    // refused, as is an empty chunk.
    if (typeBytes <= 0 || strnlen(header.type, size_t(typeBytes)) == size_t(typeBytes))
      return broken("the type name does not end inside CHUNK TYPE");
    iff.exitChunk();

    if (!iff.seek(kChunkCommon, Iff::kChunkOnly | Iff::kEnter)) return broken("missing CHUNK COMN");
    if (iff.getChunkLength() < kCommonSize) return broken("CHUNK COMN is too short");
    header.id = iff.readUint32();
    header.x = iff.readFloat();
    header.y = iff.readFloat();
    header.z = iff.readFloat();
    iff.exitChunk();
    // Done before the property list is opened, so that the later reports can name the object.
    nameOf(header.id, header.name, int32_t(sizeof(header.name)));

    if (!iff.seek(kFormPropertyList, Iff::kFormOnly | Iff::kEnter)) return broken("missing FORM PLST");
    if (!iff.enterForm() || iff.getFormType() != kFormProperty) return broken("missing the object kind's FORM PROP");
    if (!iff.enterChunk() || iff.getChunkLength() < 4) return broken("missing the object kind");
    header.kind = iff.readInt32();
    iff.exitChunk();
    // The kind's FORM PROP has to be closed first, so that CPropertyList starts at the property
    // after it.
    iff.exitForm();

    switch (actionOf(header.kind)) {
      case KindAction::kOldFormat:
        Fatal("Object %s using old property list format\n", header.name);
        return false;
      case KindAction::kUnsupported:
        Fatal("Object %s currently using unsupported object type %i - tell qelvaro to fix it", header.name,
              header.kind);
        return false;
      case KindAction::kSkip:
        break;
      case KindAction::kDrop: {
        // Built only for its reading of the properties; the values are discarded.
        const CPropertyList properties(iff);
        break;
      }
      case KindAction::kCreate: {
        const CPropertyList properties(iff);
        if (!checkValues(header, properties)) return false;
        if (!factory.create(header, properties)) return false;
        break;
      }
    }
    // Leaves FORM PLST; readAll then leaves the object's own FORM.
    iff.exitForm();
    return true;
  }

  bool checkValues(const Header& header, const CPropertyList& properties) {
    if (header.kind == kBeltControlPoint || header.kind == kBelt) {
      // The belt number sits in a different property for each of the two kinds.
      const int32_t belt = header.kind == kBelt ? properties.fieldInfo[0] : properties.controlPoint[0];
      if (belt < 0 || belt >= kBeltCount) {
        Fatal("CMission::loadSectorObjects (%s) - object %s: asteroid belt %d outside 0 to %d", source,
              header.name, belt, kBeltCount - 1);
        return false;
      }
    }
    // The player's sphere becomes the flight's start sphere; the others are
    // slots of the world's sphere table.
    const bool usesSphere = joinsSphere(header.kind) || header.kind == kPlayerShip;
    // An action sphere is numbered by its own navPointNumber, the other kinds point to one through
    // startNavPoint. Kinds that use no sphere, such as kLight, skip the range test, whatever value
    // they hold.
    const int32_t sphere = header.kind == kActionSphere ? properties.navPointNumber : properties.startNavPoint;
    if ((usesSphere || header.kind == kActionSphere) && (sphere < 0 || sphere >= kSphereSlots)) {
      Fatal("CMission::loadSectorObjects (%s) - object %s: action sphere %d outside 0 to %d", source, header.name,
            sphere, kSphereSlots - 1);
      return false;
    }
    return true;
  }

  Iff& iff;
  const char* source;
  Factory& factory;
};

}  // namespace

KindAction actionOf(int32_t kind) {
  switch (kind) {
    case 1:
    case 2:
    case 4:
    case 6:
    case 7:
    case 8:
      return KindAction::kOldFormat;
    case kNothing:
      return KindAction::kSkip;
    case 13:
    case 14:
    case kOrientationOnly:
    case 18:
      return KindAction::kDrop;
    case kLight:
    case kBeltControlPoint:
    case kJumpBuoy:
    case kTurretPlatform:
      return KindAction::kCreate;
    default:
      // Kinds 19 to 29 are accepted as a range, so a new kind outside it needs its own case above
      // or it is reported as unsupported.
      return kind >= kPlayerShip && kind <= kMultiShip ? KindAction::kCreate : KindAction::kUnsupported;
  }
}

bool read(Iff& iff, const char* sourceName, Factory& factory) {
  Reader reader(iff, sourceName, factory);
  return reader.readAll();
}

// room is the full size of text, including the NUL. A longer name is cut to fit and still
// terminated; the hex form needs at most 9 bytes.
void nameOf(uint32_t id, char* text, int32_t room) {
  if (const char* name = CMcp::crcToName(id)) {
    std::snprintf(text, size_t(room), "%s", name);
  } else {
    std::snprintf(text, size_t(room), "%x", id);
  }
}

const FlareSet* flareSet(int32_t value) {
  // Values count from 1 and rows from 0, and the range test comes first, so 0 never indexes row
  // -1.
  return value >= 1 && value <= kMaxLensFlare ? &kFlareSets[value - 1] : nullptr;
}

}  // namespace SectorObjects
