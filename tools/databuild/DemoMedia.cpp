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
  subtitles.strings = {{"Three shapes set out across the screen.", 8, 26},
                       {"The music follows them.", 30, 46},
                       {"(Escape skips the movie.)", 48, 68}};
  archive.add(std::string("language\\") + kDemoSubtitles + ".eng", languageFile({subtitles}));
}

}  // namespace databuild
