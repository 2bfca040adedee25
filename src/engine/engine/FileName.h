// File names of the game's data. No data file is named by a literal path: a
// reader names it by its FileType and a name (or a number), and FileName
// builds the relative path from the type's directory and default extension,
// lower-cased, with "\" between directory and name ("mesh\arrow.iff"). The
// tree-file system looks that path up in its archives and directories.
//
// Game::init registers the table of types before any data file is read; the
// exit-chain record "filename" forgets it at shutdown. Building names is safe
// from any thread once the table is registered (the path is heap memory
// owned by the object).
#pragma once

#include <cstdint>

enum FileType : int32_t {
  FT_NONE = 0,
  FT_PALETTE,
  FT_MATERIAL,
  FT_PLATFORM,
  FT_COCKPIT,
  FT_FONT,
  FT_GAME,
  FT_LANGUAGE,
  FT_MENU,
  FT_MESH,
  FT_SOUNDFX,
  FT_MOVIE,
  FT_MISSION,
  FT_OBJECT,
  FT_GAMEFLOW,
  FT_PILOTS,
  FT_SHIPS,
  FT_AUDIO,
  FT_EXPLOSION,
  FT_SPACE,
  FT_COMMS,
  FT_MUSIC,
  FT_BRIEFING,
  FT_GAUGES,
  FT_PILOT_LANGUAGE,
  FT_SPEECH,
  FT_MOVIE_AUDIO,
  FT_MOVIE_VIDEO,
  FT_COMM_MOVIE,
  FT_COMM_AUDIO,
  FT_COMM_VIDEO,
};

constexpr int32_t kFileTypeCount = 31;

struct FileTypeInfo {
  int32_t type;           // equal to the row index
  const char* directory;  // "\" separates levels; empty for FT_NONE
  const char* extension;  // without its dot; empty for FT_NONE
};

// The game's 31 file types, in type order.
extern const FileTypeInfo fileTypeTable[kFileTypeCount];

class FileName {
 public:
  // Makes the table current and adds the exit-chain record "filename".
  static void registerTypes(const FileTypeInfo* table, int32_t count);

  FileName();
  // A null extension means the type's default one.
  FileName(FileType type, const char* name, const char* extension = nullptr);
  // The name is the number printed "%08d".
  FileName(FileType type, int32_t number, const char* extension = nullptr);
  FileName(const FileName& other);
  FileName& operator=(const FileName& other);
  ~FileName();

  void set(FileType type, const char* name, const char* extension = nullptr);
  void set(FileType type, int32_t number, const char* extension = nullptr);

  // The path, or null.
  const char* get() const { return path; }

 private:
  char* path;
};
