/*
 * Fills a property list from an IFF stream, one FORM PROP per pass of the loop in parse. The
 * chunk's tag is turned into a key; a switch reads the numeric properties straight into their
 * fields, and a key it does not know is looked up in the two text tables, where its position gives
 * the slot for readText. The texts are heap copies owned by the list and freed by clearTexts. A
 * fatal report that returns ends the parse, and what was read until then stays.
 */
#include "game/mission/CPropertyList.h"

#include <cstring>
#include <iterator>

#include "engine/engine/Crc.h"
#include "engine/engine/Iff.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"

namespace {

constexpr uint32_t kPropTag = iffTag("PROP");

// Keys of the 32-byte texts, in the order of the text slots 0 to 15.
constexpr uint32_t kShortTextKeys[] = {0x164a8982, 0x7c851faa, 0x3f524dd3, 0x841e2d1e, 0xf3191d88, 0x6a104c32,
                                       0x1d177ca4, 0x8373e907, 0xf474d991, 0x6d7d882b, 0x1a7ab8bd, 0xded3032d,
                                       0x69dec1db, 0xd6ccb441, 0x29f0b42f, 0xb5cd23f4};
// Keys of the chunk texts, slots 16 to 19.
constexpr uint32_t kChunkTextKeys[] = {0x674024fe, 0xa1867673, 0x4f930198, 0x7f8e6051};
// Only the number of keys is checked here, 16 + 4 = 20. Their order is not: a key's position is
// cast to Text, so moving a key would file its text under another name.
static_assert(std::size(kShortTextKeys) + std::size(kChunkTextKeys) == CPropertyList::kTextCount);

void readInts(Iff& iff, int32_t* values, int32_t n) {
  for (int32_t i = 0; i < n; ++i) values[i] = iff.readInt32();
}

void readFloats(Iff& iff, float* values, int32_t n) {
  for (int32_t i = 0; i < n; ++i) values[i] = iff.readFloat();
}

// The flag takes a full 32-bit integer in the file; a nonzero value, negative ones too, becomes 1.
uint8_t readBool(Iff& iff) { return iff.readInt32() != 0 ? 1 : 0; }

}  // namespace

CPropertyList::CPropertyList(Iff& iff) { parse(iff); }

CPropertyList::~CPropertyList() { clearTexts(); }

// Pointer and CRC are reset along with the free, so a slot reads as absent afterwards and a second
// call does not free a text twice.
void CPropertyList::clearTexts() {
  for (int32_t i = 0; i < kTextCount; ++i) {
    MemoryManager::free(texts[i]);
    texts[i] = nullptr;
    textCrcs[i] = 0;
  }
}

// Reads a fixed field of 32 bytes or, with whole set, what is left of the chunk. The new copy is
// read completely before the old one is freed, so a failed read leaves the slot as it was.
void CPropertyList::readText(Iff& iff, Text which, bool whole) {
  const int32_t length = whole ? iff.getChunkBytesLeft() : kShortText;
  // The field need not hold its NUL: the copy always has one.
  char* text = static_cast<char*>(MemoryManager::alloc(size_t(length) + 1, MM_HERE));
  if (text == nullptr) {
    Fatal("CPropertyList::parse - out of memory (%d bytes)", length);
    return;
  }
  std::memset(text, 0, size_t(length) + 1);
  if (length > 0 && iff.readBytes(length, text) == nullptr) {
    MemoryManager::free(text);
    return;
  }
  MemoryManager::free(texts[which]);
  const uint32_t crc = crcString(text);
  // The data may spell out NULL for a missing text. Null and CRC 0 are stored together, so getText
  // and getTextCrc agree.
  if (crc == crcString("NULL") || crc == 0) {
    MemoryManager::free(text);
    texts[which] = nullptr;
    textCrcs[which] = 0;
    return;
  }
  texts[which] = text;
  textCrcs[which] = crc;
}

