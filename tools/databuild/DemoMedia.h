// The demo's music and movie, generated here:
//   audio\music\06.mgi   the game's music: three tracks of chords,
//                        {0: [0]} an intro, {1: [1, 2]} and {2: [3]} looping
//   movie\demo.wve       4 seconds of moving shapes with a tune (one file)
//   movie\demo.xa/.uv2   the same as a pair of files
//   language\demomov.eng its subtitles (a timed section "Movie")
// and the response files of the movie test page and of the music:
//   movie.rsp         the movie page in a window (sound, subtitles; Escape)
//   movie-shots.rsp   the same headless with the script movie.txt: screen
//                     shots movie-1-*.bmp to movie-4-skipped.bmp, Escape
//   music.rsp         the popup menu on (left Alt): "Play M&usic"
// The music goes into the compressed archive (so the game streams a
// compressed entry), the movie into the plain one.
#pragma once

#include <vector>

#include "databuild/DemoData.h"
#include "databuild/TreWriter.h"

namespace databuild {

constexpr const char* kDemoMusic = "06";
constexpr const char* kDemoMovie = "demo";
constexpr const char* kDemoSubtitles = "demomov";

void addDemoMusic(TreWriter& archive);
void addDemoMovie(TreWriter& archive);
std::vector<DemoTextFile> demoMediaTextFiles();

}  // namespace databuild
