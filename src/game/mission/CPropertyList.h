// CPropertyList: the typed properties of one mission object, room, hotspot
// or sector, read from FORM PLST. Each FORM PROP holds one chunk whose four
// tag bytes, read as a little-endian u32, are the property's key (the CRC of
// its name without "PROP_"). Twenty texts (each with its CRC; a text "NULL"
// or empty counts as absent: null and 0) and the value fields below; all
// zero when absent, except the briefing flag, which starts at 1. A second
// occurrence of a property overwrites the first.
//
// The list is untrusted data: a block that is not a FORM PROP holding a
// chunk, a chunk shorter than its content and an unknown key are fatal
// ("CPropertyList::parse ..."). Main thread only.
#pragma once

#include <cstdint>

class Iff;

class CPropertyList {
 public:
  enum Text : int32_t {
    kMainProgram,
    kDestroyProgram,
    kEventHandler,
    kEvent0,  // events 0 to 7 follow in order
    kBriefingProgram = kEvent0 + 8,
    kHotspotClick,
    kHotspotEvaluate,
    kHotspotHover,
    kHotspotFidget,
    kHotspotBitmap,
    kCommSet,
    kWingName,
    kText7f8e6051,
    kTextCount
  };
  static_assert(kTextCount == 20);
  static constexpr int32_t kShortText = 32;
  static constexpr uint32_t kKindKey = 0x56a0f92f;

  // Reads the rest of the current FORM PLST (after the kind property).
  explicit CPropertyList(Iff& iff);
  ~CPropertyList();
  CPropertyList(const CPropertyList&) = delete;
  CPropertyList& operator=(const CPropertyList&) = delete;

  void parse(Iff& iff);

  const char* getText(Text which) const { return texts[which]; }
  uint32_t getTextCrc(Text which) const { return textCrcs[which]; }

  // The values, in the order the chunks hold them.
  int32_t appearCargo = 0;
  int32_t skyObject = 0;
  int32_t planetAppearance = 0;
  uint8_t briefingFlag = 1;
  float briefingColour[3] = {};
  int32_t commVduId = 0;
  int32_t multiShipSecondaryVduId = 0;
  int32_t controlPoint[2] = {};
  int32_t descHotspot = 0;
  int32_t descNav = 0;
  uint8_t cargoFlags[2] = {};
  int32_t cargoDescription = 0;
  int32_t fieldInfo[7] = {};
  float intensity[3] = {};
  int32_t lensFlare = 0;
  int32_t navPointNumber = 0;
  uint8_t navPointFlag = 0;
  int32_t navPointValues[2] = {};
  int32_t orientation[3] = {};
  int32_t pilotName = 0;
  int32_t hotspotFrameRate = 0;
  uint8_t hotspotEnabled = 0;
  int32_t hotspotDrawX = 0;
  int32_t hotspotDrawY = 0;
  int32_t hotspotAnimations[6] = {};
  int32_t hotspotFidget[4] = {};
  int32_t radius = 0;
  int32_t rotationRate[3] = {};
  int32_t spawnNumber = 0;
  int32_t startNavPoint = 0;
  int32_t targetId = 0;
  int32_t targetVduId = 0;
  int32_t multiShipPrimaryVduId = 0;
  int32_t sectorBackground = 0;
  int32_t typeLight = 0;
  float velocity = 0.0f;

 private:
  void readText(Iff& iff, Text which, bool whole);
  void clearTexts();

  char* texts[kTextCount] = {};
  uint32_t textCrcs[kTextCount] = {};
};
