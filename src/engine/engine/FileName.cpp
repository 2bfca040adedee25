/*
 * Builds relative data paths from a registered table of directories and default extensions. Both
 * set forms end in build, which looks up the type, measures the path, makes sure the buffer has
 * room and writes the lower-cased parts. The table pointer and count are shared by the whole
 * process, so registerTypes must come before the first path is built; each object owns its path
 * buffer.
 */
#include "engine/engine/FileName.h"

#include <cstdio>
#include <cstring>

#include "engine/engine/AsciiCase.h"
#include "engine/engine/ExitChain.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/engine/StrDup.h"

// build uses the type as the index into this table, so the rows must stay in enum order.
const FileTypeInfo fileTypeTable[kFileTypeCount] = {
    {FT_NONE, "", ""},
    {FT_PALETTE, "pal", "pal"},
    {FT_MATERIAL, "mat", "mat"},
    {FT_PLATFORM, "win95", "iff"},
    {FT_COCKPIT, "cockpits", "iff"},
    {FT_FONT, "font", "iff"},
    {FT_GAME, "game", "iff"},
    {FT_LANGUAGE, "language", "iff"},
    {FT_MENU, "menu", "iff"},
    {FT_MESH, "mesh", "iff"},
    {FT_SOUNDFX, "audio\\soundfx", "iff"},
    {FT_MOVIE, "movie", "wve"},
    {FT_MISSION, "mission", "iff"},
    {FT_OBJECT, "object", "iff"},
    {FT_GAMEFLOW, "gameflow", "iff"},
    {FT_PILOTS, "pilots", "iff"},
    {FT_SHIPS, "ships", "iff"},
    {FT_AUDIO, "audio", "iff"},
    {FT_EXPLOSION, "game\\explsion", "iff"},
    {FT_SPACE, "space", "iff"},
    {FT_COMMS, "comms", "iff"},
    {FT_MUSIC, "audio\\music", "mgi"},
    {FT_BRIEFING, "briefing", "iff"},
    {FT_GAUGES, "gauges", "iff"},
    {FT_PILOT_LANGUAGE, "language\\pilots", "iff"},
    {FT_SPEECH, "audio\\speech", "iff"},
    {FT_MOVIE_AUDIO, "movie", "xa"},
    {FT_MOVIE_VIDEO, "movie", "uv2"},
    {FT_COMM_MOVIE, "ifcomms", "wve"},
    {FT_COMM_AUDIO, "ifcomms", "xa"},
    {FT_COMM_VIDEO, "ifcomms", "uv2"},
};

namespace {

constinit const FileTypeInfo* types = nullptr;
// Zero until a table is registered, which makes build reject each type.
constinit int32_t typeCount = 0;

void forgetTypes() {
  types = nullptr;
  typeCount = 0;
}

void appendLower(char* out, const char* text) {
  out += std::strlen(out);
  while (*text) *out++ = asciiToLower(*text++);
  *out = 0;
}

// Rebuilds the path in place; the buffer is reused when it is long enough.
void build(char*& path, FileType type, const char* name, const char* extension) {
  if (type < 0 || type >= typeCount) {
    // Indexing past the table would read wild memory.
    Fatal("PB: FileName::set - file type %d not registered", static_cast<int>(type));
    return;
  }
  const FileTypeInfo& info = types[type];
  if (!name) name = "";
  // Only null selects the default; an empty text gives a path without an extension.
  if (!extension) extension = info.extension;

  // Counts the separator, a dot if the extension lacks one, and the NUL. For FT_MESH and "Arrow"
  // that is 4 + 1 + 5, then 3 + 1, then 1: 15 bytes.
  size_t length = std::strlen(info.directory) + 1 + std::strlen(name);
  const bool hasExtension = *extension != 0;
  const bool needsDot = hasExtension && *extension != '.';
  if (hasExtension) length += std::strlen(extension) + (needsDot ? 1 : 0);
  length += 1;

  // The capacity is not stored, so the present text's length stands for it: after a short name, a
  // longer one allocates again even if the block had room.
  if (!path || std::strlen(path) + 1 < length) {
    MemoryManager::free(path);
    path = static_cast<char*>(MemoryManager::alloc(length, MM_HERE));
    if (!path) {
      Fatal("FileName::set - out of memory (%d bytes)", static_cast<int>(length));
      return;
    }
  }

  path[0] = 0;
  appendLower(path, info.directory);
  std::strcat(path, "\\");
  appendLower(path, name);
  if (hasExtension) {
    if (needsDot) std::strcat(path, ".");
    appendLower(path, extension);
  }
}

}  // namespace

void FileName::registerTypes(const FileTypeInfo* table, int32_t count) {
  types = table;
  typeCount = table ? count : 0;
  ExitChain::add("filename", &forgetTypes, false);
}

FileName::FileName() : path(nullptr) {}

FileName::FileName(FileType type, const char* name, const char* extension) : path(nullptr) {
  set(type, name, extension);
}

FileName::FileName(FileType type, int32_t number, const char* extension) : path(nullptr) {
  set(type, number, extension);
}

FileName::FileName(const FileName& other) : path(strDup(other.path)) {}

FileName& FileName::operator=(const FileName& other) {
  // Without this test, assigning an object to itself would have strDup read freed memory.
  if (this != &other) {
    MemoryManager::free(path);
    path = strDup(other.path);
  }
  return *this;
}

FileName::~FileName() {
  MemoryManager::free(path);
}

void FileName::set(FileType type, const char* name, const char* extension) {
  build(path, type, name, extension);
}

void FileName::set(FileType type, int32_t number, const char* extension) {
  // The longest int32 text, -2147483648, takes 11 characters and a NUL, so it fits.
  char name[16];
  std::snprintf(name, sizeof name, "%08d", static_cast<int>(number));
  build(path, type, name, extension);
}
