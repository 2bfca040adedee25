// Seed files for the fuzz targets of music streams and movies, written by
// the fuzz seed writer (fuzz/MakeSeeds.cpp) under its corpus directory:
//   mgi/    ".mgi" files: tracks (one and several), regions with cues,
//           states and an end marker, raw tails, short chunks
//   movie/  movies as the movie target takes them (a first byte of form and
//           flags): one file with mono and stereo sound, the alternative
//           conversion, pixel pairs with hold, prebuffer, no sound; and the
//           two-file form (the audio file's length, then both files)
#pragma once

#include <filesystem>

namespace databuild {

void writeMediaSeeds(const std::filesystem::path& corpus);

}  // namespace databuild
