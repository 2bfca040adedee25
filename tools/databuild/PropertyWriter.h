// Property lists (FORM PLST) of mission objects, rooms, hotspots and
// sectors. A list starts with the object-kind property; every property is
// one chunk in its own FORM PROP, tagged by the CRC of the property's name
// with the CRC's bytes in little-endian order (the game reads the four tag
// bytes back as a little-endian number).
//
//     databuild::IffForm& list = databuild::propertyList(hotspotForm, 0);
//     databuild::nameProperty(list, databuild::property::kHotspotClick, "ClickDoor");
//     databuild::intProperty(list, databuild::property::kHotspotDisplay, {8, 1, 120, 200});
//
// The writer writes what it is given: a name longer than its 32-byte field
// throws, but an unknown key or a wrong value count is written as asked
// (tests build broken lists with it).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "databuild/IffWriter.h"

namespace databuild {

constexpr size_t kPropertyNameSize = 32;

// The keys the game knows (CRCs of the property names).
namespace property {
constexpr uint32_t kObjectKind = 0x56a0f92f;
constexpr uint32_t kMainProgram = 0x164a8982;
constexpr uint32_t kSecondProgram = 0x7c851faa;
constexpr uint32_t kEventHandler = 0x3f524dd3;
constexpr uint32_t kEvents[8] = {0x841e2d1e, 0xf3191d88, 0x6a104c32, 0x1d177ca4,
                                 0x8373e907, 0xf474d991, 0x6d7d882b, 0x1a7ab8bd};
constexpr uint32_t kBriefingProgram = 0xded3032d;
constexpr uint32_t kHotspotClick = 0x69dec1db;
constexpr uint32_t kHotspotEvaluate = 0xd6ccb441;
constexpr uint32_t kHotspotFidget = 0xb5cd23f4;
constexpr uint32_t kHotspotHover = 0x29f0b42f;
constexpr uint32_t kHotspotBitmap = 0x674024fe;      // long text
constexpr uint32_t kCommSet = 0xa1867673;            // long text
constexpr uint32_t kWing = 0x4f930198;               // long text
constexpr uint32_t kHotspotAnimation = 0x54433211;   // 6 x int32
constexpr uint32_t kHotspotFidgetTimes = 0x05d27d8d; // 4 x int32
constexpr uint32_t kHotspotDisplay = 0x59738a81;     // rate, enabled, x, y
constexpr uint32_t kDescHotspot = 0xdc7798e0;
constexpr uint32_t kOrientation = 0xdb9bfb6d;        // 3 x int32 degrees
constexpr uint32_t kPilotName = 0xdb4529d3;
constexpr uint32_t kStartNavPoint = 0x214e3ddf;
constexpr uint32_t kTargetVduId = 0x1932e7db;
constexpr uint32_t kCommVduId = 0x12e9f423;
constexpr uint32_t kMultiShipPrimaryVduId = 0xd9cf683b;
constexpr uint32_t kMultiShipSecondaryVduId = 0x6aa2c906;
constexpr uint32_t kTypeLight = 0x440950ed;
constexpr uint32_t kIntensity = 0x8d4a2e9f;          // 3 x float
constexpr uint32_t kLensFlare = 0x3915dcfd;
constexpr uint32_t kSkyObject = 0x6c16661e;
constexpr uint32_t kControlPoint = 0xba4bef19;       // 2 x int32
constexpr uint32_t kFieldInfo = 0xe2d9fd86;          // 7 x int32
constexpr uint32_t kPlanetAppearance = 0xd23b4f8d;
constexpr uint32_t kRadius = 0x8d12cacf;
constexpr uint32_t kAppearCargo = 0xde014a4e;
constexpr uint32_t kDescCargo = 0x7498c4fe;          // flag, flag, number
constexpr uint32_t kNavPoint = 0x7ceb526f;           // number, hidden, radius, value
constexpr uint32_t kDescNav = 0xc0182354;
constexpr uint32_t kBriefingData = 0x7cd3cf30;       // flag, 3 x float
constexpr uint32_t kSectorBackground = 0xa971779d;
constexpr uint32_t kRotationRate = 0x10d8bb8c;       // 3 x int32
constexpr uint32_t kSpawnNumber = 0x01efbfaa;
constexpr uint32_t kTargetId = 0xa5312b4a;
constexpr uint32_t kVelocity = 0x228c6b96;           // float
}  // namespace property

// The four tag bytes of a key (little-endian).
std::string propertyTag(uint32_t key);

// Appends FORM PLST to the parent with its first FORM PROP holding the
// object kind; returns the list for the further properties.
IffForm& propertyList(IffForm& parent, int32_t kind);

// Appends FORM PROP with one empty chunk tagged by the key, for filling.
IffChunk& addProperty(IffForm& list, uint32_t key);

void intProperty(IffForm& list, uint32_t key, const std::vector<int32_t>& values);
void floatProperty(IffForm& list, uint32_t key, const std::vector<float>& values);
// A name in its 32-byte field, NUL padded; throws when it has 32 or more
// characters.
void nameProperty(IffForm& list, uint32_t key, std::string_view name);
// A long text: the chunk holds the text and its NUL.
void textProperty(IffForm& list, uint32_t key, std::string_view text);

}  // namespace databuild
