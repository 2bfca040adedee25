// The demo's logo movie, movie\hvs_logo.wve: what the movie screen plays
// for movie 170 and for any movie number the data lacks. Two seconds at 15
// frames a second, 320 x 192: a square of light opening from the middle
// over a dark blue ground, with a short tune; no subtitles.
#pragma once

#include "databuild/MovieWriter.h"
#include "databuild/TreWriter.h"

namespace databuild {

constexpr const char* kDemoLogoMovie = "hvs_logo";

MovieSpec demoLogoMovieSpec();
void addDemoLogoMovie(TreWriter& archive);

}  // namespace databuild
