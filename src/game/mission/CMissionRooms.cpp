// CMission's room loader: a room file (FORM MED_ {BACK, FORM OBJS?}) and the
// hotspots the mission's own FORM ROOM adds, built into the gameflow
// screen's room. Room files are untrusted data: every block the reader needs
// and every name and count is checked, and a broken file ends in a fatal
// report naming the file and the block (the reader returns should the report
// return, leaving what it built to the room).
#include <cstdio>
#include <cstring>

#include "engine/engine/Crc.h"
#include "engine/engine/FileName.h"
#include "engine/engine/Iff.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/FloatToInt.h"
#include "engine/graphics/GL.h"
#include "engine/ui/CHotspot.h"
#include "engine/ui/CRoom.h"
#include "game/frontend/Gameflow.h"
#include "game/mission/CGFProgram.h"
#include "game/mission/CMcp.h"
#include "game/mission/CMission.h"
#include "game/mission/CPropertyList.h"

namespace {

constexpr uint32_t kFormMedia = iffTag("MED_");
constexpr uint32_t kFormMission = iffTag("MISN");
constexpr uint32_t kFormRoom = iffTag("ROOM");
constexpr uint32_t kFormObjects = iffTag("OBJS");
constexpr uint32_t kFormPropertyList = iffTag("PLST");
constexpr uint32_t kFormProperty = iffTag("PROP");
constexpr uint32_t kChunkBackground = iffTag("BACK");
constexpr uint32_t kChunkCommon = iffTag("COMN");
constexpr int32_t kVertexSize = 8;  // float x, float y
constexpr const char* kBitmapExtension = "IFF";
// The room's looping sound is this sample minus the room's number.
constexpr int32_t kFirstRoomSample = 60;
// Vertices beyond this many screens off are no use to a hit test; clamping
// keeps the 64-bit arithmetic of the hit test far from its limits.
constexpr int32_t kVertexLimit = 1 << 24;

const char* printable(const char* text) { return text != nullptr ? text : "(null)"; }

int32_t screenCoordinate(float fraction, int32_t size) {
  const int32_t value = floatToInt(double(fraction) * double(size));
  if (value == kFloatToIntIndefinite) return 0;
  return value < -kVertexLimit ? -kVertexLimit : (value > kVertexLimit ? kVertexLimit : value);
}

// The hotspot programs in the order of the property texts.
struct HotspotScript {
  CPropertyList::Text text;
  CHotspot::Program program;
};
constexpr HotspotScript kHotspotScripts[] = {
    {CPropertyList::kHotspotClick, CHotspot::kClick},
    {CPropertyList::kHotspotEvaluate, CHotspot::kEvaluate},
    {CPropertyList::kHotspotFidget, CHotspot::kFidget},
    {CPropertyList::kHotspotHover, CHotspot::kHover},
};

}  // namespace

int32_t CMission::findRoom(int32_t value) const {
  for (int32_t i = 0; i < roomCount; ++i) {
    if (roomNames[i] != nullptr && int32_t(crcString(roomNames[i])) == value) return i;
  }
  return value;
}

void CMission::load_room(const char* roomName) {
  roomChangePending = 0;
  // The screen knows which room it shows, with or without a room file.
  Gameflow::setRoom(currentRoom, roomName);
  // A mission without rooms keeps the screen's stand-in keys.
  if (roomName == nullptr) return;
  auto* room = new (MM_HERE) CRoom;
  Gameflow::setCurrentRoom(room);
  room->setSound(kFirstRoomSample - currentRoom);

  Iff iff;
  if (!iff.open(FileName(FT_MISSION, roomName, "").get(), 0)) return;
  readRoomFile(iff, roomName);
  iff.close();

  // The mission's own FORM ROOM of this room adds its hotspots.
  Iff mission;
  if (!mission.open(FileName(FT_MISSION, fileName, "").get(), 0)) return;
  char location[128];
  if (!mission.seek(kFormMission, Iff::kFormOnly | Iff::kEnter)) {
    Fatal("CMission::load_room (%s) - no FORM MISN (at %s)", printable(fileName),
          mission.describeLocation(location, sizeof(location)));
    return;
  }
  int32_t seen = 0;
  while (!mission.atEndOfForm()) {
    if (mission.getCurrentTag() == kFormRoom && seen++ == currentRoom) {
      if (!mission.enterForm()) break;
      loadHotspots(mission, fileName);
      mission.exitForm();
      return;
    }
    if (!mission.skip(1)) break;
  }
  Fatal("CMission::load_room (%s) - no FORM ROOM for room %d (at %s)", printable(fileName),
        static_cast<int>(currentRoom), mission.describeLocation(location, sizeof(location)));
}

