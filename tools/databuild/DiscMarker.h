// Game-disc marker files. The game takes disc n (1 to 3) as present when the
// file "disk<n>.id" exists in its disc directory; only the existence counts,
// so the marker is written empty.
#pragma once

#include <string>

namespace databuild {

constexpr int kFirstDisc = 1;
constexpr int kLastDisc = 3;

// "disk<n>.id"; a disc outside 1 to 3 throws DataBuildError.
std::string discMarkerName(int disc);
// Writes the marker into the directory (which must exist); returns its path.
std::string writeDiscMarker(const std::string& directory, int disc);

}  // namespace databuild