void CPropertyList::parse(Iff& iff) {
  char location[128];
  while (!iff.atEndOfForm()) {
    if (!iff.enterForm() || iff.getFormType() != kPropTag) {
      Fatal("CPropertyList::parse - FORM PROP expected (at %s)", iff.describeLocation(location, sizeof(location)));
      return;
    }
    if (!iff.enterChunk()) {
      Fatal("CPropertyList::parse - property chunk expected (at %s)",
            iff.describeLocation(location, sizeof(location)));
      return;
    }
    // For example, tag 0x11223344 gives key 0x44332211, the byte order used by the case labels and
    // the text tables.
    const uint32_t tag = iff.getCurrentTag();
    // The tag's four bytes in file order, read as a little-endian number.
    const uint32_t key = (tag >> 24) | ((tag >> 8) & 0xff00u) | ((tag << 8) & 0xff0000u) | (tag << 24);
    bool known = true;
    switch (key) {
      case 0xde014a4e: appearCargo = iff.readInt32(); break;
      case 0x6c16661e: skyObject = iff.readInt32(); break;
      case 0xd23b4f8d: planetAppearance = iff.readInt32(); break;
      // The reads must follow the chunk's layout, here the flag and then three floats. The same
      // holds for the other cases that fill several fields.
      case 0x7cd3cf30:
        briefingFlag = readBool(iff);
        readFloats(iff, briefingColour, 3);
        break;
      case 0x12e9f423: commVduId = iff.readInt32(); break;
      case 0x6aa2c906: multiShipSecondaryVduId = iff.readInt32(); break;
      case 0xba4bef19: readInts(iff, controlPoint, 2); break;
      case 0xdc7798e0: descHotspot = iff.readInt32(); break;
      case 0xc0182354: descNav = iff.readInt32(); break;
      case 0x7498c4fe:
        cargoFlags[0] = readBool(iff);
        cargoFlags[1] = readBool(iff);
        cargoDescription = iff.readInt32();
        break;
      case 0xe2d9fd86: readInts(iff, fieldInfo, 7); break;
      case 0x8d4a2e9f: readFloats(iff, intensity, 3); break;
      case 0x3915dcfd: lensFlare = iff.readInt32(); break;
      case 0x7ceb526f:
        navPointNumber = iff.readInt32();
        navPointFlag = readBool(iff);
        readInts(iff, navPointValues, 2);
        break;
      case 0xdb9bfb6d: readInts(iff, orientation, 3); break;
      case 0xdb4529d3: pilotName = iff.readInt32(); break;
      case 0x59738a81:
        hotspotFrameRate = iff.readInt32();
        hotspotEnabled = readBool(iff);
        hotspotDrawX = iff.readInt32();
        hotspotDrawY = iff.readInt32();
        break;
      case 0x54433211: readInts(iff, hotspotAnimations, 6); break;
      case 0x05d27d8d: readInts(iff, hotspotFidget, 4); break;
      case 0x8d12cacf: radius = iff.readInt32(); break;
      case 0x10d8bb8c: readInts(iff, rotationRate, 3); break;
      case 0x01efbfaa: spawnNumber = iff.readInt32(); break;
      case 0x214e3ddf: startNavPoint = iff.readInt32(); break;
      case 0xa5312b4a: targetId = iff.readInt32(); break;
      case 0x1932e7db: targetVduId = iff.readInt32(); break;
      case 0xd9cf683b: multiShipPrimaryVduId = iff.readInt32(); break;
      case 0xa971779d: sectorBackground = iff.readInt32(); break;
      case 0x440950ed: typeLight = iff.readInt32(); break;
      case 0x228c6b96: velocity = iff.readFloat(); break;
      case 0xcc2c8641:
        Fatal("CPropertyList::parse PROP_AppearObject Property currently unused. Tell qelvaro to fix it");
        return;
      default:
        known = false;
        break;
    }
    if (!known) {
      // Position i in the first table is slot i, in the second slot 16 + i: 0xa1867673 stands at
      // position 1 there and gives slot 17, kCommSet.
      int32_t slot = -1;
      for (int32_t i = 0; i < int32_t(std::size(kShortTextKeys)); ++i) {
        if (kShortTextKeys[i] == key) slot = i;
      }
      for (int32_t i = 0; i < int32_t(std::size(kChunkTextKeys)); ++i) {
        if (kChunkTextKeys[i] == key) slot = int32_t(std::size(kShortTextKeys)) + i;
      }
      if (slot < 0) {
        Fatal("CPropertyList::parse bogus property");
        return;
      }
      readText(iff, Text(slot), slot >= int32_t(std::size(kShortTextKeys)));
    }
    // Left in reverse order of entry, chunk before form, so that atEndOfForm looks at the
    // enclosing form again.
    iff.exitChunk();
    iff.exitForm();
  }
}
