/*
 * Builds the demo's music and movie from specs made in code and adds them to the archive the
 * caller passes in. Each add function fills a spec, hands it to a writer and stores the returned
 * bytes under a path made from the names in the header. The text files here start the game on
 * those entries.
 */
#include "databuild/DemoMedia.h"

#include "databuild/LanguageWriter.h"
#include "databuild/MgiWriter.h"
#include "databuild/MovieWriter.h"

namespace databuild {

void addDemoMusic(TreWriter& archive) {
  MgiSpec spec;
  spec.regions = {{}};
  // C major, A minor, F major, G major: two seconds each.
  spec.chunks = {
      {0, chord({261.63, 329.63, 392.00}, 2.0), {}, {}},
      {0, chord({220.00, 261.63, 329.63}, 2.0, 6000.0, -0.3), {}, {}},
      {0, chord({174.61, 220.00, 261.63}, 2.0, 6000.0, 0.3), {}, {}},
      {0, chord({196.00, 246.94, 293.66}, 2.0), {}, {}},
  };
  // Each entry is a track number and its chunk indexes: track 1 plays chunks 1 and 2, four seconds
  // in all, the others two.
  spec.tracks = {{0, {0}}, {1, {1, 2}}, {2, {3}}};
  archive.add(musicPath(kDemoMusic), writeMgi(spec));
}

void addDemoMovie(TreWriter& archive) {
  const MovieSpec spec = demoMovieSpec();
  archive.add(std::string("movie\\") + kDemoMovie + ".wve", writeMovie(spec));
  MoviePair pair = writeMoviePair(spec);
  archive.add(std::string("movie\\") + kDemoMovie + ".xa", std::move(pair.audio));
  archive.add(std::string("movie\\") + kDemoMovie + ".uv2", std::move(pair.video));
  LanguageSectionSource subtitles;
  subtitles.language = "English";
  subtitles.section = "Movie";
  subtitles.timed = true;
  // The ranges rise with gaps between them (26 to 30, 46 to 48), so no two lines overlap.
  subtitles.strings = {{"Three shapes set out across the screen.", 8, 26},
                       {"The music follows them.", 30, 46},
                       {"(Escape skips the movie.)", 48, 68}};
  archive.add(std::string("language\\") + kDemoSubtitles + ".eng", languageFile({subtitles}));
}

// In movie.txt, Escape (char 27) at frame 70 comes ten frames before the shot of its result, and
// the quit at 90 stays under headlessFrames.
std::vector<DemoTextFile> demoMediaTextFiles() {
  return {
      {"movie.rsp",
       "# The movie test page: the demo movie with sound and subtitles; Escape skips it.\ntestPage=movie\n"},
      {"movie-shots.rsp",
       "# The movie test page headless, with screen shots movie-*.bmp; Escape skips the movie.\n"
       "hostBackend=headless\ntestPage=movie\nheadlessScript=movie.txt\nheadlessFrames=120\n"},
      {"movie.txt",
       "# Screen shots of the movie test page, its subtitles, and the start window after Escape.\n"
       "10 shot movie-1-start.bmp\n"
       "40 shot movie-2-subtitle.bmp\n"
       "60 shot movie-3-subtitle.bmp\n"
       "70 char 27\n"
       "80 shot movie-4-skipped.bmp\n"
       "90 quit 0\n"},
      {"music.rsp",
       "# The game loads its music at start; left Alt opens the popup menu, whose Play Music plays it.\n"
       "allowMenu=1\n"},
  };
}

}  // namespace databuild
