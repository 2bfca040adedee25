/*
 * Names and writes the empty marker file of a game disc; the name's range check runs before
 * anything is written.
 */
#include "databuild/DiscMarker.h"

#include "databuild/DataBuildError.h"
#include "databuild/FileBytes.h"

namespace databuild {

std::string discMarkerName(int disc) {
  if (disc < kFirstDisc || disc > kLastDisc)
    throw DataBuildError("disc number " + std::to_string(disc) + " is not 1 to 3");
  return "disk" + std::to_string(disc) + ".id";
}

std::string writeDiscMarker(const std::string& directory, int disc) {
  std::string path = directory;
  // Disc 2 in "game" gives "game/disk2.id"; an empty directory gives a relative path.
  if (!path.empty() && path.back() != '/') path += '/';
  path += discMarkerName(disc);
  writeFileBytes(path, {});
  return path;
}

}  // namespace databuild