void CMission::readRoomFile(Iff& iff, const char* roomName) {
  CRoom* room = Gameflow::getCurrentRoom();
  if (room == nullptr) return;
  char location[128];
  const auto broken = [&](const char* what) {
    Fatal("CMission::load_room (%s) - %s (at %s)", printable(roomName), what,
          iff.describeLocation(location, sizeof(location)));
  };
  iff.goToTop();
  if (!iff.seek(kFormMedia, Iff::kFormOnly | Iff::kEnter)) return broken("no FORM MED_");
  if (!iff.seek(kChunkBackground, Iff::kChunkOnly | Iff::kEnter)) return broken("no BACK chunk");
  // The stored name's extension is the painter's; the game's is IFF.
  char* background = iff.readString(nullptr);
  if (background == nullptr) return;
  char* dot = std::strchr(background, '.');
  if (dot == nullptr) {
    MemoryManager::free(background);
    return broken("the background name has no extension");
  }
  dot[1] = '\0';
  char name[256];
  const int written = std::snprintf(name, sizeof(name), "%s%s", background, kBitmapExtension);
  MemoryManager::free(background);
  if (written < 0 || size_t(written) >= sizeof(name)) return broken("the background name is too long");
  iff.exitChunk();
  room->setBackground(new (MM_HERE) Bitmap(FileName(FT_GAMEFLOW, name, "").get(), nullptr));

  loadHotspots(iff, roomName);
  iff.exitForm();
}

void CMission::loadHotspots(Iff& iff, const char* sourceName) {
  CRoom* room = Gameflow::getCurrentRoom();
  if (room == nullptr) return;
  if (!iff.seek(kFormObjects, Iff::kFormOnly | Iff::kEnter)) return;
  char location[128];
  const auto broken = [&](const char* what) {
    Fatal("CMission::loadHotspots (%s) - %s (at %s)", printable(sourceName), what,
          iff.describeLocation(location, sizeof(location)));
  };
  const int32_t width = GL::getScreenWidth();
  const int32_t height = GL::getScreenHeight();
  while (!iff.atEndOfForm()) {
    if (!iff.enterForm()) return broken("a hotspot is not a FORM");
    if (!iff.seek(kChunkCommon, Iff::kChunkOnly | Iff::kEnter)) return broken("a hotspot has no COMN chunk");
    if (iff.getChunkBytesLeft() < 8) return broken("the COMN chunk is too short");
    const int32_t id = iff.readInt32();
    const int32_t count = iff.readInt32();
    if (count < 0 || count > iff.getChunkBytesLeft() / kVertexSize) {
      return broken("the hotspot's vertex count does not fit its COMN chunk");
    }
    auto* hotspot = new (MM_HERE) CHotspot(id, count);
    for (int32_t i = 0; i < count; ++i) {
      const float x = iff.readFloat();
      const float y = iff.readFloat();
      hotspot->addVertex(screenCoordinate(x, width), screenCoordinate(y, height));
    }
    const bool full = room->getHotspotCount() >= CRoom::kMaxHotspots;
    // Fatal when the room is full (the room then deletes the hotspot).
    room->addHotspot(hotspot);
    if (full) return;
    iff.exitChunk();

    if (iff.getCurrentTag() != kFormPropertyList || !iff.enterForm()) {
      return broken("a hotspot has no FORM PLST after its COMN chunk");
    }
    // The first property is the object kind, which a hotspot does not use.
    if (iff.getCurrentTag() != kFormProperty || !iff.skip(1)) return broken("the hotspot has no kind property");
    CPropertyList properties(iff);
    iff.exitForm();

    hotspot->setTextId(properties.descHotspot);
    char idText[16];
    std::snprintf(idText, sizeof(idText), "%x", static_cast<unsigned>(id));
    const char* objectText = CMcp::crcToName(uint32_t(id)) != nullptr ? CMcp::crcToName(uint32_t(id)) : idText;
    for (const HotspotScript& script : kHotspotScripts) {
      const char* function = properties.getText(script.text);
      if (function == nullptr) continue;
      uint32_t* start = CMcp::findFunctionStart(properties.getTextCrc(script.text), function, objectText);
      CGFProgram* program = CGFProgram::of(hotspot->getProgram(script.program));
      if (start == nullptr || program == nullptr) continue;
      program->start(start);
      program->setHotspot(hotspot);
      program->setMission(this);
    }

    if (const char* bitmapName = properties.getText(CPropertyList::kHotspotBitmap)) {
      auto* bitmap = new (MM_HERE) Bitmap(FileName(FT_GAMEFLOW, bitmapName).get(), nullptr);
      // Drawing makes them again; a room keeps no textures between rooms.
      bitmap->releaseTextures();
      hotspot->setBitmap(bitmap);
      const int32_t* animation = properties.hotspotAnimations;
      hotspot->setIdleAnimation(animation[0], animation[1], animation[2]);
      hotspot->setHoverAnimation(animation[3], animation[4], animation[5]);
      const int32_t* fidget = properties.hotspotFidget;
      hotspot->setFidgetAnimation(fidget[0], fidget[1], fidget[2], float(fidget[3]));
    }
    // Without the display property all four are 0: the hotspot cannot be
    // clicked and does not animate.
    hotspot->setFrameRate(properties.hotspotFrameRate, properties.hotspotEnabled != 0);
    hotspot->setBitmapPosition(properties.hotspotDrawX, properties.hotspotDrawY);
    iff.exitForm();
  }
  iff.exitForm();
}
