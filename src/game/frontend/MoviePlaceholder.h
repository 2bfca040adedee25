// MoviePlaceholder: the full-screen movie screen, the window "movie
// placeholder", made with a movie number by the mission, the gameflow and
// flight commands, the series controller and the death movies. It pushes
// itself, takes the sound over (the music stream and every sound stop; the
// room's looping sound starts again after the movie), plays the movie with
// subtitles when the applied settings ask for them, and goes when the
// movie ends, when the game shuts down, or when Esc is released after it
// went down on this screen (a key held as the movie started does not skip
// it). No input reaches the screens below; the window below is not drawn.
//
// The movie file is the number as "%04i" (FT_MOVIE, ".wve"); a number
// without a file, and 170 always, play the logo movie "hvs_logo". With the
// game option "noPlayMovies" no player is made and the screen goes at its
// first update. The screen is made with new (MM_HERE); the window stack
// owns it once pushed. Main thread only.
#pragma once

#include <cstdint>

#include "engine/ui/IoWin.h"

class MoviePlayer;

class MoviePlaceholder : public IoWin {
 public:
  static constexpr const char* kWindowName = "movie placeholder";
  static constexpr const char* kLogoMovie = "hvs_logo";
  static constexpr int32_t kLogoNumber = 170;
  static constexpr uint32_t kPlayerFlags = 23;
  static constexpr const char* kSubtitleFont = "eurose20";
  static constexpr int32_t kSubtitleGrey = 255;
  static constexpr int32_t kEscapeKey = 1;  // DirectInput scan code
  static constexpr int32_t kNameLength = 16;

  explicit MoviePlaceholder(int32_t movieNumber);
  ~MoviePlaceholder() override;

  IoWinResult processEvent(IoWinEvent* event) override;
  IoWinResult update() override;
  void draw() override;

  // Game start and end: the movie opener of the campaign's commands.
  static void install();
  static void remove();
  static bool isInstalled();
  // The table of movie replacements is never filled: always -1.
  static int32_t findMovieIndex(int32_t movieId);

  // The file name a movie number plays ("0012", or "hvs_logo").
  static void movieName(int32_t movieNumber, char (&name)[kNameLength]);

  int32_t getMovieNumber() const { return movieNumber; }
  const char* getMovie() const { return name; }
  MoviePlayer* getPlayer() const { return player; }
  bool hasStarted() const { return started != 0; }

 private:
  int32_t movieNumber;
  MoviePlayer* player = nullptr;
  uint8_t started = 0;
  uint8_t escapeDown = 0;
  char name[kNameLength] = {};
};
