// CViewerObjectManager: the objects the front end shows as 3D models outside
// the flight (the object viewer, the simulator's turning ship), read once at
// game start from "VIEWOBJ" (FT_GAME):
//
//     FORM LIST {
//       FORM "OBJ " {
//         DATA { int32 object number, appearance name (NUL-terminated) }
//         [FORM CHLD { DATA { child appearance name, hardpoint name } ... }]
//       } ...
//     }
//
// A model is the base appearance with each child appearance placed on the
// parent appearance's hardpoint of that name (left at the origin when the
// appearance has none of that name).
//
// The file is untrusted: every chunk must be long enough for its number and
// hold its names with their NULs, and an object number may appear once;
// anything else is a fatal report "CViewerObjectManager::load - (DB) ..."
// naming the place. Should the report return, the list keeps the objects
// read before it. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Iff;
class Object;

class CViewerObjectManager {
 public:
  struct Child {
    std::string appearance;
    std::string hardpoint;
  };
  struct Record {
    int32_t number = 0;
    std::string appearance;
    std::vector<Child> children;
  };

  static constexpr const char* kFileName = "VIEWOBJ";

  // Reads "VIEWOBJ" (a missing file is fatal).
  static void load();
  // The same from an open file; false after a fatal report that returned.
  static bool load(Iff& iff);
  static void free();

  // The record of an object number, null when there is none.
  static const Record* find(int32_t number);
  static int32_t getCount();
  // A new model of the object (the caller owns it). A number not in the
  // list is the fatal "CViewerObjectManager::createViewerObject object %i
  // not found\n"; null should the report return.
  static Object* createViewerObject(int32_t number);
};
